#include "HttpConnection.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 400: return QByteArrayLiteral("Bad Request");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 408: return QByteArrayLiteral("Request Timeout");
    case 411: return QByteArrayLiteral("Length Required");
    case 413: return QByteArrayLiteral("Payload Too Large");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 503: return QByteArrayLiteral("Service Unavailable");
    case 505: return QByteArrayLiteral("HTTP Version Not Supported");
    default: return QByteArrayLiteral("Error");
    }
}

}  // namespace

// All or nothing: after a false nothing was reserved, so nothing may be given back.
bool BodyBudget::take(qint64 bytes)
{
    if (bytes > m_left)
        return false;
    m_left -= bytes;
    return true;
}

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, BodyBudget& budget, Handler handler,
                               QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_limits(limits),
      m_budget(budget),
      m_handler(std::move(handler)),
      m_reader({.maxHeadBytes = limits.maxHeaderBytes, .maxBodyBytes = limits.maxBodyBytes})
{
    m_socket->setParent(this);
    // What the socket buffers on top of ours stays small; the rest waits in the kernel.
    m_socket->setReadBufferSize(m_limits.maxHeaderBytes);
    m_peer = m_socket->peerAddress();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError || m_state != State::Closing)
            finish();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::answersTaken);
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::answersTaken);
    // The first request's head has its time from the connection on.
    startTimer(m_limits.headerTimeoutMs);
}

HttpConnection::~HttpConnection()
{
    releaseBody();
}

void HttpConnection::startTimer(int ms)
{
    m_timer.start(ms);
}

qint64 HttpConnection::unsentBytes() const
{
    const auto* tls = qobject_cast<const QSslSocket*>(m_socket);
    return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

void HttpConnection::readMore()
{
    if (m_finished)
        return;
    if (m_state == State::Closing) {
        m_socket->readAll();
        return;
    }
    while (m_state == State::Reading) {
        if (m_unread.isEmpty()) {
            m_unread = m_socket->read(m_limits.maxHeaderBytes);
            if (m_unread.isEmpty())
                return;
        }
        const bool started = m_reader.started();
        const auto before = m_reader.phase();
        m_unread.remove(0, m_reader.feed(m_unread));
        // A request's head has its time from its first byte on, a blank line before it included.
        if (!started && m_reader.started() && m_idle) {
            m_idle = false;
            startTimer(m_limits.headerTimeoutMs);
        }
        switch (m_reader.phase()) {
        case orvanta::wire::RequestReader::Phase::Head: break;
        case orvanta::wire::RequestReader::Phase::Body:
            if (before == orvanta::wire::RequestReader::Phase::Head && !admitBody())
                return;
            break;
        case orvanta::wire::RequestReader::Phase::Complete: requestComplete(); return;
        case orvanta::wire::RequestReader::Phase::Failed:
            refuse(m_reader.failureStatus(), m_reader.failureText());
            return;
        }
    }
}

// Called once a head announces a body: reserves it and gives it its time. False when refused.
bool HttpConnection::admitBody()
{
    const qint64 length = m_reader.contentLength();
    // A body no larger than the header limit costs what an idle connection may hold anyway, so
    // calls keep going through while large uploads fill the budget.
    if (length > m_limits.maxHeaderBytes) {
        if (!m_budget.take(length)) {
            refuse(503, QByteArrayLiteral("The server is busy; try again in a moment."));
            return false;
        }
        m_reserved = length;
    }
    startTimer(m_limits.bodyTimeoutMs);
    return true;
}
void HttpConnection::requestComplete()
{
    m_state = State::Handling;
    m_timer.stop();
    const quint64 generation = ++m_generation;
    const bool keepAlive = m_reader.keepAlive();
    HttpRequest request{m_reader.method(), m_reader.target(), m_reader.body(), m_peer};
    m_reader.dropBody();
    QPointer<HttpConnection> self(this);
    m_handler(request, [self, generation, keepAlive](const HttpAnswer& answer) {
        if (self && self->m_generation == generation && self->m_state == State::Handling)
            self->answer(answer, keepAlive);
    });
}

void HttpConnection::answer(const HttpAnswer& answer, bool keepAlive)
{
    releaseBody();
    m_reader.next();
    // Whatever refuses a request ends the connection: a client is not given another try on it.
    keepAlive = keepAlive && answer.status < 300;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head + answer.body);
    if (keepAlive) {
        if (unsentBytes() > m_limits.maxUnsentBytes) {
            // The client sends requests without reading the answers: no more are read until it does.
            m_state = State::Paused;
            startTimer(m_limits.bodyTimeoutMs);
            return;
        }
        awaitNext();
        return;
    }
    m_state = State::Closing;
    m_unread.clear();
    startTimer(m_limits.drainTimeoutMs);
    // The client gets to read the answer: the sending side is closed once written, and what it
    // still sends is read and dropped rather than answered with a reset.
    auto* tls = qobject_cast<QSslSocket*>(m_socket);
    if (tls && tls->isEncrypted()) {
        tls->disconnectFromHost();
        return;
    }
    const auto closeSending = [this] {
        if (m_socket->bytesToWrite() == 0)
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    };
    connect(m_socket, &QTcpSocket::bytesWritten, this, closeSending);
    closeSending();
}

void HttpConnection::awaitNext()
{
    m_state = State::Reading;
    m_idle = true;
    startTimer(m_limits.idleTimeoutMs);
    // A request sent behind the last one is read from the event loop, not from inside its answer.
    if (!m_unread.isEmpty() || m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
}

void HttpConnection::answersTaken()
{
    if (m_state == State::Paused && unsentBytes() <= m_limits.maxUnsentBytes / 2)
        awaitNext();
}

// Always closes the connection, because after a broken request the start of the next one is
// unknown. Callers must return at once, as the state is Closing afterwards.
void HttpConnection::refuse(int status, const QByteArray& text)
{
    m_state = State::Handling;
    HttpAnswer refusal;
    refusal.status = status;
    refusal.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")}};
    refusal.body = text;
    answer(refusal, false);
}

void HttpConnection::timedOut()
{
    // Nothing is said to a client that sent nothing, or that does not read what it was sent.
    if (m_state == State::Closing || m_state == State::Paused || (m_state == State::Reading && !m_reader.started())) {
        m_socket->abort();
        finish();
        return;
    }
    refuse(408, QByteArrayLiteral("The request did not arrive in time."));
}

void HttpConnection::releaseBody()
{
    m_budget.give(m_reserved);
    // Set to zero so that a repeated call gives back nothing: answer(), finish() and the
    // destructor all come here.
    m_reserved = 0;
}

void HttpConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    releaseBody();
    m_reader.next();
    m_unread.clear();
    emit closed();
    deleteLater();
}
