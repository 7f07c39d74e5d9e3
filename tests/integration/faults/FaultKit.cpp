/*
 * Runs the demo server as a child process and puts a local HTTP gateway between it and a client,
 * so that the replies to chosen operations can be spoiled. Bytes gather per socket until one
 * request is complete; its first call is then decoded and its operation name picks a rule. The
 * gateway either answers by itself or posts the request upstream and alters what comes back. The
 * server has to be started first, because the gateway is given its port.
 */
#include "FaultKit.h"

#include "DemoServerProcess.h"

#include "services/amf/AmfRemoting.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>

namespace faults {

ServerProcess::~ServerProcess()
{
    // A stopped process does not act on SIGTERM until it is continued, so without thaw() a frozen
    // server would use up the full five seconds and then be killed.
    if (isRunning()) {
        thaw();
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            kill();
    }
}

// Passes m_port in and overwrites it with the port the server prints, so a second start() after
// kill() asks for the same port and the same database file. On failure it returns false and leaves
// the reason in m_error.
bool ServerProcess::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Seeding hashes every password; the test cost keeps a start well under a second.
    env.insert(QStringLiteral("ORVANTA_TEST_PBKDF2_ITERATIONS"), QStringLiteral("1000"));
    env.insert(QStringLiteral("ORVANTA_STAFF_PASSWORD"), testsupport::accounts::staffPassword);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QStringLiteral(ORVANTA_DEMO_SERVER_PATH),
                    {QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--db"),
                     m_dir.filePath(QStringLiteral("clinic.sqlite")),
                     // Tests book more first-visit patients than a doctor does in an hour.
                     QStringLiteral("--max-new-patients-per-hour"), QStringLiteral("1000000")});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && m_process.state() == QProcess::Running) {
        while (m_process.canReadLine()) {
            const auto m = listening.match(QString::fromUtf8(m_process.readLine()));
            if (m.hasMatch()) {
                m_port = quint16(m.captured(1).toUInt());
                return true;
            }
        }
        m_process.waitForReadyRead(100);
    }
    m_error = QStringLiteral("the demo server did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

// SIGSTOP leaves the process and its sockets in place, so clients see a server that hangs rather
// than one that is gone. The :: is needed because the member kill() hides the POSIX function.
void ServerProcess::freeze()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void ServerProcess::thaw()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

// SIGKILL also ends a frozen process, so no thaw() is needed here.
void ServerProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

// A negative announcedLength means the real body size. A larger one makes the body look cut off:
// 50 bytes announced as 100 end with the connection closing 50 short.
QByteArray httpResponse(int status, const QByteArray& body, qsizetype announcedLength)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error") + "\r\n";
    if (!body.isEmpty())
        out += "Content-Type: application/x-amf\r\n";
    out += "Content-Length: " + QByteArray::number(announcedLength < 0 ? body.size() : announcedLength)
        + "\r\nConnection: close\r\n\r\n";
    return out + body;
}

FaultGateway::FaultGateway(QObject* parent) : QObject(parent)
{
    m_upstream.setProxy(QNetworkProxy::NoProxy);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                // Only sockets whose request reached answer() have an entry, so a connection
                // dropped before that is not counted. Closes made by the gateway itself do count.
                if (m_operationOf.contains(socket))
                    m_closed[m_operationOf.take(socket)] += 1;
                socket->deleteLater();
            });
        }
    });
}

FaultGateway::~FaultGateway() = default;

bool FaultGateway::listen(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    return m_server.listen(QHostAddress::LocalHost, 0);
}

// Replaces any earlier rule for the operation and holds for every later call until replaced.
void FaultGateway::spoil(const QString& operation, Spoil how, const amf::Value& value, int delayMs)
{
    m_rules.insert(operation, Rule{how, value, delayMs});
}

void FaultGateway::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // With the blank line at offset 120 and a Content-Length of 300, the request is complete at
    // 424 bytes. Until then the buffer is kept for the next readyRead.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const QByteArray target = lines.value(0).trimmed().split(' ').value(1);
    const QByteArray body = buffer.mid(headerEnd + 4, length);
    // Done before answer(), since buffer refers to an entry of m_buffers that the disconnected
    // handler removes.
    buffer.remove(0, headerEnd + 4 + length);
    answer(socket, target, body);
}

void FaultGateway::answer(QTcpSocket* socket, const QByteArray& target, const QByteArray& body)
{
    const amf::Result<amf::IncomingRequest> request = amf::decodeIncomingRequest(body);
    const amf::IncomingCall call =
        request.ok() && !request->calls.empty() ? request->calls.front() : amf::IncomingCall();
    m_seen[call.operation] += 1;
    m_operationOf.insert(socket, call.operation);
    // Runs before the rule is looked up, so a callback can still change the rule for this very
    // call.
    if (onCall)
        onCall(call.operation);
    const Rule rule = m_rules.value(call.operation);
    switch (rule.how) {
    case Spoil::Status500Empty:
        socket->write(httpResponse(500, {}));
        socket->disconnectFromHost();
        return;
    case Spoil::Value: {
        amf::ReplyInfo info;
        // The text after the question mark is echoed as the dsId, so "/amf?ABC" gives "ABC";
        // without one a new id is made.
        const qsizetype q = target.indexOf('?');
        info.dsId = q >= 0 ? QString::fromLatin1(target.mid(q + 1)) : amf::newMessageId();
        socket->write(httpResponse(200, amf::encodeReply({amf::acknowledgeBody(call, rule.value, info)})));
        socket->disconnectFromHost();
        return;
    }
    // The socket stays open and nothing goes upstream, so the client waits until it gives up.
    case Spoil::Silence: return;
    // The remaining kinds need a real answer, so the server has already carried out the call when
    // its reply is spoiled.
    default: forward(socket, target, body, rule);
    }
}

void FaultGateway::forward(QTcpSocket* socket, const QByteArray& target, const QByteArray& body, const Rule& rule)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_upstreamPort) + QString::fromLatin1(target)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    QNetworkReply* reply = m_upstream.post(request, body);
    // The client may hang up while the server works; the pointer then turns null and the reply is
    // dropped.
    const QPointer<QTcpSocket> client(socket);
    connect(reply, &QNetworkReply::finished, this, [reply, client, rule] {
        reply->deleteLater();
        if (!client)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) {
            // The server went away without answering: so does the gateway.
            client->abort();
            return;
        }
        const QByteArray answer = reply->readAll();
        switch (rule.how) {
        // Of 100 bytes, 50 are sent but 100 announced, so the HTTP transfer itself fails.
        case Spoil::CutConnection:
            client->write(httpResponse(status, answer.left(answer.size() / 2), answer.size()));
            client->disconnectFromHost();
            return;
        // Here the 50 bytes are announced as 50: the HTTP reply is complete and only the packet
        // inside is broken.
        case Spoil::CutPacket:
            client->write(httpResponse(status, answer.left(answer.size() / 2)));
            client->disconnectFromHost();
            return;
        case Spoil::Late:
            // The delay counts from the server's answer. With client as context, the timer does
            // not fire once the socket is destroyed.
            QTimer::singleShot(rule.delayMs, client, [client, status, answer] {
                client->write(httpResponse(status, answer));
                client->disconnectFromHost();
            });
            return;
        default: client->write(httpResponse(status, answer)); client->disconnectFromHost();
        }
    });
}

}  // namespace faults
