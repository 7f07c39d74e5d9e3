// The demo server as a real process against clients that misbehave: connections that never end,
// malformed or oversized requests, stalled uploads, floods of sign-ins; and its https listener.

#include "GatewayClient.h"
#include "TestPki.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <optional>

namespace {

const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");

// What the server sent on a raw connection until it closed it or `waitMs` passed.
struct RawOutcome {
    // Everything read so far, in order. It may hold several answers one after another, so tests
    // check how it starts or count status lines in it.
    QByteArray answer;
    // Stays false when the time ran out with the connection still up, which is how a kept-alive
    // connection is recognised. It is also false when connecting failed.
    bool closed = false;
};

// Only listens: the caller has connected the socket and written its request beforehand. Returns as
// soon as the connection ends, so the full `waitMs` is spent only on a peer that keeps the
// connection open.
RawOutcome exchange(QTcpSocket& socket, int waitMs)
{
    RawOutcome outcome;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            outcome.closed = true;
            break;
        }
        // The time may run out between the loop's check and this line. The floor of 1 matters
        // because Qt takes a timeout of -1 as no limit at all. A false return needs no handling
        // here: the loop's own conditions tell a timeout from a closed connection.
        if (socket.waitForReadyRead(int(qMax<qint64>(1, waitMs - timer.elapsed()))))
            outcome.answer += socket.readAll();
    }
    // A peer that answers and closes in one go can leave the loop through the state check with
    // bytes still in the buffer. They are collected here.
    outcome.answer += socket.readAll();
    // Catches a close that came during the very last wait, when the loop ended on time without
    // looking at the state again.
    outcome.closed = outcome.closed || socket.state() != QAbstractSocket::ConnectedState;
    return outcome;
}

// Sends `bytes`, in two pieces a moment apart when `splitAt` is past 0.
RawOutcome exchange(quint16 port, const QByteArray& bytes, int waitMs, qsizetype splitAt = 0)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // An unreachable port gives an empty answer with `closed` false, so a test that expects a
    // status or a close fails on it and does not pass by accident.
    if (!socket.waitForConnected(5000))
        return {};
    if (splitAt > 0) {
        socket.write(bytes.left(splitAt));
        socket.waitForBytesWritten(2000);
        // The pause gives the first piece time to arrive and be parsed before the second is sent.
        // Without it both could reach the server in a single read, and the split would test
        // nothing.
        QTest::qWait(200);
    }
    // With `splitAt` at 0 this is the whole of `bytes`; otherwise it is what the first write left
    // over.
    socket.write(bytes.mid(splitAt));
    socket.waitForBytesWritten(2000);
    return exchange(socket, waitMs);
}

QByteArray getRoomsPacket()
{
    // No sign-in goes with this call. The tests still expect HTTP 200 for it, because the refusal
    // travels as a fault inside the AMF answer and not as an HTTP status.
    amf::RemotingCall call;
    call.destination = doctorService;
    call.operation = QStringLiteral("getRooms");
    return amf::encodeRemotingCall(call).bytes;
}

// `calls` getRooms in one packet: answered (with faults, unsigned) at many times its size.
QByteArray getRoomsPacket(int calls)
{
    amf::Packet packet;
    for (int i = 1; i <= calls; ++i) {
        amf::RemotingCall call;
        call.destination = doctorService;
        call.operation = QStringLiteral("getRooms");
        call.responseIndex = i;
        // The encoder makes a packet of a single call, so each one is encoded, decoded again and
        // its one body moved into the shared packet. The response index, counted from 1, tells the
        // answers apart.
        packet.bodies.push_back(amf::decodePacket(amf::encodeRemotingCall(call).bytes)->bodies[0]);
    }
    return amf::encodePacket(packet);
}

// A connection from `source` (any address of the loopback net); over TLS when `authority` is set.
std::unique_ptr<QTcpSocket> connectFrom(const QString& source, quint16 port,
                                        const QList<QSslCertificate>& authority = {})
{
    // Both branches end up as a pointer to the base class. The cast below finds out again whether
    // it holds a TLS socket.
    std::unique_ptr<QTcpSocket> socket =
        authority.isEmpty() ? std::make_unique<QTcpSocket>() : std::make_unique<QSslSocket>();
    // Binding has to come before connecting, since it fixes the address the server sees as the
    // peer. The port is left to the system.
    if (!socket->bind(QHostAddress(source)))
        return nullptr;
    if (auto* tls = qobject_cast<QSslSocket*>(socket.get())) {
        QSslConfiguration configuration = tls->sslConfiguration();
        // Replaces the list of trusted authorities for this socket, so the handshake succeeds just
        // for a certificate that leads back to the given ones.
        configuration.setCaCertificates(authority);
        tls->setSslConfiguration(configuration);
        tls->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        // The explicit move is needed because a conditional expression does not move a local by
        // itself. When the handshake is not done in 5 seconds the caller gets null, and the socket
        // goes away with its connection.
        return tls->waitForEncrypted(5000) ? std::move(socket) : nullptr;
    }
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

// Builds the bytes of a request and sends nothing. Each extra header must bring its own CRLF,
// because the blank line that ends the head follows directly. The correct Content-Length is
// already in place, so another one among the extra headers makes a duplicate. The client id is new
// on every call, so no request built here belongs to a signed-in client.
QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {},
                const QByteArray& version = QByteArrayLiteral("HTTP/1.1"))
{
    return "POST /demo/orvanta/gateway.php?" + GatewayClient::newClientId().toLatin1() + ' ' + version
        + "\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n" + extraHeaders + "\r\n" + body;
}

// One server for the cases that only send it requests and read its answers.
DemoServerProcess& sharedServer()
{
    // Started by the first test that asks for it and again if it is found stopped, then kept until
    // the program ends. A failed start is not reported here, so callers check `isRunning()` before
    // using it.
    static DemoServerProcess server;
    if (!server.isRunning())
        server.start();
    return server;
}

// `arguments` separated by single spaces.
QByteArray checkPacket(int calls, const QString& login)
{
    amf::Packet packet;
    for (int i = 1; i <= calls; ++i) {
        amf::RemotingCall call;
        call.destination = QStringLiteral("OrvantaMobileServiceModule");
        call.operation = QStringLiteral("check");
        // The guesses within a packet differ, `guess-1`, `guess-2` and so on, so a packet of 8
        // asks for eight separate password checks in one HTTP request.
        call.arguments = {login, QStringLiteral("guess-%1").arg(i)};
        call.responseIndex = i;
        packet.bodies.push_back(amf::decodePacket(amf::encodeRemotingCall(call).bytes)->bodies[0]);
    }
    return amf::encodePacket(packet);
}

// Posts wrong sign-ins over and over, each again as soon as the last is answered.
class SignInFlood {
public:
    // The packet is copied but the server is held by reference, so the server has to outlive the
    // flood. The requests make progress only while the event loop runs.
    SignInFlood(const DemoServerProcess& server, const QByteArray& packet) : m_server(server), m_packet(packet) { }
    void start() { post(); }
    // Prevents the next request but does not abort the one on its way, whose answer is still
    // counted.
    void stop() { m_stopped = true; }
    int answered() const { return m_answered; }
    const QByteArray& lastAnswer() const { return m_last; }

private:
    void post()
    {
        // Each post takes a new client id, so to the server every request looks like a different
        // installation.
        QNetworkRequest request(m_server.gatewayUrl(GatewayClient::newClientId()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
        QNetworkReply* reply = m_manager.post(request, m_packet);
        // `finished` comes for failed requests too, so the flood goes on after an error. The next
        // `post()` returns before its own reply arrives, so the chain does not nest on the stack.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            ++m_answered;
            m_last = reply->readAll();
            // Deletion is deferred because the reply is still in the middle of emitting the signal
            // handled here.
            reply->deleteLater();
            if (!m_stopped)
                post();
        });
    }

    const DemoServerProcess& m_server;
    QByteArray m_packet;
    QNetworkAccessManager m_manager;
    QByteArray m_last;
    int m_answered = 0;
    bool m_stopped = false;
};

// What makes the server listen with https: a certificate for 127.0.0.1 signed by the test's authority.
QStringList tlsArguments(testsupport::TestPki& pki)
{
    // The address in the certificate has to be the one clients connect to, as a TLS client
    // compares the two. Failures to create the files are not checked here; callers look at
    // `pki.isValid()` afterwards.
    const testsupport::TestPki::Pair pair = pki.issue(QStringLiteral("server"), {QStringLiteral("IP:127.0.0.1")});
    return {QStringLiteral("--tls-cert"), pair.certFile, QStringLiteral("--tls-key"), pair.keyFile};
}

}  // namespace

// Qt Test runs the slots in the order declared here and calls a `_data` slot first to get the rows
// of its test. Most tests start a server of their own because they need particular arguments or a
// fresh process to measure. Three use `sharedServer()`, and headTimeRunsFromTheFirstByte keeps one
// server for both of its rows.
class ServerGuardTest : public QObject {
    Q_OBJECT

private slots:
    void tlsListenerAnswersACall();
    void tlsFilesThatDoNotFitAreRefused();
    void idleAndSlowConnectionsAreClosed();
    void malformedRequestsAreRefusedAndClosed_data();
    void malformedRequestsAreRefusedAndClosed();
    void httpLevelRefusals();
    void oversizedBodiesAreCutOff();
    void connectionCloseAndHttp10AreHonoured();
    void connectionsAreCappedAndTheListenerKeepsWorking();
    void oneAddressGetsItsShareOfConnections();
    void unreadAnswersStopTheReading_data();
    void unreadAnswersStopTheReading();
    void headTimeRunsFromTheFirstByte_data();
    void headTimeRunsFromTheFirstByte();
    void verboseLogLinesCannotBeForged();
    void stalledUploadsHoldBoundedMemory();
    void signInFloodDoesNotStallOtherClients();
};

void ServerGuardTest::tlsListenerAnswersACall()
{
    testsupport::TestPki pki(QStringLiteral("TestClinicCA"));
    const QStringList tls = tlsArguments(pki);
    QVERIFY2(pki.isValid(), qPrintable(pki.errorText()));

    DemoServerProcess server;
    QVERIFY2(server.start(tls), qPrintable(server.errorText()));
    QCOMPARE(server.gatewayUrl(QString()).scheme(), QStringLiteral("https"));
    GatewayClient client(server);
    // The certificate is signed by an authority made for this run, which no system store knows, so
    // the client has to be told to accept it.
    client.setCaCertificates(QSslCertificate::fromPath(pki.caFile()));
    const CallOutcome signIn = client.signIn(accounts::demoLogin, accounts::demoPassword);
    QVERIFY2(signIn.isResult(), qPrintable(signIn.http.networkError + signIn.decodeError));
    QVERIFY(client.doctor(QStringLiteral("getRooms")).isResult());
    // A plain-text request to the https port is not answered as a call.
    QVERIFY(!exchange(server.port(), post(getRoomsPacket()), 3000).answer.contains("application/x-amf"));
}

void ServerGuardTest::tlsFilesThatDoNotFitAreRefused()
{
    testsupport::TestPki pki(QStringLiteral("TestClinicCA"));
    const testsupport::TestPki::Pair a = pki.selfSigned(QStringLiteral("a"), {QStringLiteral("DNS:a")});
    const testsupport::TestPki::Pair b = pki.selfSigned(QStringLiteral("b"), {QStringLiteral("DNS:b")});
    QVERIFY2(pki.isValid(), qPrintable(pki.errorText()));
    // Returns an empty string when the server does start. The `contains` checks below then fail,
    // so a wrongly accepted pair of files cannot pass.
    const auto refusal = [](const QString& cert, const QString& key) {
        DemoServerProcess server;
        return server.start({QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key})
            ? QString()
            : server.errorText();
    };
    QVERIFY(refusal(a.certFile, b.keyFile).contains(u"does not belong to the certificate"));
    QVERIFY(refusal(a.certFile + QStringLiteral(".missing"), a.keyFile).contains(u"cannot read the TLS certificate"));
    // The file exists and can be read but holds a key, so this reaches the check of the content,
    // unlike the missing file above. The next line does the same with the certificate in the key's
    // place.
    QVERIFY(refusal(a.keyFile, a.keyFile).contains(u"no PEM certificate"));
    QVERIFY(refusal(a.certFile, a.certFile).contains(u"no unencrypted PEM private key"));
}

void ServerGuardTest::idleAndSlowConnectionsAreClosed()
{
    DemoServerProcess server;
    // Each of the three limits is set to half a second so that every connection below runs into
    // one of them quickly, whichever stage of a request it has stopped at.
    QVERIFY2(server.start({QStringLiteral("--idle-timeout"), QStringLiteral("0.5"), QStringLiteral("--header-timeout"),
                           QStringLiteral("0.5"), QStringLiteral("--body-timeout"), QStringLiteral("0.5")}),
             qPrintable(server.errorText()));
    // Silent from the start, after one answered request, and dripping a request byte by byte.
    QTcpSocket silent;
    silent.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QTcpSocket kept;
    kept.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QTcpSocket dripping;
    dripping.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QTcpSocket stalledBody;
    stalledBody.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    for (QTcpSocket* socket : {&silent, &kept, &dripping, &stalledBody})
        QVERIFY(socket->waitForConnected(5000));
    kept.write(post(getRoomsPacket()));
    // The head announces the full length while the last three bytes of the body never come, so the
    // server is left waiting inside the body.
    stalledBody.write(post(getRoomsPacket()).chopped(3));
    const QByteArray request = post(getRoomsPacket());
    QElapsedTimer timer;
    timer.start();
    // One byte about every 100 ms keeps the gaps well under the 0.5 s limit, while 20 bytes take
    // at least 2 s. A limit that started over with each byte would never be reached, so the 408
    // expected below shows that it covers the head as a whole.
    for (int i = 0; i < 20 && dripping.state() == QAbstractSocket::ConnectedState; ++i) {
        dripping.write(request.mid(i, 1));
        dripping.waitForBytesWritten(100);
        QTest::qWait(100);
    }
    // Only the close is required here, no status, as this client never sent any part of a request.
    QVERIFY(exchange(silent, 3000).closed);
    const RawOutcome afterAnswer = exchange(kept, 3000);
    QVERIFY(afterAnswer.answer.startsWith("HTTP/1.1 200"));
    QVERIFY(afterAnswer.closed);
    const RawOutcome dripped = exchange(dripping, 3000);
    QVERIFY2(dripped.answer.startsWith("HTTP/1.1 408"), dripped.answer.left(60).constData());
    QVERIFY(dripped.closed);
    const RawOutcome stalled = exchange(stalledBody, 3000);
    QVERIFY(stalled.answer.startsWith("HTTP/1.1 408"));
    QVERIFY(stalled.closed);
    // Four waits that each ran to their 3 s would add up to 12 s, so this also shows that the
    // server closed the connections promptly.
    QVERIFY(timer.elapsed() < 6000);
}

void ServerGuardTest::malformedRequestsAreRefusedAndClosed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("splitAt");
    const QByteArray body = getRoomsPacket();
    const QByteArray tlsHello = QByteArray::fromHex("16030100a5010000a10303") + QByteArray(160, '\x01');
    QTest::newRow("TLS hello on the plain port") << tlsHello << QByteArrayLiteral("400") << 0;
    QTest::newRow("zeros") << QByteArray(4096, '\0') << QByteArrayLiteral("400") << 0;
    // Blank lines before a request are commonly tolerated. These 200,000 bytes hold nothing else,
    // so a server that skipped them without limit would never answer.
    QTest::newRow("100 000 blank lines") << QByteArray("\r\n").repeated(100000) << QByteArrayLiteral("400") << 0;
    // The 40,000 byte value has no line end, so the refusal has to come while the header is still
    // being read.
    QTest::newRow("endless header") << "POST /orvanta/gateway.php HTTP/1.1\r\nX-A: " + QByteArray(40000, 'a')
                                    << QByteArrayLiteral("431") << 0;
    // `post()` has already written the true length, so the request carries two that differ by one.
    // Taking either of them would leave it unclear where the next request begins.
    QTest::newRow("conflicting Content-Length")
        << post(body, "Content-Length: " + QByteArray::number(body.size() + 1) + "\r\n") << QByteArrayLiteral("400")
        << 0;
    QTest::newRow("Content-Length not a number")
        << post(body, "Content-Length: 1x\r\n") << QByteArrayLiteral("400") << 0;
    const QByteArray huge = "POST /orvanta/gateway.php HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\n";
    // 2147483648 is 2^31, one more than a signed 32-bit integer holds. The split falls inside the
    // header's name, with `Content-Le` sent first and `ngth: ` after the pause, so the parser has
    // to join the pieces before it can judge the length.
    QTest::newRow("2 GB Content-Length in pieces") << huge << QByteArrayLiteral("413") << int(huge.indexOf("ngth"));
    QTest::newRow("folded header") << post(body, "X-A: 1\r\n folded\r\n") << QByteArrayLiteral("400") << 0;
    QTest::newRow("space before the colon") << post(body, "X-A : 1\r\n") << QByteArrayLiteral("400") << 0;
    QTest::newRow("no version") << QByteArrayLiteral("GET /\r\n\r\n") << QByteArrayLiteral("400") << 0;
    // The request is well formed apart from its version, hence 505 and not the 400 of the row
    // above.
    QTest::newRow("HTTP/2.0") << QByteArrayLiteral("GET / HTTP/2.0\r\n\r\n") << QByteArrayLiteral("505") << 0;
    // A proxy in front that ends lines at CRLF only would see one request where a bare LF makes two.
    QTest::newRow("bare LF ends a header line")
        << post(QByteArray(5, 'z'), "X-A: a\nContent-Length: 5\r\n") << QByteArrayLiteral("400") << 0;
    QTest::newRow("bare LF ends the request line")
        << QByteArray("GET /x HTTP/1.1\nHost: a\r\n\r\n") << QByteArrayLiteral("400") << 0;
    QTest::newRow("bare LF ends the head") << post(body, "X-A: a\n") << QByteArrayLiteral("400") << 0;
    QTest::newRow("bare CR inside a value") << post(body, "X-A: a\rb\r\n") << QByteArrayLiteral("400") << 0;
    QTest::newRow("bare CR split from its LF") << post(body, "X-A: a\r\r\n") << QByteArrayLiteral("400")
                                              << int(post(body).indexOf("X-A") + 6);
    QTest::newRow("NUL inside a value") << post(body, QByteArray("X-A: a\0b\r\n", 11)) << QByteArrayLiteral("400")
                                        << 0;
    // The hex escape stops after `01` because `y` is not a hex digit, so the target really
    // contains the byte 1.
    QTest::newRow("control in the target")
        << QByteArray("GET /x\x01y HTTP/1.1\r\nHost: a\r\n\r\n") << QByteArrayLiteral("400") << 0;
    // Refusals end the connection, so that a held connection costs its holder a new request.
    QTest::newRow("unknown path") << QByteArrayLiteral("GET /x HTTP/1.1\r\nHost: a\r\n\r\n")
                                  << QByteArrayLiteral("404") << 0;
    QTest::newRow("gateway not POSTed") << QByteArrayLiteral("GET /demo/orvanta/gateway.php HTTP/1.1\r\n\r\n")
                                        << QByteArrayLiteral("405") << 0;
    // Sound HTTP at the right path with a body that is not AMF: the refusal comes from decoding
    // the packet, after the head has been accepted.
    QTest::newRow("not a remoting packet") << post("not amf") << QByteArrayLiteral("400") << 0;
}

void ServerGuardTest::malformedRequestsAreRefusedAndClosed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, status);
    QFETCH(int, splitAt);
    DemoServerProcess& server = sharedServer();
    QVERIFY2(server.isRunning(), qPrintable(server.errorText()));
    // The server closes after a refusal, so this returns well before 3 seconds. The full wait is
    // spent only when the close checked below does not come.
    const RawOutcome outcome = exchange(server.port(), bytes, 3000, splitAt);
    QVERIFY2(outcome.answer.startsWith("HTTP/1.1 " + status), outcome.answer.left(60).constData());
    QVERIFY(outcome.answer.contains("\r\nConnection: close\r\n"));
    QVERIFY(outcome.closed);
}

void ServerGuardTest::httpLevelRefusals()
{
    DemoServerProcess& server = sharedServer();
    QVERIFY2(server.isRunning(), qPrintable(server.errorText()));
    GatewayClient client(server);
    const QByteArray packet = getRoomsPacket();
    const QUrl gateway = server.gatewayUrl(client.clientId());

    QCOMPARE(client.send(QByteArrayLiteral("GET"), gateway, {}).status, 405);
    QCOMPARE(client.send(QByteArrayLiteral("PUT"), gateway, packet).status, 405);
    // A copy keeps the query with the client id, so the path is the only thing that differs from
    // the requests above.
    QUrl elsewhere = gateway;
    elsewhere.setPath(QStringLiteral("/demo/orvanta/other.php"));
    QCOMPARE(client.send(QByteArrayLiteral("POST"), elsewhere, packet).status, 404);
    elsewhere.setPath(QStringLiteral("/"));
    QCOMPARE(client.send(QByteArrayLiteral("GET"), elsewhere, {}).status, 404);
    // Any prefix, none included, reaches the gateway.
    for (const QString& prefix : {QString(), QStringLiteral("/std"), QStringLiteral("/a/b/c")}) {
        const HttpOutcome outcome =
            client.send(QByteArrayLiteral("POST"), server.gatewayUrl(client.clientId(), prefix), packet);
        QCOMPARE(outcome.status, 200);
        QCOMPARE(outcome.contentType, QByteArrayLiteral("application/x-amf"));
    }
}

void ServerGuardTest::oversizedBodiesAreCutOff()
{
    DemoServerProcess& server = sharedServer();
    QVERIFY2(server.isRunning(), qPrintable(server.errorText()));
    GatewayClient client(server);
    const QUrl gateway = server.gatewayUrl(client.clientId());
    // Two MiB with the length declared in the head, so the server can refuse on the number alone.
    const HttpOutcome declared = client.send(QByteArrayLiteral("POST"), gateway, QByteArray(2 * 1024 * 1024, 'x'));
    QCOMPARE(declared.status, 413);

    // A chunked body declares no length: it is refused before any of it is buffered.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(
        "POST /demo/orvanta/gateway.php?" + client.clientId().toLatin1()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray chunk = QByteArray(64 * 1024, 'y');
    QByteArray answer;
    // Offers at most 64 chunks of 64 KiB, 4 MiB in all, and stops at the first sign of an answer
    // or a close. The size line of a chunk is in hex: 65536 is written as `10000`.
    for (int i = 0; i < 64 && socket.state() == QAbstractSocket::ConnectedState && answer.isEmpty(); ++i) {
        socket.write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        socket.waitForBytesWritten(1000);
        if (socket.waitForReadyRead(10))
            answer += socket.readAll();
    }
    while (socket.waitForReadyRead(2000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 411"), answer.left(80).constData());

    // After both refusals the server must still serve ordinary calls, including one that needs the
    // sign-in.
    QVERIFY(client.signIn(accounts::demoLogin, accounts::demoPassword).isResult());
    QVERIFY(client.doctor(QStringLiteral("getRooms")).isResult());
}

void ServerGuardTest::connectionCloseAndHttp10AreHonoured()
{
    DemoServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const QByteArray body = getRoomsPacket();
    // Three ways to ask for a close: the plain header, HTTP/1.0 without a word about keeping the
    // connection, and `Close` in another case as the second item of a list.
    for (const QByteArray& request : {post(body, "Connection: close\r\n"), post(body, {}, "HTTP/1.0"),
                                      post(body, "Connection: keep-alive, Close\r\n")}) {
        const RawOutcome outcome = exchange(server.port(), request, 3000);
        QVERIFY2(outcome.answer.startsWith("HTTP/1.1 200"), outcome.answer.left(60).constData());
        QVERIFY(outcome.answer.contains("\r\nConnection: close\r\n"));
        QVERIFY(outcome.closed);
    }
    // Kept alive otherwise: two requests on one connection, both answered.
    const RawOutcome both = exchange(server.port(), post(body) + post(body), 1000);
    QCOMPARE(both.answer.count("HTTP/1.1 200"), 2);
    QVERIFY(!both.closed);
}

void ServerGuardTest::connectionsAreCappedAndTheListenerKeepsWorking()
{
    // A descriptor limit of 200: connections are capped below it, not at accept() failing.
    struct rlimit saved = {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Only the soft limit is lowered. The hard one stays, so the test can raise it back without
    // privileges. The server process inherits the limit when it starts, and restoring it right
    // afterwards lets the test itself open the 260 sockets below.
    low.rlim_cur = 200;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // No idle connection may time out while they are counted, however slowly a loaded machine
    // opens them; the timeouts have their own case.
    DemoServerProcess server;
    // All sockets here come from one address, so its share is raised to 1000. Otherwise that limit
    // would be met before the overall cap this test is about.
    const bool started = server.start({QStringLiteral("--header-timeout"), QStringLiteral("60"),
                                       QStringLiteral("--max-connections-per-address"), QStringLiteral("1000")});
    ::setrlimit(RLIMIT_NOFILE, &saved);
    QVERIFY2(started, qPrintable(server.errorText()));

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 260; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(idle.back()->waitForConnected(5000));
    }
    const double cpuBefore = server.cpuSeconds();
    QTest::qWait(500);
    // Past the cap a client is told at once that the server is busy, and the server does not spin.
    const RawOutcome refused = exchange(server.port(), post(getRoomsPacket()), 2000);
    QVERIFY2(refused.answer.startsWith("HTTP/1.1 503"), refused.answer.left(60).constData());
    QVERIFY(refused.closed);
    // The span includes the half second of waiting above. A server looping on a failing accept()
    // would use about that much processor time in the wait alone.
    QVERIFY2(server.cpuSeconds() - cpuBefore < 0.5, qPrintable(QString::number(server.cpuSeconds() - cpuBefore)));
    int held = 0;
    // Counts a socket as held when it is still connected and has nothing new to read. One that was
    // turned away has a 503 waiting or is already closed.
    for (const auto& socket : idle)
        held += socket->state() == QAbstractSocket::ConnectedState && !socket->waitForReadyRead(0) ? 1 : 0;
    QVERIFY2(held < 200, qPrintable(QString::number(held)));
    // Once the idle ones are gone, calls are answered again.
    idle.clear();
    GatewayClient client(server);
    // Tried repeatedly because the server needs a moment to notice the closed sockets and free
    // their places.
    QTRY_VERIFY_WITH_TIMEOUT(client.signIn(accounts::demoLogin, accounts::demoPassword).isResult(), 10000);
}

void ServerGuardTest::oneAddressGetsItsShareOfConnections()
{
    DemoServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--max-connections-per-address"), QStringLiteral("4"),
                           QStringLiteral("--header-timeout"), QStringLiteral("60")}),
             qPrintable(server.errorText()));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectFrom(QStringLiteral("127.0.0.1"), server.port()));
        QVERIFY(held.back());
    }
    // Gives the server time to accept and count the four connections. A client can see itself
    // connected while the server has yet to take it.
    QTest::qWait(200);
    // The next one from that address is told the server is busy; another address is served.
    const RawOutcome refused = exchange(server.port(), post(getRoomsPacket()), 2000);
    QVERIFY2(refused.answer.startsWith("HTTP/1.1 503"), refused.answer.left(60).constData());
    QVERIFY(refused.closed);
    const auto other = connectFrom(QStringLiteral("127.0.0.2"), server.port());
    QVERIFY(other);
    // Asking for a close lets the exchange below return with the answer instead of waiting its
    // full 2 seconds.
    other->write(post(getRoomsPacket(), "Connection: close\r\n"));
    const RawOutcome served = exchange(*other, 2000);
    QVERIFY2(served.answer.startsWith("HTTP/1.1 200"), served.answer.left(60).constData());
    // A slot given back is taken again.
    held.front()->abort();
    const QByteArray closing = post(getRoomsPacket(), "Connection: close\r\n");
    QElapsedTimer waited;
    waited.start();
    RawOutcome again;
    // The server may not have noticed the aborted connection yet, so a 503 is tried again for up
    // to 5 seconds. Each try asks for a close, so that a served one does not keep the slot.
    while (!(again = exchange(server.port(), closing, 2000)).answer.startsWith("HTTP/1.1 200") && waited.elapsed() < 5000)
        QTest::qWait(50);
    QVERIFY2(again.answer.startsWith("HTTP/1.1 200"), again.answer.left(60).constData());
}

void ServerGuardTest::unreadAnswersStopTheReading_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

void ServerGuardTest::unreadAnswersStopTheReading()
{
    QFETCH(bool, tls);
    QStringList arguments = {QStringLiteral("--body-timeout"), QStringLiteral("1.5")};
    QList<QSslCertificate> authority;
    // Declared outside the `if` so that it lives until the end of the test, and left empty for the
    // plain row, which needs no certificates.
    std::optional<testsupport::TestPki> pki;
    if (tls) {
        pki.emplace(QStringLiteral("TestClinicCA"));
        arguments << tlsArguments(*pki);
        QVERIFY2(pki->isValid(), qPrintable(pki->errorText()));
        authority = QSslCertificate::fromPath(pki->caFile());
    }
    DemoServerProcess server;
    QVERIFY2(server.start(arguments), qPrintable(server.errorText()));
    // Eight calls in one request make the answer much larger than what was sent, so unread answers
    // pile up faster than the requests arrive.
    const QByteArray request = post(getRoomsPacket(8));
    const qint64 before = server.residentKb();
    // Requests pipelined as fast as they go, their answers never read.
    std::vector<std::unique_ptr<QTcpSocket>> floods;
    for (int i = 0; i < 4; ++i) {
        floods.push_back(connectFrom(QStringLiteral("127.0.0.1"), server.port(), authority));
        QVERIFY(floods.back());
        floods.back()->setReadBufferSize(4096);  // what is not read stays with the server
    }
    QElapsedTimer timer;
    timer.start();
    qint64 grownKb = 0;
    while (timer.elapsed() < 3000) {
        for (const auto& socket : floods) {
            // Once the server stops reading, what is written stays in this process. The 4 MiB
            // check keeps the test's own buffers from growing for the whole 3 seconds.
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * 1024 * 1024)
                socket->write(request.repeated(64));
        }
        QTest::qWait(20);
        // Keeps the highest value seen, because memory may be given back before the loop ends. The
        // bound below is 24 MiB for four connections together.
        grownKb = qMax(grownKb, server.residentKb() - before);
    }
    qInfo("%lld kB grown", grownKb);
#ifndef ORVANTA_SANITIZED
    // Only where resident memory is what the server holds: a sanitizer's allocator keeps every
    // answer written and freed meanwhile in its quarantine. The closing below holds in every build.
    QVERIFY2(grownKb < 24 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grownKb)));
#endif
    // They stayed over for the body timeout: closed.
    for (const auto& socket : floods)
        QTRY_VERIFY_WITH_TIMEOUT(socket->state() != QAbstractSocket::ConnectedState, 20000);

    // A client that reads late gets every answer (megabytes of them, past the bound and the
    // system's buffers): the reading goes on once they are taken.
    const auto late = connectFrom(QStringLiteral("127.0.0.2"), server.port(), authority);
    QVERIFY(late);
    constexpr int requests = 4000;
    late->setReadBufferSize(4096);
    late->write(request.repeated(requests));
    // Long enough for answers to pile up, yet shorter than the 1.5 s body timeout that closed the
    // flooding connections.
    QTest::qWait(800);
    // In Qt a size of 0 means no limit, so from here on the socket takes in whatever the server
    // sends.
    late->setReadBufferSize(0);
    QByteArray answers;
    // Every poll appends what has arrived and counts again over the whole text, so a status line
    // cut between two reads is still found.
    QTRY_VERIFY2_WITH_TIMEOUT((answers += late->readAll()).count("HTTP/1.1 200") == requests,
                              qPrintable(QStringLiteral("%1 answers").arg(answers.count("HTTP/1.1 200"))), 15000);
    QCOMPARE(late->state(), QAbstractSocket::ConnectedState);
}

void ServerGuardTest::headTimeRunsFromTheFirstByte_data()
{
    QTest::addColumn<bool>("afterAnAnswer");
    QTest::newRow("first request") << false;
    QTest::newRow("after an answered one") << true;
}

void ServerGuardTest::headTimeRunsFromTheFirstByte()
{
    QFETCH(bool, afterAnAnswer);
    static DemoServerProcess server;
    // Both rows use one process, started by whichever runs first. The idle limit of 10 s lies far
    // beyond the times measured here, so the header limit of 1.5 s has to be the one that ends the
    // connection.
    if (!server.isRunning())
        QVERIFY2(server.start({QStringLiteral("--header-timeout"), QStringLiteral("1.5"),
                               QStringLiteral("--idle-timeout"), QStringLiteral("10")}),
                 qPrintable(server.errorText()));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(socket.waitForConnected(5000));
    if (afterAnAnswer) {
        socket.write(post(getRoomsPacket()));
        QVERIFY(socket.waitForReadyRead(3000));
        const QByteArray first = socket.readAll();
        QVERIFY2(first.contains("application/x-amf"), first.constData());
        QTest::qWait(500);
    }
    // Blank lines a second apart, then a head that never ends: none of them gives it more time.
    QElapsedTimer sinceFirstByte;
    sinceFirstByte.start();
    QByteArray answer;
    // The pieces go out at about 0, 1 and 2 seconds. Counted from the first byte, the limit falls
    // at 1.5 s, during the wait after the second blank line, and the last piece is not sent at
    // all. Had the second blank line started the time again, the answer would come no earlier than
    // about 2.5 s, which the bound at the end rejects.
    for (const QByteArray& piece : {QByteArray("\r\n"), QByteArray("\r\n"), QByteArray("POST /demo/orvanta")}) {
        if (socket.state() != QAbstractSocket::ConnectedState || !answer.isEmpty())
            break;
        socket.write(piece);
        socket.waitForBytesWritten(1000);
        if (socket.waitForReadyRead(1000))
            answer += socket.readAll();
    }
    const RawOutcome rest = exchange(socket, 4000);
    answer += rest.answer;
    const qint64 elapsed = sinceFirstByte.elapsed();
    QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.left(60).constData());
    QVERIFY(rest.closed);
    QVERIFY2(elapsed < 2500, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void ServerGuardTest::verboseLogLinesCannotBeForged()
{
    DemoServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--verbose")}), qPrintable(server.errorText()));
    const QByteArray forged = "gateway:%20POST%20/demo/orvanta/gateway.php%20-%3E%20200";
    const QByteArray id = GatewayClient::newClientId().toLatin1();
    // Decoded, the path holds a line feed followed by the text of a successful gateway entry.
    // Written to the log as it is, that text would stand on a line of its own.
    exchange(server.port(), "GET /x%0A" + forged + " HTTP/1.1\r\n\r\n", 1000);
    const QByteArray body = getRoomsPacket();
    // The same text inside the prefix of a path that still ends at the gateway, so the line logged
    // for an accepted request is covered as well as the one for an unknown path.
    exchange(server.port(),
             "POST /demo%0D%0A" + forged + "%0A/orvanta/gateway.php?" + id + " HTTP/1.1\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body,
             1000);
    QByteArray log;
    // Both requests should appear, each with the server's own `gateway:` and the one in the forged
    // text, which makes four. The output is added up because it may arrive in several parts.
    QTRY_VERIFY((log += server.standardError()).count("gateway:") >= 4);
    const QList<QByteArray> lines = log.split('\n');
    QVERIFY2(std::none_of(lines.begin(), lines.end(),
                          [](const QByteArray& line) { return line.startsWith("gateway: POST /demo/orvanta"); }),
             log.constData());
    // The line breaks must show up in escaped form, which proves that the paths were logged and
    // not merely left out.
    QVERIFY2(log.contains("\\x{0a}") && log.contains("\\x{0d}"), log.constData());
}

void ServerGuardTest::stalledUploadsHoldBoundedMemory()
{
    DemoServerProcess server;
    // All uploads come from one address. The raised share makes sure that a 503 is due to the
    // memory they would take and not to their number.
    QVERIFY2(server.start({QStringLiteral("--max-connections-per-address"), QStringLiteral("1000")}),
             qPrintable(server.errorText()));
    const qint64 before = server.residentKb();
    // 150 uploads of nearly 1 MiB each that never send their last bytes.
    const QByteArray body(1024 * 1024 - 16, 'z');
    // The announced body is exactly 1 MiB. Each upload sends all of it but the last 16 bytes, so
    // the server has to keep nearly the whole of it while it waits.
    const QByteArray request = post(body + QByteArray(16, 'z'));
    std::vector<std::unique_ptr<QTcpSocket>> uploads;
    for (int i = 0; i < 150; ++i) {
        uploads.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket& socket = *uploads.back();
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request.chopped(16));
        // Ends when everything is handed over or when the server has closed the connection, as a
        // refused upload cannot be written to its end.
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForBytesWritten(200);
        // Answers already here are taken in before the server gives up waiting for them to be read.
        QCoreApplication::processEvents();
    }
    // Those past the budget are told the server is busy, however long that takes to arrive.
    const auto refused = [&] {
        // Peeking leaves the answer in the buffer, so the same socket is counted again on the next
        // poll. The 12 bytes are exactly the length of the text compared.
        return std::count_if(uploads.begin(), uploads.end(),
                             [](const auto& socket) { return socket->peek(12) == "HTTP/1.1 503"; });
    };
    // With at least 100 of 150 refused, no more than 50 uploads of about 1 MiB can be held, which
    // fits under the 64 MiB bound below.
    QTRY_VERIFY2_WITH_TIMEOUT(refused() >= 100, qPrintable(QString::number(refused())), 60000);
    // A normal call still goes through; once it has, the server has also read what the uploads sent.
    GatewayClient client(server);
    QVERIFY(client.signIn(accounts::demoLogin, accounts::demoPassword).isResult());
    const qint64 grownKb = server.residentKb() - before;
    qInfo("%lld kB grown", grownKb);
#ifndef ORVANTA_SANITIZED
    // Only where resident memory is what the server holds: a sanitizer's allocator keeps the
    // freed read buffers of the refused uploads in its quarantine.
    QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grownKb)));
#endif
}

void ServerGuardTest::signInFloodDoesNotStallOtherClients()
{
    // Hashing at a real cost, so that guesses are as expensive as they are in use.
    DemoServerProcess server;
    server.setEnvironment(QStringLiteral("ORVANTA_TEST_PBKDF2_ITERATIONS"), QStringLiteral("120000"));
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    GatewayClient doctor(server);
    // Signed in before the flood begins, so the calls timed below need no password check of their
    // own.
    QVERIFY(doctor.signIn(accounts::demoLogin, accounts::demoPassword).isResult());

    // Several clients guessing: one guess a packet for a real and an unknown login, and packets of many.
    std::vector<std::unique_ptr<SignInFlood>> floods;
    for (const QString& login : {accounts::colleagueLogin, QStringLiteral("nobody")}) {
        for (int i = 0; i < 3; ++i)
            floods.push_back(std::make_unique<SignInFlood>(server, checkPacket(1, login)));
        // Each login gets three floods of one guess and one of eight, so up to 11 guesses per
        // login and 22 in all are waiting at any time.
        floods.push_back(std::make_unique<SignInFlood>(server, checkPacket(8, login)));
    }
    for (const auto& flood : floods)
        flood->start();
    qint64 slowestMs = 0;
    QElapsedTimer total;
    total.start();
    // The wait between calls also runs the event loop, without which the floods would not send
    // their next requests.
    while (total.elapsed() < 2500) {
        QElapsedTimer call;
        call.start();
        QVERIFY(doctor.doctor(QStringLiteral("getRooms")).isResult());
        // The slowest call counts, not the average, since a single long stall is what another
        // client would notice.
        slowestMs = qMax(slowestMs, call.elapsed());
        QTest::qWait(20);
    }
    for (const auto& flood : floods)
        flood->stop();
    QVERIFY2(slowestMs < 250, qPrintable(QStringLiteral("getRooms took %1 ms").arg(slowestMs)));
    // The guessing ends in a lock that says how long to wait.
    const CallOutcome locked = GatewayClient(server).signIn(accounts::colleagueLogin, accounts::staffPassword);
    QCOMPARE(locked.faultCode(), QStringLiteral("Client.Authentication.Locked"));
    QVERIFY2(locked.reply.fault.faultString.asString().contains(u"Wait"),
             qPrintable(locked.reply.fault.faultString.asString()));
}

// Provides a main() with a QCoreApplication, whose event loop the sockets and the network manager
// need, and without any display. The moc file is included below because the Q_OBJECT class is
// defined in a .cpp.
QTEST_GUILESS_MAIN(ServerGuardTest)
#include "tst_serverguard.moc"
