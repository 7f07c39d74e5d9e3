#pragma once
// One call of the channel's HTTP/1.1 client over its own QTcpSocket / QSslSocket, on the calling
// thread's event loop: the connection's life from its opening (or its taking from the client's
// idle ones) to its close or return. The socket's read buffer is small and the answer is read here
// as it comes, so once the client stops reading, TCP holds the server back: an answer never makes
// the process hold more than its cap and a few buffers, however it is framed.

#include "HttpWire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace orvanta {

class HttpClient;

using HttpHeaders = wire::Headers;

// One request and its answer. The request is written once at most: a connection lost after any of
// its bytes went out ends the exchange, whatever the server may have done with it.
class HttpExchange : public QObject {
    Q_OBJECT

public:
    enum class Error : quint8 {
        None,
        Unreachable,  // no connection came up
        Handshake,  // no TLS session; certificateProblems() says why when the certificate was refused
        ClosedEarly,  // the connection went after the request went out, before a complete head
        CutOff,  // it went inside a body whose end was announced
        Malformed,  // not a readable HTTP answer
        TooLarge,  // the body is over the cap
        Silence,  // nothing moved for the silence timeout
        Aborted,
    };

    ~HttpExchange() override;

    const QUrl& url() const { return m_url; }
    Error error() const { return m_error; }
    const QString& errorString() const { return m_errorString; }
    const QStringList& certificateProblems() const { return m_certificateProblems; }
    int status() const { return m_reader.status(); }  // 0 until the final head is read
    const QByteArray& reasonPhrase() const { return m_reader.reasonPhrase(); }
    QList<QByteArray> headerValues(QByteArrayView name) const { return wire::headerValues(m_reader.headers(), name); }
    const QByteArray& body() const { return m_reader.body(); }

    // For a trace of the exchange: the request head as sent, the answer's head fields, the TLS
    // session, and when each step was reached (ms after the exchange began; -1: not reached).
    QByteArrayView requestHead() const;
    const HttpHeaders& headers() const { return m_reader.headers(); }
    QSsl::SslProtocol tlsProtocol() const { return m_tlsProtocol; }
    const QList<QSslCertificate>& peerChain() const { return m_peerChain; }
    struct Steps {
        qint64 connected = -1, secured = -1, firstByte = -1;
    };
    const Steps& steps() const { return m_steps; }
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : -1; }

    // Ends the exchange at once as Aborted; finished() is emitted before it returns.
    void abort();

signals:
    void finished();

private:
    friend class HttpClient;
    enum class Phase : quint8 { Connecting, Answer, Done };

    HttpExchange(HttpClient* client, const QUrl& url, QByteArray request, qint64 maxBody, int silenceMs);

    void start();
    void connectFresh();
    void attach(QTcpSocket* socket);
    void writeRequest();
    void onReadable();
    void onLost();
    void feed(QByteArrayView data);
    void succeed();
    void fail(Error error, const QString& why);
    void announceEnd();
    void dropSocket();
    void activity();

    HttpClient* m_client;
    QUrl m_url;
    QString m_poolKey;
    QByteArray m_request;
    QTimer m_silence;
    QPointer<QTcpSocket> m_socket;
    bool m_secure = false;
    bool m_reused = false;  // the socket came from the idle pool
    bool m_starting = false;  // inside start(), called from post()
    bool m_tcpUp = false;
    bool m_requestQueued = false;  // handed to the socket
    qint64 m_requestOnWire = 0;  // bytes of it the system took
    Phase m_phase = Phase::Connecting;
    wire::AnswerReader m_reader;
    bool m_keepAlive = false;
    Error m_error = Error::None;
    QString m_errorString;
    QStringList m_certificateProblems;
    QElapsedTimer m_clock;
    Steps m_steps;
    QSsl::SslProtocol m_tlsProtocol = QSsl::UnknownProtocol;
    QList<QSslCertificate> m_peerChain;
};

}  // namespace orvanta
