#include "RemotingChannel.h"

#include "AsyncToken.h"
#include "RemotingAnswer.h"
#include "SessionKeeper.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstring>

namespace orvanta {

namespace {

// The request body as a device that can be read once. Qt's HTTP layer would otherwise post the
// same call again by itself when a connection closes before the answer (meant for stale
// keep-alive connections); for a booking that could mean two bookings.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_pos + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(m_bytes.size()) - m_pos);
        std::memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

std::atomic<int> g_callTimeoutMs{ORVANTA_CALL_TIMEOUT_MS};
std::atomic<int> g_callDeadlineMs{ORVANTA_CALL_DEADLINE_MS};
std::atomic<qint64> g_maxResponseSize{32 * 1024 * 1024};

}  // namespace

QString joinGatewayUrl(const QString& url, const QString& append)
{
    if (append.isEmpty())
        return url;
    if (append.startsWith(u'?') && url.contains(u'?'))
        return url + u'&' + append.mid(1);
    return url + append;
}

namespace {

QPointer<RemotingChannel>& channelSlot()
{
    static QPointer<RemotingChannel> channel;
    return channel;
}

// Runs first thing when the application object goes: the network manager must be gone while the
// event dispatcher still works, or Qt's HTTP thread leaves an aborted call's objects behind.
void destroyChannel()
{
    delete channelSlot().data();
}

}  // namespace

RemotingChannel& RemotingChannel::instance()
{
    QPointer<RemotingChannel>& channel = channelSlot();
    if (!channel) {
        channel = new RemotingChannel(nullptr);
        if (QCoreApplication::instance())
            qAddPostRoutine(&destroyChannel);
    }
    return *channel;
}

RemotingChannel::RemotingChannel(QObject* parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
    m_nam->setCookieJar(new QNetworkCookieJar(m_nam));
}

void RemotingChannel::setCallTimeout(int ms)
{
    g_callTimeoutMs = ms;
}

int RemotingChannel::callTimeout()
{
    return g_callTimeoutMs;
}

void RemotingChannel::setCallDeadline(int ms)
{
    g_callDeadlineMs = ms;
}

int RemotingChannel::callDeadline()
{
    return g_callDeadlineMs;
}

void RemotingChannel::setMaxResponseSize(qint64 bytes)
{
    g_maxResponseSize = bytes;
}

qint64 RemotingChannel::maxResponseSize()
{
    return g_maxResponseSize;
}

QString RemotingChannel::effectiveUrl(const QString& gatewayUrl) const
{
    return joinGatewayUrl(gatewayUrl, m_urlSuffix.value(gatewayUrl));
}

void RemotingChannel::resetSession()
{
    m_dsId.clear();
    m_dsIdGateway.clear();
    m_urlSuffix.clear();
    m_nam->setCookieJar(new QNetworkCookieJar(m_nam));
}

void RemotingChannel::send(AsyncToken* token, const QString& gatewayUrl, const QVariantList& arguments)
{
    token->m_gatewayUrl = gatewayUrl;
    token->m_arguments = arguments;
    token->m_certificateProblems.clear();
    const QString target = effectiveUrl(gatewayUrl);
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        failLater(token, makeFault(FaultCode::InvalidUrl, QStringLiteral("The server address is not usable"), target));
        return;
    }

    // Another server must not be handed the session identifier this one's predecessor assigned.
    if (gatewayUrl != m_dsIdGateway) {
        m_dsId.clear();
        m_dsIdGateway = gatewayUrl;
    }
    token->m_responseIndex = m_nextResponseIndex++;
    const amf::EncodedCall call =
        encodeRequest(token->destination(), token->operation(), arguments, token->m_responseIndex, m_dsId);
    token->m_messageId = call.messageId;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, call.bytes.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setTransferTimeout(callTimeout());
    // The reply owns the body: the upload may start only after the calling screen, and with it
    // the token, is gone.
    auto* body = new OneShotBody(call.bytes, nullptr);
    QNetworkReply* reply = m_nam->post(request, body);
    body->setParent(reply);
    token->m_reply = reply;
    token->m_abort = AsyncToken::Abort::None;

    // The cap is checked as the answer comes in, so an endless answer is cut early.
    auto checkSize = [token, reply](qint64 received, qint64 total) {
        const qint64 cap = maxResponseSize();
        if (received > cap || total > cap) {
            token->m_abort = AsyncToken::Abort::TooLarge;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, token, [reply, checkSize] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, token, checkSize);
    // Not ignored: the handshake then fails, and the reasons name the problem in the fault.
    connect(reply, &QNetworkReply::sslErrors, token, [token](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            token->m_certificateProblems.append(e.errorString());
    });
    connect(reply, &QNetworkReply::finished, token, [this, token] { onFinished(token); });
    // The silence timeout alone lets a server that drips a byte now and then hold the call for good.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, token, [token, reply] {
        if (token->m_abort != AsyncToken::Abort::None)
            return;
        token->m_abort = AsyncToken::Abort::Deadline;
        reply->abort();
    });
    deadline->start(callDeadline());
}

void RemotingChannel::sendLogout(const QString& gatewayUrl)
{
    const QUrl url(effectiveUrl(gatewayUrl), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    const amf::EncodedCall command = amf::encodeCommand(amf::CommandOperation::Logout, m_nextResponseIndex++,
                                                        gatewayUrl == m_dsIdGateway ? m_dsId : QString());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    request.setTransferTimeout(callTimeout());
    QNetworkReply* reply = m_nam->post(request, command.bytes);
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError)
            qInfo("The server was not told of the sign-out: %s", qPrintable(reply->errorString()));
        reply->deleteLater();
    });
}

void RemotingChannel::failLater(AsyncToken* token, const Fault& fault)
{
    QTimer::singleShot(0, token, [this, token, fault] {
        CallOutcome outcome;
        outcome.isFault = true;
        outcome.fault = fault;
        complete(token, outcome);
    });
}

void RemotingChannel::onFinished(AsyncToken* token)
{
    QNetworkReply* reply = token->m_reply;
    if (!reply || token->m_completed)
        return;
    token->m_reply = nullptr;
    QObject::disconnect(reply, nullptr, token, nullptr);
    reply->deleteLater();

    const CallOutcome outcome = outcomeOf(reply, token);
    if (outcome.envelopeRead) {
        // The first id assigned is the one this client keeps; a late answer of the previous
        // gateway does not bring its id back.
        if (m_dsId.isEmpty() && !outcome.dsId.isEmpty() && token->m_gatewayUrl == m_dsIdGateway)
            m_dsId = outcome.dsId;
        if (!outcome.appendToGatewayUrl.isEmpty())
            m_urlSuffix.insert(token->m_gatewayUrl, outcome.appendToGatewayUrl);
    }
    complete(token, outcome);
}

CallOutcome RemotingChannel::outcomeOf(QNetworkReply* reply, AsyncToken* token)
{
    CallOutcome out;
    out.isFault = true;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (token->m_abort == AsyncToken::Abort::TooLarge) {
        out.fault = makeFault(FaultCode::ResponseTooLarge, QStringLiteral("The answer is too large"),
                              QStringLiteral("more than %1 bytes").arg(maxResponseSize()));
        return out;
    }
    if (token->m_abort == AsyncToken::Abort::Deadline) {
        out.fault = makeFault(FaultCode::RequestTimeout, QStringLiteral("The server did not answer in time"),
                              QStringLiteral("no complete answer within %1 ms").arg(callDeadline()));
        return out;
    }
    // Nobody else aborts a live reply: a cancellation here is the transfer timeout.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        out.fault = makeFault(FaultCode::RequestTimeout, QStringLiteral("The server did not answer in time"),
                              QStringLiteral("nothing received for %1 ms").arg(callTimeout()));
        return out;
    }
    if (status == 0) {
        if (!token->m_certificateProblems.isEmpty()) {
            out.fault = makeFault(FaultCode::Certificate,
                                  QStringLiteral("The server's certificate is refused: ")
                                      + token->m_certificateProblems.first(),
                                  token->m_certificateProblems.join(QStringLiteral("; ")));
        } else if (error == QNetworkReply::SslHandshakeFailedError) {
            out.fault =
                makeFault(FaultCode::MessageSend, QStringLiteral("No secure connection to the server could be set up"),
                          reply->errorString());
        } else if (error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError) {
            // The call may well have reached the server (the second: Qt wanted to send it again).
            out.fault = makeFault(FaultCode::DeliveryInDoubt, QStringLiteral("The connection closed before the answer"),
                                  reply->errorString());
        } else if (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::UnknownContentError) {
            out.fault =
                makeFault(FaultCode::BadAnswer, QStringLiteral("The answer could not be read"), reply->errorString());
        } else {
            out.fault = makeFault(FaultCode::MessageSend, QStringLiteral("The server could not be reached"),
                                  reply->errorString());
        }
        return out;
    }

    const QByteArray body = reply->readAll();
    if (status < 200 || status > 299) {
        // A gateway may send its fault with an error status; anything else is the status alone.
        CallOutcome answered = decodeAnswer(body, token->m_responseIndex, token->m_messageId, token->resultType());
        if (answered.envelopeRead && answered.isFault)
            return answered;
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        out.fault = makeFault(FaultCode::HttpStatus, QStringLiteral("HTTP status %1").arg(status), reason);
        return out;
    }
    // Without a length (and not chunked) the body ends where the server closes; Qt sometimes
    // still reports that close as an error, depending on which thread sees it first.
    const bool endsAtClose = error == QNetworkReply::RemoteHostClosedError && !reply->hasRawHeader("Content-Length")
        && !reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    if (error != QNetworkReply::NoError && !endsAtClose) {
        out.fault =
            makeFault(FaultCode::DeliveryInDoubt, QStringLiteral("The answer was cut off"), reply->errorString());
        return out;
    }
    return decodeAnswer(body, token->m_responseIndex, token->m_messageId, token->resultType());
}

void RemotingChannel::complete(AsyncToken* token, const CallOutcome& outcome)
{
    if (token->m_completed)
        return;
    // A doctor-service call refused for want of a sign-in goes again, once, after a new one; a
    // refused call was not carried out, so sending it again cannot do anything twice.
    if (outcome.isFault && !token->m_signedInAgain && token->destination() == u"OrvantaMobileDoctorService"
        && SessionKeeper::meansNotSignedIn(outcome.fault)) {
        token->m_signedInAgain = true;
        const QPointer<AsyncToken> again(token);
        SessionKeeper::instance().renew(token->m_gatewayUrl, [this, again, outcome](bool renewed) {
            if (!again)
                return;
            if (renewed)
                send(again, again->m_gatewayUrl, again->m_arguments);
            else
                finish(again, outcome);
        });
        return;
    }
    finish(token, outcome);
}

void RemotingChannel::finish(AsyncToken* token, const CallOutcome& outcome)
{
    token->m_completed = true;
    token->m_isFault = outcome.isFault;
    token->m_value = outcome.value;
    token->m_fault = outcome.fault;
    m_ready.append(token);
    drain();
}

void RemotingChannel::drain()
{
    // One answer at a time: an answer that arrives while a handler runs (say, in a nested event
    // loop) waits until that handler has returned.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_ready.isEmpty()) {
        const QPointer<AsyncToken> token = m_ready.takeFirst();
        if (token)
            token->deliver();
    }
    m_delivering = false;
}

}  // namespace orvanta
