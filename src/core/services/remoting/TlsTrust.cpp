/*
 * Extends the process's default TLS configuration with CA certificates read from a PEM file. The
 * clinic's own file is optional and takes the same path through trustCaFile() when it exists.
 * Sockets pick up the default configuration when they are created, so the call has to come before
 * the connections that need it.
 */
#include "TlsTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

namespace orvanta {

bool trustCaFile(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read the CA file %1: %2").arg(path, file.errorString());
        return false;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty()) {
        *why = QStringLiteral("the CA file %1 holds no PEM certificate").arg(path);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Adding to the default list would stop Qt from finding the system's CAs on demand, so they
    // are listed explicitly with the new ones.
    QList<QSslCertificate> trusted = config.caCertificates();
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    config.setCaCertificates(trusted + certificates);
    // Installed only after both failure exits, so an unusable file leaves the previous default in
    // force.
    QSslConfiguration::setDefaultConfiguration(config);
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
    // A missing file counts as success and leaves why untouched.
    return !QFileInfo::exists(path) || trustCaFile(path, why);
}

}  // namespace orvanta
