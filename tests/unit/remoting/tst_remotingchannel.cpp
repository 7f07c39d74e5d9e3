// The channel against a real HTTP server on loopback: answers reach the right handlers once, in
// arrival order; every way an answer can go wrong ends as a fault; the session is kept.

#include "RemotingTestUtil.h"

#include "services/amf/AmfPacket.h"
#include "services/ipClass.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/RemotingChannel.h"
#include "valueObjects/Records.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace orvanta;
using namespace remotingtest;

namespace {

// Calls an operation through the proxy classes' own methods.
AsyncToken* callThroughProxy(const QString& service, const QString& operation, const QVariantList& a,
                             const QString& url, QObject* parent)
{
    // QList::value() gives an invalid QVariant past the end of the list, so an empty argument list
    // is accepted here; the conversion test relies on that and passes none.
    if (service == OrvantaMobileServiceModule::serviceName())
        return (new OrvantaMobileServiceModule(url, parent))->check(a.value(0), a.value(1));
    // The proxy belongs to the caller's parent object and is never deleted here. That parent has
    // to live until the answer is in, because deleting it takes the proxy and its tokens along.
    auto* p = new OrvantaMobileDoctorService(url, parent);
    if (operation == u"registerTypes")
        return p->registerTypes(a.value(0), a.value(1), a.value(2), a.value(3), a.value(4));
    if (operation == u"getPatientsShedule")
        return p->getPatientsShedule(a.value(0), a.value(1), a.value(2), a.value(3));
    if (operation == u"getLazyPatients")
        return p->getLazyPatients(a.value(0));
    if (operation == u"getRooms")
        return p->getRooms();
    if (operation == u"addTask")
        return p->addTask(a.value(0));
    if (operation == u"deletePatients")
        return p->deletePatients(a.value(0), a.value(1), a.value(2));
    if (operation == u"getNextPatientCardNumber")
        return p->getNextPatientCardNumber(a.value(0).toInt());
    if (operation == u"createPatientCard")
        return p->createPatientCard(a.value(0));
    // An operation without a branch above goes out by name through invoke(), so its own proxy
    // method is exercised only once it has a branch here.
    return p->invoke(operation, a);
}

// Keeps the manifest's argument order, since the operations take their arguments by position. An
// entry with no "arguments" array gives an empty list, which suits calls such as getRooms.
QVariantList argumentsOf(const QJsonObject& entry)
{
    QVariantList args;
    for (const QJsonValue& j : entry.value(u"arguments").toArray()) {
        QVariant v;
        QString error;
        argumentFromJson(j, &v, &error);
        args.append(v);
    }
    return args;
}

// What a responder received, in order.
struct Received {
    // The spies record only what is emitted after they are connected, so a Received is built
    // before the event loop can deliver an answer to its responder.
    explicit Received(CallResponder* r) : results(r, &CallResponder::result), faults(r, &CallResponder::fault) { }
    int total() const { return int(results.size() + faults.size()); }
    // The first index picks the emission, the second the signal's only recorded argument. at()
    // needs an existing entry, so the count has to be known before asking.
    Fault fault(int i = 0) const { return faults.at(i).at(0).value<Fault>(); }
    QVariant result(int i = 0) const { return results.at(i).at(0); }
    QSignalSpy results;
    QSignalSpy faults;
};

// One value for each way an exchange can fail. Refused and NoHost never reach the server, so its
// handler does nothing for them and the check for exactly one request leaves them out; the others
// are played out by the handler in badAnswersAreFaults().
enum class Stage {
    Refused,
    NoHost,
    CloseAtOnce,
    GarbageStatusLine,
    Status500Empty,
    Status404Html,
    Status500ServerFault,
    CutWithLength,
    CutWithoutLength,
    EmptyBody,
    NotAmf,
    NoMatchingBody,
    NoBodies,
    NoMessage,
    OtherCorrelation,
    TooLargeByLength,
    TooLargeStreamed,
};

}  // namespace

// Lets QVariant carry a Stage through addColumn and QFETCH. The macro has to stand outside every
// namespace and ahead of the first use of the type as a metatype.
Q_DECLARE_METATYPE(Stage)

class RemotingChannelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a
    // table, the second runs once for each row. Renaming one without the other breaks the pair.
    void deliversResultsAndFaults_data();
    void deliversResultsAndFaults();
    void proxyCallsConvertAsTheirOperationDeclares_data();
    void proxyCallsConvertAsTheirOperationDeclares();
    void overlappingCallsOfOneOperation();
    void requestHead_data();
    void requestHead();
    void loggingTellsEachCallButNoSecret_data();
    void loggingTellsEachCallButNoSecret();
    void badAnswersAreFaults_data();
    void badAnswersAreFaults();
    void silentServerTimesOut();
    void slowButSteadyAnswerArrives();
    void sessionIsKept_data();
    void sessionIsKept();
    void sessionStaysWithItsServer();
    void proxyKeepsTheAddressItWasBuiltWith();
    void receiversGoneBeforeTheAnswer();
    void handlerDestroysItsProxy();
    void oneDeliveryAtATime();
};

void RemotingChannelTest::initTestCase()
{
    // Must come before anything is stored, so that data kept under the standard paths goes to test
    // locations and not among the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    // QSignalSpy copies signal arguments by their metatype, so Fault is registered before the
    // first spy on CallResponder::fault is made.
    qRegisterMetaType<orvanta::Fault>();
    OrvantaMobileDoctorService::registerAliases();
}

// Runs before each test row. The channel is a single instance for the process, so a limit or a
// session left by one row would otherwise show up in the next.
void RemotingChannelTest::init()
{
    // Longer than the 5 and 8 second waits in the tests, so a lost answer fails the wait itself
    // instead of turning up as a timeout fault. Tests about the timeout set their own shorter
    // value after this.
    RemotingChannel::setCallTimeout(10000);
    // 32 MiB is 33554432 bytes. The row that announces 41943040 bytes depends on this limit being
    // the lower of the two.
    RemotingChannel::setMaxResponseSize(32 * 1024 * 1024);
    RemotingChannel::instance().resetSession();
}

void RemotingChannelTest::cleanup()
{
    RemotingChannel::setCallTimeout(ORVANTA_TEST_DEFAULT_TIMEOUT_MS);
}

// Each row is only a fixture name. The service, operation, arguments and expected outcome come
// from its manifest entry, so a new row needs such an entry as well.
void RemotingChannelTest::deliversResultsAndFaults_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f : {"amfphp/check_ok.response.amf", "zend/check_x101.response.amf", "zend/rooms.response.amf",
                          "pyamf/schedule_1000.response.amf", "pyamf/schedule_arraycollection.response.amf",
                          "amfphp/lazy_patients.response.amf", "pyamf/cardnumber_number.response.amf",
                          "amfphp/addtask_false.response.amf", "zend/createcard_true.response.amf",
                          "amfphp/fault_exception.response.amf", "zend/fault_unknown_operation.response.amf",
                          "pyamf/fault_exception.response.amf"})
        QTest::newRow(f) << QString::fromUtf8(f);
}

void RemotingChannelTest::deliversResultsAndFaults()
{
    QFETCH(QString, file);
    const QJsonObject entry = manifestEntry(file);
    TestHttpServer server([file](const HttpRequest& r, QTcpSocket* s) {
        // The canned answer is built with the request at hand because a reply has to match the
        // call it answers; the NoMatchingBody and OtherCorrelation rows further down show that one
        // with foreign ids ends as a fault.
        TestHttpServer::send(s, TestHttpServer::response(200, fixtureAnswerFor(file, r.body)));
    });
    QObject screen;
    CallResponder responder;
    Received got(&responder);
    const QVariantList args = argumentsOf(entry);
    responder.handle(callThroughProxy(entry.value(u"service").toString(), entry.value(u"operation").toString(), args,
                                      server.gatewayUrl(), &screen));
    QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 5000);

    const HttpRequest& request = server.requests().at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/orvanta/gateway.php?TEST-CLIENT"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-amf"));
    const amf::IncomingCall call = callOf(request.body);
    QCOMPARE(call.destination, entry.value(u"service").toString());
    QCOMPARE(call.source, entry.value(u"service").toString());
    QCOMPARE(call.operation, entry.value(u"operation").toString());
    QCOMPARE(int(call.arguments.size()), int(args.size()));
    // init() has just reset the session, so no server id is known yet and the call carries the
    // literal "nil" in its place. sessionIsKept() covers what is sent once an id has been
    // assigned.
    QCOMPARE(call.dsId, QStringLiteral("nil"));

    const QJsonObject expected = entry.value(u"expected").toObject();
    if (expected.contains(u"fault")) {
        QCOMPARE(got.faults.size(), 1);
        QVERIFY(got.fault() == expectedFault(expected));
    } else {
        QCOMPARE(got.results.size(), 1);
        // The expected value is looked up in a fixed order: a separate JSON file first, then the
        // value as converted to the operation's declared type, then the plain result. An entry
        // holding both of the last two is compared with the declared form.
        QJsonValue want = expected.contains(u"result_file")
            ? parseJson(readFixture(expected.value(u"result_file").toString()))
            : expected.contains(u"result_as_declared") ? expected.value(u"result_as_declared")
                                                       : expected.value(u"result");
        // An empty string means the two values are equal; otherwise the text names the difference
        // and becomes the failure message, which is easier to read than two whole record lists.
        const QString d = firstDifference(jsonOf(got.result()), want);
        QVERIFY2(d.isEmpty(), qPrintable(d));
    }
    // Keeps the event loop running a little longer, so that a second delivery of the same answer
    // would be counted by the check after it.
    QTest::qWait(50);
    QCOMPARE(got.total(), 1);
}

void RemotingChannelTest::proxyCallsConvertAsTheirOperationDeclares_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("operation");
    // The rows are taken from the operation tables themselves, so an operation added to a table is
    // tested without any change here.
    for (const QString& service :
         {OrvantaMobileServiceModule::serviceName(), OrvantaMobileDoctorService::serviceName()})
        for (const OperationInfo& op : *serviceOperations(service))
            QTest::newRow(qPrintable(op.name)) << service << op.name;
}

// A proxy's method names the type its screens take the answer as; the answer must be converted
// to that very type, which the operation table (what the tool and the catalogue read) declares.
void RemotingChannelTest::proxyCallsConvertAsTheirOperationDeclares()
{
    QFETCH(QString, service);
    QFETCH(QString, operation);
    QObject screen;
    // No answer is awaited: the token already knows its result type when the call returns, so the
    // address only has to be well formed. The token goes away with the screen at the end of the
    // function.
    AsyncToken* token = callThroughProxy(service, operation, {}, QStringLiteral("http://127.0.0.1:1/gateway"), &screen);
    QCOMPARE(token->operation(), operation);
    QVERIFY(token->resultType() == declaredResultType(service, operation));
}

void RemotingChannelTest::overlappingCallsOfOneOperation()
{
    // Two card-number calls; the later one is answered first. Each answer goes to its own call,
    // both to the one responder, in the order they arrived.
    QHash<int, std::pair<QByteArray, QPointer<QTcpSocket>>> held;
    // Both requests are held until the second is in, keyed by the year each one asks for, since
    // the order in which two connections deliver them is not fixed. Only then can the server
    // choose which to answer first.
    TestHttpServer server([&held](const HttpRequest& r, QTcpSocket* s) {
        const int year = int(callOf(r.body).arguments.at(0).toInteger());
        held.insert(year, {r.body, s});
        if (held.size() < 2)
            return;
        const auto answer = [&held](int y, const char* file) {
            // The client may have closed the connection while the request was held; the QPointer
            // is null once the socket is destroyed.
            if (held[y].second)
                TestHttpServer::send(
                    held[y].second,
                    TestHttpServer::response(200, fixtureAnswerFor(QString::fromUtf8(file), held[y].first)));
        };
        answer(2024, "zend/cardnumber_number.response.amf");
        // The 100 ms gap makes the order of arrival certain. Sent together, the two answers travel
        // on separate connections and could be seen in either order.
        QTimer::singleShot(100, [answer] { answer(2025, "zend/cardnumber_string.response.amf"); });
    });
    QObject screen;
    OrvantaMobileDoctorService proxy(server.gatewayUrl(), &screen);
    CallResponder responder;
    Received got(&responder);
    AsyncToken* first = proxy.getNextPatientCardNumber(2025);
    AsyncToken* second = proxy.getNextPatientCardNumber(2024);
    // The tokens need different response indexes, because two calls of the same operation have
    // nothing else in common to sort their answers by.
    QVERIFY(first->responseIndex() != second->responseIndex());
    QSignalSpy firstResult(first, &AsyncToken::result);
    QSignalSpy secondResult(second, &AsyncToken::result);
    responder.handle(first);
    responder.handle(second);

    QTRY_COMPARE_WITH_TIMEOUT(got.results.size(), 2, 5000);
    // The responder sees arrival order: 2024 was answered first with 1203, then 2025 with 0458.
    // The tokens see their own answers: first asked for 2025 and gets 0458, second asked for 2024
    // and gets 1203. Both values arrive as strings.
    QCOMPARE(got.result(0), QVariant(QStringLiteral("1203")));
    QCOMPARE(got.result(1), QVariant(QStringLiteral("0458")));
    QCOMPARE(firstResult.size(), 1);
    QCOMPARE(firstResult.at(0).at(0), QVariant(QStringLiteral("0458")));
    QCOMPARE(secondResult.size(), 1);
    QCOMPARE(secondResult.at(0).at(0), QVariant(QStringLiteral("1203")));
    QTest::qWait(100);
    QCOMPARE(got.total(), 2);
}

void RemotingChannelTest::requestHead_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<QString>("host");  // as the URL writes it
    QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost) << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6 literal") << QHostAddress(QHostAddress::LocalHostIPv6) << QStringLiteral("[::1]");
}

void RemotingChannelTest::requestHead()
{
    QFETCH(QHostAddress, address);
    QFETCH(QString, host);
    TestHttpServer server(
        [](const HttpRequest& r, QTcpSocket* s) {
            TestHttpServer::send(
                s, TestHttpServer::response(200, fixtureAnswerFor(QStringLiteral("zend/rooms.response.amf"), r.body)));
        },
        address);
    // Port 0 means the server could not listen, as on a machine without IPv6 loopback. That says
    // nothing about the channel, so the row is skipped and not failed.
    if (server.port() == 0)
        QSKIP("no loopback for this address family");
    // The IPv6 literal keeps its brackets, giving "[::1]:port". The same text is expected back in
    // the Host header, where the brackets separate the address from the port.
    const QString authority = host + u':' + QString::number(server.port());
    QObject screen;
    // arg() replaces only markers made of digits, so %1 is filled in and %C3%A9 stays as it is.
    // The escaped query has to reach the server byte for byte, neither decoded nor escaped a
    // second time.
    OrvantaMobileDoctorService proxy(
        QStringLiteral("http://%1/orvanta/gateway.php?TEST-CLIENT&q=%C3%A9").arg(authority), &screen);
    CallResponder responder;
    Received got(&responder);
    responder.handle(proxy.getRooms());
    QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 5000);
    QCOMPARE(got.results.size(), 1);
    const HttpRequest& request = server.requests().at(0);
    QCOMPARE(request.target, QByteArray("/orvanta/gateway.php?TEST-CLIENT&q=%C3%A9"));
    QCOMPARE(request.headers.value("host"), authority.toUtf8());
    QCOMPARE(request.headers.value("content-length").toLongLong(), request.body.size());
    // Nothing but the identity encoding is read, so no other is offered.
    QVERIFY(!request.headers.contains("accept-encoding"));
    // Web firewalls in front of gateways refuse requests that do not say who sends them.
    QCOMPARE(request.headers.value("user-agent"),
             QCoreApplication::applicationName().toUtf8() + "/" ORVANTA_TEST_VERSION);
}

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so the messages it keeps
// have to live outside the test function.
QStringList g_logged;

void keepRemotingMessages(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Other categories are dropped, so an unrelated Qt warning during the call cannot upset the
    // exact count of lines checked later.
    if (QByteArrayView(context.category) == "orvanta.remoting")
        g_logged << message;
}

}  // namespace

void RemotingChannelTest::loggingTellsEachCallButNoSecret_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");  // empty: nothing is logged
    QTest::newRow("off by default") << QString() << 200 << QString();
    QTest::newRow("answered") << QStringLiteral("orvanta.remoting.debug=true") << 200 << QStringLiteral("HTTP 200 in ");
    QTest::newRow("failed") << QStringLiteral("orvanta.remoting.debug=true") << 503
                            << QStringLiteral("HTTP 503 fault Client.Error.HttpStatus in ");
}

void RemotingChannelTest::loggingTellsEachCallButNoSecret()
{
    QFETCH(QString, rules);
    QFETCH(int, status);
    QFETCH(QString, says);
    // The cookie in the answer is one of the planted secrets. The others are the two arguments of
    // check(), the session parameter in the path and the client id in the query, so every route
    // into the log line is tried.
    TestHttpServer server([status](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(
            s,
            TestHttpServer::response(
                status, status == 200 ? fixtureAnswerFor(QStringLiteral("amfphp/check_ok.response.amf"), r.body) : "",
                "application/x-amf", {"Set-Cookie: PHPSESSID=s3ss10n; path=/"}));
    });
    g_logged.clear();
    QLoggingCategory::setFilterRules(rules);
    const QtMessageHandler previous = qInstallMessageHandler(&keepRemotingMessages);
    // A failing QCOMPARE or QVERIFY leaves the function by return, so the handler and the filter
    // rules are put back by a guard; otherwise later tests would run with their messages
    // swallowed.
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });
    // The address as it may be logged, without session parameter and query. The proxy is given the
    // longer form.
    const QString address = QStringLiteral("http://") + server.address() + QStringLiteral("/orvanta/gateway.php");
    QObject screen;
    OrvantaMobileServiceModule proxy(address + QStringLiteral(";jsessionid=J5E551ON?CLIENT-7E57"), &screen);
    CallResponder responder;
    Received got(&responder);
    responder.handle(proxy.check(QStringLiteral("ivanenko"), QStringLiteral("p4ssw0rd-zub")));
    QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 5000);
    if (says.isEmpty()) {
        QCOMPARE(g_logged, QStringList());
        return;
    }
    QCOMPARE(g_logged.size(), 1);
    const QString& line = g_logged.first();
    // The space right after the address matters: it proves that the line breaks off before
    // ";jsessionid" and the query instead of merely starting with the right text.
    QVERIFY2(line.startsWith(QStringLiteral("OrvantaMobileServiceModule.check to ") + address + u' '),
             qPrintable(line));
    QVERIFY2(line.contains(says) && line.endsWith(QStringLiteral(" ms")), qPrintable(line));
    for (const char* secret : {"p4ssw0rd", "ivanenko", "s3ss10n", "J5E551ON", "CLIENT-7E57"})
        QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
}

void RemotingChannelTest::badAnswersAreFaults_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("faultCode");
    QTest::newRow("connection refused") << Stage::Refused << FaultCode::MessageSend;
    QTest::newRow("gateway URL without a host") << Stage::NoHost << FaultCode::InvalidUrl;
    // A refused connection cannot have carried the call, hence MessageSend above. Here the server
    // had read the request before closing, so the operation may have run, and the fault has to
    // leave that open.
    QTest::newRow("connection closed without an answer") << Stage::CloseAtOnce << FaultCode::DeliveryInDoubt;
    QTest::newRow("not HTTP at all") << Stage::GarbageStatusLine << FaultCode::BadAnswer;
    QTest::newRow("500 with an empty body") << Stage::Status500Empty << FaultCode::HttpStatus;
    QTest::newRow("404 with a page") << Stage::Status404Html << FaultCode::NotGateway;
    // A fault message that can be decoded wins over the HTTP status: the code "0" is the one
    // inside the server's answer, not HttpStatus as for the empty 500.
    QTest::newRow("500 carrying the server's fault") << Stage::Status500ServerFault << QStringLiteral("0");
    QTest::newRow("body cut short of its length") << Stage::CutWithLength << FaultCode::DeliveryInDoubt;
    // Without a length, closing the connection is the regular end of the body, so the cut shows
    // only when decoding runs out of bytes. With a length the missing bytes are noticed earlier,
    // which is why the row before this one has another code.
    QTest::newRow("body cut, no length given") << Stage::CutWithoutLength << FaultCode::BadAnswer;
    QTest::newRow("empty body") << Stage::EmptyBody << FaultCode::BadAnswer;
    QTest::newRow("not AMF") << Stage::NotAmf << FaultCode::NotGateway;
    QTest::newRow("no body for this call") << Stage::NoMatchingBody << FaultCode::BadAnswer;
    QTest::newRow("no body at all") << Stage::NoBodies << FaultCode::BadAnswer;
    QTest::newRow("a bare value, not a message") << Stage::NoMessage << FaultCode::UnexpectedAnswer;
    QTest::newRow("answer to another message") << Stage::OtherCorrelation << FaultCode::BadAnswer;
    QTest::newRow("announced length over the cap") << Stage::TooLargeByLength << FaultCode::ResponseTooLarge;
    QTest::newRow("streamed past the cap") << Stage::TooLargeStreamed << FaultCode::ResponseTooLarge;
}

void RemotingChannelTest::badAnswersAreFaults()
{
    QFETCH(Stage, stage);
    QFETCH(QString, faultCode);
    const QString rooms = QStringLiteral("zend/rooms.response.amf");
    TestHttpServer server([&](const HttpRequest& r, QTcpSocket* s) {
        const QByteArray good = fixtureAnswerFor(rooms, r.body);
        switch (stage) {
        // abort() drops the connection without a reply, after the request has been read in full.
        case Stage::CloseAtOnce: s->abort(); break;
        case Stage::GarbageStatusLine: TestHttpServer::send(s, "NOT HTTP AT ALL\r\n\r\n"); break;
        case Stage::Status500Empty: TestHttpServer::send(s, TestHttpServer::response(500, {}, {})); break;
        case Stage::Status404Html:
            TestHttpServer::send(s, TestHttpServer::response(404, "<html>Not here</html>", "text/html"));
            break;
        case Stage::Status500ServerFault:
            TestHttpServer::send(
                s,
                TestHttpServer::response(
                    500, fixtureAnswerFor(QStringLiteral("amfphp/fault_exception.response.amf"), r.body)));
            break;
        case Stage::CutWithLength: {
            QByteArray full = TestHttpServer::response(200, good);
            // Only the body loses bytes, half of them. The head was written for the whole answer
            // and still announces the full length.
            full.chop(good.size() / 2);
            TestHttpServer::send(s, full);
            break;
        }
        case Stage::CutWithoutLength:
            // The close comes a moment after the bytes, so that the cut body is what arrives.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nConnection: close\r\n\r\n"
                     + good.left(good.size() / 2));
            s->flush();
            // The socket is the timer's context object, so the call is dropped if the socket is
            // destroyed within the 100 ms.
            QTimer::singleShot(100, s, [s] { s->disconnectFromHost(); });
            break;
        case Stage::EmptyBody: TestHttpServer::send(s, TestHttpServer::response(200, {})); break;
        case Stage::NotAmf:
            TestHttpServer::send(s, TestHttpServer::response(200, "<?php echo 'Fatal error'; ?>\n", "text/html"));
            break;
        case Stage::NoMatchingBody: {
            amf::Body other = amf::acknowledgeBody(callOf(r.body), amf::Value(true));
            // Only the target changes; the body is otherwise a proper acknowledgement of this
            // call. The row therefore tests that bodies are matched by their target and not just
            // taken in order.
            other.target = QStringLiteral("/999/onResult");
            TestHttpServer::send(s, TestHttpServer::response(200, amf::encodeReply({other})));
            break;
        }
        case Stage::NoBodies: TestHttpServer::send(s, TestHttpServer::response(200, amf::encodeReply({}))); break;
        case Stage::NoMessage: {
            amf::Body bare;
            // The target is the right one this time, so the body is found for the call. What fails
            // is its content, a plain string where a message is expected.
            bare.target = callOf(r.body).responseUri + QStringLiteral("/onResult");
            bare.response = QStringLiteral("null");
            bare.value = QStringLiteral("hello");
            bare.encoding = amf::ObjectEncoding::Amf0;
            TestHttpServer::send(s, TestHttpServer::response(200, amf::encodeReply({bare})));
            break;
        }
        case Stage::OtherCorrelation: {
            amf::IncomingCall call = callOf(r.body);
            // The acknowledgement is made from a call whose message id was swapped for a new one.
            // The target still fits, so only the check of the correlation id can turn it down.
            call.messageId = amf::newMessageId();
            TestHttpServer::send(s,
                                 TestHttpServer::response(200, amf::encodeReply({amf::acknowledgeBody(call, true)})));
            break;
        }
        case Stage::TooLargeByLength:
            // 41943040 bytes is 40 MiB, over the 32 MiB set in init(). Only 1024 bytes follow and
            // the connection stays open, so the fault has to come from the announced length and
            // not from counting bytes.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nContent-Length: 41943040\r\n\r\n");
            s->write(QByteArray(1024, 'x'));
            break;
        case Stage::TooLargeStreamed: {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nConnection: close\r\n\r\n");
            // Sends 16 KiB every 5 ms with no length given. Against the 256 KiB cap set below, 16
            // blocks just fill it and the 17th goes over. The timer belongs to the socket, so it
            // stops when the socket is destroyed.
            auto* pump = new QTimer(s);
            QObject::connect(pump, &QTimer::timeout, s, [s] { s->write(QByteArray(16 * 1024, 'x')); });
            pump->start(5);
            break;
        }
        case Stage::Refused:
        case Stage::NoHost: break;
        }
    });

    // Taken before the server may be closed, as the URL needs the port it is listening on.
    QString url = server.gatewayUrl();
    if (stage == Stage::Refused) {
        server.close();  // the port was just in use by us, so nothing else listens there
    } else if (stage == Stage::NoHost) {
        url = QStringLiteral("http:///orvanta/gateway.php?TEST-CLIENT");
    } else if (stage == Stage::TooLargeStreamed) {
        // Lowered so that the stream passes the cap after a few dozen milliseconds. init() sets
        // the usual limit again before the next row.
        RemotingChannel::setMaxResponseSize(256 * 1024);
    }

    QObject screen;
    OrvantaMobileDoctorService proxy(url, &screen);
    CallResponder responder;
    Received got(&responder);
    responder.handle(proxy.getRooms());  // handed over after the call: nothing arrives before that
    QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 8000);
    QCOMPARE(got.results.size(), 0);
    QVERIFY2(got.fault().faultCode == faultCode,
             qPrintable(QStringLiteral("%1 (%2: %3), expected %4")
                            .arg(got.fault().faultCode, got.fault().faultString, got.fault().faultDetail, faultCode)));
    // Faults raised by the channel need a text to show. Code "0" comes from the server, and so
    // does its text, which may be empty.
    QVERIFY(!got.fault().faultString.isEmpty() || faultCode == u"0");
    QTest::qWait(50);
    QCOMPARE(got.total(), 1);
    // Sent once, whatever happened to it: a call is never posted twice.
    if (stage != Stage::Refused && stage != Stage::NoHost)
        QCOMPARE(server.requests().size(), 1);
}

void RemotingChannelTest::silentServerTimesOut()
{
    RemotingChannel::setCallTimeout(300);
    TestHttpServer server([](const HttpRequest&, QTcpSocket*) {});  // reads the call, never answers
    QObject screen;
    OrvantaMobileDoctorService proxy(server.gatewayUrl(), &screen);
    CallResponder responder;
    Received got(&responder);
    QElapsedTimer clock;
    clock.start();
    responder.handle(proxy.getRooms());
    QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 5000);
    QCOMPARE(got.fault().faultCode, FaultCode::RequestTimeout);
    // The clock starts before the call, so the 300 ms timeout should show in full; the 50 ms of
    // slack allows for Qt's coarse timers.
    QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.requests().size(), 1);  // no retry
}

void RemotingChannelTest::slowButSteadyAnswerArrives()
{
    // The timeout is about silence, not about the whole transfer: bytes keep it alive.
    RemotingChannel::setCallTimeout(400);
    const QString file = QStringLiteral("amfphp/lazy_patients.response.amf");
    TestHttpServer server([file](const HttpRequest& r, QTcpSocket* s) {
        const QByteArray full = TestHttpServer::response(200, fixtureAnswerFor(file, r.body));
        auto* pump = new QTimer(s);
        // The handler returns long before the last piece is sent, so the position lives in a
        // shared pointer captured by value. A plain integer captured that way could not be changed
        // in this lambda.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(pump, &QTimer::timeout, s, [s, full, sent, pump] {
            // Gives at most eight pieces. With 1000 bytes the step is 126: seven pieces make 882
            // and the eighth, shortened by mid(), holds the remaining 118. At 150 ms each the gaps
            // stay under the 400 ms timeout while the whole takes about 1200 ms.
            const qsizetype step = full.size() / 8 + 1;
            s->write(full.mid(*sent, step));
            *sent += step;
            if (*sent >= full.size()) {
                pump->stop();
                s->disconnectFromHost();
            }
        });
        pump->start(150);
    });
    QObject screen;
    OrvantaMobileDoctorService proxy(server.gatewayUrl(), &screen);
    CallResponder responder;
    Received got(&responder);
    QElapsedTimer clock;
    clock.start();
    responder.handle(proxy.getLazyPatients(QStringLiteral("шев")));
    QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 8000);
    QVERIFY2(got.results.size() == 1, qPrintable(got.faults.isEmpty() ? QString() : got.fault().faultDetail));
    // Without this the test could pass on a transfer that was simply quicker than the timeout.
    QVERIFY(clock.elapsed() > 400);
    QCOMPARE(jsonOf(got.result()), manifestEntry(file).value(u"expected").toObject().value(u"result"));
}

// The gateway URL already has a query, so an appended "?sid=s1" has to become "&sid=s1" to stay
// part of it. A text starting with ";" is added to the end unchanged.
void RemotingChannelTest::sessionIsKept_data()
{
    QTest::addColumn<QString>("append");
    QTest::addColumn<QByteArray>("laterTarget");
    QTest::newRow("query") << QStringLiteral("?sid=s1") << QByteArray("/orvanta/gateway.php?TEST-CLIENT&sid=s1");
    QTest::newRow("path parameter") << QStringLiteral(";jsessionid=J1")
                                    << QByteArray("/orvanta/gateway.php?TEST-CLIENT;jsessionid=J1");
}

void RemotingChannelTest::sessionIsKept()
{
    QFETCH(QString, append);
    QFETCH(QByteArray, laterTarget);
    // The first answer alone carries the text to append, and later answers assign a different id.
    // Later requests are right only if the client remembers the first answer and ignores the
    // second id.
    int answered = 0;
    TestHttpServer server([&](const HttpRequest& r, QTcpSocket* s) {
        amf::ReplyInfo info;
        info.dsId = answered == 0 ? QStringLiteral("SERVER-DSID-1") : QStringLiteral("SERVER-DSID-2");
        std::vector<amf::Header> headers;
        if (answered == 0)
            headers.push_back({QStringLiteral("AppendToGatewayUrl"), false, append});
        ++answered;
        TestHttpServer::send(s,
                             TestHttpServer::response(200, acknowledge(r.body, true, info, headers),
                                                      "application/x-amf", {"Set-Cookie: ORVSESSION=abc123; Path=/"}));
    });
    QObject screen;
    // Each call gets a new responder, so its count starts from zero. A failed check returns from
    // this lambda only, and the test function carries on with the failure recorded.
    auto callOnce = [&](RemoteService* proxy) {
        CallResponder responder;
        Received got(&responder);
        responder.handle(
            proxy->invoke(QStringLiteral("deletePatients"), {QString(), QStringLiteral("17"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 5000);
        QCOMPARE(got.results.size(), 1);
        QCOMPARE(got.result(), QVariant(true));
    };
    OrvantaMobileDoctorService first(server.gatewayUrl(), &screen);
    callOnce(&first);
    callOnce(&first);
    OrvantaMobileServiceModule other(server.gatewayUrl(), &screen);  // the session is the process's
    callOnce(&other);

    QCOMPARE(server.requests().size(), 3);
    const HttpRequest& r1 = server.requests()[0];
    QCOMPARE(r1.target, QByteArray("/orvanta/gateway.php?TEST-CLIENT"));
    QCOMPARE(callOf(r1.body).dsId, QStringLiteral("nil"));
    QVERIFY(!r1.headers.contains("cookie"));
    // Request 1 comes from the same proxy as request 0, request 2 from the other service's proxy.
    // Both have to show the appended text, the cookie and the server's id.
    for (int i = 1; i < 3; ++i) {
        const HttpRequest& r = server.requests()[i];
        QCOMPARE(r.target, laterTarget);
        QVERIFY2(r.headers.value("cookie").contains("ORVSESSION=abc123"), r.headers.value("cookie").constData());
        QCOMPARE(callOf(r.body).dsId, QStringLiteral("SERVER-DSID-1"));  // the first id assigned stays
    }
    QCOMPARE(RemotingChannel::instance().dsId(), QStringLiteral("SERVER-DSID-1"));

    // A reset has to clear all three parts of the session at once: the text added to the URL, the
    // id and the cookie. The next request must look like the very first.
    RemotingChannel::instance().resetSession();
    OrvantaMobileDoctorService afterReset(server.gatewayUrl(), &screen);
    callOnce(&afterReset);
    QCOMPARE(server.requests().last().target, QByteArray("/orvanta/gateway.php?TEST-CLIENT"));
    QCOMPARE(callOf(server.requests().last().body).dsId, QStringLiteral("nil"));
    QVERIFY(!server.requests().last().headers.contains("cookie"));
}

void RemotingChannelTest::sessionStaysWithItsServer()
{
    // Each server hands out its own id on every answer; the client keeps the first of each.
    auto serverAssigning = [](const QString& id) {
        return [id](const HttpRequest& r, QTcpSocket* s) {
            amf::ReplyInfo info;
            info.dsId = id;
            TestHttpServer::send(s, TestHttpServer::response(200, acknowledge(r.body, true, info, {})));
        };
    };
    TestHttpServer oldServer(serverAssigning(QStringLiteral("OLD-SERVER-ID")));
    TestHttpServer newServer(serverAssigning(QStringLiteral("NEW-SERVER-ID")));
    QObject screen;
    auto callOnce = [&](const QString& gatewayUrl) {
        OrvantaMobileDoctorService proxy(gatewayUrl, &screen);
        CallResponder responder;
        Received got(&responder);
        responder.handle(
            proxy.invoke(QStringLiteral("deletePatients"), {QString(), QStringLiteral("17"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(got.total(), 1, 5000);
    };
    callOnce(oldServer.gatewayUrl());
    // The first call has no id to send and learns one from the answer; only the second can show
    // that it is being used.
    callOnce(oldServer.gatewayUrl());
    QCOMPARE(callOf(oldServer.requests().last().body).dsId, QStringLiteral("OLD-SERVER-ID"));

    // The doctor changed the server address: the old server's id must not travel to the new one.
    callOnce(newServer.gatewayUrl());
    callOnce(newServer.gatewayUrl());
    QCOMPARE(newServer.requests().size(), 2);
    QCOMPARE(callOf(newServer.requests()[0].body).dsId, QStringLiteral("nil"));
    QCOMPARE(callOf(newServer.requests()[1].body).dsId, QStringLiteral("NEW-SERVER-ID"));
    QCOMPARE(RemotingChannel::instance().dsId(), QStringLiteral("NEW-SERVER-ID"));
}

void RemotingChannelTest::proxyKeepsTheAddressItWasBuiltWith()
{
    const QString rooms = QStringLiteral("pyamf/rooms.response.amf");
    auto serve = [rooms](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(s, TestHttpServer::response(200, fixtureAnswerFor(rooms, r.body)));
    };
    TestHttpServer before(serve), after(serve);
    ipClass::resetForTests();
    ipClass::setServerIp(before.address());
    QObject oldScreen;
    // Built without a URL, the proxy takes its address from ipClass at this moment. The order of
    // storing and building is what the test is about.
    auto* oldProxy = new OrvantaMobileDoctorService(&oldScreen);
    // The settings screen writes the store directly; screens built afterwards use the new address.
    ipClass::storeServerIpDirect(after.address() + QStringLiteral("/clinic"));
    QObject newScreen;
    auto* newProxy = new OrvantaMobileDoctorService(&newScreen);

    // Checked after the store has changed, so a proxy that looked its address up anew on each use
    // would fail here.
    QCOMPARE(oldProxy->gatewayUrl(),
             QStringLiteral("http://") + before.address() + QStringLiteral("/orvanta/gateway.php?")
                 + ipClass::ovClientId());
    CallResponder responder;
    Received got(&responder);
    responder.handle(oldProxy->getRooms());
    responder.handle(newProxy->getRooms());
    QTRY_COMPARE_WITH_TIMEOUT(got.results.size(), 2, 5000);
    QCOMPARE(before.requests().size(), 1);
    QCOMPARE(after.requests().size(), 1);
    QCOMPARE(before.requests()[0].target, "/orvanta/gateway.php?" + ipClass::ovClientId().toUtf8());
    // The stored address may end in a path: "/clinic" stays in front of the gateway's own path.
    QCOMPARE(after.requests()[0].target, "/clinic/orvanta/gateway.php?" + ipClass::ovClientId().toUtf8());

    // init() does not touch the stored address, so the test puts the default back itself; later
    // tests would otherwise start from a server that is gone.
    ipClass::storeServerIpDirect(ipClass::DEFAULT_IP);
    ipClass::resetForTests();
}

void RemotingChannelTest::receiversGoneBeforeTheAnswer()
{
    const QString rooms = QStringLiteral("zend/rooms.response.amf");
    TestHttpServer server([rooms](const HttpRequest& r, QTcpSocket* s) {
        const QByteArray answer = TestHttpServer::response(200, fixtureAnswerFor(rooms, r.body));
        QPointer<QTcpSocket> socket(s);
        // The 150 ms give the client side time to delete its receivers while the call is still
        // open. The socket may be gone by then too, hence the check.
        QTimer::singleShot(150, [socket, answer] {
            if (socket)
                TestHttpServer::send(socket, answer);
        });
    });

    // The responder goes; the call itself still ends normally.
    QObject screen;
    OrvantaMobileDoctorService proxy(server.gatewayUrl(), &screen);
    auto* responder = new CallResponder;
    AsyncToken* token = proxy.getRooms();
    responder->handle(token);
    // The token belongs to the proxy and not to the responder, so it can still be watched after
    // the responder is deleted.
    QSignalSpy tokenResult(token, &AsyncToken::result);
    delete responder;
    QTRY_COMPARE_WITH_TIMEOUT(tokenResult.size(), 1, 5000);

    // The whole screen goes, proxy, tokens and responder with it.
    auto* doomed = new QObject;
    auto* doomedProxy = new OrvantaMobileDoctorService(server.gatewayUrl(), doomed);
    auto* doomedResponder = new CallResponder(doomed);
    QPointer<AsyncToken> doomedToken = doomedProxy->getRooms().token();
    doomedResponder->handle(doomedToken);
    // The screen may be deleted only once the server has the second request; any earlier and the
    // call might never have been sent, leaving no late answer to test.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 5000);
    delete doomed;
    QVERIFY(!doomedToken);
    QTest::qWait(300);  // the server's late answer finds nobody

    // The channel still works afterwards.
    CallResponder responder2;
    Received got(&responder2);
    // Uses the proxy from the first part, so an abandoned call must leave neither it nor the
    // shared channel blocked.
    responder2.handle(proxy.getRooms());
    QTRY_COMPARE_WITH_TIMEOUT(got.results.size(), 1, 5000);
}

void RemotingChannelTest::handlerDestroysItsProxy()
{
    const QString file = QStringLiteral("amfphp/delete_true.response.amf");
    TestHttpServer server([file](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(s, TestHttpServer::response(200, fixtureAnswerFor(file, r.body)));
    });
    auto* screen = new QObject;
    auto* proxy = new OrvantaMobileDoctorService(server.gatewayUrl(), screen);
    CallResponder first, second;
    Received seenBySecond(&second);
    int calls = 0;
    // The context object is the responder on the stack, which survives the deletion of the screen.
    // Nothing owned by the screen may be used after the delete.
    connect(&first, &CallResponder::result, &first, [&] {
        ++calls;
        delete screen;  // takes the proxy and the token being delivered with it
    });
    AsyncToken* token = proxy->deletePatients(QString(), QStringLiteral("17"), QStringLiteral("90412"));
    // The order of these two calls decides the test: first is served before second and deletes the
    // token in between.
    first.handle(token);
    second.handle(token);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QTest::qWait(50);
    QCOMPARE(calls, 1);
    QCOMPARE(seenBySecond.total(), 0);  // its token was gone before its turn
}

void RemotingChannelTest::oneDeliveryAtATime()
{
    // A handler that spins an event loop does not see the next answer inside it.
    QList<std::pair<QByteArray, QPointer<QTcpSocket>>> held;
    TestHttpServer server([&held](const HttpRequest& r, QTcpSocket* s) {
        held.append({r.body, s});
        if (held.size() < 2)
            return;
        const QString file = QStringLiteral("pyamf/cardnumber_string.response.amf");
        TestHttpServer::send(held[0].second, TestHttpServer::response(200, fixtureAnswerFor(file, held[0].first)));
        // The second answer leaves 50 ms after the first, well inside the 300 ms that the first
        // handler spends in its own loop. It therefore arrives during that loop and has to wait
        // for the handler to return. The list is captured by value, as the lambda runs after this
        // handler has ended.
        QTimer::singleShot(50, [held, file] {
            if (held[1].second)
                TestHttpServer::send(held[1].second,
                                     TestHttpServer::response(200, fixtureAnswerFor(file, held[1].first)));
        });
    });
    QObject screen;
    OrvantaMobileDoctorService proxy(server.gatewayUrl(), &screen);
    CallResponder responder;
    bool inHandler = false;
    bool overlapped = false;
    int delivered = 0;
    connect(&responder, &CallResponder::result, &responder, [&] {
        // Once set, the flag stays set, so the check at the end still sees an overlap that is long
        // over.
        overlapped = overlapped || inHandler;
        inHandler = true;
        ++delivered;
        // Only the first delivery waits; the second has nothing left to overlap with.
        if (delivered == 1) {
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        }
        inHandler = false;
    });
    responder.handle(proxy.getNextPatientCardNumber(2025));
    responder.handle(proxy.getNextPatientCardNumber(2025));
    QTRY_COMPARE_WITH_TIMEOUT(delivered, 2, 5000);
    QVERIFY(!overlapped);
}

// Supplies a main() with a QCoreApplication, whose event loop the sockets and timers need, and no
// GUI. The moc output is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(RemotingChannelTest)
#include "tst_remotingchannel.moc"
