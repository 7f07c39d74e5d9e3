#pragma once
// The channel's HTTP/1.1 client: it writes each call's request and keeps the connections the
// exchanges leave open (HttpExchange.h holds one exchange's connection).

#include "HttpExchange.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QTcpSocket;

namespace orvanta {

// Makes exchanges and keeps the connections they leave open, one idle list per scheme, host and
// port; an exchange takes an idle one or opens its own, so calls in flight never share one.
class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Sends `body` with `headers` (Host and Content-Length are added) to an http or https URL.
    // The exchange is this client's child; the caller deletes it once it has finished.
    HttpExchange* post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body, qint64 maxBody,
                       int silenceMs);

    // Opens one more connection to the server of `url` for a call soon to come, kept idle once it
    // is up (for https: once its handshake is done), unless one is being opened already. For calls
    // that will go at the same moment: each takes a connection of its own, and one set up in
    // advance costs them no round trip.
    void prepare(const QUrl& url);

    static constexpr qint64 readBufferSize = 64 * 1024;
    static constexpr qint64 maxHeadBytes = 64 * 1024;

signals:
    void exchangeFinished();

private:
    friend class HttpExchange;
    QTcpSocket* takeIdle(const QString& key);
    void keepIdle(const QString& key, QTcpSocket* socket);
    void forget(QTcpSocket* socket);

    static QString poolKey(const QUrl& url);
    // Closes a connection that no exchange and no idle list holds any longer.
    static void discard(QTcpSocket* socket);

    QMultiHash<QString, QTcpSocket*> m_idle;
    QSet<QString> m_preparing;  // servers a connection is being opened to ahead of a call
};

}  // namespace orvanta
