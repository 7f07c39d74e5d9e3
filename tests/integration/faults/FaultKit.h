#pragma once
// What the fault tests do to the client: a demo server process that can be frozen, killed and
// brought back on the same port with the same data, and a gateway in front of it that spoils the
// answers of chosen operations.

#include "services/amf/AmfValue.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>

namespace faults {

// The real orvanta-demo-server, on a temporary database that outlives restarts.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // port 0: any free port the first time, the same one on later starts.
    bool start();
    void freeze();  // SIGSTOP: connections are accepted by the kernel, nothing is answered
    void thaw();  // SIGCONT
    void kill();  // SIGKILL, as a crash or the power going would end it
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    QString serverIp() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString errorText() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

// How the gateway answers a call of a chosen operation.
enum class Spoil {
    None,  // passed on to the server and back
    Status500Empty,  // HTTP 500, no body, the server never sees the call
    CutConnection,  // the server's answer, cut in the middle; the connection closes short of its length
    CutPacket,  // the first half of the server's answer, sent as if it were all of it
    Value,  // a well-formed answer carrying the given value (of the wrong type, say)
    Late,  // the server's answer, sent only after a delay
    Silence,  // never answered; the connection stays open
};

class FaultGateway : public QObject {
    Q_OBJECT
public:
    explicit FaultGateway(QObject* parent = nullptr);
    ~FaultGateway() override;

    bool listen(quint16 upstreamPort);
    QString serverIp() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    void spoil(const QString& operation, Spoil how, const amf::Value& value = {}, int delayMs = 0);
    void clear() { m_rules.clear(); }

    // Calls of the operation that reached the gateway so far, and those whose connection has
    // closed since (answered, cut, or given up by the client).
    int seen(const QString& operation) const { return m_seen.value(operation); }
    int closed(const QString& operation) const { return m_closed.value(operation); }

    // Runs as a call arrives, before it is answered or passed on.
    std::function<void(const QString& operation)> onCall;

private:
    struct Rule {
        Spoil how = Spoil::None;
        amf::Value value;
        int delayMs = 0;
    };
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& target, const QByteArray& body);
    void forward(QTcpSocket* socket, const QByteArray& target, const QByteArray& body, const Rule& rule);

    QTcpServer m_server;
    QNetworkAccessManager m_upstream;
    quint16 m_upstreamPort = 0;
    QHash<QString, Rule> m_rules;
    QHash<QString, int> m_seen;
    QHash<QString, int> m_closed;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, QString> m_operationOf;
};

QByteArray httpResponse(int status, const QByteArray& body, qsizetype announcedLength = -1);

}  // namespace faults
