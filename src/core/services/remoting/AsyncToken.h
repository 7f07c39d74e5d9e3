#pragma once
// One outstanding remote call. A proxy returns it at once; the screen hands it to the responder
// of the operation, which receives this call's result or fault.

#include "Fault.h"
#include "ResultType.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace orvanta {

class CallResponder;
class HttpExchange;
class RemotingChannel;

// Lives as a child of its proxy (destroying the proxy drops its open calls) and deletes itself
// once its answer has been delivered.
class AsyncToken : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString operation READ operation CONSTANT)

public:
    AsyncToken(const QString& destination, const QString& operation, const ResultType& resultType,
               QObject* parent = nullptr);
    ~AsyncToken() override;

    const QString& destination() const { return m_destination; }
    const QString& operation() const { return m_operation; }
    const ResultType& resultType() const { return m_resultType; }
    int responseIndex() const { return m_responseIndex; }  // N of the body's "/N"; 0 until sent
    const QString& messageId() const { return m_messageId; }
    bool isDelivered() const { return m_delivered; }

    // The answer also goes to this responder (a destroyed responder is skipped).
    Q_INVOKABLE void addResponder(orvanta::CallResponder* responder);

signals:
    // Emitted after the responders had theirs.
    void result(const QVariant& value);
    void fault(const orvanta::Fault& fault);

private:
    friend class RemotingChannel;
    void deliver();

    QString m_destination;
    QString m_operation;
    ResultType m_resultType;
    QString m_gatewayUrl;  // as the proxy holds it, before any session suffix
    QVariantList m_arguments;  // kept to send the call again after a new sign-in
    bool m_signedInAgain = false;  // it went once more after a new sign-in
    int m_responseIndex = 0;
    QString m_messageId;
    QPointer<HttpExchange> m_exchange;
    bool m_completed = false;  // the outcome is known (it may still wait in the delivery queue)
    bool m_delivered = false;
    bool m_isFault = false;
    QVariant m_value;
    Fault m_fault;
    QList<QPointer<CallResponder>> m_responders;
};

// The token of a call whose answer is a T: a screen's Responder<T> takes it, a responder of
// another operation's type does not compile. It still is the token, for what reads any answer.
template <typename T> class Call {
public:
    using Result = T;

    explicit Call(AsyncToken* token) : m_token(token) { }
    AsyncToken* token() const { return m_token; }
    operator AsyncToken*() const { return m_token; }
    AsyncToken* operator->() const { return m_token; }

private:
    AsyncToken* m_token;
};

}  // namespace orvanta
