/*
 * Speaks just enough HTTP on a local port to answer AMF requests. Bytes are gathered per socket
 * until a request is whole; then its calls are acknowledged with false and counted, and the
 * connection closes after that one reply. Call listen() before serverIp(), which reads the port
 * listen() obtained.
 */
#include "FalseGateway.h"

#include "services/amf/AmfRemoting.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace bookingtest {

FalseGateway::FalseGateway(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

bool FalseGateway::listen()
{
    // Port 0 lets the system pick a free one.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString FalseGateway::serverIp() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

void FalseGateway::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    qsizetype length = 0;
    for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line's length: with the header ending at 120 and a body of 50, 174 bytes
    // must be there.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const QByteArray body = buffer.mid(headerEnd + 4, length);
    // Ends the life of the `buffer` reference; `body` is a copy and stays usable.
    m_buffers.remove(socket);

    std::vector<amf::Body> bodies;
    const auto request = amf::decodeIncomingRequest(body);
    // An undecodable request still gets a reply, with no bodies, and is not counted.
    if (request.ok()) {
        for (const amf::IncomingCall& call : request->calls) {
            amf::ReplyInfo info;
            info.dsId = QStringLiteral("false-gateway");
            bodies.push_back(amf::acknowledgeBody(call, amf::Value(false), info));
            ++m_answered;
        }
    }
    const QByteArray answer = amf::encodeReply(bodies);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nConnection: close\r\nContent-Length: "
                  + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
    socket->disconnectFromHost();
}

}  // namespace bookingtest
