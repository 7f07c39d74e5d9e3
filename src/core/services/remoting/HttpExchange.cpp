#include "HttpExchange.h"

#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cerrno>

namespace orvanta {

namespace {

constexpr qsizetype maxChunkSizeLine = 4096;  // room for chunk extensions
constexpr int maxIdlePerServer = 4;
constexpr qsizetype reserveFrom = 1024 * 1024;
constexpr qint64 reserveAtMost = 1024 * 1024 * 1024;

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

QList<QByteArray> listItems(const QList<QByteArray>& values)
{
    QList<QByteArray> items;
    for (const QByteArray& value : values) {
        for (const QByteArray& item : value.split(',')) {
            const QByteArray t = item.trimmed().toLower();
            if (!t.isEmpty())
                items.append(t);
        }
    }
    return items;
}

// Index just past the blank line that ends a head (CRLF or bare LF lines), -1 while it has not come.
qsizetype headEnd(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = qMax<qsizetype>(from, 0); i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// An idle connection the server has closed, or that has something to say unasked, is not used
// again. Looking at the socket itself sees a close that the event loop has not reported yet.
bool stillOpen(QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0)
        return false;
    char c;
    const ssize_t n = ::recv(int(socket->socketDescriptor()), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void discard(QTcpSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

}  // namespace

HttpExchange::HttpExchange(HttpClient* client, const QUrl& url, QByteArray request, qint64 maxBody, int silenceMs)
    : QObject(client), m_client(client), m_url(url), m_request(std::move(request)), m_maxBody(maxBody)
{
    m_secure = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    m_poolKey = url.scheme().toLower() + QStringLiteral("://") + url.host(QUrl::FullyEncoded) + u':'
        + QString::number(url.port(m_secure ? 443 : 80));
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceMs);
    connect(&m_silence, &QTimer::timeout, this,
            [this] { fail(Error::Silence, QStringLiteral("nothing received for %1 ms").arg(m_silence.interval())); });
}

HttpExchange::~HttpExchange()
{
    dropSocket();
}

QList<QByteArray> HttpExchange::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto& [n, v] : m_headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            values.append(v);
    }
    return values;
}

QByteArrayView HttpExchange::requestHead() const
{
    const qsizetype end = m_request.indexOf("\r\n\r\n");
    return QByteArrayView(m_request).first(end < 0 ? m_request.size() : end + 2);
}

void HttpExchange::abort()
{
    if (m_phase != Phase::Done)
        fail(Error::Aborted, QStringLiteral("the call was abandoned"));
}

void HttpExchange::activity()
{
    if (m_silence.interval() > 0 && m_phase != Phase::Done)
        m_silence.start();
}

void HttpExchange::start()
{
    if (m_phase == Phase::Done)
        return;
    // Whatever ends the exchange in here is announced from the event loop: the caller connects to
    // finished() only once post() has returned.
    m_starting = true;
    m_clock.start();
    activity();
    if (QTcpSocket* idle = m_client->takeIdle(m_poolKey)) {
        m_reused = true;
        m_steps.connected = 0;
        attach(idle);
        m_tcpUp = true;
        writeRequest();
    } else {
        connectFresh();
    }
    m_starting = false;
}

void HttpExchange::connectFresh()
{
    const QString host = m_url.host(QUrl::FullyEncoded);
    const quint16 port = quint16(m_url.port(m_secure ? 443 : 80));
    m_tcpUp = false;
    if (m_secure) {
        // Takes the default configuration, which holds the clinic's CA when there is one.
        auto* socket = new QSslSocket;
        socket->setPeerVerifyName(host);
        attach(socket);
        socket->connectToHostEncrypted(host, port, host);
    } else {
        auto* socket = new QTcpSocket;
        attach(socket);
        socket->connectToHost(host, port);
    }
}

void HttpExchange::attach(QTcpSocket* socket)
{
    m_socket = socket;
    socket->setParent(this);
    // The system's buffer and this one are all the answer that is read ahead of the parser.
    socket->setReadBufferSize(HttpClient::readBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
    connect(socket, &QTcpSocket::disconnected, this, &HttpExchange::onLost);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onLost);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        connect(tls, &QSslSocket::connected, this, [this] {
            m_tcpUp = true;
            m_steps.connected = m_clock.elapsed();
            activity();
        });
        connect(tls, &QSslSocket::encrypted, this, [this, tls] {
            m_steps.secured = m_clock.elapsed();
            m_tlsProtocol = tls->sessionProtocol();
            m_peerChain = tls->peerCertificateChain();
            activity();
            writeRequest();
        });
        // Not ignored: the handshake then fails, and the reasons name the problem in the fault.
        connect(tls, &QSslSocket::sslErrors, this, [this, tls](const QList<QSslError>& errors) {
            m_peerChain = tls->peerCertificateChain();
            for (const QSslError& e : errors)
                m_certificateProblems.append(e.errorString());
        });
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this](qint64 n) {
            activity();
            if (m_requestQueued)
                m_requestOnWire += n;
        });
    } else {
        connect(socket, &QTcpSocket::connected, this, [this] {
            m_tcpUp = true;
            m_steps.connected = m_clock.elapsed();
            activity();
            writeRequest();
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
            activity();
            m_requestOnWire += n;
        });
    }
}

void HttpExchange::writeRequest()
{
    m_requestQueued = true;
    m_requestOnWire = 0;
    m_phase = Phase::Head;
    m_socket->write(m_request);
    // On the wire now, not when the event loop comes round: the caller (a screen being built) may
    // hold the thread a while before it returns there.
    m_socket->flush();
}

void HttpExchange::onReadable()
{
    while (m_socket && m_phase != Phase::Done && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(HttpClient::readBufferSize);
        if (bytes.isEmpty())
            break;
        if (m_steps.firstByte < 0)
            m_steps.firstByte = m_clock.elapsed();
        activity();
        feed(bytes);
    }
}

void HttpExchange::onLost()
{
    if (m_phase == Phase::Done || !m_socket)
        return;
    onReadable();  // what came before the close is part of the answer
    if (m_phase == Phase::Done)
        return;
    if (m_reused && m_requestOnWire == 0) {
        // The idle connection had gone before any byte of the call left: the call goes on a new one.
        dropSocket();
        m_reused = false;
        m_requestQueued = false;
        m_phase = Phase::Connecting;
        connectFresh();
        return;
    }
    const QString why = m_socket->error() == QAbstractSocket::UnknownSocketError
        ? QStringLiteral("the server closed the connection")
        : m_socket->errorString();
    if (!m_tcpUp)
        fail(Error::Unreachable, why);
    else if (!m_requestQueued)
        fail(Error::Handshake, why);
    else if (m_requestOnWire == 0)
        fail(Error::Unreachable, QStringLiteral("the connection closed before the call was sent"));
    else if (m_phase == Phase::Head)
        fail(Error::ClosedEarly, why);
    else if (m_phase == Phase::UntilClose)
        succeed();
    else
        fail(Error::CutOff, QStringLiteral("the connection closed inside the answer: %1").arg(why));
}

void HttpExchange::feed(QByteArrayView data)
{
    while (!data.isEmpty() && m_phase != Phase::Done) {
        qsizetype used = data.size();
        switch (m_phase) {
        case Phase::Connecting:
        case Phase::Head: used = feedHead(data); break;
        case Phase::Body:
            used = qsizetype(qMin<qint64>(m_left, data.size()));
            if (appendBody(data.first(used)) && (m_left -= used) == 0)
                m_phase = Phase::Done;
            break;
        case Phase::UntilClose: appendBody(data); break;
        case Phase::ChunkSize:
            used = feedLine(data, maxChunkSizeLine);
            if (m_buffer.endsWith('\n') && takeChunkSize(withoutLineEnd(m_buffer)))
                m_buffer.clear();
            break;
        case Phase::ChunkData:
            used = qsizetype(qMin<qint64>(m_left, data.size()));
            if (appendBody(data.first(used)) && (m_left -= used) == 0)
                m_phase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            used = feedLine(data, 2);
            if (m_buffer.endsWith('\n')) {
                if (!withoutLineEnd(m_buffer).isEmpty())
                    fail(Error::Malformed, QStringLiteral("a chunk runs past its announced size"));
                m_buffer.clear();
                m_phase = Phase::ChunkSize;
            }
            break;
        case Phase::Trailer:
            used = feedLine(data, HttpClient::maxHeadBytes);
            if ((m_headBytes += used) > HttpClient::maxHeadBytes) {
                fail(Error::Malformed, QStringLiteral("the answer's trailer is too large"));
            } else if (m_buffer.endsWith('\n')) {
                if (withoutLineEnd(m_buffer).isEmpty())
                    m_phase = Phase::Done;
                m_buffer.clear();
            }
            break;
        case Phase::Done: break;
        }
        data = data.sliced(used);
    }
    if (m_phase == Phase::Done && m_error == Error::None) {
        // Bytes after the answer's end: the connection is out of step and is not used again.
        if (!data.isEmpty())
            m_keepAlive = false;
        succeed();
    }
}

qsizetype HttpExchange::feedHead(QByteArrayView data)
{
    const qsizetype before = m_buffer.size();
    m_buffer.append(data);
    if (!QByteArrayView("HTTP/").startsWith(QByteArrayView(m_buffer).first(qMin<qsizetype>(m_buffer.size(), 5)))) {
        fail(Error::Malformed, QStringLiteral("not an HTTP answer"));
        return data.size();
    }
    const qsizetype end = headEnd(m_buffer, before - 2);
    if ((end < 0 ? m_headBytes + m_buffer.size() : m_headBytes + end) > HttpClient::maxHeadBytes) {
        fail(Error::Malformed, QStringLiteral("the answer's head is too large"));
        return data.size();
    }
    if (end < 0)
        return data.size();
    m_headBytes += end;
    const QByteArray head = m_buffer.first(end);
    m_buffer.clear();
    parseHead(head);
    return end - before;
}

bool HttpExchange::parseHead(QByteArrayView head)
{
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    const QByteArrayView statusLine = withoutLineEnd(lines.first());
    const bool http11 = statusLine.startsWith("HTTP/1.1 ");
    const QByteArrayView code = statusLine.size() >= 12 ? statusLine.sliced(9, 3) : QByteArrayView();
    if ((!http11 && !statusLine.startsWith("HTTP/1.0 ")) || code.size() != 3
        || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })
        || (statusLine.size() > 12 && statusLine[12] != ' ')) {
        fail(Error::Malformed, QStringLiteral("not an HTTP/1.0 or 1.1 status line"));
        return false;
    }
    HttpHeaders headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = withoutLineEnd(lines[i]);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView name = line.first(qMax<qsizetype>(colon, 0));
        if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenChar)) {
            fail(Error::Malformed, QStringLiteral("a header line is malformed"));
            return false;
        }
        headers.append({name.toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    const int status = code.toByteArray().toInt();
    if (status >= 100 && status < 200) {
        if (status == 101) {
            fail(Error::Malformed, QStringLiteral("the server switched protocols unasked"));
            return false;
        }
        m_phase = Phase::Head;  // an interim answer; the final one follows
        return true;
    }
    m_status = status;
    m_reason = statusLine.sliced(qMin<qsizetype>(13, statusLine.size())).toByteArray();
    m_headers = std::move(headers);

    m_keepAlive = http11 && !listItems(headerValues("Connection")).contains("close");
    for (const QByteArray& coding : listItems(headerValues("Content-Encoding"))) {
        if (coding != "identity") {
            fail(Error::Malformed,
                 QStringLiteral("the answer is encoded as %1, which was not asked for")
                     .arg(QString::fromLatin1(coding)));
            return false;
        }
    }
    const QList<QByteArray> transfer = listItems(headerValues("Transfer-Encoding"));
    const QList<QByteArray> lengths = headerValues("Content-Length");
    if (!transfer.isEmpty()) {
        if (transfer != QList<QByteArray>{"chunked"}) {
            fail(Error::Malformed, QStringLiteral("the answer's transfer encoding is not chunked"));
            return false;
        }
        m_keepAlive = m_keepAlive && lengths.isEmpty();
        m_phase = Phase::ChunkSize;
        return true;
    }
    if (status == 204 || status == 304) {
        m_phase = Phase::Done;
        return true;
    }
    if (lengths.isEmpty()) {
        m_keepAlive = false;
        m_phase = Phase::UntilClose;
        return true;
    }
    qint64 length = -1;
    for (const QByteArray& value : lengths) {
        bool ok = !value.isEmpty() && value.size() <= 18
            && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 n = ok ? value.toLongLong(&ok) : -1;
        if (!ok || (length >= 0 && n != length)) {
            fail(Error::Malformed, QStringLiteral("the answer's Content-Length is invalid"));
            return false;
        }
        length = n;
    }
    if (length > m_maxBody) {
        fail(Error::TooLarge, QStringLiteral("the server announced %1 bytes").arg(length));
        return false;
    }
    m_left = length;
    m_phase = length > 0 ? Phase::Body : Phase::Done;
    return true;
}

qsizetype HttpExchange::feedLine(QByteArrayView data, qsizetype limit)
{
    const qsizetype newline = data.indexOf('\n');
    const qsizetype used = newline < 0 ? data.size() : newline + 1;
    m_buffer.append(data.first(used));
    if (m_buffer.size() > limit)
        fail(Error::Malformed, QStringLiteral("a line of the chunked answer is too long"));
    return used;
}

bool HttpExchange::takeChunkSize(QByteArrayView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && isHexDigit(line[digits]))
        ++digits;
    QByteArrayView rest = line.sliced(digits);
    while (rest.startsWith(' ') || rest.startsWith('\t'))
        rest = rest.sliced(1);
    // Fifteen hex digits stay far below overflow; a real chunk needs a handful.
    if (digits == 0 || digits > 15 || (!rest.isEmpty() && !rest.startsWith(';'))) {
        fail(Error::Malformed, QStringLiteral("a chunk size is not a hexadecimal number"));
        return false;
    }
    const qint64 size = line.first(digits).toLongLong(nullptr, 16);
    if (size == 0) {
        m_phase = Phase::Trailer;
        return true;
    }
    if (size > m_maxBody - m_body.size()) {
        fail(Error::TooLarge, QStringLiteral("more than %1 bytes").arg(m_maxBody));
        return false;
    }
    m_left = size;
    m_phase = Phase::ChunkData;
    return true;
}

bool HttpExchange::appendBody(QByteArrayView data)
{
    if (data.size() > m_maxBody - m_body.size()) {
        fail(Error::TooLarge, QStringLiteral("more than %1 bytes").arg(m_maxBody));
        return false;
    }
    // Growing by doubling would hold the old and the new block at once near the cap; one block of
    // the cap's size costs only the pages the answer fills.
    if (m_body.size() + data.size() > reserveFrom && m_body.capacity() < m_maxBody && m_maxBody <= reserveAtMost)
        m_body.reserve(m_maxBody);
    m_body.append(data);
    return true;
}

void HttpExchange::succeed()
{
    m_phase = Phase::Done;
    m_silence.stop();
    if (m_socket && m_keepAlive && m_socket->state() == QAbstractSocket::ConnectedState
        && m_socket->bytesAvailable() == 0) {
        QTcpSocket* socket = m_socket;
        QObject::disconnect(socket, nullptr, this, nullptr);
        m_socket = nullptr;
        m_client->keepIdle(m_poolKey, socket);
    }
    dropSocket();
    announceEnd();
}

void HttpExchange::fail(Error error, const QString& why)
{
    m_phase = Phase::Done;
    m_error = error;
    m_errorString = why;
    m_silence.stop();
    dropSocket();
    announceEnd();
}

void HttpExchange::announceEnd()
{
    if (m_starting) {
        QMetaObject::invokeMethod(this, &HttpExchange::announceEnd, Qt::QueuedConnection);
        m_starting = false;
        return;
    }
    emit m_client->exchangeFinished();
    emit finished();
}

void HttpExchange::dropSocket()
{
    if (!m_socket)
        return;
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    discard(m_socket);
    m_socket = nullptr;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) { }

HttpClient::~HttpClient() = default;

HttpExchange* HttpClient::post(const QUrl& url, const HttpHeaders& headers, const QByteArray& body, qint64 maxBody,
                               int silenceMs)
{
    const bool secure = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const int defaultPort = secure ? 443 : 80;
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

    auto* exchange = new HttpExchange(this, url, std::move(request), maxBody, silenceMs);
    // A kept connection takes the call at once, before the caller goes on building its screen.
    exchange->start();
    return exchange;
}

QTcpSocket* HttpClient::takeIdle(const QString& key)
{
    while (QTcpSocket* socket = m_idle.take(key)) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        if (stillOpen(socket))
            return socket;
        discard(socket);
    }
    return nullptr;
}

void HttpClient::keepIdle(const QString& key, QTcpSocket* socket)
{
    if (m_idle.count(key) >= maxIdlePerServer) {
        discard(socket);
        return;
    }
    socket->setParent(this);
    // While idle, a close or anything the server says unasked retires the connection.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { forget(socket); });
    m_idle.insert(key, socket);
}

void HttpClient::forget(QTcpSocket* socket)
{
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        if (it.value() == socket) {
            m_idle.erase(it);
            break;
        }
    }
    QObject::disconnect(socket, nullptr, this, nullptr);
    discard(socket);
}

}  // namespace orvanta
