// The channel against hostile servers: what an answer can make the client hold and how long it
// can keep a call open. The servers run on a thread of their own with plain sockets, so they are
// never held up by the client; a case measures this process's peak resident memory from its start.

#include "RemotingTestUtil.h"

#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/RemotingChannel.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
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

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Answers each connection with `serve` on its own thread; the client's close ends a write.
class HostileServer {
public:
    using Serve = std::function<void(int fd, const QByteArray& requestBody)>;

    explicit HostileServer(Serve serve) : m_serve(std::move(serve))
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
    void run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            QByteArray request;
            char buffer[4096];
            qsizetype end = -1;
            qint64 length = 0;
            while (end < 0 || request.size() < end + 4 + length) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, n);
                if (end < 0 && (end = request.indexOf("\r\n\r\n")) >= 0) {
                    const qsizetype at = request.toLower().indexOf("content-length:");
                    length =
                        at < 0 ? 0 : request.mid(at + 15, request.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                }
            }
            if (end >= 0)
                m_serve(fd, request.mid(end + 4));
            ::close(fd);
        }
    }

    Serve m_serve;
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
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");  // resets the peak to what is resident now
        m_startKb = statusKb("VmRSS:");
    }
    qint64 mib() const { return (statusKb("VmHWM:") - m_startKb) / 1024; }

private:
    qint64 m_startKb;
};

// One call of getRooms through the proxy, waited for; its fault.
Fault roomsCallFault(const QString& url, int waitMs)
{
    QObject screen;
    OrvantaMobileDoctorService proxy(url, &screen);
    CallResponder responder;
    QSignalSpy faults(&responder, &CallResponder::fault);
    QSignalSpy results(&responder, &CallResponder::result);
    responder.handle(proxy.getRooms());
    if (!QTest::qWaitFor([&] { return faults.size() + results.size() > 0; }, waitMs))
        return makeFault(QStringLiteral("test"), QStringLiteral("no outcome within the test's wait"), QString());
    return faults.isEmpty() ? Fault{} : faults.at(0).at(0).value<Fault>();
}

}  // namespace

class ChannelBoundsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answerOfMillionsOfNullsIsRefusedUnfolded();
    void drippingServerMeetsTheDeadline();
};

void ChannelBoundsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qRegisterMetaType<orvanta::Fault>();
    OrvantaMobileDoctorService::registerAliases();
    RemotingChannel::setMaxResponseSize(32 * kMiB);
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
    const PeakMemory peak;
    const Fault fault = roomsCallFault(server.gatewayUrl(), 120000);
    qInfo("answer %lld MiB, peak +%lld MiB", rest.size() / kMiB, peak.mib());
    QCOMPARE(fault.faultCode, FaultCode::BadAnswer);
    QVERIFY2(fault.faultDetail.contains(u"more memory than an answer may"), qPrintable(fault.faultDetail));
    // The answer itself, once: taken from the socket, then read.
    QVERIFY2(peak.mib() <= 96, qPrintable(QString::number(peak.mib())));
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

QTEST_GUILESS_MAIN(ChannelBoundsTest)
#include "tst_channelbounds.moc"
