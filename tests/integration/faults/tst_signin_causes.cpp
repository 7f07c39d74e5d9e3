// A failed sign-in says why, against real peers that fail the way clinic networks do: a closed
// port, a server that never answers, a web server where the gateway should be, a certificate
// nobody vouches for, https to a plain server, and addresses that cannot work at all.
#include "AppFixture.h"
#include "StandInServer.h"
#include "TestPki.h"

#include "services/ServerAddress.h"
#include "services/remoting/RemotingChannel.h"
#include "views/FaultMeaning.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/Screens.h"
#include "views/loginView.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace orvanta;

namespace {

enum class Peer {
    None,  // the address alone decides
    ClosedPort,
    Silent,  // takes the connection, never answers
    WebPage,  // a plain web server: 200 text/html to anything
    WebNotFound,  // the same with 404
    UntrustedTls,  // https with a self-signed certificate
    PlainForHttps,  // the web server, asked over https
};

// A loopback server playing the peer; its address as the settings would hold it.
class PeerServer {
public:
    explicit PeerServer(Peer peer) : m_peer(peer)
    {
        using testsupport::StandInServer;
        if (peer == Peer::UntrustedTls) {
            m_pki = std::make_unique<testsupport::TestPki>(QStringLiteral("Nobody's CA"));
            const auto pair = m_pki->selfSigned(QStringLiteral("clinic"), {QStringLiteral("IP:127.0.0.1")});
            m_server = std::make_unique<StandInServer>(testsupport::TestPki::serverConfiguration(pair), nullptr);
        } else {
            m_server = std::make_unique<StandInServer>();
        }
        m_port = m_server->port();
        if (peer == Peer::ClosedPort)
            m_server->close();
        if (peer != Peer::WebPage && peer != Peer::WebNotFound && peer != Peer::PlainForHttps)
            return;
        // Answers whatever arrives, as web servers answer even bytes that are not HTTP.
        m_server->setBytesHandler([status = peer == Peer::WebNotFound ? 404 : 200](const QByteArray&, QTcpSocket* s) {
            StandInServer::send(s, StandInServer::response(status, "<!DOCTYPE html>\n<html><title>It works</title></html>\n",
                                                           "text/html; charset=utf-8"));
        });
    }
    bool ok() const { return m_port != 0 && (!m_pki || m_pki->isValid()); }
    QString address() const
    {
        const bool secure = m_peer == Peer::UntrustedTls || m_peer == Peer::PlainForHttps;
        return (secure ? QStringLiteral("https://") : QString()) + QStringLiteral("127.0.0.1:%1/srv").arg(m_port);
    }

private:
    Peer m_peer;
    std::unique_ptr<testsupport::TestPki> m_pki;
    std::unique_ptr<testsupport::StandInServer> m_server;
    quint16 m_port = 0;
};

}  // namespace

Q_DECLARE_METATYPE(Peer)

class SignInCausesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::useScratchStore(); }
    void init()
    {
        testsupport::resetAll();
        RemotingChannel::setCallTimeout(1000);
    }
    void eachFailureSaysItsCause_data();
    void eachFailureSaysItsCause();
    void answersAndCancelHaveNoCauseLine();
};

void SignInCausesTest::eachFailureSaysItsCause_data()
{
    QTest::addColumn<Peer>("peer");
    QTest::addColumn<QString>("address");  // for Peer::None
    QTest::addColumn<QString>("causeKey");
    QTest::addColumn<QString>("reasonKey");  // of the address, for a refused one
    QTest::newRow("no address set") << Peer::None << QString() << "faults.cause.noAddress" << QString();
    QTest::newRow("port out of range") << Peer::None << "clinic.example:70000"
                                       << "faults.cause.invalidAddress"
                                       << "serverAddress.port";
    QTest::newRow("scheme typed twice") << Peer::None << "http://http://127.0.0.1:1"
                                        << "faults.cause.invalidAddress"
                                        << "serverAddress.scheme";
    QTest::newRow("query in the address") << Peer::None << "127.0.0.1:1/?x"
                                          << "faults.cause.invalidAddress"
                                          << "serverAddress.query";
    QTest::newRow("closed port") << Peer::ClosedPort << QString() << "faults.cause.unreachable" << QString();
    QTest::newRow("silent server") << Peer::Silent << QString() << "faults.cause.noAnswer" << QString();
    QTest::newRow("web page in place of the gateway")
        << Peer::WebPage << QString() << "faults.cause.notGateway" << QString();
    QTest::newRow("web server without the gateway")
        << Peer::WebNotFound << QString() << "faults.cause.notGateway" << QString();
    QTest::newRow("certificate nobody vouches for")
        << Peer::UntrustedTls << QString() << "faults.cause.certificate" << QString();
    QTest::newRow("https to a plain server")
        << Peer::PlainForHttps << QString() << "faults.cause.unreachableSecure" << QString();
}

void SignInCausesTest::eachFailureSaysItsCause()
{
    QFETCH(Peer, peer);
    QFETCH(QString, address);
    QFETCH(QString, causeKey);
    QFETCH(QString, reasonKey);
    PeerServer server(peer);
    if (peer != Peer::None) {
        QVERIFY(server.ok());
        address = server.address();
    }
    testsupport::pointAt(address);
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::settingsView});
    stack.start(Screen::loginView);
    auto* login = qobject_cast<loginView*>(stack.top());
    QVERIFY(login);
    login->setLoginText(QStringLiteral("doctor"));
    login->setPasswordText(QStringLiteral("secret"));
    login->loginButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(login->viewState(), loginView::STATE_IDLE, 10000);

    // The first line stays as it always was; the second says why, and where it was tried.
    QCOMPARE(login->messageLabelText(), Localizer::text("loginView", "autentification.servicenotavaible.label"));
    const ServerAddress parsed = ServerAddress::parse(address);
    const QString shown = parsed.ok() ? parsed.stored : address;
    QString want = Localizer::text("faults", causeKey.toLatin1().constData());
    if (!reasonKey.isEmpty())
        want = want.arg(shown, Localizer::text("serverAddress", reasonKey.toLatin1().constData()));
    else if (want.contains(QStringLiteral("%1")))
        want = want.arg(shown);
    QCOMPARE(login->messageCauseText(), want);
    QVERIFY(login->settingsLinkVisible());
    QVERIFY(!login->settingsLinkLabel().isEmpty());

    login->settingsLink_clickHandler();
    QCOMPARE(stack.topScreenOrStart(), Screen::settingsView);
}

void SignInCausesTest::answersAndCancelHaveNoCauseLine()
{
    PeerServer server(Peer::Silent);
    QVERIFY(server.ok());
    testsupport::pointAt(server.address());
    RemotingChannel::setCallTimeout(20000);
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView});
    stack.start(Screen::loginView);
    auto* login = qobject_cast<loginView*>(stack.top());
    QVERIFY(login);
    // A failure's line goes with the next attempt and does not come back on a cancel.
    login->checkResult_faultHandler(makeFault(FaultCode::MessageSend, QStringLiteral("unreachable")));
    QVERIFY(!login->messageCauseText().isEmpty());
    login->loginButton_clickHandler();
    QCOMPARE(login->messageCauseText(), QString());
    QVERIFY(!login->settingsLinkVisible());
    login->cancelButton_clickHandler();
    QCOMPARE(login->messageCauseText(), QString());
    // A locked sign-in keeps its own message, without a cause line.
    login->checkResult_faultHandler(
        makeFault(QStringLiteral("Client.Authentication.Locked"), QStringLiteral("locked"), QStringLiteral("5")));
    QCOMPARE(login->messageLabelText(), Localizer::text("loginView", "autentification.locked.label").arg(5));
    QCOMPARE(login->messageCauseText(), QString());
    QVERIFY(!login->settingsLinkVisible());
}

QTEST_GUILESS_MAIN(SignInCausesTest)
#include "tst_signin_causes.moc"
