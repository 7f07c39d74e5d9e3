#pragma once
// A loopback TCP link that holds every chunk a fixed time in each direction before passing it on,
// as a slow network would, whatever rides on it (HTTP or TLS). Connections open at once: only
// the bytes wait, so a round trip of the link is twice the delay and nothing else.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace appbench {

class DelayLink : public QObject {
    Q_OBJECT
public:
    explicit DelayLink(quint16 upstreamPort, QObject* parent = nullptr);
    ~DelayLink() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    void setDelay(int ms) { m_delayMs = ms; }

    // Since the last reset: connections the client opened and chunks it sent (its flights).
    int connections() const { return m_connections; }
    int clientChunks() const { return m_clientChunks; }
    void resetCounts() { m_connections = m_clientChunks = 0; }

private:
    struct Direction;
    struct Pair;
    void onConnection();
    void pump(Direction* d);

    QTcpServer m_server;
    quint16 m_upstreamPort;
    int m_delayMs = 50;
    int m_connections = 0;
    int m_clientChunks = 0;
    QList<Pair*> m_pairs;
};

}  // namespace appbench
