/*
 * Relays HTTP posts to the demo server, records their bodies, and can fail, refuse, hold or lose
 * those that contain a given byte string. onReadable() assembles a request and applies the rules,
 * then answers it itself or passes it to forward(). Both ways end in deliver(), which replies and
 * frees the Pending entry. A held call still goes upstream; only its answer waits for release().
 */
#include "GatewayRelay.h"

#include "services/amf/AmfRemoting.h"
#include "services/ipClass.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace testsupport {

GatewayRelay::GatewayRelay(QObject* parent) : QObject(parent)
{
    // Without this, an application-wide proxy would also apply to the upstream calls, and one that
    // names this relay would send them back here.
    m_upstream.setProxy(QNetworkProxy::NoProxy);
    connect(&m_server, &QTcpServer::newConnection, this, &GatewayRelay::onConnection);
}

GatewayRelay::~GatewayRelay()
{
    // Open connections go first, while what their handlers touch still exists.
    m_server.close();
    // Accepted sockets are children of the server. Disconnecting them first keeps their deletion
    // from running the handler that touches m_buffers.
    const auto sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
    qDeleteAll(m_pending);
}

bool GatewayRelay::listen(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    return m_server.listen(QHostAddress::LocalHost, 0);
}

bool GatewayRelay::listenAtDemoAddress(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    const QUrl demo(QStringLiteral("http://") + orvanta::ipClass::DEMO_IP);
    // Port 80 applies when the address names none.
    return m_server.listen(QHostAddress(demo.host()), quint16(demo.port(80)));
}

QString GatewayRelay::serverIp() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void GatewayRelay::clearRules()
{
    m_fail.clear();
    m_hold.clear();
    m_lose.clear();
    m_forget.clear();
}

int GatewayRelay::heldCount() const
{
    int n = 0;
    for (const Pending* p : m_pending)
        n += p->held ? 1 : 0;
    return n;
}

int GatewayRelay::count(const QByteArray& needle) const
{
    int n = 0;
    // Counts requests, not occurrences: bodies "aXbX" and "c" give 1 for "X".
    for (const QByteArray& body : m_requests)
        n += body.contains(needle) ? 1 : 0;
    return n;
}

int GatewayRelay::release(const QByteArray& needle)
{
    int n = 0;
    // A copy, because deliver() removes entries from m_pending during the loop.
    const auto pending = m_pending;
    for (Pending* p : pending) {
        // An empty needle releases every held call.
        if (!p->held || (!needle.isEmpty() && !p->body.contains(needle)))
            continue;
        p->held = false;
        ++n;
        // If the upstream answer is not in yet, clearing the flag is enough: the finished handler
        // in forward() then delivers it. Such a call counts as released too.
        if (p->done)
            deliver(p);
    }
    return n;
}

void GatewayRelay::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Buffers are keyed by socket pointer, so the entry must go before a new socket can
            // reuse the address.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void GatewayRelay::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // An incomplete header stays in the buffer until the next readyRead.
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    qsizetype length = 0;
    QByteArray contentType;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "content-type")
            contentType = value;
    }
    // The 4 is the blank line's "\r\n\r\n". With headerEnd 120 and Content-Length 50, nothing
    // happens until 174 bytes are there. Without a Content-Length the body counts as empty.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const QByteArray body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);

    // A proxy request names the whole URL; only its path matters to the demo server.
    QByteArray target = requestLine.value(1);
    if (target.startsWith("http://")) {
        const QUrl url(QString::fromLatin1(target));
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }

    // Recorded before any rule applies, so count() includes requests that never go upstream.
    m_requests.append(body);
    emit requestSeen(body);
    auto* pending = new Pending{socket, body, {}, false, false};
    m_pending.append(pending);
    // Failing wins over the other rules, and the request does not reach the demo server.
    for (const QByteArray& needle : std::as_const(m_fail)) {
        if (body.contains(needle)) {
            pending->answer = response(503, "text/plain", "relay: failed on purpose");
            pending->done = true;
            deliver(pending);
            return;
        }
    }
    for (qsizetype i = 0; i < m_forget.size(); ++i) {
        if (!body.contains(m_forget[i]))
            continue;
        // One entry refuses one request: it is used up here, while a fail, hold or lose match
        // leaves its rule in place.
        m_forget.removeAt(i);
        // The demo server's own refusal of a client it has no sign-in for.
        const auto request = amf::decodeIncomingRequest(body);
        std::vector<amf::Body> bodies;
        if (request.ok()) {
            amf::ServerFault fault;
            fault.faultCode = QStringLiteral("Client.Authentication");
            fault.faultString = QStringLiteral("Not signed in.");
            // The client gets one error for each call in the batch; a body that cannot be decoded
            // gets a reply with none.
            for (const amf::IncomingCall& call : request->calls)
                bodies.push_back(amf::errorBody(call, fault));
        }
        pending->answer = response(200, "application/x-amf", amf::encodeReply(bodies));
        pending->done = true;
        deliver(pending);
        return;
    }
    // A call can match both lists: it then waits for release() and loses its connection instead of
    // getting the answer.
    for (const QByteArray& needle : std::as_const(m_hold))
        pending->held = pending->held || body.contains(needle);
    for (const QByteArray& needle : std::as_const(m_lose))
        pending->lose = pending->lose || body.contains(needle);
    forward(target, contentType, pending);
}

void GatewayRelay::forward(const QByteArray& path, const QByteArray& contentType, Pending* pending)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_upstreamPort) + QString::fromLatin1(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = m_upstream.post(request, pending->body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, pending] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means that no HTTP response arrived, such as on a refused connection. Error
        // statuses from the server pass through with their body.
        pending->answer = status == 0
            ? response(502, "text/plain", "relay: no answer upstream")
            : response(status, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll());
        pending->done = true;
        // A held answer stays in the entry, with done set, for release() to deliver.
        if (!pending->held)
            deliver(pending);
    });
}

void GatewayRelay::deliver(Pending* pending)
{
    if (pending->socket && pending->lose) {
        // The call was already forwarded, so the server may have acted on it although the client
        // sees only a dropped connection.
        pending->socket->abort();
    } else if (pending->socket) {
        pending->socket->write(pending->answer);
        // Closes only after the written answer has gone out, matching the "Connection: close"
        // header.
        pending->socket->disconnectFromHost();
    }
    m_pending.removeOne(pending);
    delete pending;
}

QByteArray GatewayRelay::response(int status, const QByteArray& contentType, const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK" : " Error") + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

}  // namespace testsupport
