#pragma once
// One client connection of the gateway: reads HTTP/1.x requests one at a time within time and size
// limits, hands each complete request on and writes its answer. Whatever breaks the rules is
// answered with a 4xx status and the connection is closed, as is every answer that refuses a
// request; nothing waits for a client for good, and a client that does not read its answers is
// not read from either.

#include "HttpWire.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

#include <functional>

class QTcpSocket;

struct HttpLimits {
    qint64 maxHeaderBytes = 16 * 1024;  // request line and headers
    qint64 maxBodyBytes = 1024 * 1024;
    // Bodies larger than the header limit, of all connections together, reserved when their
    // headers arrive.
    qint64 maxBufferedBodyBytes = 32 * 1024 * 1024;
    int headerTimeoutMs = 10'000;  // from the first byte of a request (or the connection) to its blank line
    int bodyTimeoutMs = 30'000;  // from the headers to the last byte of the body
    int idleTimeoutMs = 30'000;  // between the requests of a kept-alive connection
    int drainTimeoutMs = 2'000;  // a closing connection waits this long for the client to read the answer
    // Answers written but not yet taken by the client: past this no more requests are read until
    // they fall to half, and a connection that stays past it for the body timeout is closed.
    qint64 maxUnsentBytes = 1024 * 1024;
};

// The share of body bytes that connections may hold at once.
class BodyBudget {
public:
    explicit BodyBudget(qint64 total) : m_left(total) { }
    bool take(qint64 bytes);
    void give(qint64 bytes) { m_left += bytes; }

private:
    qint64 m_left;
};

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    QByteArray body;
    QHostAddress peer;
};

struct HttpAnswer {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Answers to a request are given through the `respond` function the handler receives, at once
    // or later; the connection reads nothing more until then.
    using Respond = std::function<void(const HttpAnswer&)>;
    using Handler = std::function<void(const HttpRequest&, Respond)>;

    HttpConnection(QTcpSocket* socket, const HttpLimits& limits, BodyBudget& budget, Handler handler,
                   QObject* parent = nullptr);
    ~HttpConnection() override;

signals:
    void closed();

private:
    enum class State { Reading, Handling, Paused, Closing };

    void readMore();
    bool admitBody();
    void requestComplete();
    void answer(const HttpAnswer& answer, bool keepAlive);
    void awaitNext();
    void answersTaken();
    qint64 unsentBytes() const;
    void refuse(int status, const QByteArray& text);
    void startTimer(int ms);
    void timedOut();
    void releaseBody();
    void finish();

    QTcpSocket* m_socket;
    const HttpLimits& m_limits;
    BodyBudget& m_budget;
    Handler m_handler;
    QTimer m_timer;
    State m_state = State::Reading;
    orvanta::wire::RequestReader m_reader;
    QByteArray m_unread;  // taken from the socket, not yet by the reader: the start of a pipelined request
    QHostAddress m_peer;
    qint64 m_reserved = 0;
    bool m_idle = false;  // between two requests, on the idle timer
    bool m_finished = false;
    // Bumped with each request, so that an answer arriving after the connection moved on is dropped.
    quint64 m_generation = 0;
};
