#pragma once
// Test support: a raw HTTP/1.1 server on loopback, the one every stand-in of the clinic's gateway is
// built on. Every request goes to a handler that writes whatever bytes it likes, late or never, so
// broken, slow and cut-off answers can be staged. Given a TLS configuration it speaks https, and
// requests() holds only what came encrypted.
//
//   StandInServer server([](const HttpRequest& r, QTcpSocket* s) {
//       StandInServer::send(s, StandInServer::response(200, answerTo(r.body)));
//   });
//   testsupport::pointAt(server.serverIp());
//
// Requests are read leniently, as a test wants to see what a client sent: a whole URL as the
// target (a client that goes through a proxy) is taken as it came.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

namespace testsupport {

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query, or a whole URL
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// Takes the first whole request off the front of `buffer`; nothing while its head or body is
// still on the way.
std::optional<HttpRequest> takeRequest(QByteArray* buffer);

class StandInServer {
public:
    using Handler = std::function<void(const HttpRequest&, QTcpSocket*)>;

    explicit StandInServer(Handler handler = {}, const QHostAddress& address = QHostAddress::LocalHost);
    StandInServer(const QSslConfiguration& tls, Handler handler);
    // Open connections go first, without a word to the handlers: what they touch may be gone.
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // Listens again, elsewhere; false when the port is taken.
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;  // 0 when it could not listen
    // As the app stores it: "127.0.0.1:PORT", with "https://" before it when encrypted.
    QString address() const;
    QString serverIp() const { return address(); }
    QString gatewayUrl(const QString& clientId = QStringLiteral("TEST-CLIENT")) const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Instead of requests, the bytes as they arrive, HTTP or not (a web server answers even those).
    void setBytesHandler(std::function<void(const QByteArray&, QTcpSocket*)> handler)
    {
        m_bytesHandler = std::move(handler);
    }
    // Runs as a connection closes, from either end.
    void setClosedHandler(std::function<void(QTcpSocket*)> handler) { m_closed = std::move(handler); }
    const QList<HttpRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    void close();

    // A complete answer framed by its Content-Length (no Content-Type line for an empty type).
    static QByteArray response(int status, const QByteArray& body,
                               const QByteArray& contentType = QByteArrayLiteral("application/x-amf"),
                               const QList<QByteArray>& extraHeaders = {}, bool closes = true);
    // Writes the bytes and closes once they are out.
    static void send(QTcpSocket* socket, const QByteArray& bytes);

private:
    void accept();
    void read(QTcpSocket* socket, QByteArray* buffer);

    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    std::function<void(const QByteArray&, QTcpSocket*)> m_bytesHandler;
    std::function<void(QTcpSocket*)> m_closed;
    bool m_secure = false;
    QList<HttpRequest> m_requests;
    int m_connections = 0;
};

}  // namespace testsupport
