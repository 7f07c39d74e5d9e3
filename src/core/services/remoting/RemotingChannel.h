#pragma once
// The one HTTP channel of the process. Every proxy's calls go through it, so that the session the
// gateway sets up (cookies, the DSId, a URL suffix) and the numbering of calls are shared.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QNetworkCookieJar;

namespace orvanta {

class AsyncToken;
struct CallOutcome;
struct Fault;
class HttpClient;
class HttpExchange;

class RemotingChannel : public QObject {
    Q_OBJECT

public:
    // Made on first use in the calling thread (the UI thread); goes with the application object.
    static RemotingChannel& instance();

    // Sends the token's call to the gateway. Never fails synchronously: every failure, an unusable
    // URL included, reaches the token as a fault from the event loop. No retries.
    void send(AsyncToken* token, const QString& gatewayUrl, const QVariantList& arguments);

    // Tells the gateway that this installation signs out. Nothing waits for the answer: the
    // sign-out is done on the device either way, and a lost one is not sent again.
    void sendLogout(const QString& gatewayUrl);

    // A call that receives nothing for this long ends as a fault (applies to calls sent later).
    static void setCallTimeout(int ms);
    static int callTimeout();
    // A call whose answer is not complete this long after it was sent ends as a fault, however
    // steadily the answer trickles in (applies to calls sent later).
    static void setCallDeadline(int ms);
    static int callDeadline();
    // An answer larger than this is aborted and ends as a fault.
    static void setMaxResponseSize(qint64 bytes);
    static qint64 maxResponseSize();

    // The DSId the server assigned, empty until then ("nil" goes on the wire). It belongs to that
    // server: a call to another gateway URL goes without it and starts that server's own.
    const QString& dsId() const { return m_dsId; }
    // The URL a call to this gateway goes to now: with the session suffix the gateway asked for.
    QString effectiveUrl(const QString& gatewayUrl) const;
    // Forgets the session: cookies, DSId, URL suffixes.
    void resetSession();

    // Told of every finished exchange of a call, before its answer is delivered: for a trace of
    // what went over the wire. One observer per process; an empty one stops it.
    using ExchangeObserver = std::function<void(const AsyncToken& token, const HttpExchange& exchange)>;
    static void setExchangeObserver(ExchangeObserver observer);

    // "program/version", as every request says it.
    static QByteArray userAgent();

signals:
    // An exchange with a gateway ended, whatever became of it; its call's answer follows.
    void exchangeFinished();

private:
    explicit RemotingChannel(QObject* parent);

    void onFinished(AsyncToken* token);
    CallOutcome outcomeOf(const HttpExchange* exchange, AsyncToken* token);
    QByteArray cookieHeader(const QUrl& url) const;
    void takeCookies(const HttpExchange* exchange);
    void complete(AsyncToken* token, const CallOutcome& outcome);
    void finish(AsyncToken* token, const CallOutcome& outcome);
    void failLater(AsyncToken* token, const Fault& fault);
    void drain();

    HttpClient* m_http;
    QNetworkCookieJar* m_cookies;
    int m_nextResponseIndex = 1;
    QString m_dsId;
    QString m_dsIdGateway;  // the gateway that assigned m_dsId
    QHash<QString, QString> m_urlSuffix;  // gateway URL -> AppendToGatewayUrl text
    QList<QPointer<AsyncToken>> m_ready;  // answered, in arrival order, not yet delivered
    bool m_delivering = false;
};

// "Append the text to the URL", joining with '&' when both the URL and the text bring a query.
QString joinGatewayUrl(const QString& url, const QString& append);

}  // namespace orvanta
