#include "HttpWire.h"

#include <QUrl>

#include <algorithm>

namespace orvanta::wire {

namespace {

constexpr qsizetype maxLengthDigits = 18;
constexpr qsizetype maxMethodLength = 16;
constexpr int maxChunkSizeDigits = 15;  // far below overflow; a real chunk needs a handful
constexpr qsizetype reserveFrom = 1024 * 1024;
constexpr qint64 reserveAtMost = 1024 * 1024 * 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Index just past the blank line that ends an answer's head (CRLF or bare LF lines), -1 while it
// has not come.
qsizetype lenientHeadEnd(QByteArrayView bytes, qsizetype from)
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

}  // namespace

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c)
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView bytes)
{
    return !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), isTokenChar);
}

bool isFieldValue(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\t' || (uchar(c) >= 0x20 && c != 0x7f); });
}

std::optional<qint64> decimalLength(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxLengthDigits || !std::all_of(bytes.begin(), bytes.end(), isDigit))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : bytes)
        value = value * 10 + (c - '0');
    return value;
}

QList<QByteArray> headerValues(const Headers& headers, QByteArrayView name)
{
    QList<QByteArray> values;
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            values.append(v);
    }
    return values;
}

QList<QByteArray> listItems(const QList<QByteArray>& values)
{
    QList<QByteArray> items;
    for (const QByteArray& value : values) {
        for (const QByteArray& item : value.split(',')) {
            const QByteArray t = trimmedBlanks(item).toByteArray().toLower();
            if (!t.isEmpty())
                items.append(t);
        }
    }
    return items;
}

bool parseFields(QByteArrayView lines, LineEnds ends, Headers* fields)
{
    while (!lines.isEmpty()) {
        const qsizetype newline = lines.indexOf('\n');
        QByteArrayView line = lines.first(newline < 0 ? lines.size() : newline);
        lines = newline < 0 ? QByteArrayView() : lines.sliced(newline + 1);
        if (ends == LineEnds::CrLfOnly) {
            if (newline < 0 || !line.endsWith('\r'))
                return false;
            line.chop(1);
        } else if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView value = trimmedBlanks(line.sliced(qMax<qsizetype>(colon + 1, 0)));
        if (colon <= 0 || !isToken(line.first(colon)) || !isFieldValue(value))
            return false;
        fields->append({line.first(colon).toByteArray(), value.toByteArray()});
    }
    return true;
}

// --- requests ---

void RequestReader::next()
{
    m_phase = Phase::Head;
    m_started = false;
    m_head.clear();
    m_scanned = 0;
    m_method.clear();
    m_target.clear();
    m_headers.clear();
    m_keepAlive = false;
    m_contentLength = 0;
    m_body = QByteArray();
    m_failureStatus = 0;
    m_failureText.clear();
}

void RequestReader::fail(int status, const char* text)
{
    m_phase = Phase::Failed;
    m_failureStatus = status;
    m_failureText = text;
    m_head.clear();
    m_body = QByteArray();
}

qsizetype RequestReader::feed(QByteArrayView data)
{
    if (data.isEmpty())
        return 0;
    switch (m_phase) {
    case Phase::Head: return feedHead(data);
    case Phase::Body: {
        const qsizetype used = qsizetype(qMin<qint64>(m_contentLength - m_body.size(), data.size()));
        m_body.append(data.first(used));
        if (m_body.size() == m_contentLength)
            m_phase = Phase::Complete;
        return used;
    }
    case Phase::Complete:
    case Phase::Failed: break;
    }
    return 0;
}

qsizetype RequestReader::feedHead(QByteArrayView data)
{
    m_started = true;
    const qsizetype before = m_head.size();
    m_head.append(data);
    const QByteArrayView bytes(m_head);

    qsizetype start = 0;
    int blank = 0;
    for (; blank < m_limits.maxBlankLines && bytes.sliced(start).startsWith("\r\n"); ++blank)
        start += 2;
    const QByteArrayView request = bytes.sliced(start);
    if (blank < m_limits.maxBlankLines && request == "\r")
        return data.size();  // maybe one more blank line
    const qsizetype space = request.indexOf(' ');
    const QByteArrayView method = request.first(space < 0 ? request.size() : space);
    // Judged as it comes, so that what is not HTTP at all is refused before a head's worth of it.
    if (space == 0 || method.size() > maxMethodLength
        || !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        fail(400, "Not an HTTP request.");
        return data.size();
    }

    // Only as far as a head may reach, so that the refusal does not depend on how the bytes came.
    const qsizetype scanEnd = qMin(bytes.size(), start + m_limits.maxHeadBytes + 4);
    qsizetype end = -1;
    for (qsizetype i = qMax(m_scanned, start); i < scanEnd; ++i) {
        if (bytes[i] == '\n') {
            if (i == start || bytes[i - 1] != '\r') {
                fail(400, "A line of the request head does not end in CRLF.");
                return data.size();
            }
            if (i - start >= 3 && bytes[i - 2] == '\n') {
                end = i + 1;
                break;
            }
        } else if (bytes[i] == '\r' && i + 1 < scanEnd && bytes[i + 1] != '\n') {
            fail(400, "A line of the request head does not end in CRLF.");
            return data.size();
        }
    }
    // The last byte is looked at again with the next ones: a CR there may be a line's end.
    m_scanned = qMax(start, scanEnd - 1);
    if (end < 0) {
        if (scanEnd - start == m_limits.maxHeadBytes + 4)
            fail(431, "The request headers are too large.");
        return data.size();
    }
    const qsizetype used = end - before;
    if (parseHead(bytes.sliced(start, end - start - 2)))
        m_head.clear();
    return used;
}

// `head` is the request line and the field lines, each with its CRLF.
bool RequestReader::parseHead(QByteArrayView head)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> requestLine = head.first(lineEnd).toByteArray().split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/')
        || !std::all_of(requestLine[1].begin(), requestLine[1].end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
        fail(400, "Malformed request line.");
        return false;
    }
    const QByteArray& version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        if (version.startsWith("HTTP/"))
            fail(505, "Only HTTP/1.0 and HTTP/1.1 are served.");
        else
            fail(400, "Malformed request line.");
        return false;
    }
    Headers headers;
    if (!parseFields(head.sliced(lineEnd + 2), LineEnds::CrLfOnly, &headers)) {
        fail(400, "Malformed header line.");
        return false;
    }
    std::optional<qint64> length;
    for (const QByteArray& value : headerValues(headers, "Content-Length")) {
        const std::optional<qint64> declared = decimalLength(value);
        if (!declared || (length && *length != *declared)) {
            fail(400, "Invalid or conflicting Content-Length.");
            return false;
        }
        length = declared;
    }
    if (!headerValues(headers, "Transfer-Encoding").isEmpty()) {
        fail(411, "Send the body with a Content-Length.");
        return false;
    }
    m_contentLength = length.value_or(0);
    if (m_contentLength > m_limits.maxBodyBytes) {
        fail(413, "The request body is too large.");
        return false;
    }
    m_method = requestLine[0];
    m_target = requestLine[1];
    m_keepAlive = version == "HTTP/1.1" && !listItems(headerValues(headers, "Connection")).contains("close");
    m_headers = std::move(headers);
    m_body = QByteArray();
    m_body.reserve(m_contentLength);
    m_phase = m_contentLength > 0 ? Phase::Body : Phase::Complete;
    return true;
}

// --- the client's request ---

QByteArray postRequest(const QUrl& url, const Headers& headers, QByteArrayView body)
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
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    request.append(body);
    return request;
}

// --- answers ---

void AnswerReader::fail(Failure failure, const QString& text)
{
    m_phase = Phase::Failed;
    m_failure = failure;
    m_failureText = text;
    m_buffer.clear();
}

void AnswerReader::closed()
{
    if (m_phase == Phase::UntilClose)
        m_phase = Phase::Complete;
}

qsizetype AnswerReader::feed(QByteArrayView data)
{
    const qsizetype size = data.size();
    while (!data.isEmpty() && m_phase != Phase::Complete && m_phase != Phase::Failed) {
        qsizetype used = data.size();
        switch (m_phase) {
        case Phase::Head: used = feedHead(data); break;
        case Phase::Body:
            used = qsizetype(qMin<qint64>(m_left, data.size()));
            if (appendBody(data.first(used)) && (m_left -= used) == 0)
                m_phase = Phase::Complete;
            break;
        case Phase::UntilClose: appendBody(data); break;
        case Phase::ChunkSize:
            used = feedLine(data, m_limits.maxChunkLine);
            if (m_phase == Phase::ChunkSize && m_buffer.endsWith('\n') && takeChunkSize(withoutLineEnd(m_buffer)))
                m_buffer.clear();
            break;
        case Phase::ChunkData:
            used = qsizetype(qMin<qint64>(m_left, data.size()));
            if (appendBody(data.first(used)) && (m_left -= used) == 0)
                m_phase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            used = feedLine(data, 2);
            if (m_phase == Phase::ChunkEnd && m_buffer.endsWith('\n')) {
                if (!withoutLineEnd(m_buffer).isEmpty()) {
                    fail(Failure::Malformed, QStringLiteral("a chunk runs past its announced size"));
                    break;
                }
                m_buffer.clear();
                m_phase = Phase::ChunkSize;
            }
            break;
        case Phase::Trailer:
            used = feedLine(data, m_limits.maxHeadBytes);
            if (m_phase != Phase::Trailer)
                break;
            if ((m_headBytes += used) > m_limits.maxHeadBytes) {
                fail(Failure::Malformed, QStringLiteral("the answer's trailer is too large"));
            } else if (m_buffer.endsWith('\n')) {
                const QByteArrayView line = withoutLineEnd(m_buffer);
                Headers ignored;
                if (line.isEmpty())
                    m_phase = Phase::Complete;
                else if (!parseFields(line, LineEnds::LfToo, &ignored))
                    fail(Failure::Malformed, QStringLiteral("a header line is malformed"));
                m_buffer.clear();
            }
            break;
        case Phase::Complete:
        case Phase::Failed: break;
        }
        data = data.sliced(used);
    }
    return size - data.size();
}

qsizetype AnswerReader::feedHead(QByteArrayView data)
{
    const qsizetype before = m_buffer.size();
    m_buffer.append(data);
    if (!QByteArrayView("HTTP/").startsWith(QByteArrayView(m_buffer).first(qMin<qsizetype>(m_buffer.size(), 5)))) {
        fail(Failure::Malformed, QStringLiteral("not an HTTP answer"));
        return data.size();
    }
    const qsizetype end = lenientHeadEnd(m_buffer, before - 2);
    if ((end < 0 ? m_headBytes + m_buffer.size() : m_headBytes + end) > m_limits.maxHeadBytes) {
        fail(Failure::Malformed, QStringLiteral("the answer's head is too large"));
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

bool AnswerReader::parseHead(QByteArrayView head)
{
    const qsizetype newline = head.indexOf('\n');
    const QByteArrayView statusLine = withoutLineEnd(head.first(newline + 1));
    const bool http11 = statusLine.startsWith("HTTP/1.1 ");
    const QByteArrayView code = statusLine.size() >= 12 ? statusLine.sliced(9, 3) : QByteArrayView();
    const QByteArrayView reason = statusLine.sliced(qMin<qsizetype>(13, statusLine.size()));
    if ((!http11 && !statusLine.startsWith("HTTP/1.0 ")) || code.size() != 3
        || !std::all_of(code.begin(), code.end(), isDigit) || code[0] == '0'
        || (statusLine.size() > 12 && statusLine[12] != ' ')
        || !isFieldValue(reason)) {
        fail(Failure::Malformed, QStringLiteral("not an HTTP/1.0 or 1.1 status line"));
        return false;
    }
    Headers headers;
    if (!parseFields(head.sliced(newline + 1), LineEnds::LfToo, &headers)) {
        fail(Failure::Malformed, QStringLiteral("a header line is malformed"));
        return false;
    }
    const int status = code.toByteArray().toInt();
    if (status >= 100 && status < 200) {
        if (status == 101) {
            fail(Failure::Malformed, QStringLiteral("the server switched protocols unasked"));
            return false;
        }
        return true;  // an interim answer; the final one follows
    }
    m_status = status;
    m_reason = reason.toByteArray();
    m_headers = std::move(headers);

    m_keepAlive = http11 && !listItems(headerValues(m_headers, "Connection")).contains("close");
    for (const QByteArray& coding : listItems(headerValues(m_headers, "Content-Encoding"))) {
        if (coding != "identity") {
            fail(Failure::Malformed, QStringLiteral("the answer is encoded as %1, which was not asked for")
                                         .arg(QString::fromLatin1(coding)));
            return false;
        }
    }
    const QList<QByteArray> transfer = listItems(headerValues(m_headers, "Transfer-Encoding"));
    const QList<QByteArray> lengths = headerValues(m_headers, "Content-Length");
    if (!transfer.isEmpty()) {
        if (transfer != QList<QByteArray>{"chunked"}) {
            fail(Failure::Malformed, QStringLiteral("the answer's transfer encoding is not chunked"));
            return false;
        }
        // Both framings at once: the chunks are read, and the connection is not trusted again.
        m_keepAlive = m_keepAlive && lengths.isEmpty();
        m_phase = Phase::ChunkSize;
        return true;
    }
    if (status == 204 || status == 304) {
        m_phase = Phase::Complete;
        return true;
    }
    if (lengths.isEmpty()) {
        m_keepAlive = false;
        m_phase = Phase::UntilClose;
        return true;
    }
    std::optional<qint64> length;
    for (const QByteArray& value : lengths) {
        const std::optional<qint64> n = decimalLength(value);
        if (!n || (length && *n != *length)) {
            fail(Failure::Malformed, QStringLiteral("the answer's Content-Length is invalid"));
            return false;
        }
        length = n;
    }
    if (*length > m_limits.maxBodyBytes) {
        fail(Failure::TooLarge, QStringLiteral("the server announced %1 bytes").arg(*length));
        return false;
    }
    m_left = *length;
    m_phase = m_left > 0 ? Phase::Body : Phase::Complete;
    return true;
}

qsizetype AnswerReader::feedLine(QByteArrayView data, qsizetype limit)
{
    const qsizetype newline = data.indexOf('\n');
    const qsizetype used = newline < 0 ? data.size() : newline + 1;
    m_buffer.append(data.first(used));
    if (m_buffer.size() > limit)
        fail(Failure::Malformed, QStringLiteral("a line of the chunked answer is too long"));
    return used;
}

bool AnswerReader::takeChunkSize(QByteArrayView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && isHexDigit(line[digits]))
        ++digits;
    QByteArrayView rest = line.sliced(digits);
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
    if (digits == 0 || digits > maxChunkSizeDigits || (!rest.isEmpty() && !rest.startsWith(';'))
        || !isFieldValue(rest)) {
        fail(Failure::Malformed, QStringLiteral("a chunk size is not a hexadecimal number"));
        return false;
    }
    const qint64 size = line.first(digits).toLongLong(nullptr, 16);
    if (size == 0) {
        m_phase = Phase::Trailer;
        return true;
    }
    if (size > m_limits.maxBodyBytes - m_body.size()) {
        fail(Failure::TooLarge, QStringLiteral("more than %1 bytes").arg(m_limits.maxBodyBytes));
        return false;
    }
    m_left = size;
    m_phase = Phase::ChunkData;
    return true;
}

bool AnswerReader::appendBody(QByteArrayView data)
{
    if (data.size() > m_limits.maxBodyBytes - m_body.size()) {
        fail(Failure::TooLarge, QStringLiteral("more than %1 bytes").arg(m_limits.maxBodyBytes));
        return false;
    }
    // Growing by doubling would hold the old and the new block at once near the cap; one block of
    // the cap's size costs only the pages the answer fills.
    if (m_body.size() + data.size() > reserveFrom && m_body.capacity() < m_limits.maxBodyBytes
        && m_limits.maxBodyBytes <= reserveAtMost)
        m_body.reserve(m_limits.maxBodyBytes);
    m_body.append(data);
    return true;
}

}  // namespace orvanta::wire
