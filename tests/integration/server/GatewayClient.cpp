/*
 * Makes remoting calls to the demo server over HTTP and decodes the answers, singly or in bursts.
 * A client's call is encoded with its next response index, posted by send() and decoded by
 * postPacket() against that index and message id, all before the method returns. The free
 * functions keep several calls out at once over network managers of their own, one local event
 * loop driving the handlers that fill in the outcomes. Failures come back inside the outcome.
 */
#include "GatewayClient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {
constexpr int callTimeoutMs = 20000;
}  // namespace

GatewayClient::GatewayClient(const DemoServerProcess& server, const QString& clientId)
    : m_server(server), m_clientId(clientId)
{
}

QString GatewayClient::newClientId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

CallOutcome GatewayClient::call(const QString& service, const QString& operation, std::vector<amf::Value> arguments)
{
    amf::RemotingCall remoting;
    remoting.destination = service;
    remoting.operation = operation;
    remoting.arguments = std::move(arguments);
    // The counter moves on for failed calls too, so the index and the message id tie an answer to
    // this one call.
    remoting.responseIndex = m_nextIndex++;
    const amf::EncodedCall encoded = amf::encodeRemotingCall(remoting);
    return postPacket(encoded.bytes, encoded.responseIndex, encoded.messageId);
}

CallOutcome GatewayClient::signIn(const QString& login, const QString& password)
{
    return call(QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("check"), {login, password});
}

CallOutcome GatewayClient::postPacket(const QByteArray& packet, int index, const QString& messageId)
{
    CallOutcome outcome;
    outcome.http = send(QByteArrayLiteral("POST"), m_server.gatewayUrl(m_clientId), packet);
    // Status 0 means no HTTP answer came and there is nothing to decode. An HTTP error status such
    // as 500 still goes to the decoder with whatever body it brought.
    if (outcome.http.status == 0) {
        outcome.decodeError = outcome.http.networkError;
        return outcome;
    }
    amf::Result<amf::RemotingReply> reply = amf::decodeRemotingReply(outcome.http.body, index, messageId);
    if (!reply) {
        outcome.decodeError = reply.error();
        return outcome;
    }
    outcome.decoded = true;
    outcome.reply = std::move(reply).value();
    return outcome;
}

HttpOutcome GatewayClient::send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                                const QByteArray& contentType)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // With no certificates set, Qt's default authorities stay in force; a set list replaces them
    // for this request.
    if (!m_caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_caCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = m_manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(callTimeoutMs);
    loop.exec();
    HttpOutcome outcome;
    // Either the reply or the timer ends the loop. An unfinished reply means the timer won; status
    // then stays 0, which postPacket() takes as no answer.
    if (!reply->isFinished()) {
        reply->abort();
        outcome.networkError = QStringLiteral("timed out");
    } else {
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        outcome.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            outcome.networkError = reply->errorString();
    }
    reply->deleteLater();
    return outcome;
}

QList<CallOutcome> GatewayClient::callConcurrently(const QString& service, const QString& operation,
                                                   const std::vector<amf::Value>& arguments, int count)
{
    return callAllAtOnce(QList<PlannedCall>(count, {m_server.gatewayUrl(m_clientId), service, operation, arguments}));
}

QList<CallOutcome> callAllAtOnce(const QList<PlannedCall>& calls)
{
    return callInWindow(calls, int(calls.size()));
}

QList<CallOutcome> callInWindow(const QList<PlannedCall>& calls, int window,
                                const std::function<bool(int, const CallOutcome&)>& onAnswer)
{
    constexpr int callsPerManager = 6;
    // Sized up front so that each handler fills slot i, whatever order the answers come in.
    QList<CallOutcome> outcomes(calls.size());
    QList<amf::EncodedCall> encoded(calls.size());
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    // One manager per six calls of the window, and at least one: a window of 13 gives i = 0, 6,
    // 12, so three managers.
    for (int i = 0; i < qMax(1, window); i += callsPerManager)
        managers.push_back(std::make_unique<QNetworkAccessManager>());
    QEventLoop loop;
    int made = 0;
    int pending = 0;
    bool goOn = true;
    std::function<void()> makeNext = [&] {
        const int i = made++;
        ++pending;
        amf::RemotingCall remoting;
        remoting.destination = calls[i].service;
        remoting.operation = calls[i].operation;
        remoting.arguments = calls[i].arguments;
        remoting.responseIndex = i + 1;
        encoded[i] = amf::encodeRemotingCall(remoting);
        QNetworkRequest request(calls[i].url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
        QNetworkReply* reply = managers[size_t(i) % managers.size()]->post(request, encoded[i].bytes);
        // The loop is the connection's context and is destroyed before the managers, so a reply
        // still open after a timeout cannot run this handler on locals that are gone.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
            CallOutcome& outcome = outcomes[i];
            outcome.http.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            outcome.http.body = reply->readAll();
            if (reply->error() != QNetworkReply::NoError)
                outcome.http.networkError = reply->errorString();
            auto decoded = amf::decodeRemotingReply(outcome.http.body, encoded[i].responseIndex, encoded[i].messageId);
            if (decoded) {
                outcome.decoded = true;
                outcome.reply = std::move(decoded).value();
            } else {
                outcome.decodeError = decoded.error();
            }
            reply->deleteLater();
            --pending;
            // After the first no, onAnswer is not asked again, but the answers still out are
            // recorded before the loop ends.
            if (goOn && onAnswer)
                goOn = onAnswer(i, outcome);
            // An answer starts at most one new call, which keeps the window: 5 calls with a window
            // of 2 start 0 and 1, then 2 as soon as either is answered.
            if (goOn && made < calls.size())
                makeNext();
            else if (pending == 0)
                loop.quit();
        });
    };
    while (made < qMin(qsizetype(window), calls.size()))
        makeNext();
    // The time limit covers the whole burst, not each call; calls unanswered by then keep their
    // empty outcome with status 0.
    if (pending > 0) {
        QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return outcomes;
}
