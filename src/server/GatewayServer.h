#pragma once
// The HTTP side of the gateway: POST <any prefix>/orvanta/gateway.php?<client id> carries one
// remoting packet; everything else is refused with an HTTP status.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QTcpServer>

class GatewayDispatcher;

// Watches what each connection sends before the HTTP parser buffers it, so that an oversized or
// endless request is cut off at the limit instead of filling the memory.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    GuardedTcpServer(qint64 maxRequestBytes, QObject* parent = nullptr);
    // The request on this socket was answered: what comes next is a new request.
    static void markAnswered(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void inspect(QTcpSocket* socket);
    void refuseTooLarge(QTcpSocket* socket);

    qint64 m_maxRequestBytes;
};

class GatewayServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    // Room for the request line and headers on top of the body.
    static constexpr qint64 maxHeaderBytes = 64 * 1024;

    explicit GatewayServer(GatewayDispatcher& dispatcher, QObject* parent = nullptr);

    // Listens on the address; port 0 takes any free port. Returns the port, or 0 on failure
    // (errorString() says why).
    quint16 start(const QHostAddress& address, quint16 port);
    QString errorString() const { return m_errorString; }
    void setVerbose(bool verbose) { m_verbose = verbose; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    GatewayDispatcher& m_dispatcher;
    GuardedTcpServer* m_tcpServer = nullptr;
    QString m_errorString;
    bool m_verbose = false;
};
