/*
 * Drives one connection through its states: Head, Body and Handling, then back to Head when it is
 * kept alive, or to Closing. readMore() moves bytes from the socket through m_buffer into the
 * request, and m_buffer may already hold the start of the next one. One timer serves all phases
 * and is set anew for each, but stands still while the handler works. Large bodies are reserved in
 * the shared budget by parseHead() and given back by releaseBody(). Every ending goes through
 * finish(), which reports closed() and schedules the deletion.
 */
#include "HttpConnection.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

constexpr qsizetype maxMethodLength = 16;
constexpr int maxBlankLines = 2;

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

bool isMethodChar(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The characters a header name may have. A space is not among them, which is what refuses "Host :
// x" and folded lines.
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Whether a comma-separated header value lists the token, in any case.
bool listsToken(const QByteArray& value, QByteArrayView token)
{
    for (const QByteArray& item : value.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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

// Takes over the socket as its child. The limits and the budget are held by reference and must
// outlive the connection.
HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, BodyBudget& budget, Handler handler,
                               QObject* parent)
    : QObject(parent), m_socket(socket), m_limits(limits), m_budget(budget), m_handler(std::move(handler))
{
    m_socket->setParent(this);
    // What the socket buffers on top of ours stays small; the rest waits in the kernel.
    m_socket->setReadBufferSize(m_limits.maxHeaderBytes);
    m_request.peer = m_socket->peerAddress();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
    // A client hanging up while the connection is closing is expected and is left to the
    // disconnected signal. Other errors end the connection here; should both signals come,
    // finish() ignores the second.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError || m_state != State::Closing)
            finish();
    });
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

// In the Handling state nothing is read: the socket's small buffer fills and the client has to
// wait until the answer is out.
void HttpConnection::readMore()
{
    if (m_finished)
        return;
    if (m_state == State::Closing) {
        m_socket->readAll();
        return;
    }
    if (m_state == State::Head) {
        if (m_buffer.isEmpty() && m_socket->bytesAvailable() > 0)
            startTimer(m_limits.headerTimeoutMs);  // a request's time runs from its first byte
        // Reads at most one byte beyond the limit, 16385 with the default of 16384. That extra
        // byte lets parseHead() tell a head that is too large from one still arriving.
        m_buffer += m_socket->read(m_limits.maxHeaderBytes + 1 - m_buffer.size());
        if (!parseHead())
            return;
    }
    // Runs in the same call as the head, since no further readyRead may come for bytes that are
    // already here. With a length of 10 and 4 bytes in m_buffer, those 4 are taken and up to 6
    // more read from the socket. Without a body, 0 equals 0 and the request completes at once.
    if (m_state == State::Body) {
        const qint64 missing = m_bodyLength - m_request.body.size();
        const qsizetype fromBuffer = qsizetype(qMin<qint64>(missing, m_buffer.size()));
        m_request.body += m_buffer.left(fromBuffer);
        m_buffer.remove(0, fromBuffer);
        if (m_request.body.size() < m_bodyLength)
            m_request.body += m_socket->read(m_bodyLength - m_request.body.size());
        if (m_request.body.size() == m_bodyLength)
            requestComplete();
    }
}

// Reads the request line and headers once complete. False while they are not (or were refused).
bool HttpConnection::parseHead()
{
    // A blank line or two before a request are tolerated (some clients send one after a body); more
    // are not a request.
    while (m_buffer.startsWith("\r\n") && m_blankLines < maxBlankLines) {
        m_buffer.remove(0, 2);
        ++m_blankLines;
    }
    const qsizetype space = m_buffer.indexOf(' ');
    // Checked on whatever has arrived, before the head is complete: "PO" passes and waits for
    // more, while binary data is refused without waiting for the timeout.
    const QByteArrayView method = QByteArrayView(m_buffer).first(space < 0 ? m_buffer.size() : space);
    if (method.size() > maxMethodLength || !std::all_of(method.begin(), method.end(), isMethodChar) || space == 0) {
        refuse(400, QByteArrayLiteral("Not an HTTP request."));
        return false;
    }
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > m_limits.maxHeaderBytes)
            refuse(431, QByteArrayLiteral("The request headers are too large."));
        return false;
    }
    if (end > m_limits.maxHeaderBytes) {
        refuse(431, QByteArrayLiteral("The request headers are too large."));
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    // Drops the head with its blank line; what remains is the body or the start of the next
    // request.
    m_buffer.remove(0, end + 4);

    // Exactly three parts are wanted: a doubled space yields an empty fourth one and is refused,
    // as is a target that is a full URL.
    const QList<QByteArray> requestLine = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0).split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/')) {
        refuse(400, QByteArrayLiteral("Malformed request line."));
        return false;
    }
    const QByteArray& version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        if (version.startsWith("HTTP/"))
            refuse(505, QByteArrayLiteral("Only HTTP/1.0 and HTTP/1.1 are served."));
        else
            refuse(400, QByteArrayLiteral("Malformed request line."));
        return false;
    }
    m_request.method = requestLine[0];
    m_request.target = requestLine[1];
    m_request.body.clear();

    std::optional<qint64> length;
    bool chunked = false;
    QByteArray connection;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView name = QByteArrayView(line).first(qMax<qsizetype>(colon, 0));
        // No folded lines and no space before the colon: both have been used to smuggle requests.
        if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenChar)) {
            refuse(400, QByteArrayLiteral("Malformed header line."));
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Digits only, so "+5" is refused although toLongLong would take it; a number too
            // large for qint64 clears `ok`. A repeated header is accepted when it agrees: 5 and 5
            // give 5, while 5 and 6 are refused.
            bool ok = !value.isEmpty()
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 declared = ok ? value.toLongLong(&ok) : -1;
            if (!ok || (length && *length != declared)) {
                refuse(400, QByteArrayLiteral("Invalid or conflicting Content-Length."));
                return false;
            }
            length = declared;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            chunked = true;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            // Several Connection headers add up to one list: "keep-alive" and "close" become
            // "keep-alive,close,", in which listsToken() finds both.
            connection += value + ',';
        }
    }
    // Transfer codings are not decoded, so the end of such a body would be unknown. Any value of
    // the header is refused, even beside a valid Content-Length.
    if (chunked) {
        refuse(411, QByteArrayLiteral("Send the body with a Content-Length."));
        return false;
    }
    // HTTP/1.0 connections are closed after the answer, even when the client asks for keep-alive.
    m_keepAlive = version == "HTTP/1.1" && !listsToken(connection, "close");
    m_bodyLength = length.value_or(0);
    if (m_bodyLength > m_limits.maxBodyBytes) {
        refuse(413, QByteArrayLiteral("The request body is too large."));
        return false;
    }
    // A body no larger than the header limit costs what an idle connection may hold anyway, so
    // calls keep going through while large uploads fill the budget.
    if (m_bodyLength > m_limits.maxHeaderBytes) {
        // The whole declared length is reserved before the body arrives. With the default limits,
        // 32 bodies of 1 MiB fill the budget and the next large one gets 503.
        if (!m_budget.take(m_bodyLength)) {
            refuse(503, QByteArrayLiteral("The server is busy; try again in a moment."));
            return false;
        }
        m_reserved = m_bodyLength;
    }
    m_request.body.reserve(m_bodyLength);
    m_state = State::Body;
    // Not restarted as bytes arrive, so a body sent in a trickle still ends at the limit.
    startTimer(m_limits.bodyTimeoutMs);
    return true;
}

void HttpConnection::requestComplete()
{
    m_state = State::Handling;
    m_timer.stop();
    m_blankLines = 0;
    // The handler may answer long after this call. The QPointer covers a connection deleted
    // meanwhile, the generation an answer to an earlier request, and the state a second answer to
    // the same one.
    const quint64 generation = ++m_generation;
    const bool keepAlive = m_keepAlive;
    QPointer<HttpConnection> self(this);
    m_handler(m_request, [self, generation, keepAlive](const HttpAnswer& answer) {
        if (self && self->m_generation == generation && self->m_state == State::Handling)
            self->answer(answer, keepAlive);
    });
}

void HttpConnection::answer(const HttpAnswer& answer, bool keepAlive)
{
    // The handler is done with the request, so its share returns to the budget before the answer
    // is written, however slowly the client reads.
    releaseBody();
    m_request.body.clear();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // Written for empty bodies too: on a kept-alive connection the client finds the end of the
    // answer by it.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head + answer.body);
    if (keepAlive) {
        m_state = State::Head;
        startTimer(m_limits.idleTimeoutMs);
        // A request sent behind this one is read from the event loop, not from inside this answer.
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
        return;
    }
    m_state = State::Closing;
    m_buffer.clear();
    startTimer(m_limits.drainTimeoutMs);
    // The client gets to read the answer: the sending side is closed once written, and what it
    // still sends is read and dropped rather than answered with a reset.
    auto* tls = qobject_cast<QSslSocket*>(m_socket);
    if (tls && tls->isEncrypted()) {
        // Sends what is still pending and then closes the TLS session; shutting down the
        // descriptor directly could cut off encrypted data.
        tls->disconnectFromHost();
        return;
    }
    const auto closeSending = [this] {
        // Shutting down earlier would lose the part of the answer Qt still holds, so this is tried
        // after each write and once right away.
        if (m_socket->bytesToWrite() == 0)
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    };
    connect(m_socket, &QTcpSocket::bytesWritten, this, closeSending);
    closeSending();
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
    // With no request begun, or the answer already given, there is nothing to reply to and the
    // connection is just dropped. A partly received head or body gets 408.
    if (m_state == State::Closing || (m_state == State::Head && m_buffer.isEmpty())) {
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
    // Set first, as several signals can lead here for one ending and closed() must be emitted only
    // once. Deletion is deferred because the caller is often a signal of the socket or timer this
    // object owns.
    m_finished = true;
    m_timer.stop();
    releaseBody();
    m_request.body.clear();
    m_buffer.clear();
    emit closed();
    deleteLater();
}
