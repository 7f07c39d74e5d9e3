// The orvanta-call program against an HTTP server inside the test: JSON out, exit status, usage.

#include "DemoServerProcess.h"
#include "OrvantaCallRun.h"
#include "RemotingTestUtil.h"
#include "ServerAddressCases.h"
#include "TestPki.h"

#include "services/ipClass.h"
#include "services/remoting/Fault.h"
#include "services/remoting/JsonText.h"
#include "services/remoting/ServiceCatalog.h"
#include "valueObjects/Records.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace orvanta;
using namespace remotingtest;

namespace {

using Run = testsupport::CallRun;

// For tests that need just a command line. Those that also feed standard input or set the
// environment call testsupport::runOrvantaCall directly.
Run runTool(const QStringList& args)
{
    return testsupport::runOrvantaCall(args);
}

// Fixed, so a test can predict the whole request target. It is in upper case because that is the
// form the program sends; clientIdMustBeAUuid derives its lower-case and malformed rows from it.
const QString cliId = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// Builds a handler that answers with HTTP 200 and the named fixture. The request body goes into
// fixtureAnswerFor too, so the answer is made for the call that came in. The file name is captured
// by value, as the handler runs long after this function has returned.
TestHttpServer::Handler serving(const QString& file)
{
    return [file](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(s, TestHttpServer::response(200, fixtureAnswerFor(file, r.body)));
    };
}

// Turns the manifest's arguments back into command-line words, one JSON text for each value, since
// the program reads each positional argument as one JSON value. An entry without "arguments" gives
// an empty list, and so a call with no arguments.
QStringList jsonArguments(const QJsonObject& entry)
{
    QStringList out;
    for (const QJsonValue& a : entry.value(u"arguments").toArray())
        out << compactJson(a);
    return out;
}

}  // namespace

// Most tests here start a server of their own, run the program as a separate process, and then
// check its exit status, its two output streams and the requests the server recorded. Qt Test runs
// the private slots in declaration order and uses a slot named X_data to fill the table for X, so
// the two names must change together. The class has no fields: no test depends on what an earlier
// one left behind.
class OrvantaCallTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheDeclaredResult_data();
    void printsTheDeclaredResult();
    void recordTextStartsWithAliasThenTableOrder();
    void argumentsTravelAsTheirJsonTypes();
    void failuresExitByClass_data();
    void failuresExitByClass();
    void passwordComesFromStdinOrTheEnvironment_data();
    void passwordComesFromStdinOrTheEnvironment();
    void verboseTellsTheExchangeButNoSecret();
    void badUsageExits64_data();
    void badUsageExits64();
    void defaultClientIdIsFresh();
    void clientIdMustBeAUuid_data();
    void clientIdMustBeAUuid();
    void bareTextGetsTheQuotingHint_data();
    void bareTextGetsTheQuotingHint();
    void prettyIndentsInTheSameOrder_data();
    void prettyIndentsInTheSameOrder();
    void indentKeepsTextsIntact_data();
    void indentKeepsTextsIntact();
    void helpExplainsServicesSignInAndExits();
    void helpExamplesWorkAgainstTheDemoServer();
    void versionIsTheProjects();
    void httpsTrustsTheGivenCa_data();
    void httpsTrustsTheGivenCa();
    void addressFormsAsTheSettingsTakeThem_data();
    void addressFormsAsTheSettingsTakeThem();
};

void OrvantaCallTest::printsTheDeclaredResult_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("service");  // empty: the entry's
    QTest::addColumn<QString>("prefix");  // of the server address
    QTest::newRow("sign-in record") << QStringLiteral("amfphp/check_ok.response.amf") << QString() << QString();
    // The prefix must come before the gateway path: with "/clinic" the request target is
    // "/clinic/orvanta/gateway.php?" and the client identifier.
    QTest::newRow("list of rooms, address with a prefix")
        << QStringLiteral("zend/rooms.response.amf") << QString() << QStringLiteral("/clinic");
    QTest::newRow("number as declared text")
        << QStringLiteral("pyamf/cardnumber_number.response.amf") << QString() << QString();
    QTest::newRow("Boolean") << QStringLiteral("zend/addtask_true.response.amf") << QString() << QString();
    // The same fixture as the row above, called under another service name. The expected value is
    // then the manifest's plain "result" rather than "result_as_declared".
    QTest::newRow("other service: untyped")
        << QStringLiteral("pyamf/cardnumber_number.response.amf") << QStringLiteral("SomeOtherService") << QString();
}

void OrvantaCallTest::printsTheDeclaredResult()
{
    QFETCH(QString, file);
    QFETCH(QString, service);
    QFETCH(QString, prefix);
    const QJsonObject entry = manifestEntry(file);
    // Has to be worked out before the next step fills in the entry's service; after that the name
    // is no longer empty and the two cases can't be told apart.
    const bool ours = service.isEmpty();
    if (ours)
        service = entry.value(u"service").toString();
    TestHttpServer server(serving(file));
    const Run run =
        runTool(QStringList{QStringLiteral("--address"), server.address() + prefix, QStringLiteral("--client-id"),
                            cliId, service, entry.value(u"operation").toString()}
                + jsonArguments(entry));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Together with the count below this means exactly one line of output, ended by its line
    // break, so a script can read one result per line.
    QVERIFY(run.out.endsWith('\n'));
    QCOMPARE(run.out.count('\n'), 1);

    const QJsonObject expected = entry.value(u"expected").toObject();
    // The declared form is used if the service is the entry's own and the manifest has such a
    // form. In the other cases the raw decoded result is expected.
    const QJsonValue want = ours && expected.contains(u"result_as_declared") ? expected.value(u"result_as_declared")
                                                                             : expected.value(u"result");
    // Compares parsed values, so the order of members plays no part here;
    // recordTextStartsWithAliasThenTableOrder checks the order on the raw bytes.
    const QString d = firstDifference(parseJson(run.out.trimmed()), want);
    QVERIFY2(d.isEmpty(), qPrintable(d));

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].target, prefix.toUtf8() + "/orvanta/gateway.php?" + cliId.toUtf8());
    // The body is decoded again to show that the service and operation named on the command line
    // are what went over the wire.
    const amf::IncomingCall call = callOf(server.requests()[0].body);
    QCOMPARE(call.destination, service);
    QCOMPARE(call.operation, entry.value(u"operation").toString());
}

// Compares raw bytes and not parsed JSON, because QJsonObject sorts its keys and would hide a
// change of order. "$alias" has to come first, then the fields in the order of the record's table.
void OrvantaCallTest::recordTextStartsWithAliasThenTableOrder()
{
    TestHttpServer server(serving(QStringLiteral("pyamf/check_ok.response.amf")));
    // Gives the option as one word, "--address=...", where most other tests use two words, so both
    // spellings are covered.
    const Run run =
        runTool({QStringLiteral("--address=") + server.address(), QStringLiteral("OrvantaMobileServiceModule"),
                 QStringLiteral("check"), QStringLiteral("\"ivanenko\""), QStringLiteral("\"zub2024\"")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // This gateway sends the members alphabetically; the text follows our table.
    QCOMPARE(run.out,
             QString::fromUtf8("{\"$alias\":\"OrvantaMobileServiceModuleUserObject\",\"checkItems\":[\"3.1.7\"],"
                               "\"err_msg\":\"\",\"user_id\":\"17\",\"user_shortname\":\"Іваненко О. П.\","
                               "\"user_lname\":\"Іваненко\",\"user_fname\":\"Олена\",\"user_mname\":\"Петрівна\"}\n")
                 .toUtf8());
}

void OrvantaCallTest::argumentsTravelAsTheirJsonTypes()
{
    // Acknowledges with true instead of a fixture: this test is about what the program sends, and
    // the fixed reply makes its output exactly "true".
    TestHttpServer server([](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(s, TestHttpServer::response(200, acknowledge(r.body, true)));
    });
    // Eight arguments, one for each kind of JSON value plus a second number and a record. "-5"
    // begins with a dash and must still be taken as an argument, not as an option.
    const Run run =
        runTool({QStringLiteral("--address"), server.address(), QStringLiteral("OrvantaMobileDoctorService"),
                 QStringLiteral("addTask"), QStringLiteral("\"t\""), QStringLiteral("-5"), QStringLiteral("2.5"),
                 QStringLiteral("true"), QStringLiteral("null"),
                 QStringLiteral("{\"$alias\":\"OrvantaMobileDoctorService_Task\",\"task_wd\":\"Пломба\","
                                "\"task_date\":\"2025-03-05\"}"),
                 QStringLiteral("[1,\"a\"]"), QStringLiteral("{\"k\":1}")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, QByteArray("true\n"));

    const std::vector<amf::Value> args = callOf(server.requests().at(0).body).arguments;
    // Checked before the indexing below: a failed QCOMPARE leaves the test function, so args[7] is
    // reached just when there are eight arguments.
    QCOMPARE(args.size(), size_t(8));
    QCOMPARE(args[0], amf::Value("t"));
    QCOMPARE(args[1], amf::Value(-5));
    QCOMPARE(args[2], amf::Value(2.5));
    QCOMPARE(args[3], amf::Value(true));
    QVERIFY(args[4].isNull());
    // asObject() gives a pointer, which is checked before the lines below use it.
    const amf::Object* task = args[5].asObject();
    QVERIFY(task);
    QCOMPARE(task->className(), QStringLiteral("OrvantaMobileDoctorService_Task"));
    // "$alias" makes the JSON object a typed record: its value becomes the class name, and the
    // members are sealed, not dynamic.
    QCOMPARE(task->isDynamic(), false);
    const RecordKind& kind = OrvantaMobileDoctorService_Task::staticKind();
    // Every field of the record's table has to be declared, also those the command line left out,
    // and in the table's order. A field added to the table is therefore covered without a change
    // here.
    QCOMPARE(int(task->traits().sealedNames.size()), kind.fieldCount());
    for (int f = 0; f < kind.fieldCount(); ++f)
        QCOMPARE(task->traits().sealedNames[size_t(f)], kind.fields()[size_t(f)].name);
    QCOMPARE(task->value(u"task_wd"), amf::Value(QStringLiteral("Пломба")));
    // patient_id was not in the JSON text. The field is still sent, with null as its value.
    QVERIFY(task->value(u"patient_id").isNull());
    QCOMPARE(args[6], amf::Value(amf::Array{1, "a"}));
    // Without "$alias" the object stays anonymous and keeps the members it was given.
    QVERIFY(args[7].asObject() && args[7].asObject()->isAnonymous());
    QCOMPARE(args[7][u"k"], amf::Value(1));
}

// Each row pairs a server behaviour with the exit status, the fault code printed as JSON and a
// part of the message on standard error. The texts in the "server" column are matched word for
// word in failuresExitByClass, so a renamed one must change there too; a text not known there gets
// the successful sign-in.
void OrvantaCallTest::failuresExitByClass_data()
{
    QTest::addColumn<QString>("server");  // what stands at the address
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("faultCode");  // empty: a result is printed
    QTest::addColumn<QByteArray>("says");  // on standard error
    const QStringList none;
    const QStringList fail{QStringLiteral("--fail")};
    QTest::newRow("a fault") << QStringLiteral("fault") << none << 1 << QStringLiteral("ServiceError")
                             << QByteArray("the server answered the fault ServiceError");
    // Shares exit status 1 with a fault sent by the service: in both cases a server answered, and
    // the fault code tells them apart.
    QTest::newRow("an error status") << QStringLiteral("status 500") << none << 1 << FaultCode::HttpStatus
                                     << QByteArray("the server answered the fault "
                                                   "Client.Error.HttpStatus");
    QTest::newRow("a closed port") << QStringLiteral("closed") << none << 2 << FaultCode::MessageSend
                                   << QByteArray("could not be reached");
    QTest::newRow("a silent server") << QStringLiteral("silent") << none << 3 << FaultCode::RequestTimeout
                                     << QByteArray("no answer from");
    QTest::newRow("a wrong certificate") << QStringLiteral("stranger's certificate") << none << 4
                                         << FaultCode::Certificate << QByteArray("the certificate of");
    // The page sent for this row starts with two line breaks, yet the expected message goes
    // straight from the status to the title: the leading blank lines must be skipped when the page
    // is quoted.
    QTest::newRow("a plain web server")
        << QStringLiteral("web page") << none << 5 << FaultCode::NotGateway
        << QByteArray("is not a clinic gateway: the server answered text/html with HTTP status 200: "
                      "<title>It works</title>");
    // A refused sign-in arrives as an ordinary result whose err_msg holds the refusal. With --fail
    // it ends with status 6, and the result is still printed, hence the empty fault code.
    QTest::newRow("a refused sign-in with --fail")
        << QStringLiteral("x101") << fail << 6 << QString() << QByteArray("the sign-in was refused: x101");
    QTest::newRow("access denied with --fail")
        << QStringLiteral("x102") << fail << 6 << QString() << QByteArray("the sign-in was refused: x102");
    // The counterpart without --fail: the same answer counts as a successful call, with status 0
    // and nothing on standard error.
    QTest::newRow("a refused sign-in without --fail")
        << QStringLiteral("x101") << none << 0 << QString() << QByteArray();
    QTest::newRow("signed in with --fail") << QStringLiteral("signed in") << fail << 0 << QString() << QByteArray();
}

// Each kind of failure its own exit status, as a script tells them apart.
void OrvantaCallTest::failuresExitByClass()
{
    QFETCH(QString, server);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, faultCode);
    QFETCH(QByteArray, says);
    // Both authorities are made for every row, though just the certificate row needs them. The
    // check below stops the test with the reason if either could not be set up.
    testsupport::TestPki clinic(QStringLiteral("Clinic CA"));
    testsupport::TestPki stranger(QStringLiteral("Stranger CA"));
    QVERIFY2(clinic.isValid() && stranger.isValid(), qPrintable(clinic.errorText() + stranger.errorText()));
    TestHttpServer::Handler handler = [server](const HttpRequest& r, QTcpSocket* s) {
        // Returns without writing, so the request has arrived but no answer follows and the
        // program's own time limit has to end the wait.
        if (server == u"silent")
            return;
        if (server == u"web page")
            TestHttpServer::send(s,
                                 TestHttpServer::response(200, "\n\n<title>It works</title>\n<p>Default page</p>\n",
                                                          "text/html; charset=UTF-8"));
        else if (server == u"status 500")
            TestHttpServer::send(s, TestHttpServer::response(500, "", ""));
        else if (server == u"fault")
            TestHttpServer::send(
                s,
                TestHttpServer::response(
                    200, fixtureAnswerFor(QStringLiteral("pyamf/fault_exception.response.amf"), r.body)));
        else
            TestHttpServer::send(
                s,
                TestHttpServer::response(
                    200,
                    fixtureAnswerFor(server == u"x101"       ? QStringLiteral("amfphp/check_x101.response.amf")
                                         : server == u"x102" ? QStringLiteral("amfphp/check_x102.response.amf")
                                                             : QStringLiteral("amfphp/check_ok.response.amf"),
                                     r.body)));
    };
    std::unique_ptr<TestHttpServer> http;
    // Kept short so that the silent server's row ends soon. It holds for all rows, so a server
    // that answers has to do so within this limit as well.
    QStringList args{QStringLiteral("--timeout"), QStringLiteral("0.3")};
    if (server == u"stranger's certificate") {
        http = std::make_unique<TestHttpServer>(testsupport::TestPki::serverConfiguration(stranger.issue(
                                                    QStringLiteral("server"), {QStringLiteral("IP:127.0.0.1")})),
                                                handler);
        args << QStringLiteral("--ca") << clinic.caFile();
    } else {
        http = std::make_unique<TestHttpServer>(handler);
    }
    // The port it had: a closed port, not port 0.
    const QString address = http->address();
    // The server listens first and is closed after its address was read. Closing it earlier would
    // lose the port number the program is to try.
    if (server == u"closed")
        http->close();
    const Run run =
        runTool(args + options
                + QStringList{QStringLiteral("--address"), address, QStringLiteral("OrvantaMobileServiceModule"),
                              QStringLiteral("check"), QStringLiteral("\"ivanenko\""), QStringLiteral("\"zub2024\"")});
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    const QJsonObject printed = parseJson(run.out.trimmed()).toObject();
    // Without a fault code the output must be the sign-in record, recognised by its err_msg
    // member. This holds for exit status 6 too, where the program prints the record and then
    // reports the refusal.
    if (faultCode.isEmpty()) {
        QVERIFY2(printed.contains(u"err_msg"), run.out.constData());
    } else {
        // Looks at the raw text because the order matters here: "fault" is the outer member and
        // faultCode the first one inside it. The parsed object below couldn't show that.
        QVERIFY(run.out.startsWith("{\"fault\":{\"faultCode\":"));
        const QJsonObject fault = printed.value(u"fault").toObject();
        QCOMPARE(fault.value(u"faultCode").toString(), faultCode);
        QVERIFY(fault.contains(u"faultString") && fault.contains(u"faultDetail"));
    }
    // A run with nothing to report must leave standard error empty. Otherwise there is exactly one
    // line, led by the program's name, so that messages in a script's log can be traced to it.
    if (says.isEmpty()) {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    } else {
        QVERIFY2(run.err.startsWith("orvanta-call: ") && run.err.count('\n') == 1, run.err.constData());
        QVERIFY2(run.err.contains(says), run.err.constData());
    }
}

void OrvantaCallTest::passwordComesFromStdinOrTheEnvironment_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("variable");  // null: not set
    QTest::addColumn<QString>("password");  // as the server receives it
    const QStringList stdinOption{QStringLiteral("--password-stdin")};
    // Just the first line is the password: "zub 2024\nnext\n" gives "zub 2024". The space inside
    // it stays, and the second line is ignored.
    QTest::newRow("stdin, a line") << stdinOption << QByteArray("zub 2024\nnext\n") << QString()
                                   << QStringLiteral("zub 2024");
    // Both characters of the line end are dropped; a carriage return left behind would make the
    // password differ from the one typed.
    QTest::newRow("stdin, CRLF") << stdinOption << QByteArray("zub2024\r\n") << QString() << QStringLiteral("zub2024");
    QTest::newRow("stdin, no line end") << stdinOption << QByteArray("пароль") << QString() << QStringLiteral("пароль");
    // Both sources are set, with different texts, to show which one wins: standard input, since
    // the option asks for it explicitly.
    QTest::newRow("stdin before the environment")
        << stdinOption << QByteArray("from stdin\n") << QStringLiteral("from env") << QStringLiteral("from stdin");
    QTest::newRow("environment") << QStringList() << QByteArray() << QStringLiteral("zub2024")
                                 << QStringLiteral("zub2024");
    // A variable that is set but empty still counts as a password, so the call goes out with empty
    // text as its second argument and isn't refused as a call without one.
    QTest::newRow("environment, empty") << QStringList() << QByteArray() << QStringLiteral("") << QStringLiteral("");
}

void OrvantaCallTest::passwordComesFromStdinOrTheEnvironment()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QString, variable);
    QFETCH(QString, password);
    TestHttpServer server(serving(QStringLiteral("amfphp/check_ok.response.amf")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A variable set on the machine that runs the tests would otherwise reach the program and
    // decide rows that mean to have none.
    environment.remove(QStringLiteral("ORVANTA_PASSWORD"));
    // Asks for null and not for empty, as the two mean different things in the table: null leaves
    // the variable out, empty text sets it to nothing.
    if (!variable.isNull())
        environment.insert(QStringLiteral("ORVANTA_PASSWORD"), variable);
    // The command line carries the login alone. The program has to add the password itself, as the
    // second argument of check.
    const Run run = testsupport::runOrvantaCall(
        options
            + QStringList{QStringLiteral("--address"), server.address(), QStringLiteral("OrvantaMobileServiceModule"),
                          QStringLiteral("check"), QStringLiteral("\"ivanenko\"")},
        input, environment);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const std::vector<amf::Value> args = callOf(server.requests().at(0).body).arguments;
    // Two arguments on the wire show that the password was added once, behind the login.
    QCOMPARE(args.size(), size_t(2));
    QCOMPARE(args[0], amf::Value("ivanenko"));
    QCOMPARE(args[1], amf::Value(password));
}

// -v over https: the address, both heads, the TLS session and the timings; neither the password
// nor a cookie's value.
void OrvantaCallTest::verboseTellsTheExchangeButNoSecret()
{
    testsupport::TestPki clinic(QStringLiteral("Clinic CA"));
    QVERIFY2(clinic.isValid(), qPrintable(clinic.errorText()));
    // The name in the certificate differs from the host in the address. The IP entry lets the
    // connection pass, while "gateway.clinic" is the text expected in the trace's certificate
    // line.
    const testsupport::TestPki::Pair pair =
        clinic.issue(QStringLiteral("gateway.clinic"), {QStringLiteral("IP:127.0.0.1")});
    // The cookie is set here so that there is a value to hide. Its text is distinctive, so finding
    // it in the trace can't be a coincidence.
    TestHttpServer server(testsupport::TestPki::serverConfiguration(pair), [](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(
            s,
            TestHttpServer::response(200, fixtureAnswerFor(QStringLiteral("amfphp/check_ok.response.amf"), r.body),
                                     "application/x-amf", {"Set-Cookie: PHPSESSID=s3ss10n; path=/; HttpOnly"}));
    });
    // The password goes in through standard input, and its text occurs nowhere else in the call,
    // so a match in the trace could come from no other argument.
    const Run run = testsupport::runOrvantaCall(
        {QStringLiteral("-v"), QStringLiteral("--password-stdin"), QStringLiteral("--ca"), clinic.caFile(),
         QStringLiteral("--address"), server.address(), QStringLiteral("--client-id"), cliId,
         QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("check"), QStringLiteral("\"ivanenko\"")},
        QByteArray("p4ssw0rd-zub\n"));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.contains("\"user_id\":\"17\""));
    const QString trace = QString::fromUtf8(run.err);
    const QString port = server.address().section(u':', -1);
    // Most needles start with a line break, which ties them to the start of a line; the first has
    // none because it may open the trace. The cookie's needle ends with a line break right after
    // "(hidden)", so its path and HttpOnly attributes must not follow.
    for (const QString& needle :
         {QStringLiteral("* OrvantaMobileServiceModule.check to https://127.0.0.1:") + port
              + QStringLiteral("/orvanta/gateway.php?") + cliId,
          QStringLiteral("\n> POST /orvanta/gateway.php?") + cliId + QStringLiteral(" HTTP/1.1\n"),
          QStringLiteral("\n> Host: 127.0.0.1:") + port + u'\n',
          QStringLiteral("\n> User-Agent: orvanta-call/" ORVANTA_TEST_VERSION "\n"),
          QStringLiteral("\n< HTTP 200 OK\n"), QStringLiteral("\n< Content-Type: application/x-amf\n"),
          QStringLiteral("\n< Set-Cookie: PHPSESSID=(hidden)\n"), QStringLiteral("\n* TLS 1."),
          QStringLiteral("\n* certificate 0: gateway.clinic (issued by Clinic CA)\n"),
          QStringLiteral("\n* done after ")}) {
        QVERIFY2(trace.contains(needle), qPrintable(needle + QStringLiteral(" not in:\n") + trace));
    }
    // Searches for the first part of the password, so that a shortened copy would be found as
    // well.
    QVERIFY2(!trace.contains(QStringLiteral("p4ssw0rd")), qPrintable(trace));
    QVERIFY2(!trace.contains(QStringLiteral("s3ss10n")), qPrintable(trace));
}

void OrvantaCallTest::badUsageExits64_data()
{
    QTest::addColumn<QStringList>("args");
    const QString s = QStringLiteral("OrvantaMobileDoctorService");
    const QString op = QStringLiteral("getLazyPatients");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("service only") << QStringList{s};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--loud"), s, op};
    // The option belongs to the sign-in's check operation. With another operation there is no
    // place for the password, and the program must say so instead of ignoring the option.
    QTest::newRow("--password-stdin for another operation") << QStringList{QStringLiteral("--password-stdin"), s, op};
    // The password would come from two sources at once. This is refused rather than settled by a
    // silent choice.
    QTest::newRow("--password-stdin with the password given too")
        << QStringList{QStringLiteral("--password-stdin"), QStringLiteral("OrvantaMobileServiceModule"),
                       QStringLiteral("check"), QStringLiteral("\"demo\""), QStringLiteral("\"demo2024\"")};
    // Depends on badUsageExits64 removing ORVANTA_PASSWORD; with the variable set this would be a
    // complete call.
    QTest::newRow("check with the login and no password anywhere") << QStringList{
        QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("check"), QStringLiteral("\"demo\"")};
    QTest::newRow("option without its value") << QStringList{QStringLiteral("--address")};
    QTest::newRow("timeout not a number") << QStringList{QStringLiteral("--timeout"), QStringLiteral("soon"), s, op};
    QTest::newRow("timeout zero") << QStringList{QStringLiteral("--timeout=0"), s, op};
    QTest::newRow("address with another scheme")
        << QStringList{QStringLiteral("--address"), QStringLiteral("ftp://h"), s, op};
    QTest::newRow("argument not JSON") << QStringList{s, op, QStringLiteral("шев")};
    // Each half is valid JSON by itself, but one argument has to be one value.
    QTest::newRow("two values in one argument") << QStringList{s, op, QStringLiteral("1,2")};
    // The alias is known, but the record's table has no field "when". A misspelt field is thus
    // reported and not dropped or sent along.
    QTest::newRow("record without such a field") << QStringList{
        s, QStringLiteral("addTask"), QStringLiteral("{\"$alias\":\"OrvantaMobileDoctorService_Task\",\"when\":1}")};
}

void OrvantaCallTest::badUsageExits64()
{
    QFETCH(QStringList, args);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ORVANTA_PASSWORD"));
    // Every row gets a password line on standard input. The row with the login alone must fail all
    // the same, because standard input counts as a source just when --password-stdin is given.
    const Run run = testsupport::runOrvantaCall(args, QByteArray("demo2024\n"), environment);
    QCOMPARE(run.exitCode, 64);
    // Usage problems go to standard error, so a script that reads the result from standard output
    // gets nothing it could mistake for one.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("Usage: orvanta-call"), run.err.constData());
}

// Runs the same command twice without --client-id against one server. Both requests must carry a
// well-formed identifier, and the two must differ, so a constant default would fail.
void OrvantaCallTest::defaultClientIdIsFresh()
{
    TestHttpServer server(serving(QStringLiteral("amfphp/delete_true.response.amf")));
    const QStringList args{
        QStringLiteral("--address"),      server.address(),       QStringLiteral("OrvantaMobileDoctorService"),
        QStringLiteral("deletePatients"), QStringLiteral("\"\""), QStringLiteral("\"17\""),
        QStringLiteral("\"90412\"")};
    QCOMPARE(runTool(args).exitCode, 0);
    QCOMPARE(runTool(args).exitCode, 0);
    // Anchored at both ends, so nothing may follow the identifier. Lower-case digits don't match:
    // the generated one has to be in the same upper-case form as a given one.
    static const QRegularExpression target(
        QStringLiteral("^/orvanta/gateway\\.php\\?[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = QString::fromUtf8(server.requests().at(0).target);
    const QString second = QString::fromUtf8(server.requests().at(1).target);
    QVERIFY2(target.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(target.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
}

void OrvantaCallTest::clientIdMustBeAUuid_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the app's form") << cliId << true;
    QTest::newRow("lower case") << cliId.toLower() << true;
    QTest::newRow("a name") << QStringLiteral("CLI-1") << false;
    // Braces and missing dashes are refused although the digits are complete: the bare form with
    // its dashes is the one that is taken.
    QTest::newRow("braces") << u'{' + cliId + u'}' << false;
    QTest::newRow("no dashes") << QString(cliId).remove(u'-') << false;
    // Takes one digit off the last group, leaving 11 where 12 are needed.
    QTest::newRow("one digit short") << cliId.chopped(1) << false;
    // Replaces the leading 0 by G, so length and dashes are right and just the digit is wrong.
    QTest::newRow("not hexadecimal") << QString(cliId).replace(0, 1, u'G') << false;
    // An empty identifier counts as a wrong one. It is not read as a wish for a fresh identifier,
    // which is what leaving the option out gives.
    QTest::newRow("empty") << QString() << false;
}

void OrvantaCallTest::clientIdMustBeAUuid()
{
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    // Runs for the refused rows too. A reachable server is what gives meaning to the check that no
    // request arrived.
    TestHttpServer server(serving(QStringLiteral("zend/rooms.response.amf")));
    const Run run = runTool({QStringLiteral("--address"), server.address(), QStringLiteral("--client-id"), id,
                             QStringLiteral("OrvantaMobileDoctorService"), QStringLiteral("getRooms")});
    if (accepted) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Sent in the app's upper-case form, the only one the server binds a sign-in to.
        QCOMPARE(server.requests().at(0).target, "/orvanta/gateway.php?" + id.toUpper().toUtf8());
        return;
    }
    QCOMPARE(run.exitCode, 64);
    QVERIFY(server.requests().isEmpty());
    // The message quotes the identifier as it was typed, before any change of case.
    QVERIFY2(run.err.startsWith("orvanta-call: the client identifier \"" + id.toUtf8() + "\" is not a UUID"),
             run.err.constData());
}

void OrvantaCallTest::bareTextGetsTheQuotingHint_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QByteArray>("hint");  // empty: no quoting hint
    // The hint shows the word as it must be typed in a shell: double quotes make it JSON text, and
    // single quotes around them keep the shell from removing those.
    QTest::newRow("a word") << QStringLiteral("шев") << QByteArray("'\"шев\"'");
    // Begins like a number but is not one JSON value as a whole, so it is treated as text that
    // lacks its quotes.
    QTest::newRow("a date") << QStringLiteral("2025-03-05") << QByteArray("'\"2025-03-05\"'");
    // The quote inside the text needs a backslash in JSON: O"Neil is suggested as '"O\"Neil"'.
    QTest::newRow("text with a quote") << QStringLiteral("O\"Neil") << QByteArray("'\"O\\\"Neil\"'");
    // An argument that opens with a bracket or a quote was evidently meant as JSON. Advice to
    // quote it would mislead, so the error comes without the hint.
    QTest::newRow("broken list") << QStringLiteral("[1,") << QByteArray();
    QTest::newRow("broken text") << QStringLiteral("\"open") << QByteArray();
}

void OrvantaCallTest::bareTextGetsTheQuotingHint()
{
    QFETCH(QString, arg);
    QFETCH(QByteArray, hint);
    const Run run = runTool({QStringLiteral("OrvantaMobileDoctorService"), QStringLiteral("getLazyPatients"), arg});
    QCOMPARE(run.exitCode, 64);
    // Arguments are counted from 1, and service and operation aren't counted.
    QVERIFY2(run.err.contains("argument 1 is not one JSON value"), run.err.constData());
    // Compares two truth values, so the hint has to be present in the rows that name one and
    // absent in the others.
    QCOMPARE(run.err.contains("quoted as JSON"), !hint.isEmpty());
    if (!hint.isEmpty())
        QVERIFY2(run.err.contains(hint), run.err.constData());
}

void OrvantaCallTest::prettyIndentsInTheSameOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("record with a list")
        << QStringLiteral("pyamf/check_ok.response.amf") << 0
        << QByteArray("{\n    \"$alias\": \"OrvantaMobileServiceModuleUserObject\",\n    \"checkItems\": [\n"
                      "        \"3.1.7\"\n    ],\n    \"err_msg\": \"\",\n    \"user_id\": \"17\",\n"
                      "    \"user_shortname\": \"Іваненко О. П.\",\n    \"user_lname\": \"Іваненко\",\n"
                      "    \"user_fname\": \"Олена\",\n    \"user_mname\": \"Петрівна\"\n}\n");
    // Without an expected text this row rests on the comparison with the compact output. Status 1
    // shows that --pretty changes the layout and leaves the exit status alone.
    QTest::newRow("fault") << QStringLiteral("pyamf/fault_exception.response.amf") << 1 << QByteArray();
}

void OrvantaCallTest::prettyIndentsInTheSameOrder()
{
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expected);
    TestHttpServer server(serving(file));
    const QStringList call{QStringLiteral("--address"),
                           server.address(),
                           QStringLiteral("OrvantaMobileServiceModule"),
                           QStringLiteral("check"),
                           QStringLiteral("\"ivanenko\""),
                           QStringLiteral("\"zub2024\"")};
    // The same call is made twice, once with --pretty, so the compact output is the measure for
    // the indented one.
    const Run compact = runTool(call);
    const Run pretty = runTool(QStringList{QStringLiteral("--pretty")} + call);
    QCOMPARE(compact.exitCode, exitCode);
    QCOMPARE(pretty.exitCode, exitCode);
    // Needed because the comparison below would also pass if --pretty did nothing: unindented
    // output stays equal to itself once the white space is gone.
    QVERIFY(pretty.out.count('\n') > 3);
    // Undoes the indentation and compares what is left. "{\n    \"a\": 1\n}\n" loses its line
    // breaks with the indents behind them, then its other spaces, and becomes {"a":1}. Spaces
    // inside texts vanish on both sides; the row with an expected text checks those exactly.
    QCOMPARE(QString::fromUtf8(pretty.out).remove(QRegularExpression(QStringLiteral("\\n *"))).remove(u' '),
             QString::fromUtf8(compact.out.trimmed()).remove(u' '));
    if (!expected.isEmpty())
        QCOMPARE(QString::fromUtf8(pretty.out), QString::fromUtf8(expected));
}

void OrvantaCallTest::indentKeepsTextsIntact_data()
{
    QTest::addColumn<QByteArray>("compact");
    QTest::addColumn<QByteArray>("indented");
    // A value without members comes back as it was, and no line break is added at its end.
    QTest::newRow("scalar") << QByteArray("true") << QByteArray("true");
    // Empty lists and objects stay closed on one line, while the object around them is opened up
    // with four spaces.
    QTest::newRow("empty list and object")
        << QByteArray("{\"a\":[],\"b\":{}}") << QByteArray("{\n    \"a\": [],\n    \"b\": {}\n}");
    // Brackets, commas and colons inside a text are content. They must bring neither a line break
    // nor a space.
    QTest::newRow("brackets, commas and colons in texts")
        << QByteArray("[\"{a,b}\",\"x:[y]\"]") << QByteArray("[\n    \"{a,b}\",\n    \"x:[y]\"\n]");
    // The first text holds an escaped quote, which doesn't end it, so the comma behind it is still
    // content. The second ends in an escaped backslash, so the quote after that does end it and
    // the next comma separates elements. Looking just at the character before a quote would get
    // the second one wrong.
    QTest::newRow("escaped quote and backslash")
        << QByteArray("[\"a\\\"b,\",\"c\\\\\",1]") << QByteArray("[\n    \"a\\\"b,\",\n    \"c\\\\\",\n    1\n]");
}

// Calls indentJsonText directly, with no process or server, so that texts can be tried that the
// fixtures don't contain.
void OrvantaCallTest::indentKeepsTextsIntact()
{
    QFETCH(QByteArray, compact);
    QFETCH(QByteArray, indented);
    QCOMPARE(indentJsonText(compact), indented);
}

void OrvantaCallTest::helpExplainsServicesSignInAndExits()
{
    const Run run = runTool({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    const QString help = QString::fromUtf8(run.out);
    for (const QString& service :
         {QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("OrvantaMobileDoctorService")}) {
        QVERIFY2(help.contains(QStringLiteral("\n  ") + service + u'\n'), qPrintable(service));
        // Walks the service catalog, so an operation that is in the catalog and missing from the
        // help fails here without a change to the test.
        for (const OperationInfo& op : *serviceOperations(service)) {
            // The whole help line is matched: four spaces, the name, a space, then the argument
            // list or "(no arguments)". A change to the layout of this list has to be made here as
            // well.
            const QString line = QStringLiteral("\n    ") + op.name + u' '
                + (op.arguments.isEmpty() ? QStringLiteral("(no arguments)") : op.arguments) + u'\n';
            QVERIFY2(help.contains(line), qPrintable(op.name));
        }
    }
    // Exit statuses are looked for at the start of a line with two spaces, so a digit elsewhere in
    // the help doesn't count. The text about the groups of the identifier contains a line break,
    // so wrapping that paragraph differently fails this test.
    for (const char* needle : {"check first",
                               "same --client-id",
                               "x101",
                               "x102",
                               "8, 4, 4, 4 and\n12",
                               "\n  0 ",
                               "\n  1 ",
                               "\n  2 ",
                               "\n  3 ",
                               "\n  4 ",
                               "\n  5 ",
                               "\n  6 ",
                               "\n  64 ",
                               "--password-stdin",
                               "ORVANTA_PASSWORD",
                               "--verbose",
                               "--fail",
                               "QT_LOGGING_RULES=\"orvanta.remoting.debug=true\"",
                               "--pretty",
                               "--ca FILE",
                               "https://"})
        QVERIFY2(help.contains(QString::fromUtf8(needle)), needle);
}

// The help's examples, word for word, against the real demo server: sign in, then a doctor call.
void OrvantaCallTest::helpExamplesWorkAgainstTheDemoServer()
{
    testsupport::DemoServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const QString help = QString::fromUtf8(runTool({QStringLiteral("--help")}).out);
    // Starts at the "Examples" heading and drops the heading's own line. What is left, up to the
    // end of the help, is taken as commands, so text added below the examples would end up in the
    // last command.
    const QString examples = help.mid(help.indexOf(QStringLiteral("\nExamples")) + 1).section(u'\n', 1);
    // Splits the way a shell does for these examples: a part in single quotes is one word without
    // those quotes, anything else runs to the next space. '"a b"' gives the word "a b" with its
    // double quotes.
    static const QRegularExpression word(QStringLiteral("'([^']*)'|(\\S+)"));
    QList<QStringList> commands;
    // Splits at a line break followed by the program's name. The first example has no line break
    // before it, so it keeps the name, which is removed below; the later ones lose it in the
    // split.
    for (const QString& command : examples.split(QStringLiteral("\n  orvanta-call "), Qt::SkipEmptyParts)) {
        QStringList args;
        // A backslash at the end of a line continues the command, so it is removed with its line
        // break before the words are read.
        for (const QRegularExpressionMatch& m : word.globalMatch(QString(command).remove(QStringLiteral("\\\n"))))
            args << (m.hasCaptured(1) ? m.captured(1) : m.captured(2));
        if (!args.isEmpty() && args.first() == u"orvanta-call")
            args.removeFirst();
        // The one change made to the examples: the demo address in the help gives way to the local
        // demo server, with its "/demo" prefix.
        args.replaceInStrings(ipClass::DEMO_IP, server.serverIp() + QStringLiteral("/demo"));
        if (!args.isEmpty())
            commands << args;
    }
    // The steps below use the commands by position, the sign-in first and the doctor call second.
    // A third example in the help must be added here too.
    QCOMPARE(commands.size(), 2);

    const Run signIn = runTool(commands[0]);
    // Shows standard output on failure, since that is where the program prints a fault as JSON.
    QVERIFY2(signIn.exitCode == 0, signIn.out.constData());
    const QJsonObject user = parseJson(signIn.out.trimmed()).toObject();
    QCOMPARE(user.value(u"err_msg").toString(), QString());
    // An empty err_msg alone would also fit a record with nothing in it; a user identifier shows
    // that someone was signed in.
    QVERIFY(!user.value(u"user_id").toString().isEmpty());
    const Run rooms = runTool(commands[1]);
    QVERIFY2(rooms.exitCode == 0, rooms.out.constData());
    QVERIFY(!parseJson(rooms.out.trimmed()).toArray().isEmpty());
}

void OrvantaCallTest::versionIsTheProjects()
{
    // ORVANTA_TEST_VERSION has to be a string literal, since it is joined to the texts around it
    // when compiled. The User-Agent line in the verbose test expects the same value.
    const Run run = runTool({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("orvanta-call " ORVANTA_TEST_VERSION "\n"));
}

void OrvantaCallTest::httpsTrustsTheGivenCa_data()
{
    QTest::addColumn<QString>("ca");  // "clinic", "other", "missing" or none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");  // the fault code on stdout, or a part of the usage problem
    QTest::newRow("clinic CA given") << QStringLiteral("clinic") << 0 << QString();
    // The test's authority is made on the spot, so nothing on the machine vouches for it and the
    // connection must be refused without --ca.
    QTest::newRow("no CA given") << QString() << 4 << FaultCode::Certificate;
    QTest::newRow("another CA given") << QStringLiteral("other") << 4 << FaultCode::Certificate;
    // An unreadable file is a mistake on the command line and gives 64, not the certificate status
    // 4.
    QTest::newRow("CA file missing") << QStringLiteral("missing") << 64 << QStringLiteral("cannot read the CA file");
}

void OrvantaCallTest::httpsTrustsTheGivenCa()
{
    QFETCH(QString, ca);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    testsupport::TestPki clinic(QStringLiteral("Clinic CA"));
    testsupport::TestPki other(QStringLiteral("Other CA"));
    QVERIFY2(clinic.isValid() && other.isValid(), qPrintable(clinic.errorText() + other.errorText()));
    // Covers the address the program connects to, so the rows differ in the authority alone and
    // not in a host name that fails to match.
    const testsupport::TestPki::Pair pair =
        clinic.issue(QStringLiteral("server"), {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")});
    TestHttpServer server(testsupport::TestPki::serverConfiguration(pair),
                          serving(QStringLiteral("zend/rooms.response.amf")));
    QVERIFY(server.address().startsWith(QStringLiteral("https://")));

    QStringList args{QStringLiteral("--address"), server.address()};
    if (!ca.isEmpty()) {
        // The missing file is the clinic's path with ".gone" added, a name that nothing in this
        // test creates.
        args << QStringLiteral("--ca")
             << (ca == u"clinic"      ? clinic.caFile()
                     : ca == u"other" ? other.caFile()
                                      : clinic.caFile() + QStringLiteral(".gone"));
    }
    const Run run =
        runTool(args + QStringList{QStringLiteral("OrvantaMobileDoctorService"), QStringLiteral("getRooms")});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY(!parseJson(run.out.trimmed()).toArray().isEmpty());
        QCOMPARE(server.requests().size(), 1);
    } else if (exitCode == 4) {
        const QJsonObject fault = parseJson(run.out.trimmed()).toObject().value(u"fault").toObject();
        QCOMPARE(fault.value(u"faultCode").toString(), says);
        // Makes sure that the refusal is about the issuer. Another certificate problem would give
        // the same exit status and fault code.
        QVERIFY2(fault.value(u"faultString").toString().contains(QStringLiteral("issuer certificate")),
                 run.out.constData());
        // The certificate is judged before anything is sent: with an untrusted one the server gets
        // no request, and so no arguments of the call.
        QVERIFY(server.requests().isEmpty());
    } else {
        QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
    }
}

void OrvantaCallTest::addressFormsAsTheSettingsTakeThem_data()
{
    QTest::addColumn<int>("index");
    // The row carries the index and not the case itself, because a column's type must be known to
    // Qt's meta-type system, as int already is.
    for (qsizetype i = 0; i < testsupport::addressCases().size(); ++i)
        QTest::newRow(testsupport::addressCases()[i].name) << int(i);
}

// The settings screen's table: a refused form is a usage error with the parser's reason; an
// accepted one reaches the gateway it stands for.
void OrvantaCallTest::addressFormsAsTheSettingsTakeThem()
{
    QFETCH(int, index);
    const testsupport::AddressCase& c = testsupport::addressCases()[index];
    // Listens on the loopback of the address family under test; an IPv6 form could not reach a
    // server on the IPv4 loopback.
    TestHttpServer server(serving(QStringLiteral("zend/rooms.response.amf")),
                          c.ipv6() ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
    // Port 0 means that the server could not listen, as on a machine without IPv6. Refused forms
    // are still tested then, since they need no connection.
    if (c.accepted() && server.port() == 0)
        QSKIP("no loopback for this address family");
    // The server's port is known just when it runs, so typed() gets it here. The time limit ends
    // the wait in the secure rows, where a plain HTTP server can't complete the encrypted
    // handshake.
    const Run run = runTool({QStringLiteral("--timeout"), QStringLiteral("2"), QStringLiteral("--client-id"), cliId,
                             QStringLiteral("--address"), c.typed(server.port()),
                             QStringLiteral("OrvantaMobileDoctorService"), QStringLiteral("getRooms")});
    if (!c.accepted()) {
        QCOMPARE(run.exitCode, 64);
        QVERIFY2(run.err.contains(ServerAddress::reasonText(c.problem).toUtf8()), run.err.constData());
        // Counts connections and not requests: a refused address must not even be contacted.
        QCOMPARE(server.connectionCount(), 0);
        return;
    }
    if (c.secure()) {
        // An encrypted connection was tried: the plain server saw a connection and no request.
        QVERIFY2(run.exitCode != 0 && run.exitCode != 64, run.err.constData());
        QCOMPARE(server.connectionCount(), 1);
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QVERIFY2(run.exitCode == 0, run.out.constData());
    QCOMPARE(server.requests().size(), 1);
    // The forms differ in what was typed, but each must end at the gateway path behind its own
    // prefix.
    QCOMPARE(QString::fromUtf8(server.requests().first().target),
             c.prefix() + QStringLiteral("/orvanta/gateway.php?") + cliId);
}

// The servers and processes need an application object but no window system, so the tests also run
// without a display. The moc file below is included because the class with Q_OBJECT is declared in
// a .cpp file.
QTEST_GUILESS_MAIN(OrvantaCallTest)
#include "tst_orvantacall.moc"
