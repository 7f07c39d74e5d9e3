#pragma once
// Test support: an HTTP relay between the app's channel and the demo server that spoils the
// answers of chosen requests, for faults and late answers against the real server.
//
//   GatewayRelay relay;
//   QVERIFY(relay.listen(server.port()));
//   testsupport::pointAt(relay.serverIp());
//   relay.failWhen("getRooms");                // answered 503 without reaching the server
//   relay.holdWhen("2024-03-05");              // answered only at relay.release()
//   relay.loseAnswerWhen("addTask");           // reaches the server; the answer is cut off
//   relay.forgetSignInOnce("getRooms");        // answered "not signed in" once, as after a restart
//   relay.spoil("addTask", Spoil::Value, amf::Value(false));   // by operation, see Spoil
//
// A needle rule matches when the request body contains the bytes: an operation name, an argument
// text. A spoil rule names the operation of the request's first call.

#include "StandInServer.h"

#include "services/amf/AmfValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <functional>

namespace testsupport {

// How the relay answers a call of a chosen operation.
enum class Spoil {
    None,  // passed on to the server and back
    Status500Empty,  // HTTP 500, no body, the server never sees the call
    CutConnection,  // the server's answer, cut in the middle; the connection closes short of its length
    CutPacket,  // the first half of the server's answer, sent as if it were all of it
    Value,  // a well-formed answer carrying the given value (of the wrong type, say); the server never sees the call
    Late,  // the server's answer, sent only after a delay
    Silence,  // never answered; the connection stays open
};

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
    quint16 port() const { return m_server.port(); }
    QString serverIp() const { return m_server.serverIp(); }  // "127.0.0.1:PORT"

    void failWhen(const QByteArray& needle) { m_fail.append(needle); }
    void holdWhen(const QByteArray& needle) { m_hold.append(needle); }
    void loseAnswerWhen(const QByteArray& needle) { m_lose.append(needle); }
    void forgetSignInOnce(const QByteArray& needle) { m_forget.append(needle); }
    void spoil(const QString& operation, Spoil how, const amf::Value& value = {}, int delayMs = 0);
    void clearRules();
    // Sends the held answers whose request contains needle (all when empty), in arrival order.
    int release(const QByteArray& needle = {});
    int heldCount() const;

    // Requests seen so far (bodies), and how many contained needle.
    const QList<QByteArray>& requests() const { return m_requests; }
    int count(const QByteArray& needle) const;
    // Calls of the operation that reached the relay so far, and those whose connection has
    // closed since (answered, cut, or given up by the client).
    int seen(const QString& operation) const { return m_seen.value(operation); }
    int closed(const QString& operation) const { return m_closed.value(operation); }

    // Runs as a call arrives, before it is answered or passed on.
    std::function<void(const QString& operation)> onCall;

signals:
    void requestSeen(const QByteArray& body);

private:
    struct Rule {
        Spoil how = Spoil::None;
        amf::Value value;
        int delayMs = 0;
    };
    struct Pending {
        QPointer<QTcpSocket> socket;
        QByteArray body;
        Rule rule;
        int status = 0;  // 0: the server gave no answer
        QByteArray contentType;
        QByteArray answer;  // the server's body
        bool held = false;
        bool done = false;
        bool lose = false;  // the connection closes instead of the answer
    };
    void onRequest(const HttpRequest& request, QTcpSocket* socket);
    void forward(const QByteArray& target, const QByteArray& contentType, Pending* pending);
    void deliver(Pending* pending);

    QNetworkAccessManager m_upstream;
    quint16 m_upstreamPort = 0;
    QList<QByteArray> m_fail;
    QList<QByteArray> m_hold;
    QList<QByteArray> m_lose;
    QList<QByteArray> m_forget;
    QHash<QString, Rule> m_rules;
    QList<QByteArray> m_requests;
    QHash<QString, int> m_seen;
    QHash<QString, int> m_closed;
    QHash<QTcpSocket*, QString> m_operationOf;
    QList<Pending*> m_pending;
    // Last, so that it goes first: its connections' handlers touch the tables above.
    StandInServer m_server;
};

}  // namespace testsupport
