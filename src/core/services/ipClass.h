#pragma once
// The gateway's address and this device's client identifier, both kept in the settings store.

#include "HolderNotifier.h"

#include <QString>
#include <QVariant>

namespace orvanta {

class ipClass {
public:
    ipClass() = delete;

    static inline const QString DEMO_IP = QStringLiteral(ORVANTA_DEMO_IP);
    static inline const QString DEFAULT_IP = QStringLiteral(ORVANTA_DEFAULT_IP);

    // Holds the stored address, or DEFAULT_IP when none is stored; writes nothing.
    static void initEndPoints();

    // Re-reads the store every time: the settings screen writes the address there directly.
    static QString serverIp();
    static void setServerIp(const QString& v);
    // The settings screen's own write of the address: store only, nothing held or notified.
    static void storeServerIpDirect(const QString& v);
    // The address as stored, invalid when none is.
    static QVariant storedServerIp();

    // Made (and stored) once per device; a stored identifier is used as it is.
    static QString ovClientId();

    // "http://<address>/orvanta/gateway.php?<identifier>", the address read by ServerAddress; one
    // with "https://" keeps that scheme instead, so a clinic server can be reached encrypted.
    static QString endpointhost();
    // The gateway URL rule itself, for callers with their own address and identifier (the
    // command-line tool, which must not touch the app's store).
    static QString gatewayUrl(const QString& address, const QString& clientId);
    static const QString& secureScheme();  // "https://"
    static bool isDemoMode();  // the address is DEMO_IP exactly

    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta

using orvanta::ipClass;
