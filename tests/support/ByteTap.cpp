/*
 * Pairs each accepted connection with its own upstream socket on loopback and appends what the
 * client sends to one record shared by all connections. listen() sets the port that accept()
 * dials. Replies travel back unrecorded.
 */
#include "ByteTap.h"

#include <QTcpSocket>

namespace testsupport {

ByteTap::ByteTap(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ByteTap::accept);
}

bool ByteTap::listen(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    return m_server.listen(QHostAddress::LocalHost);
}

void ByteTap::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // Owned by the client socket, so the deleteLater() on the client's disconnect frees both
        // ends.
        auto* upstream = new QTcpSocket(client);
        // Bytes the client sends before the upstream connection is up wait in the client socket.
        auto pump = [this, client, upstream] {
            if (upstream->state() != QAbstractSocket::ConnectedState)
                return;
            const QByteArray bytes = client->readAll();
            m_fromClient += bytes;
            upstream->write(bytes);
        };
        connect(client, &QTcpSocket::readyRead, upstream, pump);
        // Runs the pump again once the upstream is up: a client that sent everything early may
        // give no further readyRead.
        connect(upstream, &QTcpSocket::connected, upstream, pump);
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }
}

}  // namespace testsupport
