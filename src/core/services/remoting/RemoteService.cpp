/*
 * Turns a service call into a token and hands it to the one shared channel; the shorter
 * constructor and invoke() fill in the gateway address and the declared result type, then
 * delegate.
 */
#include "RemoteService.h"

#include "RemotingChannel.h"
#include "ServiceCatalog.h"

#include "services/ipClass.h"

namespace orvanta {

RemoteService::RemoteService(const QString& destination, QObject* parent)
    : RemoteService(destination, ipClass::endpointhost(), parent)
{
}

RemoteService::RemoteService(const QString& destination, const QString& gatewayUrl, QObject* parent)
    : QObject(parent), m_destination(destination), m_gatewayUrl(gatewayUrl)
{
}

AsyncToken* RemoteService::invoke(const QString& operation, const QVariantList& arguments)
{
    return invoke(operation, arguments, declaredResultType(m_destination, operation));
}

AsyncToken* RemoteService::invoke(const QString& operation, const QVariantList& arguments, const ResultType& resultType)
{
    auto* token = new AsyncToken(m_destination, operation, resultType, this);
    // Even an unusable address is reported from the event loop, so the caller can connect to the
    // returned token first.
    RemotingChannel::instance().send(token, m_gatewayUrl, arguments);
    return token;
}

}  // namespace orvanta
