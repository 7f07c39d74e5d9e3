#include "TlsTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

#include <future>
#include <optional>

namespace orvanta {

namespace {

// CAs read from files, waiting to join the default configuration before the next TLS connection,
// and the system's list being read meanwhile on a thread of its own.
struct PendingTrust {
    QList<QSslCertificate> added;
    std::future<QList<QSslCertificate>> system;
};

std::optional<PendingTrust>& pendingTrust()
{
    static std::optional<PendingTrust> pending;
    return pending;
}

// The system's CAs, each once: the folder holds every one both alone and in the bundle, so the
// list Qt reads has each twice, and every connection's context would take both.
QList<QSslCertificate> systemCas()
{
    QList<QSslCertificate> unique;
    QSet<QSslCertificate> seen;
    for (const QSslCertificate& ca : QSslConfiguration::systemCaCertificates()) {
        if (!seen.contains(ca)) {
            seen.insert(ca);
            unique.append(ca);
        }
    }
    return unique;
}

std::optional<QList<QSslCertificate>> readCaFile(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read the CA file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty()) {
        *why = QStringLiteral("the CA file %1 holds no PEM certificate").arg(path);
        return std::nullopt;
    }
    return certificates;
}

// Reading the system's CAs takes tens of milliseconds (hundreds on a slow phone), which a start
// with a remembered sign-in would otherwise wait for before its first call: it runs while the
// screens are built.
bool trustCaFileSoon(const QString& path, QString* why)
{
    const std::optional<QList<QSslCertificate>> certificates = readCaFile(path, why);
    if (!certificates)
        return false;
    std::optional<PendingTrust>& pending = pendingTrust();
    if (!pending) {
        pending.emplace();
        pending->system = std::async(std::launch::async, &systemCas);
    }
    pending->added += *certificates;
    return true;
}

}  // namespace

void awaitCaTrust()
{
    std::optional<PendingTrust>& pending = pendingTrust();
    if (!pending)
        return;
    QList<QSslCertificate> system = pending->system.get();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Adding to the default list would stop Qt from finding the system's CAs on demand, so they
    // are listed explicitly with the new ones.
    QList<QSslCertificate> trusted = config.caCertificates();
    if (trusted.isEmpty())
        trusted = std::move(system);
    config.setCaCertificates(trusted + pending->added);
    QSslConfiguration::setDefaultConfiguration(config);
    pending.reset();
}

bool trustCaFile(const QString& path, QString* why)
{
    if (!trustCaFileSoon(path, why))
        return false;
    awaitCaTrust();
    return true;
}

QString clinicCaFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("clinic-ca.pem"));
}

bool trustClinicCaFile(QString* why)
{
    const QString path = clinicCaFile();
    return !QFileInfo::exists(path) || trustCaFileSoon(path, why);
}

}  // namespace orvanta
