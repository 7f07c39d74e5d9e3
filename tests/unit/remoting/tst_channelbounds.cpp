// The channel against hostile servers: what an answer can make the client hold and how long it
// can keep a call open. The servers run on a thread of their own with plain sockets, so they are
// never held up by the client; a case measures this process's peak resident memory from its start.

#include "RemotingTestUtil.h"

#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/RemotingChannel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using namespace orvanta;
using namespace remotingtest;

#ifdef ORVANTA_SANITIZED
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Answers each connection with `serve` on its own thread; the client's close ends a write.
class HostileServer {
public:
    using Serve = std::function<void(int fd, const QByteArray& requestBody)>;

    // Keeping the connection alive, it reads the next request after an answer unless hangUp() came.
    explicit HostileServer(Serve serve, bool keepAlive = false) : m_serve(std::move(serve)), m_keepAlive(keepAlive)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            qFatal("cannot listen on loopback");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~HostileServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    QString gatewayUrl() const { return QStringLiteral("http://127.0.0.1:%1/orvanta/gateway.php").arg(m_port); }
    qint64 sent() const { return m_sent; }
    bool stopping() const { return m_stop; }
    int connections() const { return m_connections; }
    int requests() const { return m_requests; }
    // Closes the connection once the request being served is done with.
    void hangUp() { m_hangUp = true; }

    // False once the client has gone.
    bool write(int fd, const char* data, qint64 size)
    {
        while (size > 0 && !m_stop) {
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            m_sent += n;
            data += n;
            size -= n;
        }
        return !m_stop;
    }
    bool write(int fd, const QByteArray& bytes) { return write(fd, bytes.constData(), bytes.size()); }

private:
    // The next request's body on the connection; false once it has gone or the server stops.
    bool readRequest(int fd, QByteArray* body)
    {
        QByteArray request;
        char buffer[4096];
        std::optional<HttpRequest> whole;
        while (!(whole = testsupport::takeRequest(&request))) {
            pollfd p{fd, POLLIN, 0};
            if (m_stop)
                return false;
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, n);
        }
        *body = whole->body;
        ++m_requests;
        return true;
    }

    void run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++m_connections;
            QByteArray body;
            while (readRequest(fd, &body)) {
                m_serve(fd, body);
                if (!m_keepAlive || m_hangUp.exchange(false))
                    break;
            }
            ::close(fd);
        }
    }

    Serve m_serve;
    bool m_keepAlive;
    std::atomic<bool> m_hangUp{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requests{0};
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The peak resident memory from here on, above what is resident now.
class PeakMemory {
public:
    PeakMemory()
    {
        // What an earlier call left to be deleted, and then freed, no longer counts as held; a
        // sanitizer's quarantine of freed blocks is drained, so that each call fills its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#ifdef ORVANTA_SANITIZED
        __sanitizer_purge_allocator();
#else
        ::malloc_trim(0);
#endif
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");  // resets the peak to what is resident now
        m_startKb = statusKb("VmRSS:");
    }
    qint64 mib() const { return (statusKb("VmHWM:") - m_startKb) / 1024; }

private:
    qint64 m_startKb;
};

// One call of getRooms through the proxy, waited for; its fault. A plain event loop, as the app
// runs, reads the answer as fast as it comes (QTest's waits sleep between rounds).
Fault roomsCallFault(const QString& url, int waitMs)
{
    QObject screen;
    OrvantaMobileDoctorService proxy(url, &screen);
    CallResponder responder;
    QSignalSpy faults(&responder, &CallResponder::fault);
    QSignalSpy results(&responder, &CallResponder::result);
    QEventLoop loop;
    QObject::connect(&responder, &CallResponder::fault, &loop, &QEventLoop::quit);
    QObject::connect(&responder, &CallResponder::result, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    responder.handle(proxy.getRooms());
    loop.exec();
    if (faults.size() + results.size() == 0)
        return makeFault(QStringLiteral("test"), QStringLiteral("no outcome within the test's wait"), QString());
    return faults.isEmpty() ? Fault{} : faults.at(0).at(0).value<Fault>();
}

// The peak memory of a call whose answer of `size` bytes of junk ends, read whole and refused as
// no AMF; -1 when it ends otherwise. The baseline that a hostile answer's cost is measured
// against, so that a bound means the same where the allocator keeps freed blocks for a while (a
// sanitized build) as where it does not. Taken first, it also bears what a first call sets up.
qint64 baselinePeakMiB(qint64 size, bool chunked)
{
    const QByteArray block(64 * 1024, 'x');
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\n"
        + (chunked ? QByteArray("Transfer-Encoding: chunked") : "Content-Length: " + QByteArray::number(size))
        + "\r\n\r\n";
    const QByteArray piece = chunked ? "10000\r\n" + block + "\r\n" : block;
    HostileServer server([&](int fd, const QByteArray&) {
        if (!server.write(fd, head))
            return;
        for (qint64 body = 0; body < size && server.write(fd, piece); body += block.size()) { }
        if (chunked)
            server.write(fd, "0\r\n\r\n");
    });
    const PeakMemory peak;
    const Fault fault = roomsCallFault(server.gatewayUrl(), 60000);
    return fault.faultCode == FaultCode::BadAnswer ? peak.mib() : -1;
}

}  // namespace

class ChannelBoundsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answerOfMillionsOfNullsIsRefusedUnfolded();
    void drippingServerMeetsTheDeadline();
    void endlessAnswerStopsAtTheCap_data();
    void endlessAnswerStopsAtTheCap();
    void framing_data();
    void framing();
    void keptConnections_data();
    void keptConnections();

private:
    int m_timeout = 0;
    int m_deadline = 0;
};

void ChannelBoundsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<orvanta::Fault>();
    OrvantaMobileDoctorService::registerAliases();
    RemotingChannel::setMaxResponseSize(32 * kMiB);
    m_timeout = RemotingChannel::callTimeout();
    m_deadline = RemotingChannel::callDeadline();
}

void ChannelBoundsTest::init()
{
    RemotingChannel::setCallTimeout(m_timeout);
    RemotingChannel::setCallDeadline(m_deadline);
}

void ChannelBoundsTest::answerOfMillionsOfNullsIsRefusedUnfolded()
{
    // A valid answer of 30 MB: the rooms are a list of 31 million nulls, a byte each on the wire.
    amf::IncomingCall call;
    call.responseUri = QStringLiteral("/1");
    const double marker = 1234567.8125;  // stands where the list goes: a double is in no reference table
    const QByteArray packet = amf::encodeReply({amf::acknowledgeBody(call, marker)});
    const QByteArray markerBytes = amf::encodeAmf3(marker);
    const qsizetype at = packet.indexOf(markerBytes);
    QVERIFY(at > 0 && packet.indexOf(markerBytes, at + 1) < 0);
    const int n = 31'000'000;
    const quint32 h = (quint32(n) << 1) | 1;
    const char head[] = {'\x09',
                         char(0x80 | ((h >> 22) & 0x7F)),
                         char(0x80 | ((h >> 15) & 0x7F)),
                         char(0x80 | ((h >> 8) & 0x7F)),
                         char(h & 0xFF),
                         '\x01'};
    const qsizetype targetAt = packet.indexOf("/1/onResult");
    QByteArray rest;  // after the body's target
    rest.reserve(packet.size() + n + 8);
    rest += packet.mid(targetAt + 11, at - targetAt - 11);
    rest.append(head, sizeof head);
    rest += QByteArray(n, '\x01');
    rest += packet.mid(at + markerBytes.size());
    QVERIFY(rest.size() > 29 * kMiB && rest.size() < RemotingChannel::maxResponseSize());

    HostileServer server([&](int fd, const QByteArray& request) {
        const QByteArray target = callOf(request).responseUri.toUtf8() + "/onResult";
        QByteArray start = packet.left(targetAt - 2);
        start += char(target.size() >> 8);
        start += char(target.size() & 0xFF);
        start += target;
        const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nContent-Length: "
            + QByteArray::number(start.size() + rest.size()) + "\r\nConnection: close\r\n\r\n";
        server.write(fd, header) && server.write(fd, start) && server.write(fd, rest);
    });
    const qint64 baselineMiB = baselinePeakMiB(rest.size(), false);
    QVERIFY(baselineMiB >= 0);
    const PeakMemory peak;
    const Fault fault = roomsCallFault(server.gatewayUrl(), 120000);
    qInfo("answer %lld MiB, peak +%lld MiB (as many bytes of junk: +%lld MiB)", rest.size() / kMiB, peak.mib(),
          baselineMiB);
    QCOMPARE(fault.faultCode, FaultCode::BadAnswer);
    QVERIFY2(fault.faultDetail.contains(u"more memory than an answer may"), qPrintable(fault.faultDetail));
    // The answer itself, once: taken from the socket, then read; unfolded it would be gigabytes.
    QVERIFY2(peak.mib() <= baselineMiB + 64, qPrintable(QString::number(peak.mib())));
#ifndef ORVANTA_SANITIZED
    QVERIFY2(peak.mib() <= 96, qPrintable(QString::number(peak.mib())));
#endif
}

void ChannelBoundsTest::drippingServerMeetsTheDeadline()
{
    // A byte every 100 ms never leaves the line silent for the 1 s timeout.
    RemotingChannel::setCallTimeout(1000);
    RemotingChannel::setCallDeadline(1500);
    HostileServer server([&](int fd, const QByteArray&) {
        const QByteArray header =
            "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nContent-Length: 100000\r\n\r\n";
        if (!server.write(fd, header))
            return;
        while (!server.stopping() && server.write(fd, "\0", 1))
            QThread::msleep(100);
    });
    QElapsedTimer clock;
    clock.start();
    const Fault fault = roomsCallFault(server.gatewayUrl(), 6000);
    QCOMPARE(fault.faultCode, FaultCode::RequestTimeout);
    QCOMPARE(fault.faultDetail, QStringLiteral("no complete answer within 1500 ms"));
    QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
}

void ChannelBoundsTest::endlessAnswerStopsAtTheCap_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("chunked");
    const QByteArray status = "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\n";
    QTest::newRow("chunked") << status + "Transfer-Encoding: chunked\r\n\r\n" << true;
    QTest::newRow("no length, ends at the close") << status + "Connection: close\r\n\r\n" << false;
    QTest::newRow("announced length over the cap") << status + "Content-Length: 1099511627776\r\n\r\n" << false;
}

void ChannelBoundsTest::endlessAnswerStopsAtTheCap()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, chunked);
    const qint64 capMiB = RemotingChannel::maxResponseSize() / kMiB;
    const qint64 baselineSize = (capMiB - 1) * kMiB;
    const qint64 baselineMiB = baselinePeakMiB(baselineSize, chunked);
    QVERIFY(baselineMiB >= 0);

    const QByteArray block(64 * 1024, 'x');
    const QByteArray piece = chunked ? "10000\r\n" + block + "\r\n" : block;
    HostileServer server([&](int fd, const QByteArray&) {
        if (!server.write(fd, head))
            return;
        while (server.sent() < 1024 * kMiB && server.write(fd, piece)) { }
    });
    const PeakMemory peak;
    const Fault fault = roomsCallFault(server.gatewayUrl(), 60000);
    qInfo("sent %lld MiB, peak +%lld MiB (a %lld MiB answer: +%lld MiB)", server.sent() / kMiB, peak.mib(),
          baselineSize / kMiB, baselineMiB);
    QCOMPARE(fault.faultCode, FaultCode::ResponseTooLarge);
    QCOMPARE(fault.faultString, QStringLiteral("The answer is too large"));
    // Whatever the server goes on sending costs no more than an answer that fits.
    QVERIFY2(peak.mib() < baselineMiB + 16, qPrintable(QStringLiteral("%1 MiB").arg(peak.mib())));
#ifndef ORVANTA_SANITIZED
    // Where resident memory is what the program holds: the cap's worth of answer and the buffers.
    QVERIFY2(peak.mib() < capMiB + 16, qPrintable(QStringLiteral("%1 MiB").arg(peak.mib())));
#endif
}

void ChannelBoundsTest::framing_data()
{
    // {body} stands for a valid answer to the call, {len} and {hex} for its length.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("faultCode");  // empty: the rooms arrive
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("chunk extensions and a trailer") << chunked + "{hex};name=value\r\n{body}\r\n0\r\nX-Check: 1\r\n\r\n"
                                                    << QString();
    QTest::newRow("interim answers first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                      "HTTP/1.1 200 OK\r\nContent-Length: {len}\r\n\r\n{body}")
        << QString();
    QTest::newRow("HTTP/1.0, ends at the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n{body}") << QString();
    // After a complete body, so that a lenient reader finds the answer and reports no fault.
    QTest::newRow("chunk size not hexadecimal") << chunked + "{hex}\r\n{body}\r\nzz\r\n\r\n" << FaultCode::BadAnswer;
    QTest::newRow("chunk size with a sign") << chunked + "{hex}\r\n{body}\r\n-0\r\n\r\n" << FaultCode::BadAnswer;
    QTest::newRow("chunk size with a 0x") << chunked + "0x{hex}\r\n{body}\r\n0\r\n\r\n" << FaultCode::BadAnswer;
    QTest::newRow("chunk size of 17 digits") << chunked + "{hex}\r\n{body}\r\n10000000000000000\r\n\r\n"
                                             << FaultCode::BadAnswer;
    QTest::newRow("chunk longer than its size") << chunked + "{hex}\r\n{body}xx\r\n0\r\n\r\n" << FaultCode::BadAnswer;
    QTest::newRow("content encoding not asked for")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: {len}\r\n\r\n{body}")
        << FaultCode::BadAnswer;
    QTest::newRow("redirect, not followed")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n")
        << FaultCode::HttpStatus;
    // A lone CR is a line's end to some readers: the header after it would read differently.
    QTest::newRow("bare CR inside a header value")
        << QByteArray("HTTP/1.1 200 OK\r\nX-A: a\rContent-Length: 1\r\nContent-Length: {len}\r\n\r\n{body}")
        << FaultCode::BadAnswer;
    QTest::newRow("NUL inside a header value")
        << QByteArray("HTTP/1.1 200 OK\r\nX-A: a\0b\r\nContent-Length: {len}\r\n\r\n{body}", 58)
        << FaultCode::BadAnswer;
    QTest::newRow("status below 100") << QByteArray("HTTP/1.1 099 Early\r\nContent-Length: {len}\r\n\r\n{body}")
                                      << FaultCode::BadAnswer;
    QTest::newRow("head over 64 KiB") << "HTTP/1.1 200 OK\r\nX-Filler: " + QByteArray(70000, 'a') + "\r\n\r\n{body}"
                                      << FaultCode::BadAnswer;
}

void ChannelBoundsTest::framing()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, faultCode);
    HostileServer server([&](int fd, const QByteArray& request) {
        const QByteArray body = fixtureAnswerFor(QStringLiteral("zend/rooms.response.amf"), request);
        QByteArray bytes = answer;
        bytes.replace("{len}", QByteArray::number(body.size()))
            .replace("{hex}", QByteArray::number(body.size(), 16))
            .replace("{body}", body);
        server.write(fd, bytes);
    });
    const Fault fault = roomsCallFault(server.gatewayUrl(), 10000);
    QVERIFY2(fault.faultCode == faultCode,
             qPrintable(fault.faultCode + u' ' + fault.faultString + u' ' + fault.faultDetail));
}

void ChannelBoundsTest::keptConnections_data()
{
    QTest::addColumn<int>("hangUpAfter");  // the request after which the server closes; 0: never
    QTest::addColumn<bool>("answerIt");  // whether that request is answered before the close
    QTest::addColumn<bool>("sayClose");  // the answers bring "Connection: close" (and the server waits)
    QTest::addColumn<QString>("secondFault");
    QTest::addColumn<int>("connections");
    // The sign-in makes its calls in a row: one handshake for them all.
    QTest::newRow("kept for the next call") << 0 << true << false << QString() << 1;
    QTest::newRow("not kept when the server says close") << 0 << true << true << QString() << 2;
    // The close had come before the call left: it goes on a new connection.
    QTest::newRow("closed by the server while idle") << 1 << true << false << QString() << 2;
    // The call left; what became of it is unknown, and it is not sent again.
    QTest::newRow("closed after reading the call") << 2 << false << false << FaultCode::DeliveryInDoubt << 1;
}

void ChannelBoundsTest::keptConnections()
{
    QFETCH(int, hangUpAfter);
    QFETCH(bool, answerIt);
    QFETCH(bool, sayClose);
    QFETCH(QString, secondFault);
    QFETCH(int, connections);
    HostileServer server(
        [&](int fd, const QByteArray& request) {
            const bool last = server.requests() == hangUpAfter;
            if (!last || answerIt) {
                const QByteArray body = fixtureAnswerFor(QStringLiteral("zend/rooms.response.amf"), request);
                server.write(fd,
                             "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nContent-Length: "
                                 + QByteArray::number(body.size()) + (sayClose ? "\r\nConnection: close" : "")
                                 + "\r\n\r\n" + body);
            }
            if (last)
                server.hangUp();
        },
        true);
    QCOMPARE(roomsCallFault(server.gatewayUrl(), 10000).faultCode, QString());
    // The client hears nothing of a close meanwhile: no event is handled here.
    QThread::msleep(200);
    const Fault second = roomsCallFault(server.gatewayUrl(), 10000);
    QVERIFY2(second.faultCode == secondFault, qPrintable(second.faultCode + u' ' + second.faultDetail));
    QTest::qWait(300);
    QCOMPARE(server.connections(), connections);
    QCOMPARE(server.requests(), 2);
}

QTEST_GUILESS_MAIN(ChannelBoundsTest)
#include "tst_channelbounds.moc"
