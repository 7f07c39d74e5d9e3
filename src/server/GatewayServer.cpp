#include "GatewayServer.h"

#include "GatewayDispatcher.h"
#include "SignInRegistry.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <sys/socket.h>

namespace {

// Bytes received on a socket since its last answer, kept on the socket itself.
const char* const pendingProperty = "orvantaPendingBytes";
// Set once a request was refused as too large: the rest of the connection is drained and closed.
const char* const refusedProperty = "orvantaRefused";
// How long a refused client may go on sending before the connection is cut.
constexpr int drainTimeoutMs = 5000;
const QByteArray amfContentType = QByteArrayLiteral("application/x-amf");

void respondStatus(QHttpServerResponder& responder, QHttpServerResponder::StatusCode status)
{
    responder.write(QByteArray(), {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")}}, status);
}

// The Content-Length the request's header block declares, when the block is complete in `head`.
std::optional<qint64> declaredLength(const QByteArray& head)
{
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QByteArray block = head.left(end).toLower();
    const qsizetype at = block.indexOf("\r\ncontent-length:");
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + qsizetype(sizeof("\r\ncontent-length:") - 1);
    const qsizetype lineEnd = block.indexOf("\r\n", from);
    bool ok = false;
    const qint64 length = block.mid(from, lineEnd < 0 ? -1 : lineEnd - from).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

}  // namespace

GuardedTcpServer::GuardedTcpServer(qint64 maxRequestBytes, QObject* parent)
    : QTcpServer(parent), m_maxRequestBytes(maxRequestBytes)
{
}

void GuardedTcpServer::markAnswered(QTcpSocket* socket)
{
    socket->setProperty(pendingProperty, qint64(0));
}

void GuardedTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    markAnswered(socket);
    // Connected before the HTTP server's own slot, so this sees every chunk first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    addPendingConnection(socket);
}

void GuardedTcpServer::inspect(QTcpSocket* socket)
{
    if (socket->property(refusedProperty).toBool()) {
        socket->readAll();
        return;
    }
    const qint64 before = socket->property(pendingProperty).toLongLong();
    const qint64 pending = before + socket->bytesAvailable();
    socket->setProperty(pendingProperty, pending);
    if (pending > m_maxRequestBytes) {
        refuseTooLarge(socket);
        return;
    }
    if (before == 0) {
        const auto length = declaredLength(socket->peek(GatewayServer::maxHeaderBytes));
        if (length && *length > GatewayServer::maxBodyBytes)
            refuseTooLarge(socket);
    }
}

void GuardedTcpServer::refuseTooLarge(QTcpSocket* socket)
{
    // Taken away from the HTTP parser, which then has nothing more to buffer; what the client
    // still sends is read and dropped, so that it gets to read the answer instead of a reset.
    socket->readAll();
    socket->setProperty(refusedProperty, true);
    socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
                  "Connection: close\r\n\r\n");
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    });
    QTimer::singleShot(drainTimeoutMs, socket, [socket] { socket->abort(); });
}

GatewayServer::GatewayServer(GatewayDispatcher& dispatcher, QObject* parent)
    : QAbstractHttpServer(parent), m_dispatcher(dispatcher)
{
}

quint16 GatewayServer::start(const QHostAddress& address, quint16 port)
{
    m_tcpServer = new GuardedTcpServer(maxBodyBytes + maxHeaderBytes, this);
    if (!m_tcpServer->listen(address, port)) {
        m_errorString = m_tcpServer->errorString();
        delete m_tcpServer;
        m_tcpServer = nullptr;
        return 0;
    }
    bind(m_tcpServer);
    return m_tcpServer->serverPort();
}

bool GatewayServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    GuardedTcpServer::markAnswered(socket);
    const QUrl url = request.url();
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    if (!url.path().endsWith(u"/orvanta/gateway.php")) {
        status = QHttpServerResponder::StatusCode::NotFound;
        respondStatus(responder, status);
    } else if (request.method() != QHttpServerRequest::Method::Post) {
        status = QHttpServerResponder::StatusCode::MethodNotAllowed;
        responder.write(QByteArray(),
                        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")},
                         {QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")}},
                        status);
    } else if (request.body().size() > maxBodyBytes) {
        status = QHttpServerResponder::StatusCode::PayloadTooLarge;
        respondStatus(responder, status);
    } else {
        // The query is the installation's identifier; nothing else is expected there.
        const QString query = url.query(QUrl::FullyDecoded);
        const qsizetype amp = query.indexOf(u'&');
        const QString clientId =
            SignInRegistry::normalizeClientId(amp < 0 ? QStringView(query) : QStringView(query).left(amp));
        const GatewayDispatcher::Reply reply = m_dispatcher.handle(request.body(), clientId);
        status = reply.malformed ? QHttpServerResponder::StatusCode::BadRequest : QHttpServerResponder::StatusCode::Ok;
        responder.write(reply.bytes,
                        {{QByteArrayLiteral("Content-Type"), amfContentType},
                         {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}},
                        status);
    }
    if (m_verbose)
        qInfo().noquote() << "gateway:" << request.method() << url.path() << "->" << int(status);
    return true;
}

void GatewayServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    respondStatus(responder, QHttpServerResponder::StatusCode::NotFound);
}
