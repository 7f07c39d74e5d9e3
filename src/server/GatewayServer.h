#pragma once
// The HTTP side of the gateway: POST <any prefix>/orvanta/gateway.php?<client id> carries one
// remoting packet; everything else is refused with an HTTP status. Plain or TLS, and never more
// connections than the process has descriptors for, so that the listener keeps accepting, nor more
// from one address than its share.

#include "HttpConnection.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <optional>

class GatewayDispatcher;

struct TlsIdentity {
    QList<QSslCertificate> chain;  // the server's certificate first
    QSslKey key;

    // Reads a PEM certificate chain and its private key; an error text when they cannot be read
    // or the key is not the certificate's.
    static std::optional<TlsIdentity> load(const QString& certificateFile, const QString& keyFile, QString* error);
};

class GatewayServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GatewayServer(GatewayDispatcher& dispatcher, QObject* parent = nullptr);

    HttpLimits& limits() { return m_limits; }
    // Connections beyond this are closed as they arrive; 0 takes the descriptor limit less a reserve.
    void setMaxConnections(int count) { m_maxConnections = count; }
    // Connections from one address (an IPv6 /64) beyond this are closed as they arrive.
    void setMaxConnectionsPerAddress(int count) { m_maxPerAddress = count; }
    void setTls(const TlsIdentity& identity);
    void setVerbose(bool verbose) { m_verbose = verbose; }

    // Listens on the address; port 0 takes any free port. Returns the port, or 0 on failure
    // (errorString() says why).
    quint16 start(const QHostAddress& address, quint16 port);
    bool isTls() const { return m_tls.has_value(); }
    int maxConnections() const { return m_maxConnections; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void handle(const HttpRequest& request, const HttpConnection::Respond& respond);
    void log(const QByteArray& method, const QString& path, int status) const;

    GatewayDispatcher& m_dispatcher;
    HttpLimits m_limits;
    std::optional<BodyBudget> m_budget;
    std::optional<TlsIdentity> m_tls;
    int m_maxConnections = 0;
    int m_maxPerAddress = 64;
    int m_open = 0;
    QHash<QHostAddress, int> m_openPerAddress;
    bool m_verbose = false;
};
