// The orvanta-call program against an HTTP server inside the test: JSON out, exit status, usage.

#include "RemotingTestUtil.h"

#include "services/remoting/Fault.h"
#include "valueObjects/Records.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace orvanta;
using namespace remotingtest;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool while this test's event loop keeps serving.
Run runTool(const QStringList& args)
{
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(QStringLiteral(ORVANTA_CALL_TOOL), args);
    Run r;
    if (!p.waitForStarted(5000) || !finished.wait(20000)) {
        p.kill();
        p.waitForFinished();
        qWarning("orvanta-call did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TestHttpServer::Handler serving(const QString& file)
{
    return [file](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(s, TestHttpServer::response(200, fixtureAnswerFor(file, r.body)));
    };
}

QStringList jsonArguments(const QJsonObject& entry)
{
    QStringList out;
    for (const QJsonValue& a : entry.value(u"arguments").toArray())
        out << compactJson(a);
    return out;
}

}  // namespace

class OrvantaCallTest : public QObject {
    Q_OBJECT

private slots:
    void printsTheDeclaredResult_data();
    void printsTheDeclaredResult();
    void recordTextStartsWithAliasThenTableOrder();
    void argumentsTravelAsTheirJsonTypes();
    void faultsExitTwo_data();
    void faultsExitTwo();
    void badUsageExits64_data();
    void badUsageExits64();
    void defaultClientIdIsFresh();
};

void OrvantaCallTest::printsTheDeclaredResult_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("service");  // empty: the entry's
    QTest::addColumn<QString>("prefix");  // of the server address
    QTest::newRow("sign-in record") << QStringLiteral("amfphp/check_ok.response.amf") << QString() << QString();
    QTest::newRow("list of rooms, address with a prefix")
        << QStringLiteral("zend/rooms.response.amf") << QString() << QStringLiteral("/clinic");
    QTest::newRow("number as declared text")
        << QStringLiteral("pyamf/cardnumber_number.response.amf") << QString() << QString();
    QTest::newRow("Boolean") << QStringLiteral("zend/addtask_true.response.amf") << QString() << QString();
    QTest::newRow("other service: untyped")
        << QStringLiteral("pyamf/cardnumber_number.response.amf") << QStringLiteral("SomeOtherService") << QString();
}

void OrvantaCallTest::printsTheDeclaredResult()
{
    QFETCH(QString, file);
    QFETCH(QString, service);
    QFETCH(QString, prefix);
    const QJsonObject entry = manifestEntry(file);
    const bool ours = service.isEmpty();
    if (ours)
        service = entry.value(u"service").toString();
    TestHttpServer server(serving(file));
    const Run run =
        runTool(QStringList{QStringLiteral("--address"), server.address() + prefix, QStringLiteral("--client-id"),
                            QStringLiteral("CLI-1"), service, entry.value(u"operation").toString()}
                + jsonArguments(entry));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.endsWith('\n'));
    QCOMPARE(run.out.count('\n'), 1);

    const QJsonObject expected = entry.value(u"expected").toObject();
    const QJsonValue want = ours && expected.contains(u"result_as_declared") ? expected.value(u"result_as_declared")
                                                                             : expected.value(u"result");
    const QString d = firstDifference(parseJson(run.out.trimmed()), want);
    QVERIFY2(d.isEmpty(), qPrintable(d));

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].target, prefix.toUtf8() + "/orvanta/gateway.php?CLI-1");
    const amf::IncomingCall call = callOf(server.requests()[0].body);
    QCOMPARE(call.destination, service);
    QCOMPARE(call.operation, entry.value(u"operation").toString());
}

void OrvantaCallTest::recordTextStartsWithAliasThenTableOrder()
{
    TestHttpServer server(serving(QStringLiteral("pyamf/check_ok.response.amf")));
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
    TestHttpServer server([](const HttpRequest& r, QTcpSocket* s) {
        TestHttpServer::send(s, TestHttpServer::response(200, acknowledge(r.body, true)));
    });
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
    QCOMPARE(args.size(), size_t(8));
    QCOMPARE(args[0], amf::Value("t"));
    QCOMPARE(args[1], amf::Value(-5));
    QCOMPARE(args[2], amf::Value(2.5));
    QCOMPARE(args[3], amf::Value(true));
    QVERIFY(args[4].isNull());
    const amf::Object* task = args[5].asObject();
    QVERIFY(task);
    QCOMPARE(task->className(), QStringLiteral("OrvantaMobileDoctorService_Task"));
    QCOMPARE(task->isDynamic(), false);
    const RecordKind& kind = OrvantaMobileDoctorService_Task::staticKind();
    QCOMPARE(int(task->traits().sealedNames.size()), kind.fieldCount());
    for (int f = 0; f < kind.fieldCount(); ++f)
        QCOMPARE(task->traits().sealedNames[size_t(f)], kind.fields()[size_t(f)].name);
    QCOMPARE(task->value(u"task_wd"), amf::Value(QStringLiteral("Пломба")));
    QVERIFY(task->value(u"patient_id").isNull());
    QCOMPARE(args[6], amf::Value(amf::Array{1, "a"}));
    QVERIFY(args[7].asObject() && args[7].asObject()->isAnonymous());
    QCOMPARE(args[7][u"k"], amf::Value(1));
}

void OrvantaCallTest::faultsExitTwo_data()
{
    QTest::addColumn<QString>("file");  // empty: no answer at all
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("faultCode");
    QTest::newRow("server fault") << QStringLiteral("pyamf/fault_exception.response.amf") << true
                                  << QStringLiteral("ServiceError");
    QTest::newRow("nobody listening") << QString() << false << FaultCode::MessageSend;
    QTest::newRow("silence past --timeout") << QString() << true << FaultCode::RequestTimeout;
}

void OrvantaCallTest::faultsExitTwo()
{
    QFETCH(QString, file);
    QFETCH(bool, listening);
    QFETCH(QString, faultCode);
    TestHttpServer server(file.isEmpty() ? TestHttpServer::Handler([](const HttpRequest&, QTcpSocket*) {})
                                         : serving(file));
    if (!listening)
        server.close();
    const Run run = runTool(
        {QStringLiteral("--timeout"), QStringLiteral("0.3"), QStringLiteral("--address"), server.address(),
         QStringLiteral("OrvantaMobileDoctorService"), QStringLiteral("getPatientsShedule"), QStringLiteral("\"17\""),
         QStringLiteral("\"2025-03-05\""), QStringLiteral("\"21:00\""), QStringLiteral("\"09:00\"")});
    QCOMPARE(run.exitCode, 2);
    const QJsonObject fault = parseJson(run.out.trimmed()).toObject().value(u"fault").toObject();
    QCOMPARE(fault.value(u"faultCode").toString(), faultCode);
    QVERIFY(fault.contains(u"faultString") && fault.contains(u"faultDetail"));
    QVERIFY(run.out.startsWith("{\"fault\":{\"faultCode\":"));
    if (!file.isEmpty()) {
        const QJsonObject want = manifestEntry(file).value(u"expected").toObject().value(u"fault").toObject();
        QCOMPARE(QJsonValue(fault), QJsonValue(want));
    }
}

void OrvantaCallTest::badUsageExits64_data()
{
    QTest::addColumn<QStringList>("args");
    const QString s = QStringLiteral("OrvantaMobileDoctorService");
    const QString op = QStringLiteral("getLazyPatients");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("service only") << QStringList{s};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose"), s, op};
    QTest::newRow("option without its value") << QStringList{QStringLiteral("--address")};
    QTest::newRow("timeout not a number") << QStringList{QStringLiteral("--timeout"), QStringLiteral("soon"), s, op};
    QTest::newRow("timeout zero") << QStringList{QStringLiteral("--timeout=0"), s, op};
    QTest::newRow("address with a scheme")
        << QStringList{QStringLiteral("--address"), QStringLiteral("http://h"), s, op};
    QTest::newRow("argument not JSON") << QStringList{s, op, QStringLiteral("шев")};
    QTest::newRow("two values in one argument") << QStringList{s, op, QStringLiteral("1,2")};
    QTest::newRow("record without such a field") << QStringList{
        s, QStringLiteral("addTask"), QStringLiteral("{\"$alias\":\"OrvantaMobileDoctorService_Task\",\"when\":1}")};
}

void OrvantaCallTest::badUsageExits64()
{
    QFETCH(QStringList, args);
    const Run run = runTool(args);
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("usage: orvanta-call"), run.err.constData());
}

void OrvantaCallTest::defaultClientIdIsFresh()
{
    TestHttpServer server(serving(QStringLiteral("amfphp/delete_true.response.amf")));
    const QStringList args{
        QStringLiteral("--address"),      server.address(),       QStringLiteral("OrvantaMobileDoctorService"),
        QStringLiteral("deletePatients"), QStringLiteral("\"\""), QStringLiteral("\"17\""),
        QStringLiteral("\"90412\"")};
    QCOMPARE(runTool(args).exitCode, 0);
    QCOMPARE(runTool(args).exitCode, 0);
    static const QRegularExpression target(
        QStringLiteral("^/orvanta/gateway\\.php\\?[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = QString::fromUtf8(server.requests().at(0).target);
    const QString second = QString::fromUtf8(server.requests().at(1).target);
    QVERIFY2(target.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(target.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
}

QTEST_GUILESS_MAIN(OrvantaCallTest)
#include "tst_orvantacall.moc"
