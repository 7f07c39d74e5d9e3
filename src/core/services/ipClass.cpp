#include "ipClass.h"

#include "ProcessState.h"
#include "ServerAddress.h"

#include "statics/Setting.h"

#include <QUuid>

#include <optional>

#include <utility>

namespace orvanta {

namespace {

struct State {
    QString serverIp = ipClass::DEFAULT_IP;  // so that an address exists even before initEndPoints()
    std::optional<QString> ovClientId;  // not yet taken from the store
};

State& state()
{
    return ProcessWide<ipClass, State>::get();
}

QString serverIpKey()
{
    return QStringLiteral("serverip");
}
QString clientIdKey()
{
    return QStringLiteral("ov_client_id");
}

}  // namespace

HolderNotifier* ipClass::notifier()
{
    static HolderNotifier n;
    return &n;
}

void ipClass::initEndPoints()
{
    const QVariant stored = Setting::readStore(serverIpKey());
    state().serverIp = stored.isValid() ? stored.toString() : DEFAULT_IP;
}

QString ipClass::serverIp()
{
    const QVariant stored = Setting::readStore(serverIpKey());
    if (stored.isValid())
        state().serverIp = stored.toString();
    return state().serverIp;
}

void ipClass::setServerIp(const QString& v)
{
    // serverIp() refreshes the held copy first, so the old value reported below is right even
    // after a direct store write. Setting the default while nothing is stored therefore writes
    // nothing.
    if (v == serverIp())
        return;
    Setting::writeStore(serverIpKey(), v);
    // Store and held copy are both new before the signal, so a handler that calls serverIp() gets
    // v.
    const QString old = std::exchange(state().serverIp, v);
    emit notifier()->changed(QStringLiteral("serverIp"), old, v);
}

void ipClass::storeServerIpDirect(const QString& v)
{
    Setting::writeStore(serverIpKey(), v);
}

QVariant ipClass::storedServerIp()
{
    return Setting::readStore(serverIpKey());
}

QString ipClass::ovClientId()
{
    std::optional<QString>& held = state().ovClientId;
    if (!held) {
        QVariant stored = Setting::readStore(clientIdKey());
        if (!stored.isValid()) {
            // Stored at once, so that the next start finds the same identifier.
            stored = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            Setting::writeStore(clientIdKey(), stored);
        }
        held = stored.toString();
    }
    return *held;
}

QString ipClass::endpointhost()
{
    return gatewayUrl(serverIp(), ovClientId());
}

const QString& ipClass::secureScheme()
{
    static const QString scheme = QStringLiteral("https://");
    return scheme;
}

QString ipClass::gatewayUrl(const QString& address, const QString& clientId)
{
    // A stored address of an older version may still carry "http://" or "HTTPS://" as typed: it
    // reads as the settings would store it now. One no reading accepts goes out as it is, so the
    // call fails for the address and not for something made of it.
    const ServerAddress parsed = ServerAddress::parse(address);
    const QString& form = parsed.ok() ? parsed.stored : address;
    const QString start = form.startsWith(secureScheme()) ? QString() : QStringLiteral("http://");
    return start + form + QStringLiteral("/orvanta/gateway.php?") + clientId;
}

bool ipClass::isDemoMode()
{
    return serverIp() == DEMO_IP;
}

void ipClass::resetForTests()
{
    ProcessWide<ipClass, State>::reset();
}

}  // namespace orvanta
