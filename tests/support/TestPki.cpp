/*
 * Builds throw-away certificates by running the openssl program inside a temporary folder that
 * lives as long as the object. The constructor makes the CA key and certificate, which issue()
 * then uses to sign server certificates, while selfSigned() needs only the folder. Failures are
 * gathered in one error text that is not cleared again, so isValid() also turns false after a
 * later failed call. The files of a Pair vanish with the object, so serverConfiguration() has to
 * read them before that.
 */
#include "TestPki.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

namespace testsupport {

namespace {

// Elliptic-curve keys: made in milliseconds, unlike RSA ones.
QStringList newKey(const QString& keyFile)
{
    // -nodes leaves the key file unencrypted, so that serverConfiguration() can load it without a
    // passphrase.
    return {QStringLiteral("-newkey"),
            QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"),
            QStringLiteral("-keyout"),
            keyFile};
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    // An unreadable file gives empty bytes, from which Qt makes a null certificate or key.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TestPki::TestPki(const QString& caName)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // CA:TRUE and keyCertSign mark the certificate as one that may sign others; verifiers refuse a
    // chain whose issuer lacks them.
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(path(QStringLiteral("ca.key")))
            + QStringList{QStringLiteral("-out"), caFile(), QStringLiteral("-days"), QStringLiteral("3650"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=") + caName, QStringLiteral("-addext"),
                          QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                          QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

TestPki::Pair TestPki::issue(const QString& name, const QStringList& altNames)
{
    const Pair pair{path(name + QStringLiteral(".pem")), path(name + QStringLiteral(".key"))};
    const QString csr = path(name + QStringLiteral(".csr"));
    const QString ext = path(name + QStringLiteral(".ext"));
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(ext);
        return {};
    }
    extFile.write("subjectAltName=" + altNames.join(u',').toUtf8()
                  + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text to disk before openssl, a separate process, reads it.
    extFile.close();
    // The request comes first because the second command signs it; && skips the signing when no
    // request was made.
    const bool made =
        openssl(QStringList{QStringLiteral("req")} + newKey(pair.keyFile)
                + QStringList{QStringLiteral("-out"), csr, QStringLiteral("-subj"), QStringLiteral("/CN=") + name})
        && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
                    caFile(), QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), pair.certFile, QStringLiteral("-days"),
                    QStringLiteral("3650"), QStringLiteral("-extfile"), ext});
    return made ? pair : Pair{};
}

TestPki::Pair TestPki::selfSigned(const QString& name, const QStringList& altNames)
{
    const Pair pair{path(name + QStringLiteral(".pem")), path(name + QStringLiteral(".key"))};
    const bool made =
        openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(pair.keyFile)
                + QStringList{QStringLiteral("-out"), pair.certFile, QStringLiteral("-days"), QStringLiteral("3650"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                              QStringLiteral("subjectAltName=") + altNames.join(u',')});
    return made ? pair : Pair{};
}

QSslConfiguration TestPki::serverConfiguration(const Pair& pair)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readAll(pair.certFile), QSsl::Pem));
    // The algorithm has to be named and must match the one newKey() asks for, or the key loads as
    // null.
    config.setPrivateKey(QSslKey(readAll(pair.keyFile), QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients bring no certificate
    return config;
}

bool TestPki::openssl(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() also returns false when the program could not be started. With the
    // channels merged, readAll() below includes what openssl wrote to its error output.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.value(0), p.errorString(), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

}  // namespace testsupport
