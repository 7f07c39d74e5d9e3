/*
 * Listens in plain HTTP or TLS, gathers the bytes of each connection in a buffer of its own, cuts
 * whole requests off the front of it, records them and hands them to the handler. It runs on
 * socket signals, so nothing is accepted or answered until the test's event loop turns. A bytes
 * handler, once set, takes the place of both parsing and recording.
 */
#include "StandInServer.h"

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

StandInServer::StandInServer(Handler handler, const QHostAddress& address)
    : m_server(new QTcpServer), m_handler(std::move(handler))
{
    // Without a port the system picks a free one, which port() then tells.
    m_server->listen(address);
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
}

StandInServer::StandInServer(const QSslConfiguration& tls, Handler handler)
    : m_handler(std::move(handler)), m_secure(true)
{
    auto* server = new QSslServer;
    m_server.reset(server);
    server->setSslConfiguration(tls);
    server->listen(QHostAddress::LocalHost);
    // A connection is pending only once its handshake is done.
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this] { accept(); });
}

StandInServer::~StandInServer()
{
    m_server->close();
    const auto sockets = m_server->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket* socket : sockets) {
        // This drops the signal connections, not the network one: deleting an open socket would
        // otherwise emit disconnected and run the closed handler.
        socket->disconnect();
        delete socket;
    }
}

bool StandInServer::listen(const QHostAddress& address, quint16 port)
{
    // A QTcpServer that is still listening refuses to listen again. Connections already accepted
    // stay open.
    m_server->close();
    return m_server->listen(address, port);
}

quint16 StandInServer::port() const
{
    return m_server->serverPort();
}

QString StandInServer::address() const
{
    return (m_secure ? QStringLiteral("https://") : QString()) + QStringLiteral("127.0.0.1:%1").arg(port());
}

QString StandInServer::gatewayUrl(const QString& clientId) const
{
    return (m_secure ? QString() : QStringLiteral("http://")) + address() + QStringLiteral("/orvanta/gateway.php?")
        + clientId;
}

void StandInServer::close()
{
    m_server->close();
}

QByteArray StandInServer::response(int status, const QByteArray& body, const QByteArray& contentType,
                                   const QList<QByteArray>& extraHeaders, bool closes)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed") + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const QByteArray& h : extraHeaders)
        out += h + "\r\n";
    // The header only announces the close; send() is what closes. To keep a connection open, pass
    // false and write to the socket directly.
    if (closes)
        out += "Connection: close\r\n";
    return out + "\r\n" + body;
}

void StandInServer::send(QTcpSocket* socket, const QByteArray& bytes)
{
    socket->write(bytes);
    socket->disconnectFromHost();
}

void StandInServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        // The readyRead lambda holds the buffer, which therefore lives as long as that signal
        // connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (m_closed)
                m_closed(socket);
            // Deletion waits for the event loop, as the socket is still emitting its signal here.
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { read(socket, buffer.get()); });
    }
}

// A connection the handler keeps open may bring the next request once it has answered.
void StandInServer::read(QTcpSocket* socket, QByteArray* buffer)
{
    if (m_bytesHandler)
        return m_bytesHandler(socket->readAll(), socket);
    *buffer += socket->readAll();
    // One read may bring several requests, or only part of one, which stays in the buffer for the
    // next.
    while (std::optional<HttpRequest> r = takeRequest(buffer)) {
        m_requests.append(*r);
        if (m_handler)
            m_handler(*r, socket);
    }
}

std::optional<HttpRequest> takeRequest(QByteArray* buffer)
{
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    HttpRequest r;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without the header this is 0. A head of 14 bytes gives end = 14; with a length of 5 the
    // request is whole at 14 + 4 + 5 = 23 bytes. Until then the buffer is left untouched and the
    // head is parsed anew on the next read.
    const qsizetype length = r.headers.value("content-length").toLongLong();
    if (buffer->size() < end + 4 + length)
        return std::nullopt;
    r.body = buffer->mid(end + 4, length);
    buffer->remove(0, end + 4 + length);
    return r;
}

}  // namespace testsupport
