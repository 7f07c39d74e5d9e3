/*
 * Relays TCP connections between loopback clients and a server port, holding the bytes back on the
 * way. onConnection() gives each accepted client its own server socket and a Pair; socket signals
 * then queue chunks or a close with a due time, and pump() passes on what is due or arms the timer
 * that calls it again. The handlers keep raw Direction pointers, so a Pair must stay alive until
 * the destructor has cut them off. Everything is driven by Qt signals, so the thread's event loop
 * has to run.
 */
#include "DelayLink.h"

#include <QElapsedTimer>

#include <deque>

namespace appbench {

// One way of a connection: what was read, each chunk with the moment it may go on.
struct DelayLink::Direction {
    QPointer<QTcpSocket> from;
    QPointer<QTcpSocket> to;
    std::deque<std::pair<qint64, QByteArray>> queue;  // due (ms on the link's clock), bytes
    qint64 closeDue = -1;  // the sender closed: the close goes on after its last chunk
    QTimer timer;
};

struct DelayLink::Pair {
    Direction up;  // client -> server
    Direction down;  // server -> client
};

namespace {

QElapsedTimer& linkClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

}  // namespace

DelayLink::DelayLink(quint16 upstreamPort, QObject* parent) : QObject(parent), m_upstreamPort(upstreamPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DelayLink::onConnection);
}

DelayLink::~DelayLink()
{
    m_server.close();
    for (Pair* p : std::as_const(m_pairs)) {
        for (Direction* d : {&p->up, &p->down}) {
            d->timer.stop();
            // Deleting an open socket emits disconnected, which would pump a half-destroyed Pair.
            // Each socket is the sender of one direction, so this loop reaches both.
            if (d->from)
                d->from->disconnect(this);
        }
        delete p->up.from.data();
        delete p->down.from.data();
        delete p;
    }
}

bool DelayLink::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void DelayLink::onConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        ++m_connections;
        auto* server = new QTcpSocket(this);
        client->setParent(this);
        for (QTcpSocket* s : {client, server})
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* pair = new Pair;
        m_pairs.append(pair);
        pair->up.from = client;
        pair->up.to = server;
        pair->down.from = server;
        pair->down.to = client;
        for (Direction* d : {&pair->up, &pair->down}) {
            d->timer.setSingleShot(true);
            d->timer.setTimerType(Qt::PreciseTimer);
            connect(&d->timer, &QTimer::timeout, this, [this, d] { pump(d); });
            const bool fromClient = d == &pair->up;
            connect(d->from, &QTcpSocket::readyRead, this, [this, d, fromClient] {
                const QByteArray bytes = d->from->readAll();
                if (bytes.isEmpty())
                    return;
                if (fromClient)
                    ++m_clientChunks;
                // With a delay of 50, bytes read at 1000 are due at 1050. A later setDelay()
                // leaves chunks already queued as they are.
                d->queue.emplace_back(linkClock().elapsed() + m_delayMs, bytes);
                pump(d);
            });
            connect(d->from, &QTcpSocket::disconnected, this, [this, d] {
                if (d->closeDue < 0)
                    d->closeDue = linkClock().elapsed() + m_delayMs;
                pump(d);
            });
        }
        // Chunks the client sends before the server side is up wait in the queue.
        connect(server, &QTcpSocket::connected, this, [this, pair] { pump(&pair->up); });
        server->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }
}

void DelayLink::pump(Direction* d)
{
    const qint64 now = linkClock().elapsed();
    if (!d->to || d->to->state() != QAbstractSocket::ConnectedState) {
        if (d->to && d->to->state() != QAbstractSocket::UnconnectedState) {
            d->timer.start(1);  // still connecting
            return;
        }
        // The receiver has closed or never connected, so nothing queued can be delivered and the
        // sender is closed as well.
        d->queue.clear();
        if (d->from)
            d->from->disconnectFromHost();
        return;
    }
    // Only the front is tested, which keeps the byte order even if the delay was lowered
    // meanwhile: a chunk due at 170 still waits behind one due at 250.
    while (!d->queue.empty() && d->queue.front().first <= now) {
        d->to->write(d->queue.front().second);
        d->queue.pop_front();
    }
    d->to->flush();
    if (!d->queue.empty()) {
        // The loop stopped at a chunk due after now, so the interval is at least 1 ms.
        d->timer.start(int(d->queue.front().first - now));
        return;
    }
    if (d->closeDue >= 0) {
        if (d->closeDue > now) {
            d->timer.start(int(d->closeDue - now));
            return;
        }
        d->to->disconnectFromHost();
    }
}

}  // namespace appbench
