#include "HttpClient.h"

#include "TlsTrust.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cerrno>

namespace orvanta {

namespace {

constexpr int maxIdlePerServer = 4;

// An idle connection the server has closed, or that has something to say unasked, is not used
// again. Looking at the socket itself sees a close that the event loop has not reported yet.
bool stillOpen(QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0)
        return false;
    char c;
    const ssize_t n = ::recv(int(socket->socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent) { }

HttpClient::~HttpClient() = default;

HttpExchange* HttpClient::post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body, qint64 maxBody,
                               int silenceMs)
{
    auto* exchange = new HttpExchange(this, url, wire::postRequest(url, headers, body), maxBody, silenceMs);
    // A kept connection takes the call at once, before the caller goes on building its screen.
    exchange->start();
    return exchange;
}

void HttpClient::prepare(const QUrl& url)
{
    const bool secure = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const QString host = url.host(QUrl::FullyEncoded);
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    const QString key = poolKey(url);
    if (host.isEmpty() || m_preparing.contains(key))
        return;
    QTcpSocket* socket = nullptr;
    if (secure) {
        awaitCaTrust();
        auto* tls = new QSslSocket(this);
        tls->setPeerVerifyName(host);
        // Only a connection whose handshake went through is kept; a refused one is let go here,
        // and the call that needs one meets the refusal on its own connection.
        connect(tls, &QSslSocket::encrypted, this, [this, key, tls] {
            m_preparing.remove(key);
            QObject::disconnect(tls, nullptr, this, nullptr);
            keepIdle(key, tls);
        });
        tls->connectToHostEncrypted(host, port, host);
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this, key, socket] {
            m_preparing.remove(key);
            QObject::disconnect(socket, nullptr, this, nullptr);
            keepIdle(key, socket);
        });
        socket->connectToHost(host, port);
    }
    socket->setReadBufferSize(readBufferSize);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, key, socket] {
        m_preparing.remove(key);
        QObject::disconnect(socket, nullptr, this, nullptr);
        discard(socket);
    });
    m_preparing.insert(key);
}

QString HttpClient::poolKey(const QUrl& url)
{
    const bool secure = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    return url.scheme().toLower() + QStringLiteral("://") + url.host(QUrl::FullyEncoded) + u':'
        + QString::number(url.port(secure ? 443 : 80));
}

void HttpClient::discard(QTcpSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

QTcpSocket* HttpClient::takeIdle(const QString& key)
{
    while (QTcpSocket* socket = m_idle.take(key)) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        if (stillOpen(socket))
            return socket;
        discard(socket);
    }
    return nullptr;
}

void HttpClient::keepIdle(const QString& key, QTcpSocket* socket)
{
    if (m_idle.count(key) >= maxIdlePerServer) {
        discard(socket);
        return;
    }
    socket->setParent(this);
    // While idle, a close or anything the server says unasked retires the connection.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { forget(socket); });
    m_idle.insert(key, socket);
}

void HttpClient::forget(QTcpSocket* socket)
{
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        if (it.value() == socket) {
            m_idle.erase(it);
            break;
        }
    }
    QObject::disconnect(socket, nullptr, this, nullptr);
    discard(socket);
}

}  // namespace orvanta
