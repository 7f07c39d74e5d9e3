#pragma once
// A raw HTTP/1.1 server on loopback for the channel tests. Every request goes to a handler that
// writes whatever bytes it likes, late or never, so broken, slow and cut-off answers can be staged.
// Given a TLS configuration it speaks https, and requests() holds only what came encrypted.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace remotingtest {

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

class TestHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, QTcpSocket*)>;

    explicit TestHttpServer(Handler handler = {}, const QHostAddress& address = QHostAddress::LocalHost)
        : m_server(new QTcpServer), m_handler(std::move(handler))
    {
        m_server->listen(address);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
    }
    TestHttpServer(const QSslConfiguration& tls, Handler handler) : m_handler(std::move(handler)), m_secure(true)
    {
        auto* server = new QSslServer;
        m_server.reset(server);
        server->setSslConfiguration(tls);
        server->listen(QHostAddress::LocalHost);
        // A connection is pending only once its handshake is done.
        QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this] { accept(); });
    }

    quint16 port() const { return m_server->serverPort(); }  // 0 when it could not listen
    // As the app stores it: "127.0.0.1:PORT", with "https://" before it when encrypted.
    QString address() const
    {
        return (m_secure ? QStringLiteral("https://") : QString()) + QStringLiteral("127.0.0.1:%1").arg(port());
    }
    QString gatewayUrl(const QString& clientId = QStringLiteral("TEST-CLIENT")) const
    {
        return (m_secure ? QString() : QStringLiteral("http://")) + address() + QStringLiteral("/orvanta/gateway.php?")
            + clientId;
    }
    void setHandler(Handler h) { m_handler = std::move(h); }
    const QList<HttpRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    void close() { m_server->close(); }

    static QByteArray response(int status, const QByteArray& body,
                               const QByteArray& contentType = QByteArrayLiteral("application/x-amf"),
                               const QList<QByteArray>& extraHeaders = {})
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed") + "\r\n";
        if (!contentType.isEmpty())
            out += "Content-Type: " + contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        for (const QByteArray& h : extraHeaders)
            out += h + "\r\n";
        out += "Connection: close\r\n\r\n";
        return out + body;
    }
    // Writes the bytes and closes once they are out.
    static void send(QTcpSocket* s, const QByteArray& bytes)
    {
        s->write(bytes);
        s->disconnectFromHost();
    }

private:
    void accept()
    {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            ++m_connections;
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // A connection the handler keeps open may bring the next request once it has answered.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                *buffer += s->readAll();
                for (;;) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    HttpRequest r;
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    r.method = first.value(0);
                    r.target = first.value(1);
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines[i].indexOf(':');
                        if (colon > 0)
                            r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                             lines[i].mid(colon + 1).trimmed());
                    }
                    const qsizetype length = r.headers.value("content-length").toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    r.body = buffer->mid(end + 4, length);
                    buffer->remove(0, end + 4 + length);
                    m_requests.append(r);
                    if (m_handler)
                        m_handler(r, s);
                }
            });
        }
    }

    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    bool m_secure = false;
    QList<HttpRequest> m_requests;
    int m_connections = 0;
};

}  // namespace remotingtest
