#pragma once
// Test support: a certificate authority made with openssl when the test runs, and server
// certificates it signs, so that no key or certificate is kept in the repository.
//
//   TestPki pki(QStringLiteral("Clinic CA"));
//   QVERIFY2(pki.isValid(), qPrintable(pki.errorText()));
//   const TestPki::Pair server = pki.issue(QStringLiteral("server"), {QStringLiteral("IP:127.0.0.1")});
//   trustCaFile(pki.caFile(), &why);              // the client side trusts the CA
//   QSslConfiguration tls = TestPki::serverConfiguration(server);

#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class TestPki {
public:
    struct Pair {
        QString certFile;  // PEM
        QString keyFile;  // PEM, unencrypted
    };

    explicit TestPki(const QString& caName);

    bool isValid() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

    // A server certificate for the subject alternative names given ("IP:127.0.0.1", "DNS:host"),
    // signed by this CA; an empty Pair (and errorText()) when openssl fails.
    Pair issue(const QString& name, const QStringList& altNames);
    // One signed by nobody but itself.
    Pair selfSigned(const QString& name, const QStringList& altNames);

    // What a test's own TLS server presents.
    static QSslConfiguration serverConfiguration(const Pair& pair);

private:
    bool openssl(const QStringList& arguments);
    QString path(const QString& file) const { return m_dir.filePath(file); }

    QTemporaryDir m_dir;
    QString m_error;
};

}  // namespace testsupport
