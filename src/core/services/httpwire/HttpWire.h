#pragma once
// HTTP/1.x framing without a socket: the request reader of the demo server and the answer reader
// of the channel, fed bytes as they come. Both take their token, field and length rules from here,
// so that the two ends of the wire cannot drift apart. Qt Core only.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QUrl;

namespace orvanta::wire {

using Headers = QList<QPair<QByteArray, QByteArray>>;

bool isTokenChar(char c);
bool isToken(QByteArrayView bytes);
// A field value as it may stand on the wire: visible characters, obs-text, spaces and tabs. No CR,
// LF, NUL or other control: a lone CR is a line end to some readers and part of the value to others.
bool isFieldValue(QByteArrayView bytes);
// 1*DIGIT of at most 18 digits (no sign, no spaces), which always fits a qint64.
std::optional<qint64> decimalLength(QByteArrayView bytes);

// Every value of the header `name`, in any case, in the order they came.
QList<QByteArray> headerValues(const Headers& headers, QByteArrayView name);
// The trimmed, lower-cased items of comma-separated list values; empty items are dropped.
QList<QByteArray> listItems(const QList<QByteArray>& values);

// How a head's lines end. Requests take CRLF only: a bare LF or CR that the server read one way and
// a proxy in front of it another would let a request hide inside another. Answers take a bare LF
// too (CR before it dropped), as older servers send them and nothing is forwarded from them.
enum class LineEnds : quint8 { CrLfOnly, LfToo };

// The field lines of a head after its first line into name/value pairs (values trimmed of spaces
// and tabs). False at the first line that is not `token ":" value`: folded lines and space before
// the colon are refused, as both have been used to smuggle requests.
bool parseFields(QByteArrayView lines, LineEnds ends, Headers* fields);

struct RequestLimits {
    qint64 maxHeadBytes = 16 * 1024;  // request line and headers
    qint64 maxBodyBytes = 1024 * 1024;
    int maxBlankLines = 2;  // some clients send a CRLF after a body; more are not a request
};

// The server's side: one request after another off a connection's byte stream.
class RequestReader {
public:
    enum class Phase : quint8 { Head, Body, Complete, Failed };

    explicit RequestReader(const RequestLimits& limits) : m_limits(limits) { }

    // Takes bytes of the stream and returns how many it used. It stops where the phase changes, so
    // that the caller sees a head before its body is read, and it leaves whatever follows a complete
    // request (the next one, pipelined) untouched.
    qsizetype feed(QByteArrayView data);
    // Ready for the next request of the connection.
    void next();

    Phase phase() const { return m_phase; }
    // Whether a byte of the current request came, a blank line before it included.
    bool started() const { return m_started; }
    int failureStatus() const { return m_failureStatus; }  // the HTTP status that refuses it
    const QByteArray& failureText() const { return m_failureText; }

    const QByteArray& method() const { return m_method; }
    const QByteArray& target() const { return m_target; }
    const Headers& headers() const { return m_headers; }
    bool keepAlive() const { return m_keepAlive; }
    qint64 contentLength() const { return m_contentLength; }
    const QByteArray& body() const { return m_body; }
    void dropBody() { m_body = QByteArray(); }

private:
    qsizetype feedHead(QByteArrayView data);
    bool parseHead(QByteArrayView head);
    void fail(int status, const char* text);

    RequestLimits m_limits;
    Phase m_phase = Phase::Head;
    bool m_started = false;
    QByteArray m_head;
    qsizetype m_scanned = 0;  // of m_head, checked for line ends
    QByteArray m_method;
    QByteArray m_target;
    Headers m_headers;
    bool m_keepAlive = false;
    qint64 m_contentLength = 0;
    QByteArray m_body;
    int m_failureStatus = 0;
    QByteArray m_failureText;
};

// The client's side: a POST of `body` to an http or https URL, with `headers` after Host and
// Content-Length last.
QByteArray postRequest(const QUrl& url, const Headers& headers, QByteArrayView body);

struct AnswerLimits {
    qint64 maxBodyBytes = 0;
    qint64 maxHeadBytes = 64 * 1024;  // every head and trailer byte, interim answers included
    qsizetype maxChunkLine = 4096;  // room for chunk extensions
};

// The client's side: one answer, framed by Content-Length, chunks or the close, after any interim
// 1xx answers. The body never grows past the cap, however the server frames it.
class AnswerReader {
public:
    enum class Phase : quint8 { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose, Complete, Failed };
    enum class Failure : quint8 { None, Malformed, TooLarge };

    explicit AnswerReader(const AnswerLimits& limits) : m_limits(limits) { }

    // Takes bytes of the stream and returns how many it used: all of them until the answer is
    // complete or refused; what comes after a complete answer is left.
    qsizetype feed(QByteArrayView data);
    // The connection closed: an answer that runs until the close is complete now.
    void closed();

    Phase phase() const { return m_phase; }
    Failure failure() const { return m_failure; }
    const QString& failureText() const { return m_failureText; }

    int status() const { return m_status; }  // 0 until the final head is read
    const QByteArray& reasonPhrase() const { return m_reason; }
    const Headers& headers() const { return m_headers; }
    // Whether the connection may carry another exchange once this answer is complete.
    bool keepAlive() const { return m_keepAlive; }
    const QByteArray& body() const { return m_body; }

private:
    qsizetype feedHead(QByteArrayView data);
    bool parseHead(QByteArrayView head);
    qsizetype feedLine(QByteArrayView data, qsizetype limit);
    bool takeChunkSize(QByteArrayView line);
    bool appendBody(QByteArrayView data);
    void fail(Failure failure, const QString& text);

    AnswerLimits m_limits;
    Phase m_phase = Phase::Head;
    QByteArray m_buffer;  // the head, or a chunk-size, chunk-end or trailer line, as it comes
    qint64 m_headBytes = 0;
    qint64 m_left = 0;  // of the body or the chunk
    bool m_keepAlive = false;
    int m_status = 0;
    QByteArray m_reason;
    Headers m_headers;
    QByteArray m_body;
    Failure m_failure = Failure::None;
    QString m_failureText;
};

}  // namespace orvanta::wire
