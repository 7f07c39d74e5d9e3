#pragma once
// Test support: an HTTP relay between the app's channel and the demo server that can fail or hold
// chosen requests, for faults and late answers against the real server.
//
//   GatewayRelay relay;
//   QVERIFY(relay.listen(server.port()));
//   testsupport::pointAt(relay.serverIp());
//   relay.failWhen("getRooms");                // answered 503 without reaching the server
//   relay.holdWhen("2024-03-05");              // answered only at relay.release()
//   relay.loseAnswerWhen("addTask");           // reaches the server; the answer is cut off
//   relay.forgetSignInOnce("getRooms");        // answered "not signed in" once, as after a restart
//
// A rule matches when the request body contains the bytes: an operation name, an argument text.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class GatewayRelay : public QObject {
    Q_OBJECT
public:
    explicit GatewayRelay(QObject* parent = nullptr);
    ~GatewayRelay() override;

    bool listen(quint16 upstreamPort);
    // Listens where DEMO_IP points (127.0.0.1 and its port), so that demonstration mode reaches
    // this test's server: loopback addresses never go through a proxy. False when the port is
    // taken; tests doing this share the CTest RESOURCE_LOCK "orvanta_demo_port".
    bool listenAtDemoAddress(quint16 upstreamPort);
    quint16 port() const { return m_server.serverPort(); }
    QString serverIp() const;  // "127.0.0.1:PORT"

    void failWhen(const QByteArray& needle) { m_fail.append(needle); }
    void holdWhen(const QByteArray& needle) { m_hold.append(needle); }
    void loseAnswerWhen(const QByteArray& needle) { m_lose.append(needle); }
    void forgetSignInOnce(const QByteArray& needle) { m_forget.append(needle); }
    void clearRules();
    // Sends the held answers whose request contains needle (all when empty), in arrival order.
    int release(const QByteArray& needle = {});
    int heldCount() const;

    // Requests seen so far (bodies), and how many contained needle.
    const QList<QByteArray>& requests() const { return m_requests; }
    int count(const QByteArray& needle) const;

signals:
    void requestSeen(const QByteArray& body);

private:
    struct Pending {
        QPointer<QTcpSocket> socket;
        QByteArray body;
        QByteArray answer;  // complete HTTP response, once upstream answered
        bool held = false;
        bool done = false;
        bool lose = false;  // the connection closes instead of the answer
    };
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void forward(const QByteArray& path, const QByteArray& contentType, Pending* pending);
    void deliver(Pending* pending);
    static QByteArray response(int status, const QByteArray& contentType, const QByteArray& body);

    QTcpServer m_server;
    QNetworkAccessManager m_upstream;
    quint16 m_upstreamPort = 0;
    QList<QByteArray> m_fail;
    QList<QByteArray> m_hold;
    QList<QByteArray> m_lose;
    QList<QByteArray> m_forget;
    QList<QByteArray> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Pending*> m_pending;
};

}  // namespace testsupport
