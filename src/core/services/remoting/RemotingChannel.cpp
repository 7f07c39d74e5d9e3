#include "RemotingChannel.h"

#include "AsyncToken.h"
#include "HttpClient.h"
#include "HttpExchange.h"
#include "RemotingAnswer.h"
#include "SessionKeeper.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <optional>

namespace orvanta {

namespace {

// Process-wide settings, read when a call is sent, so a change affects later calls. They are
// atomic because the static setters are not tied to the channel's thread. The size limit starts at
// 32 * 1024 * 1024 = 33554432 bytes.
std::atomic<int> g_callTimeoutMs{ORVANTA_CALL_TIMEOUT_MS};
std::atomic<int> g_callDeadlineMs{ORVANTA_CALL_DEADLINE_MS};
std::atomic<qint64> g_maxResponseSize{32 * 1024 * 1024};

// For the clinic's administrator: QT_LOGGING_RULES="orvanta.remoting.debug=true" logs each call.
Q_LOGGING_CATEGORY(lcRemoting, "orvanta.remoting", QtInfoMsg)

RemotingChannel::ExchangeObserver& exchangeObserver()
{
    static RemotingChannel::ExchangeObserver observer;
    return observer;
}

// Scheme, host, port and path only: the query holds the installation's identifier, and a
// gateway's session suffix may be in either.
QString loggedAddress(const QUrl& url)
{
    const QString address = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    return address.left(address.indexOf(u';', address.indexOf(QStringLiteral("://")) + 3));
}

}  // namespace

void RemotingChannel::setExchangeObserver(ExchangeObserver observer)
{
    exchangeObserver() = std::move(observer);
}

QByteArray RemotingChannel::userAgent()
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("orvanta");
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(ORVANTA_VERSION_TEXT);
    return program.toUtf8() + '/' + version.toUtf8();
}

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
    // The QPointer turns null when the channel is deleted, so instance() can tell that it must
    // build a new one.
    static QPointer<RemotingChannel> channel;
    return channel;
}

// Runs first thing when the application object goes: the connections close while the event
// dispatcher still works.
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
        // The clean-up is registered only if there is an application object whose end can trigger
        // it.
        if (QCoreApplication::instance())
            qAddPostRoutine(&destroyChannel);
    }
    return *channel;
}

RemotingChannel::RemotingChannel(QObject* parent)
    : QObject(parent), m_http(new HttpClient(this)), m_cookies(new QNetworkCookieJar(this))
{
    connect(m_http, &HttpClient::exchangeFinished, this, &RemotingChannel::exchangeFinished);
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
    // The suffix is stored under the plain gateway address and joined afresh for each call, so a
    // new suffix replaces the old one instead of piling up behind it.
    return joinGatewayUrl(gatewayUrl, m_urlSuffix.value(gatewayUrl));
}

void RemotingChannel::resetSession()
{
    // Everything that ties this client to a server session goes together. With m_dsIdGateway
    // empty, an answer still under way cannot set its id again before the next send() names a
    // gateway. The response index keeps counting, so old and new calls stay distinguishable.
    m_dsId.clear();
    m_dsIdGateway.clear();
    m_urlSuffix.clear();
    delete m_cookies;
    m_cookies = new QNetworkCookieJar(this);
}

QByteArray RemotingChannel::cookieHeader(const QUrl& url) const
{
    QByteArray header;
    // The jar selects by domain, path and the secure flag; only name and value belong in a
    // request, as in "a=1; b=2".
    for (const QNetworkCookie& cookie : m_cookies->cookiesForUrl(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return header;
}

void RemotingChannel::takeCookies(const HttpExchange* exchange)
{
    // Each Set-Cookie header is parsed separately, and the exchange's own address decides which
    // domain and path apply by default.
    for (const QByteArray& value : exchange->headerValues("Set-Cookie"))
        m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(value), exchange->url());
}

namespace {

bool isUsable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // QUrl also accepts relative and local addresses as valid, so host and scheme are tested
    // separately.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// An answer with a media type of its own that is not AMF, with its first line, so that the one who
// reads the fault sees what answered in place of the gateway.
std::optional<Fault> notGatewayFault(const HttpExchange* exchange)
{
    const QList<QByteArray> types = exchange->headerValues("Content-Type");
    if (types.isEmpty())
        return std::nullopt;
    const QByteArray type = types.first().split(';').first().trimmed().toLower();
    if (type.isEmpty() || type == "application/x-amf")
        return std::nullopt;
    QString firstLine;
    for (const QByteArray& line : exchange->body().left(4096).split('\n')) {
        const QString text = QString::fromUtf8(line).simplified();
        if (!text.isEmpty()) {
            firstLine = text.left(160);
            break;
        }
    }
    QString detail = QStringLiteral("the server answered %1 with HTTP status %2")
                         .arg(QString::fromLatin1(type))
                         .arg(exchange->status());
    if (!firstLine.isEmpty())
        detail += QStringLiteral(": ") + firstLine;
    return makeFault(FaultCode::NotGateway, QStringLiteral("The server is not a clinic gateway"), detail);
}

HttpHeaders requestHeaders(const QByteArray& cookies)
{
    HttpHeaders headers{{"Content-Type", "application/x-amf"}, {"User-Agent", RemotingChannel::userAgent()}};
    if (!cookies.isEmpty())
        headers.append({"Cookie", cookies});
    return headers;
}

}  // namespace

void RemotingChannel::send(AsyncToken* token, const QString& gatewayUrl, const QVariantList& arguments)
{
    // Address and arguments are kept on the token because complete() may have to send the same
    // call again after a new sign-in.
    token->m_gatewayUrl = gatewayUrl;
    token->m_arguments = arguments;
    const QString target = effectiveUrl(gatewayUrl);
    // Strict parsing rejects a malformed address, which the default mode would try to repair into
    // something else.
    const QUrl url(target, QUrl::StrictMode);
    if (!isUsable(url)) {
        failLater(token, makeFault(FaultCode::InvalidUrl, QStringLiteral("The server address is not usable"), target));
        return;
    }

    // Another server must not be handed the session identifier this one's predecessor assigned.
    if (gatewayUrl != m_dsIdGateway) {
        m_dsId.clear();
        m_dsIdGateway = gatewayUrl;
    }
    // Index and message id are renewed on each sending, including a repeat, so decodeAnswer() can
    // match the answer to this very attempt.
    token->m_responseIndex = m_nextResponseIndex++;
    const amf::EncodedCall call =
        encodeRequest(token->destination(), token->operation(), arguments, token->m_responseIndex, m_dsId);
    token->m_messageId = call.messageId;

    // The body goes once: a connection lost after any of it left ends the call, and a booking is
    // not made twice.
    HttpExchange* exchange =
        m_http->post(url, requestHeaders(cookieHeader(url)), call.bytes, maxResponseSize(), callTimeout());
    token->m_exchange = exchange;
    // The token is the context object, so the handler is dropped if the token is destroyed before
    // the answer arrives.
    connect(exchange, &HttpExchange::finished, token, [this, token] { onFinished(token); });
    // The silence timeout alone lets a server that drips a byte now and then hold the call for good.
    auto* deadline = new QTimer(exchange);
    // The timer is a child of the exchange and goes with it. When it fires, abort() ends the
    // exchange and outcomeOf() reports a timeout.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, exchange, &HttpExchange::abort);
    deadline->start(callDeadline());
}

void RemotingChannel::prepareConnection(const QString& gatewayUrl)
{
    const QUrl url(effectiveUrl(gatewayUrl), QUrl::StrictMode);
    if (isUsable(url))
        m_http->prepare(url);
}

void RemotingChannel::sendLogout(const QString& gatewayUrl)
{
    const QUrl url(effectiveUrl(gatewayUrl), QUrl::StrictMode);
    if (!isUsable(url))
        return;
    // The session id is included only for the gateway that assigned it; any other gets an empty
    // one.
    const amf::EncodedCall command = amf::encodeCommand(amf::CommandOperation::Logout, m_nextResponseIndex++,
                                                        gatewayUrl == m_dsIdGateway ? m_dsId : QString());
    HttpExchange* exchange =
        m_http->post(url, requestHeaders(cookieHeader(url)), command.bytes, maxResponseSize(), callTimeout());
    // No token waits for this answer, so a failure is only logged and the exchange is released
    // here.
    connect(exchange, &HttpExchange::finished, this, [this, exchange] {
        takeCookies(exchange);  // the server may end its session cookie
        if (exchange->error() != HttpExchange::Error::None)
            qInfo("The server was not told of the sign-out: %s", qPrintable(exchange->errorString()));
        else if (exchange->status() < 200 || exchange->status() > 299)
            qInfo("The server was not told of the sign-out: HTTP status %d", exchange->status());
        exchange->deleteLater();
    });
}

void RemotingChannel::failLater(AsyncToken* token, const Fault& fault)
{
    // Runs from the event loop, after send() has returned, so the caller has had the chance to
    // connect to the token. With the token as context, nothing happens if it is deleted first.
    QTimer::singleShot(0, token, [this, token, fault] {
        CallOutcome outcome;
        outcome.isFault = true;
        outcome.fault = fault;
        complete(token, outcome);
    });
}

void RemotingChannel::onFinished(AsyncToken* token)
{
    HttpExchange* exchange = token->m_exchange;
    if (!exchange || token->m_completed)
        return;
    token->m_exchange = nullptr;
    QObject::disconnect(exchange, nullptr, token, nullptr);
    exchange->deleteLater();

    takeCookies(exchange);
    if (exchangeObserver())
        exchangeObserver()(*token, *exchange);
    const CallOutcome outcome = outcomeOf(exchange, token);
    // The operation, where it went and how it ended; never its arguments or the session.
    if (outcome.isFault)
        qCDebug(lcRemoting).noquote() << token->destination() + u'.' + token->operation() << "to"
                                      << loggedAddress(exchange->url()) << "HTTP" << exchange->status() << "fault"
                                      << outcome.fault.faultCode << "in" << exchange->elapsedMs() << "ms";
    else
        qCDebug(lcRemoting).noquote() << token->destination() + u'.' + token->operation() << "to"
                                      << loggedAddress(exchange->url()) << "HTTP" << exchange->status() << "in"
                                      << exchange->elapsedMs() << "ms";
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

CallOutcome RemotingChannel::outcomeOf(const HttpExchange* exchange, AsyncToken* token)
{
    CallOutcome out;
    out.isFault = true;
    using Error = HttpExchange::Error;
    const Error error = exchange->error();
    const QString& detail = exchange->errorString();

    switch (error) {
    case Error::None: break;
    case Error::TooLarge:
        out.fault = makeFault(FaultCode::ResponseTooLarge, QStringLiteral("The answer is too large"),
                              QStringLiteral("more than %1 bytes").arg(maxResponseSize()));
        return out;
    case Error::Aborted:  // nothing but the deadline aborts a live exchange
        out.fault = makeFault(FaultCode::RequestTimeout, QStringLiteral("The server did not answer in time"),
                              QStringLiteral("no complete answer within %1 ms").arg(callDeadline()));
        return out;
    case Error::Silence:
        out.fault = makeFault(FaultCode::RequestTimeout, QStringLiteral("The server did not answer in time"),
                              QStringLiteral("nothing received for %1 ms").arg(callTimeout()));
        return out;
    case Error::Handshake:
        if (!exchange->certificateProblems().isEmpty()) {
            const QStringList& problems = exchange->certificateProblems();
            out.fault = makeFault(FaultCode::Certificate,
                                  QStringLiteral("The server's certificate is refused: ") + problems.first(),
                                  problems.join(QStringLiteral("; ")));
        } else {
            out.fault = makeFault(FaultCode::MessageSend,
                                  QStringLiteral("No secure connection to the server could be set up"), detail);
        }
        return out;
    case Error::Unreachable:
        out.fault = makeFault(FaultCode::MessageSend, QStringLiteral("The server could not be reached"), detail);
        return out;
    case Error::ClosedEarly:
        // The call may well have reached the server.
        out.fault =
            makeFault(FaultCode::DeliveryInDoubt, QStringLiteral("The connection closed before the answer"), detail);
        return out;
    case Error::CutOff:
        out.fault = makeFault(FaultCode::DeliveryInDoubt, QStringLiteral("The answer was cut off"), detail);
        return out;
    case Error::Malformed:
        out.fault = makeFault(FaultCode::BadAnswer, QStringLiteral("The answer could not be read"), detail);
        return out;
    }

    const int status = exchange->status();
    CallOutcome answered =
        decodeAnswer(exchange->body(), token->m_responseIndex, token->m_messageId, token->resultType());
    const bool success = status >= 200 && status <= 299;
    // A gateway may send its fault with an error status.
    if (answered.envelopeRead && (success || answered.isFault))
        return answered;
    // A page in place of an envelope; a server error's page stays a status, since behind a proxy
    // the gateway may have carried the call out before it.
    if (!answered.envelopeRead && status < 500) {
        if (std::optional<Fault> fault = notGatewayFault(exchange)) {
            out.fault = *fault;
            return out;
        }
    }
    if (success)
        return answered;
    out.fault = makeFault(FaultCode::HttpStatus, QStringLiteral("HTTP status %1").arg(status),
                          QString::fromLatin1(exchange->reasonPhrase()));
    return out;
}

void RemotingChannel::complete(AsyncToken* token, const CallOutcome& outcome)
{
    if (token->m_completed)
        return;
    // A doctor-service call refused for want of a sign-in goes again, once, after a new one; a
    // refused call was not carried out, so sending it again cannot do anything twice.
    if (outcome.isFault && !token->m_signedInAgain && token->destination() == u"OrvantaMobileDoctorService"
        && SessionKeeper::meansNotSignedIn(outcome.fault)) {
        // Marked before the sign-in starts, so a second refusal of the same call goes straight to
        // finish() and cannot loop.
        token->m_signedInAgain = true;
        // The token may be destroyed while the sign-in is under way, so the callback tests a
        // guarded pointer. The outcome is captured by value, and if the sign-in fails the caller
        // sees the original refusal.
        const QPointer<AsyncToken> again(token);
        SessionKeeper::instance().renew(token->m_gatewayUrl, [this, again, outcome](bool renewed) {
            if (!again)
                return;
            // The token is not completed yet, so it passes through send() as if new and the caller
            // notices only the delay.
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
    // The results are stored before queueing, so a token that must wait behind a running handler
    // already holds its final values.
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
        // Taken off the queue before delivery, so the handler can cause further tokens to be
        // appended while the loop goes on until the queue is empty.
        const QPointer<AsyncToken> token = m_ready.takeFirst();
        if (token)
            token->deliver();
    }
    m_delivering = false;
}

}  // namespace orvanta
