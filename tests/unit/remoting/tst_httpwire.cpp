// The HTTP framing both ends share, without sockets: requests as the demo server reads them and
// answers as the channel reads them, whole, cut at every byte, and malformed.

#include "HttpWire.h"

#include <QTest>
#include <QUrl>

using namespace orvanta::wire;

namespace {

// What a reader made of a stream: one line per request read, then how it ended.
QByteArray readRequests(QByteArrayView stream, const QList<qsizetype>& cuts, const RequestLimits& limits = {})
{
    // One reader takes the whole stream, so what it remembers of a half-read head or body has to
    // survive from one piece to the next.
    RequestReader reader(limits);
    QByteArray outcome;
    qsizetype at = 0;
    // Cuts are ascending offsets into the stream, and n of them make n + 1 pieces, the last
    // running to the end. With 10 bytes and a cut at 3, the pieces are 3 and 7 bytes long.
    for (qsizetype piece = 0; piece <= cuts.size(); ++piece) {
        QByteArrayView data = stream.sliced(at, (piece < cuts.size() ? cuts[piece] : stream.size()) - at);
        at += data.size();
        while (!data.isEmpty()) {
            // The reader may stop short of the end of a piece, for instance where a request is
            // complete, so the rest is offered again. The loop ends because each feed either takes
            // bytes or changes the phase.
            data = data.sliced(reader.feed(data));
            // What was read before the refusal stays in front of it, so a stream whose second
            // request is bad gives the first request's line and then the status.
            if (reader.phase() == RequestReader::Phase::Failed)
                return outcome + "refused " + QByteArray::number(reader.failureStatus());
            if (reader.phase() == RequestReader::Phase::Complete) {
                // The request is written out before next() readies the reader for the following
                // one. An empty body leaves the space after "closed" at the end of the line.
                outcome += reader.method() + ' ' + reader.target() + (reader.keepAlive() ? " kept " : " closed ")
                    + reader.body() + '\n';
                // The unread rest of the piece then goes to the following request, which is how
                // pipelined requests are read.
                reader.next();
            }
        }
    }
    // The stream ran out without a refusal: "idle" means it stopped between requests, "open" that
    // part of another request had been taken.
    return outcome + (reader.started() ? "open" : "idle");
}

QByteArray readAnswer(QByteArrayView stream, const QList<qsizetype>& cuts, qint64 maxBody = 1000)
{
    // The limits are small so that short streams can cross them: the tables use a value of 500
    // bytes against the head limit and a chunk line of 42 against 32.
    AnswerReader reader({.maxBodyBytes = maxBody, .maxHeadBytes = 400, .maxChunkLine = 32});
    qsizetype at = 0;
    qsizetype taken = 0;
    for (qsizetype piece = 0; piece <= cuts.size(); ++piece) {
        QByteArrayView data = stream.sliced(at, (piece < cuts.size() ? cuts[piece] : stream.size()) - at);
        at += data.size();
        // Feeding stops at the end of the one answer being read. Later pieces are still stepped
        // over but not counted as taken.
        while (!data.isEmpty() && reader.phase() != AnswerReader::Phase::Complete
               && reader.phase() != AnswerReader::Phase::Failed) {
            const qsizetype used = reader.feed(data);
            data = data.sliced(used);
            // Counting what the reader used, not what it was offered, keeps the number of leftover
            // bytes the same wherever the stream is cut.
            taken += used;
        }
    }
    // An answer without a length or chunks ends with the connection, so it is complete only after
    // this call. An answer already complete or failed has to stay as it is.
    reader.closed();
    switch (reader.phase()) {
    // Every failure other than TooLarge is reported as malformed, including a head that exceeds
    // its limit.
    case AnswerReader::Phase::Failed:
        return (reader.failure() == AnswerReader::Failure::TooLarge ? "too large: " : "malformed: ")
            + reader.failureText().toUtf8();
    case AnswerReader::Phase::Complete:
        // The number after the plus sign is what follows the answer. A stream of 47 bytes whose
        // answer ends after 43 gives +4.
        return QByteArray::number(reader.status()) + ' ' + reader.reasonPhrase()
            + (reader.keepAlive() ? " kept " : " closed ") + reader.body() + " +"
            + QByteArray::number(stream.size() - taken);
    default: return "incomplete";
    }
}

// The head announces 5 bytes, so rows that use it add "hello" before anything else.
const QByteArray postHead = "POST /demo/orvanta/gateway.php?A1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\n";

}  // namespace

// Qt Test runs each slot once per row of the table filled by the slot of the same name ending in
// _data. Q_OBJECT in a source file is also why the .moc file is included at the end.
class HttpWireTest : public QObject {
    Q_OBJECT

private slots:
    void requestsReadTheSameCutAnywhere_data();
    void requestsReadTheSameCutAnywhere();
    void malformedRequestsAreRefused_data();
    void malformedRequestsAreRefused();
    void answersReadTheSameCutAnywhere_data();
    void answersReadTheSameCutAnywhere();
    void malformedAnswersFail_data();
    void malformedAnswersFail();
    void postRequestsReadBack_data();
    void postRequestsReadBack();
    void tokenAndLengthRules();
};

void HttpWireTest::requestsReadTheSameCutAnywhere_data()
{
    // QFETCH finds a column by its name and type, so these must match the variables in the test
    // slot.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("a call") << postHead + "hello"
                            << QByteArray("POST /demo/orvanta/gateway.php?A1 kept hello\nidle");
    // One blank line stands before the second request and two before the third, and both are
    // skipped. HTTP/1.0 closes by default, while the third closes because "Close" is found in the
    // list in any case.
    QTest::newRow("pipelined, blank lines between")
        << postHead + "hello\r\n" + "GET /x HTTP/1.0\r\n\r\n" + "\r\n\r\nGET /y HTTP/1.1\r\nConnection: a, Close\r\n\r\n"
        << QByteArray("POST /demo/orvanta/gateway.php?A1 kept hello\nGET /x closed \nGET /y closed \nidle");
    // Two lengths that agree count as one, whatever the case of the name or the tabs around the
    // value. The body is "ok", and "GET" starts another request, hence "open".
    QTest::newRow("repeated equal lengths, tabs and empty values")
        << QByteArray("PUT /a HTTP/1.1\r\nContent-Length: 2\r\ncontent-length:\t2\t\r\nX-Empty:\r\n\r\nokGET")
        << QByteArray("PUT /a kept ok\nopen");
    // The stream stops between CR and LF, where the reader has to wait for the next byte and not
    // refuse the CR.
    QTest::newRow("a head still coming") << QByteArray("\r\nPOST /a HTTP/1.1\r\nHost: a\r") << QByteArray("open");
}

void HttpWireTest::requestsReadTheSameCutAnywhere()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, expected);
    QCOMPARE(readRequests(stream, {}), expected);
    // Cuts run from 1 to size - 1, so both pieces hold at least one byte and every boundary is
    // tried, including those inside a CR LF pair.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        QVERIFY2(readRequests(stream, {cut}) == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    // A stream of n bytes gets n - 1 cuts and arrives one byte at a time, which exercises states
    // that a single cut passes over.
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        everyByte << cut;
    QCOMPARE(readRequests(stream, everyByte), expected);
}

void HttpWireTest::malformedRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("status");
    // This is a request line without the end of the head, so each row adds its own header lines
    // and blank line.
    const QByteArray get = "GET /x HTTP/1.1\r\n";
    // If LF ended the line, this would be a request with a body of 5 bytes. Refusing it leaves one
    // reading of where lines and bodies end. Answers are read more leniently and may use bare LF.
    QTest::newRow("bare LF ends a header line") << get + "X: a\nContent-Length: 5\r\n\r\nhello" << 400;
    QTest::newRow("bare LF ends the request line") << QByteArray("GET /x HTTP/1.1\nHost: a\r\n\r\n") << 400;
    // No CR LF ever comes, so a reader that waited for one would end as "open" here.
    QTest::newRow("bare LF lines only") << QByteArray("GET /x HTTP/1.1\n\n") << 400;
    QTest::newRow("bare CR inside a value") << get + "X: a\rb\r\n\r\n" << 400;
    QTest::newRow("CR CR LF") << get + "X: a\r\r\n\r\n" << 400;
    // The length is given because a QByteArray made from the bare literal would end at the NUL.
    QTest::newRow("NUL inside a value") << get + QByteArray("X: a\0b\r\n\r\n", 11) << 400;
    QTest::newRow("DEL inside a value") << get + "X: a\x7f\r\n\r\n" << 400;
    QTest::newRow("control in the target") << QByteArray("GET /x\x01 HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("folded line") << get + "X: a\r\n b\r\n\r\n" << 400;
    QTest::newRow("space before the colon") << get + "X : a\r\n\r\n" << 400;
    QTest::newRow("no name") << get + ": a\r\n\r\n" << 400;
    // Two blank lines before a request are skipped, as the pipelined row shows, and the third is
    // refused.
    QTest::newRow("three blank lines first") << QByteArray("\r\n\r\n\r\n") + get + "\r\n" << 400;
    QTest::newRow("lower-case method") << QByteArray("get /x HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("target not a path") << QByteArray("GET x HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("two spaces") << QByteArray("GET  /x HTTP/1.1\r\n\r\n") << 400;
    // The version is well formed but not supported, so the status is 505 where other bad request
    // lines get 400.
    QTest::newRow("HTTP/2") << QByteArray("GET /x HTTP/2.0\r\n\r\n") << 505;
    QTest::newRow("conflicting lengths") << get + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n" << 400;
    QTest::newRow("signed length") << get + "Content-Length: +5\r\n\r\n" << 400;
    // Eighteen digits are the most decimalLength() takes, which keeps any accepted value within a
    // qint64. A longer number is malformed, 400, and not merely too large, 413.
    QTest::newRow("length of 19 digits") << get + "Content-Length: 1000000000000000000\r\n\r\n" << 400;
    // 1048577 is 1024 * 1024 + 1. No body follows, so the refusal has to come from the header
    // alone.
    QTest::newRow("length over the limit") << get + "Content-Length: 1048577\r\n\r\n" << 413;
    QTest::newRow("chunked") << get + "Transfer-Encoding: chunked\r\n\r\n" << 411;
    // The cut loop reads this stream about 17,000 times, so a longer value makes the test slower.
    QTest::newRow("head over the limit") << get + "X: " + QByteArray(17000, 'a') + "\r\n\r\n" << 431;
    QTest::newRow("second of two") << postHead + "hello" + "GET /x HTTP/1.1\nHost: a\r\n\r\n" << 400;
}

void HttpWireTest::malformedRequestsAreRefused()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, status);
    const QByteArray refusal = "refused " + QByteArray::number(status);
    // The first request of a stream may have been read before the refusal, so only the end of the
    // outcome is compared.
    QVERIFY2(readRequests(stream, {}).endsWith(refusal), readRequests(stream, {}).constData());
    // However the bytes come: the same refusal, and a refusal as soon as the fault is in.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        QVERIFY2(readRequests(stream, {cut}).endsWith(refusal), qPrintable(QStringLiteral("cut at %1").arg(cut)));
}

void HttpWireTest::answersReadTheSameCutAnywhere_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("with a length, then more") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloHTTP")
                                              << QByteArray("200 OK kept hello +4");
    // The extension after the semicolon is ignored, and "002 " is read as 2 despite its zeros and
    // space. The chunks of 3 and 2 bytes make "hello", and the trailer is consumed without joining
    // the body.
    QTest::newRow("chunked with extensions and a trailer")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;a=b\r\nhel\r\n002 \r\nlo\r\n0\r\nX: 1\r\n\r\n")
        << QByteArray("200 OK kept hello +0");
    // The 100 and 103 answers are taken and dropped, so the status and body are those of the 201.
    // Their bytes count as taken, hence +0.
    QTest::newRow("interim answers first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                      "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")
        << QByteArray("201 Created kept ok +0");
    // With neither length nor chunks, the body grows until closed() completes it, and such a
    // connection cannot be kept.
    QTest::newRow("until the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello")
                                     << QByteArray("200 OK closed hello +0");
    QTest::newRow("bare LF lines") << QByteArray("HTTP/1.1 404 Not Found\nContent-Length: 2\n\nno")
                                   << QByteArray("404 Not Found kept no +0");
    // A 204 has no body, so it is complete at the blank line without a length. "close" wins over
    // "keep-alive" in the same list, and the empty body leaves two spaces before +0.
    QTest::newRow("no content, told to close")
        << QByteArray("HTTP/1.1 204 No Content\r\nConnection: keep-alive, close\r\n\r\n")
        << QByteArray("204 No Content closed  +0");
    // Chunked framing wins over the length of 9, so the body is "ok". The connection is then not
    // kept, although HTTP/1.1 would keep it by default.
    QTest::newRow("chunked with a length as well")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")
        << QByteArray("200 OK closed ok +0");
}

void HttpWireTest::answersReadTheSameCutAnywhere()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, expected);
    QCOMPARE(readAnswer(stream, {}), expected);
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        QVERIFY2(readAnswer(stream, {cut}) == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        everyByte << cut;
    }
    QCOMPARE(readAnswer(stream, everyByte), expected);
}

void HttpWireTest::malformedAnswersFail_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // There is no line end, so the failure has to come from the first bytes. Waiting for a full
    // line would give "incomplete".
    QTest::newRow("not HTTP") << QByteArray("<html>") << QByteArray("malformed: not an HTTP answer");
    QTest::newRow("no status code") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n")
                                    << QByteArray("malformed: not an HTTP/1.0 or 1.1 status line");
    QTest::newRow("status below 100") << QByteArray("HTTP/1.1 099 Early\r\n\r\n")
                                      << QByteArray("malformed: not an HTTP/1.0 or 1.1 status line");
    QTest::newRow("bare CR in the reason") << QByteArray("HTTP/1.1 200 O\rK\r\n\r\n")
                                           << QByteArray("malformed: not an HTTP/1.0 or 1.1 status line");
    QTest::newRow("bare CR in a value") << ok + "X: a\rb\r\nContent-Length: 0\r\n\r\n"
                                        << QByteArray("malformed: a header line is malformed");
    QTest::newRow("space before the colon") << ok + "Content-Length : 0\r\n\r\n"
                                            << QByteArray("malformed: a header line is malformed");
    // Unlike 100 and 103, a 101 is not skipped as an interim answer.
    QTest::newRow("switching protocols") << QByteArray("HTTP/1.1 101 Switching\r\n\r\n")
                                         << QByteArray("malformed: the server switched protocols unasked");
    QTest::newRow("compressed") << ok + "Content-Encoding: gzip\r\n\r\n"
                                << QByteArray("malformed: the answer is encoded as gzip, which was not asked for");
    // Chunked must be the sole coding, and a list that merely ends in it is refused.
    QTest::newRow("transfer encoding not chunked")
        << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n"
        << QByteArray("malformed: the answer's transfer encoding is not chunked");
    QTest::newRow("conflicting lengths") << ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n"
                                         << QByteArray("malformed: the answer's Content-Length is invalid");
    // The cap is 1000, and the announced length is refused before any byte of the body comes.
    QTest::newRow("announced over the cap") << ok + "Content-Length: 1001\r\n\r\n"
                                            << QByteArray("too large: the server announced 1001 bytes");
    // Nothing is announced here, so the bytes are counted as they come and the 1001st crosses the
    // cap, with a different text.
    QTest::newRow("until the close, over the cap")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(1001, 'a') << QByteArray("too large: more than 1000 bytes");
    // 3e8 is 1000, exactly the cap, so the first chunk passes. The size line of the second makes
    // 1001 and fails before its data arrives.
    QTest::newRow("chunks over the cap") << chunked + "3e8\r\n" + QByteArray(1000, 'a') + "\r\n1\r\n"
                                         << QByteArray("too large: more than 1000 bytes");
    QTest::newRow("chunk size with 0x") << chunked + "0x5\r\n"
                                        << QByteArray("malformed: a chunk size is not a hexadecimal number");
    QTest::newRow("chunk size line too long") << chunked + "1;" + QByteArray(40, 'e') + "\r\n"
                                              << QByteArray("malformed: a line of the chunked answer is too long");
    // After the 2 bytes "ok" a line end must follow, and the second "k" stands in its place.
    QTest::newRow("chunk past its size") << chunked + "2\r\nokk\n"
                                         << QByteArray("malformed: a chunk runs past its announced size");
    QTest::newRow("malformed trailer") << chunked + "0\r\nX : 1\r\n\r\n"
                                       << QByteArray("malformed: a header line is malformed");
    QTest::newRow("head over the limit") << ok + "X: " + QByteArray(500, 'a') + "\r\n\r\n"
                                         << QByteArray("malformed: the answer's head is too large");
    // A body cut short is not a failure of the reader: closed() leaves it waiting for 2 more
    // bytes, and readAnswer() reports that as incomplete.
    QTest::newRow("cut inside a body") << ok + "Content-Length: 5\r\n\r\nhel" << QByteArray("incomplete");
}

void HttpWireTest::malformedAnswersFail()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, expected);
    QCOMPARE(readAnswer(stream, {}), expected);
    // Comparing the whole text means that the reason given may not depend on how the bytes were
    // split either.
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        QVERIFY2(readAnswer(stream, {cut}) == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
}

void HttpWireTest::postRequestsReadBack_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("host");
    // Qt Test stores a bare literal as a QString, which suits the url column, while the other two
    // need an explicit QByteArray.
    QTest::newRow("path") << "http://gw.example/messagebroker/amf" << QByteArray("/messagebroker/amf")
                          << QByteArray("gw.example");
    // A request target must start with a slash, so an empty path is sent as "/".
    QTest::newRow("no path") << "http://gw.example" << QByteArray("/") << QByteArray("gw.example");
    // The target keeps the path parameter and the percent escape as written, and a port other than
    // the scheme's default stays in Host.
    QTest::newRow("query kept, fragment not") << "http://gw.example:8080/amf;s=1?id=a%20b#top"
                                              << QByteArray("/amf;s=1?id=a%20b") << QByteArray("gw.example:8080");
    QTest::newRow("default https port left out") << "https://gw.example:443/amf" << QByteArray("/amf")
                                                 << QByteArray("gw.example");
    // The default port depends on the scheme: 80 is left out for http but has to be named for
    // https.
    QTest::newRow("http port on https") << "https://gw.example:80/amf" << QByteArray("/amf")
                                        << QByteArray("gw.example:80");
    // The brackets keep the colons of the address apart from the one before the port.
    QTest::newRow("IPv6 in brackets") << "http://[::1]:9000/amf" << QByteArray("/amf") << QByteArray("[::1]:9000");
    QTest::newRow("IPv6, default port") << "http://[fe80::1]/" << QByteArray("/") << QByteArray("[fe80::1]");
}

// What the client writes, the server's reader takes whole: one request, nothing left over.
void HttpWireTest::postRequestsReadBack()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    // The 10 bytes include a NUL and a blank line, so the body survives only if it is measured by
    // its length and not by its content.
    const QByteArray body("\x0a\x00\r\n\r\nbody", 10);
    const QByteArray request =
        postRequest(QUrl(url, QUrl::StrictMode), {{"Content-Type", "application/x-amf"}, {"Cookie", "a=1"}}, body);

    RequestReader reader({});
    QByteArrayView data(request);
    // The loop stops at Complete and leaves any surplus in data, so the check below shows that the
    // request ends exactly where its Content-Length says.
    while (!data.isEmpty() && reader.phase() != RequestReader::Phase::Complete
           && reader.phase() != RequestReader::Phase::Failed)
        data = data.sliced(reader.feed(data));
    QCOMPARE(reader.phase(), RequestReader::Phase::Complete);
    QVERIFY(data.isEmpty());
    QCOMPARE(reader.method(), QByteArray("POST"));
    QCOMPARE(reader.target(), target);
    QCOMPARE(reader.body(), body);
    // The order matters in this comparison: Host first, the caller's headers as given, then the
    // length computed from the body.
    QCOMPARE(reader.headers(), Headers({{"Host", host},
                                        {"Content-Type", "application/x-amf"},
                                        {"Cookie", "a=1"},
                                        {"Content-Length", "10"}}));
}

void HttpWireTest::tokenAndLengthRules()
{
    QVERIFY(isToken("Content-Length") && isToken("x!#$%&'*+-.^_`|~9"));
    // A token needs at least one character and takes no space, colon or byte outside ASCII.
    QVERIFY(!isToken("") && !isToken("a b") && !isToken("a:") && !isToken("a\x80"));
    // Field values are wider: tabs, bytes from 0x80 up and an empty value pass, while CR, LF, NUL
    // and DEL do not.
    QVERIFY(isFieldValue("a\tb c\x80\xff") && isFieldValue(""));
    QVERIFY(!isFieldValue("a\rb") && !isFieldValue("a\nb") && !isFieldValue(QByteArrayView("a\0b", 3))
            && !isFieldValue("a\x7f"));
    QCOMPARE(decimalLength("0"), std::optional<qint64>(0));
    QCOMPARE(decimalLength("999999999999999999"), std::optional<qint64>(999'999'999'999'999'999));
    // Just digits are accepted, without sign, space or prefix. The last entry has 19 digits, one
    // more than the largest value accepted above.
    for (const char* bad : {"", " 1", "1 ", "+1", "-1", "1x", "0x1", "1000000000000000000"})
        QVERIFY2(!decimalLength(bad), bad);
    // Items from several header lines join into one list in order, trimmed and lower-cased, and
    // the empty item between the two commas is dropped.
    QCOMPARE(listItems({" Keep-Alive ,, CLOSE", "\tx"}), QList<QByteArray>({"keep-alive", "close", "x"}));
}

// The generated main() creates no application object, which is enough because nothing here uses an
// event loop.
QTEST_APPLESS_MAIN(HttpWireTest)
#include "tst_httpwire.moc"
