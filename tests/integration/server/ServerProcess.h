#pragma once
// Runs the real demo server executable on a free port with a temporary database, and makes
// remoting calls to it over real HTTP, the way the app's channel does.

#include "AmfRemoting.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

// Passwords and a client id the tests sign in with; the server is started with them.
namespace TestAccounts {
inline const QString demoLogin = QStringLiteral(ORVANTA_TEST_DEMO_LOGIN);
inline const QString demoPassword = QStringLiteral(ORVANTA_TEST_DEMO_PASSWORD);
inline const QString staffPassword = QStringLiteral("staff-pass-Ж7");
inline const QString colleagueLogin = QStringLiteral("melnyk");
inline const QString disabledLogin = QStringLiteral("savchuk");
}  // namespace TestAccounts

// What an HTTP exchange gave.
struct HttpOutcome {
    int status = 0;  // 0: no HTTP answer at all
    QByteArray contentType;
    QByteArray body;
    QString networkError;
};

// A decoded remoting answer together with its HTTP side.
struct CallOutcome {
    HttpOutcome http;
    bool decoded = false;
    QString decodeError;
    amf::RemotingReply reply;

    bool isResult() const { return decoded && !reply.isFault; }
    bool isFault() const { return decoded && reply.isFault; }
    QString faultCode() const { return reply.fault.codeText(); }
};

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();

    // Starts the server on 127.0.0.1 and a free port; `extraArguments` go on its command line.
    bool start(const QStringList& extraArguments = {});
    // An environment variable for the next start, over the tests' defaults.
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    // SIGTERM, then waits; true when it ended by itself with exit code 0.
    bool stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // SIGKILL, as a power cut or the kernel's memory killer would end it; waits until it is gone.
    void killHard();

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("clinic.sqlite")); }
    QString errorText() const { return m_error; }
    QByteArray standardError();

    QUrl gatewayUrl(const QString& clientId, const QString& prefix = QStringLiteral("/demo")) const;

    // Resident memory of the server process, in kB (from /proc/PID/status).
    qint64 residentKb() const;
    // CPU time the server process has used so far, in seconds (from /proc/PID/stat).
    double cpuSeconds() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QProcessEnvironment m_environment;
    QString m_scheme = QStringLiteral("http");
    quint16 m_port = 0;
    QString m_error;
};

// One call of a burst: where it goes and what it asks.
struct PlannedCall {
    QUrl url;
    QString service;
    QString operation;
    std::vector<amf::Value> arguments;
};

// Sends every call at once, each on a connection of its own (one network manager per few calls,
// as a manager opens only six connections to a host); outcomes in the order given.
QList<CallOutcome> callAllAtOnce(const QList<PlannedCall>& calls);

// The calls in order with at most `window` of them out at a time, the next one made as an answer
// comes. `onAnswer` sees each outcome as it arrives and says whether to go on: after a no, the
// calls not yet made are not made (their outcomes stay empty), e.g. once the server was killed.
QList<CallOutcome> callInWindow(const QList<PlannedCall>& calls, int window,
                                const std::function<bool(int, const CallOutcome&)>& onAnswer = {});

// A remoting client over one QNetworkAccessManager; every call waits for its answer.
class GatewayClient {
public:
    explicit GatewayClient(const ServerProcess& server, const QString& clientId = newClientId());

    static QString newClientId();
    const QString& clientId() const { return m_clientId; }
    // The only authorities an https server's certificate is checked against.
    void setCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates = certificates; }
    void setClientId(const QString& clientId) { m_clientId = clientId; }

    CallOutcome call(const QString& service, const QString& operation, std::vector<amf::Value> arguments = {});
    CallOutcome doctor(const QString& operation, std::vector<amf::Value> arguments = {})
    {
        return call(QStringLiteral("OrvantaMobileDoctorService"), operation, std::move(arguments));
    }
    // check(login, password); true when signed in.
    CallOutcome signIn(const QString& login, const QString& password);

    // The same call `count` times at once over one manager (several connections); answers in order.
    QList<CallOutcome> callConcurrently(const QString& service, const QString& operation,
                                        const std::vector<amf::Value>& arguments, int count);

    // A raw packet to the gateway, answered as decoded as possible for response index `index`.
    CallOutcome postPacket(const QByteArray& packet, int index, const QString& messageId = {});
    HttpOutcome send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                     const QByteArray& contentType = QByteArrayLiteral("application/x-amf"));

private:
    const ServerProcess& m_server;
    QString m_clientId;
    QNetworkAccessManager m_manager;
    QList<QSslCertificate> m_caCertificates;
    int m_nextIndex = 1;
};
