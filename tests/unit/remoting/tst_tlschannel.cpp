// The channel over https against a TLS server inside the test, with certificates made by openssl
// as the test runs: what is trusted, what is refused and why, and what the wire carries.

#include "ByteTap.h"
#include "RemotingTestUtil.h"
#include "TestPki.h"

#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/AsyncToken.h"
#include "services/remoting/Fault.h"
#include "services/remoting/TlsTrust.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

using namespace orvanta;
using namespace remotingtest;
using testsupport::ByteTap;
using testsupport::TestPki;

namespace {

const QString loopbackNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");

// What one call came to. fault counts only when isFault is set, value only when it is not.
struct Outcome {
    // Ends the wait in callRooms. Both signals set it, and so does the time limit.
    bool answered = false;
    bool isFault = false;
    QVariant value;
    Fault fault;
};

// getRooms through a fresh proxy, answered with a fixture's rooms.
Outcome callRooms(const QString& gatewayUrl)
{
    // The context of both connections below: they end with it, so the lambdas, which write to a
    // local variable, are not called after the function has returned.
    QObject screen;
    OrvantaMobileDoctorService proxy(gatewayUrl, &screen);
    AsyncToken* token = proxy.getRooms();
    Outcome out;
    QObject::connect(token, &AsyncToken::result, &screen, [&out](const QVariant& v) { out = {true, false, v, {}}; });
    QObject::connect(token, &AsyncToken::fault, &screen, [&out](const Fault& f) { out = {true, true, {}, f}; });
    QElapsedTimer waited;
    waited.start();
    // Waits in slices of 10 ms and runs the event loop meanwhile. Blocking instead would stall the
    // client and the servers that the tests run in this same process.
    while (!out.answered && waited.elapsed() < 10000)
        QTest::qWait(10);
    // Silence becomes a fault with the code "test", so a test that expects a value and one that
    // expects a particular fault code both fail instead of hanging.
    if (!out.answered)
        out = {true, true, {}, makeFault(QStringLiteral("test"), QStringLiteral("no answer in 10 s"))};
    return out;
}

// The request's body goes into making the answer, so that the recorded rooms are returned as the
// answer to this very call.
TestHttpServer::Handler rooms()
{
    return [](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(
            s, TestHttpServer::response(200, fixtureAnswerFor(QStringLiteral("zend/rooms.response.amf"), r.body)));
    };
}

// Names the tap's port rather than the server's, so that the bytes pass through the tap and can be
// looked at afterwards.
QString urlThrough(const ByteTap& tap)
{
    return QStringLiteral("https://127.0.0.1:%1/orvanta/gateway.php?TEST-CLIENT").arg(tap.port());
}

// Nothing a person could read: the client's first byte opens a TLS handshake record.
void verifyNothingInTheClear(const QByteArray& wire)
{
    // Needed before at(0) below. A failed check returns from this function only and not from the
    // test, so the tests call it last.
    QVERIFY(!wire.isEmpty());
    QCOMPARE(int(uchar(wire.at(0))), 0x16);
    // Words from all parts of the request: its first line, the query, the content type and the AMF
    // body.
    for (const char* plain : {"POST", "gateway.php", "TEST-CLIENT", "x-amf", "getRooms", "OrvantaMobile"})
        QVERIFY2(!wire.contains(plain), plain);
}

}  // namespace

// Two authorities are made once: initTestCase has the process trust the first and never the
// second. Each test then issues a server certificate from one of them, starts a server with it and
// makes a real call through callRooms. Trust is kept for the whole process, so what one test adds
// stays in force for those after it.
class TlsChannelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void systemCasStayTrusted();
    void trustedServerAnswersEncrypted();
    void callsInARowShareOneHandshake();
    void refusedCertificateSaysWhy_data();
    void refusedCertificateSaysWhy();
    void plainServerOnHttpsAddressIsNoSecureConnection();
    void clinicCaFileInTheConfigurationFolder();
    void unusableCaFileSaysWhy_data();
    void unusableCaFileSaysWhy();

private:
    std::unique_ptr<TestPki> m_trusted;  // trusted by the process in initTestCase
    std::unique_ptr<TestPki> m_stranger;  // never trusted
};

void TlsChannelTest::initTestCase()
{
    m_trusted = std::make_unique<TestPki>(QStringLiteral("Trusted Test Clinic CA"));
    m_stranger = std::make_unique<TestPki>(QStringLiteral("Stranger CA"));
    QVERIFY2(m_trusted->isValid(), qPrintable(m_trusted->errorText()));
    QVERIFY2(m_stranger->isValid(), qPrintable(m_stranger->errorText()));
    QString why;
    // Must come before the first connection of the tests, which count on this authority being
    // trusted.
    QVERIFY2(trustCaFile(m_trusted->caFile(), &why), qPrintable(why));
}

// Adding an authority must extend the default list and not replace it: each system certificate has
// to be there still, next to ours.
void TlsChannelTest::systemCasStayTrusted()
{
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QVERIFY2(!system.isEmpty(), "the machine has no CA certificates (ca-certificates)");
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate& ca : system)
        QVERIFY2(trusted.contains(ca), qPrintable(ca.subjectDisplayName()));
    // value(0) gives a null certificate if the file yields none, and the check below catches that.
    const QSslCertificate ours = QSslCertificate::fromPath(m_trusted->caFile()).value(0);
    QVERIFY(!ours.isNull() && trusted.contains(ours));
}

void TlsChannelTest::trustedServerAnswersEncrypted()
{
    const TestPki::Pair pair = m_trusted->issue(QStringLiteral("good"), loopbackNames.split(u','));
    TestHttpServer server(TestPki::serverConfiguration(pair), rooms());
    ByteTap tap;
    QVERIFY(tap.listen(server.port()));

    const Outcome out = callRooms(urlThrough(tap));
    QVERIFY2(!out.isFault, qPrintable(out.fault.faultString + u' ' + out.fault.faultDetail));
    QVERIFY(!jsonOf(out.value).toArray().isEmpty());
    // One call makes exactly one request, so a silent repeat would fail here.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].target, QByteArray("/orvanta/gateway.php?TEST-CLIENT"));
    verifyNothingInTheClear(tap.fromClient());
}

void TlsChannelTest::callsInARowShareOneHandshake()
{
    const TestPki::Pair pair = m_trusted->issue(QStringLiteral("kept"), loopbackNames.split(u','));
    TestHttpServer server(TestPki::serverConfiguration(pair), [](const HttpRequest& r, QTcpSocket* s) {
        QByteArray answer =
            TestHttpServer::response(200, fixtureAnswerFor(QStringLiteral("zend/rooms.response.amf"), r.body));
        // Takes out the header that announces the end of the connection and writes to the socket
        // directly, so that the connection stays open for the next call.
        s->write(answer.replace("Connection: close\r\n", ""));
    });
    // callRooms makes a new proxy each time, so the connection has to outlive the proxy that
    // opened it.
    for (int i = 0; i < 3; ++i) {
        const Outcome out = callRooms(server.gatewayUrl());
        QVERIFY2(!out.isFault, qPrintable(out.fault.faultString + u' ' + out.fault.faultDetail));
    }
    QCOMPARE(server.requests().size(), 3);
    // Three requests over one connection mean that the TLS handshake was made once.
    QCOMPARE(server.connectionCount(), 1);
}

void TlsChannelTest::refusedCertificateSaysWhy_data()
{
    QTest::addColumn<QString>("issuer");  // "trusted", "stranger", "self"
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("problem");  // in the fault's text
    QTest::newRow("wrong host name") << QStringLiteral("trusted") << QStringLiteral("DNS:clinic.example")
                                     << QStringLiteral("host name did not match");
    QTest::newRow("untrusted CA") << QStringLiteral("stranger") << loopbackNames
                                  << QStringLiteral("issuer certificate");
    QTest::newRow("self-signed") << QStringLiteral("self") << loopbackNames << QStringLiteral("self-signed");
}

void TlsChannelTest::refusedCertificateSaysWhy()
{
    QFETCH(QString, issuer);
    QFETCH(QString, names);
    QFETCH(QString, problem);
    // The row's name also names the certificate, with hyphens for spaces: "wrong host name"
    // becomes "wrong-host-name".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    // The stranger serves two rows: it makes the self-signed certificate and also issues the one
    // from an untrusted authority.
    const TestPki::Pair pair = issuer == u"self" ? m_stranger->selfSigned(tag, names.split(u','))
        : issuer == u"trusted"                   ? m_trusted->issue(tag, names.split(u','))
                                                 : m_stranger->issue(tag, names.split(u','));
    QVERIFY(!pair.certFile.isEmpty());
    TestHttpServer server(TestPki::serverConfiguration(pair), rooms());
    ByteTap tap;
    QVERIFY(tap.listen(server.port()));

    const Outcome out = callRooms(urlThrough(tap));
    QVERIFY(out.isFault);
    QCOMPARE(out.fault.faultCode, FaultCode::Certificate);
    QVERIFY2(out.fault.faultString.startsWith(QStringLiteral("The server's certificate is refused: ")),
             qPrintable(out.fault.faultString));
    QVERIFY2(out.fault.faultString.contains(problem, Qt::CaseInsensitive), qPrintable(out.fault.faultString));
    // The refusal must come before the request is sent, so the server has seen none.
    QVERIFY(server.requests().isEmpty());
    verifyNothingInTheClear(tap.fromClient());
}

void TlsChannelTest::plainServerOnHttpsAddressIsNoSecureConnection()
{
    // A plain HTTP server answers the handshake's bytes as a bad request.
    QTcpServer plain;
    // Without a port number the system picks a free one, which serverPort() gives for the address
    // below.
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
        QTcpSocket* s = plain.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            TestHttpServer::send(s, TestHttpServer::response(400, "not HTTP", "text/plain"));
        });
    });
    const Outcome out =
        callRooms(QStringLiteral("https://127.0.0.1:%1/orvanta/gateway.php?TEST-CLIENT").arg(plain.serverPort()));
    QVERIFY(out.isFault);
    // No certificate was ever received, so the code must differ from that of a refused
    // certificate.
    QCOMPARE(out.fault.faultCode, FaultCode::MessageSend);
    QCOMPARE(out.fault.faultString, QStringLiteral("No secure connection to the server could be set up"));
}

void TlsChannelTest::clinicCaFileInTheConfigurationFolder()
{
    // The path of the CA file is built from these two names, so they are set before clinicCaFile()
    // is called.
    QCoreApplication::setOrganizationName(QStringLiteral("orvanta"));
    QCoreApplication::setApplicationName(QStringLiteral("orvantamobile"));
    const QString file = clinicCaFile();
    QCOMPARE(file,
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/orvanta/orvantamobile/clinic-ca.pem"));
    // A file left by an earlier run would spoil the case without a file, and QFile::copy below
    // does not overwrite an existing one.
    QFile::remove(file);
    QString why;
    QVERIFY2(trustClinicCaFile(&why), qPrintable(why));  // no file: nothing to do

    TestPki clinic(QStringLiteral("Clinic Own CA"));
    QVERIFY2(clinic.isValid(), qPrintable(clinic.errorText()));
    const QSslConfiguration tls =
        TestPki::serverConfiguration(clinic.issue(QStringLiteral("clinic"), loopbackNames.split(u',')));
    {
        // The same certificate is refused while the file is absent. This shows that the later
        // success comes from the file and not from trust given earlier.
        TestHttpServer before(tls, rooms());
        QCOMPARE(callRooms(before.gatewayUrl()).fault.faultCode, FaultCode::Certificate);
    }

    // QFile::copy does not create folders, so the path has to exist first.
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(QFile::copy(clinic.caFile(), file));
    QVERIFY2(trustClinicCaFile(&why), qPrintable(why));
    // The app reads the file at start-up, before any connection: a server it has not met yet.
    TestHttpServer server(tls, rooms());
    const Outcome out = callRooms(server.gatewayUrl());
    QVERIFY2(!out.isFault, qPrintable(out.fault.faultString));
    QFile::remove(file);
}

void TlsChannelTest::unusableCaFileSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");  // null: no such file
    QTest::addColumn<QString>("problem");
    // The message has the path in the middle, so one text ends with a space before it and the
    // other begins with a space after it.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("cannot read the CA file ");
    QTest::newRow("not PEM") << QByteArray("just text\n") << QStringLiteral(" holds no PEM certificate");
}

void TlsChannelTest::unusableCaFileSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ca.pem"));
    // Null and empty differ here: a null content leaves the file unwritten, which is the "missing"
    // row.
    if (!content.isNull()) {
        // Closed at the end of this block, so the content has reached the file before trustCaFile
        // reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString why;
    QVERIFY(!trustCaFile(path, &why));
    // The reason must name the file as well as the problem, so that the user can find it.
    QVERIFY2(why.contains(problem) && why.contains(path), qPrintable(why));
}

QTEST_GUILESS_MAIN(TlsChannelTest)
#include "tst_tlschannel.moc"
