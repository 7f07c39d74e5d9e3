#pragma once
// Remoting calls to the real demo server (DemoServerProcess) over real HTTP, the way the app's
// channel does.

#include "AmfRemoting.h"
#include "DemoServerProcess.h"

#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>

using testsupport::DemoServerProcess;
namespace accounts = testsupport::accounts;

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
    explicit GatewayClient(const DemoServerProcess& server, const QString& clientId = newClientId());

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
    const DemoServerProcess& m_server;
    QString m_clientId;
    QNetworkAccessManager m_manager;
    QList<QSslCertificate> m_caCertificates;
    int m_nextIndex = 1;
};
