/*
 * Carries one call's outcome to the added responders, in the order they were added, then to its
 * own signal, and deletes itself afterwards. A token destroyed earlier aborts its exchange.
 */
#include "AsyncToken.h"

#include "CallResponder.h"

#include "HttpExchange.h"

namespace orvanta {

AsyncToken::AsyncToken(const QString& destination, const QString& operation, const ResultType& resultType,
                       QObject* parent)
    : QObject(parent), m_destination(destination), m_operation(operation), m_resultType(resultType)
{
}

AsyncToken::~AsyncToken()
{
    if (m_exchange) {
        // The exchange's handlers point at this token: cut them before abort() runs them.
        QObject::disconnect(m_exchange, nullptr, this, nullptr);
        m_exchange->abort();
        m_exchange->deleteLater();
    }
}

void AsyncToken::addResponder(CallResponder* responder)
{
    if (responder && !m_responders.contains(responder))
        m_responders.append(responder);
}

void AsyncToken::deliver()
{
    if (m_delivered)
        return;
    // Set before the first emit, so a handler that leads back here delivers nothing twice.
    m_delivered = true;
    // A handler may destroy the proxy and with it this token.
    QPointer<AsyncToken> self(this);
    // Copies, as a handler may add responders or destroy the token meanwhile; one added during the
    // loop is not served.
    const QList<QPointer<CallResponder>> responders = m_responders;
    const QVariant value = m_value;
    const Fault f = m_fault;
    const bool isFault = m_isFault;
    for (const QPointer<CallResponder>& r : responders) {
        if (!r)
            continue;
        if (isFault)
            emit r->fault(f);
        else
            emit r->result(value);
        if (!self)
            return;
    }
    if (isFault)
        emit fault(f);
    else
        emit result(value);
    if (self)
        deleteLater();
}

}  // namespace orvanta
