// The demo server serving https with a certificate of a CA made for the test: every operation of
// both services goes through orvanta-call and answers, what the wire carries is unreadable, and
// a server whose certificate does not fit is refused before anything is sent.

#include "ByteTap.h"
#include "DemoServerProcess.h"
#include "OrvantaCallRun.h"
#include "TestPki.h"

#include "Clock.h"
#include "services/remoting/Fault.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace testsupport;

namespace {

// Runs the command-line client as a separate process against a local https server and checks its
// exit code, its JSON output and the bytes it sent. TlsDemoServer puts a recording tap in front of
// the server and builds the client options that point at the tap, so what the client sends can be
// searched afterwards. One test chains the operations, feeding ids from earlier answers into later
// calls. The other is driven by data rows and expects a certificate fault. Arguments travel as
// JSON texts made by text(), and answers come back through parsed(). These names cover the
// loopback address that options() connects to.
const QStringList loopbackNames{QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")};

// QJsonDocument reads only an array or object at the top level, so a bare answer such as true is
// wrapped to [true] and its first element taken. Empty or malformed output yields Undefined, which
// is not the same as a JSON null.
QJsonValue parsed(const QByteArray& out)
{
    return QJsonDocument::fromJson("[" + out + "]").array().first();
}

// Turns a string into a JSON literal with its quotes and escapes: 09:00 becomes ["09:00"] as a
// compact array, then loses the first and last character to leave "09:00" in quotes.
QString text(const QString& s)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

// Plain words of this test's calls that must never be readable on the wire.
void verifyNothingInTheClear(const QByteArray& wire, const QString& clientId)
{
    // An empty recording would pass the searches below without proving anything, and at(0) needs
    // at least one byte. A failed check here returns only from this helper, so the tests call it
    // as their last step.
    QVERIFY(!wire.isEmpty());
    QCOMPARE(int(uchar(wire.at(0))), 0x16);  // a TLS handshake record
    for (const QByteArray& plain :
         {QByteArray("POST"), QByteArray("gateway.php"), QByteArray("x-amf"), clientId.toUtf8(),
          accounts::demoPassword.toUtf8(), QByteArray("OrvantaMobile"), QStringLiteral("Тестенко").toUtf8()})
        QVERIFY2(!wire.contains(plain), plain.constData());
}

// The demo server serving https, reached through a tap that keeps what the client sends.
class TlsDemoServer {
public:
    // The order matters: the tap needs the port that the server has only once it is started, and
    // && skips the tap when the server fails.
    bool start(const TestPki::Pair& pair)
    {
        return m_server.start({QStringLiteral("--tls-cert"), pair.certFile, QStringLiteral("--tls-key"), pair.keyFile})
            && m_tap.listen(m_server.port());
    }
    QString errorText() const { return m_server.errorText(); }
    const QByteArray& wire() const { return m_tap.fromClient(); }
    const QString& clientId() const { return m_clientId; }
    // orvanta-call's options for this server, trusting caFile.
    QStringList options(const QString& caFile) const
    {
        return {QStringLiteral("--ca"),        caFile,
                QStringLiteral("--address"),   QStringLiteral("https://127.0.0.1:%1/demo").arg(m_tap.port()),
                QStringLiteral("--client-id"), m_clientId};
    }

private:
    DemoServerProcess m_server;
    // Declared after m_server, so it is destroyed first, while the server it forwards to still
    // exists.
    ByteTap m_tap;
    // Made anew for each object, so finding this text in the recording could only mean that this
    // run's client id was readable.
    QString m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
};

}  // namespace

class TlsRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void everyOperationOverTls();
    void unfitCertificateIsRefused_data();
    void unfitCertificateIsRefused();
};

// The steps depend on each other: check gives the doctor's id, the rooms and schedule give what
// addTask needs, and the booking read back gives the patient and task ids for the card and the
// deletion.
void TlsRoundTripTest::everyOperationOverTls()
{
    TestPki pki(QStringLiteral("Test Clinic CA"));
    const TestPki::Pair pair = pki.issue(QStringLiteral("clinic-server"), loopbackNames);
    QVERIFY2(pki.isValid(), qPrintable(pki.errorText()));
    TlsDemoServer server;
    QVERIFY2(server.start(pair), qPrintable(server.errorText()));
    const QStringList options = server.options(pki.caFile());
    QStringList called;
    // Records the operation before running it, for the tally at the end. A non-zero exit gives
    // Undefined, so the caller's check fails: it is not null, not equal to true, and converts to
    // an empty object, array or string.
    auto call = [&](const QString& service, const QString& operation, const QStringList& args) {
        called << operation;
        const CallRun run = runOrvantaCall(options + QStringList{service, operation} + args);
        // The caller sees only Undefined, so the client's own output is logged here to explain the
        // failure.
        if (run.exitCode != 0)
            qWarning("%s: %s%s", qPrintable(operation), run.out.constData(), run.err.constData());
        return run.exitCode == 0 ? parsed(run.out.trimmed()) : QJsonValue(QJsonValue::Undefined);
    };
    const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");
    auto doctor = [&](const QString& operation, const QStringList& args = {}) {
        return call(doctorService, operation, args);
    };

    const QJsonObject user = call(QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("check"),
                                  {text(accounts::demoLogin), text(accounts::demoPassword)})
                                 .toObject();
    const QString doctorId = user.value(u"user_id").toString();
    QVERIFY(!doctorId.isEmpty());
    // Five arguments, each the JSON text null. isNull() accepts a real null answer but not the
    // Undefined of a failed call.
    QVERIFY(doctor(QStringLiteral("registerTypes"), QStringList(5, QStringLiteral("null"))).isNull());

    const QJsonObject room = doctor(QStringLiteral("getRooms")).toArray().first().toObject();
    const QString roomId = room.value(u"room_id").toString();
    // Missing rooms or workplaces do not break this chain: first() of an empty array is Undefined,
    // which ends as an empty string and is caught by the check below.
    const QString workplaceId =
        room.value(u"workplaces").toArray().first().toObject().value(u"workplace_id").toString();
    QVERIFY(!roomId.isEmpty() && !workplaceId.isEmpty());

    // The first free slot of the coming days.
    auto schedule = [&](const QDate& day) {
        return doctor(QStringLiteral("getPatientsShedule"),
                      {text(doctorId), text(day.toString(Qt::ISODate)), text(QStringLiteral("09:00")),
                       text(QStringLiteral("21:00"))})
            .toArray();
    };
    QDate day;
    QJsonObject slot;
    // Asks for one day at a time, from today (0) to 13 days ahead, and stops at the first day that
    // yields a slot.
    for (int ahead = 0; ahead < 14 && slot.isEmpty(); ++ahead) {
        for (const QJsonValue& entry : schedule(Clock::today().addDays(ahead))) {
            // An entry counts as free when is_plus_object is not 1, a missing value reading as 0.
            // Both times must be there because the booking sends them back as its begin and end.
            if (entry[u"is_plus_object"].toInt() != 1 && !entry[u"task_startTime"].toString().isEmpty()
                && !entry[u"task_endTime"].toString().isEmpty()) {
                // Kept because the booking, the second look at the schedule and the card number's
                // year all use this same day.
                day = Clock::today().addDays(ahead);
                slot = entry.toObject();
                break;
            }
        }
    }
    QVERIFY2(!slot.isEmpty(), "no free slot in the coming two weeks");
    const QString begin = slot.value(u"task_startTime").toString();

    const QJsonObject task{{QStringLiteral("$alias"), QStringLiteral("OrvantaMobileDoctorService_Task")},
                           {QStringLiteral("task_date"), day.toString(Qt::ISODate)},
                           {QStringLiteral("task_begin"), begin},
                           {QStringLiteral("task_end"), slot.value(u"task_endTime").toString()},
                           {QStringLiteral("patient_lname"), QStringLiteral("Тестенко")},
                           {QStringLiteral("patient_fname"), QStringLiteral("Ірина")},
                           {QStringLiteral("patient_sname"), QStringLiteral("Петрівна")},
                           {QStringLiteral("patient_phone"), QStringLiteral("380501112233")},
                           {QStringLiteral("doctor_id"), doctorId},
                           {QStringLiteral("task_room_id"), roomId},
                           {QStringLiteral("task_workplace_id"), workplaceId},
                           {QStringLiteral("task_wd"), QStringLiteral("Огляд")},
                           {QStringLiteral("task_cm"), QString()}};
    // The task is already JSON and goes as it stands; text() would turn the object into a quoted
    // string.
    QCOMPARE(doctor(QStringLiteral("addTask"), {QString::fromUtf8(QJsonDocument(task).toJson(QJsonDocument::Compact))}),
             QJsonValue(true));
    QJsonObject booked;
    // addTask answers only true, so the schedule is read again for the ids. The booking is the
    // entry with the same start time that now has is_plus_object 1.
    for (const QJsonValue& entry : schedule(day)) {
        if (entry[u"is_plus_object"].toInt() == 1 && entry[u"task_startTime"].toString() == begin)
            booked = entry.toObject();
    }
    QVERIFY(!booked.isEmpty());

    // Searches in lower case for the surname booked with a capital, so the lookup has to ignore
    // case.
    QVERIFY(!doctor(QStringLiteral("getLazyPatients"), {text(QStringLiteral("тестенко"))}).toArray().isEmpty());
    const QString cardNumber =
        doctor(QStringLiteral("getNextPatientCardNumber"), {QString::number(day.year())}).toString();
    QVERIFY(!cardNumber.isEmpty());
    const QJsonObject card{{QStringLiteral("$alias"), QStringLiteral("OrvantaMobileDoctorService_Patient")},
                           {QStringLiteral("patient_id"), booked.value(u"patient_id")},
                           {QStringLiteral("patient_cardnumber"), cardNumber},
                           {QStringLiteral("patient_lname"), QStringLiteral("Тестенко")},
                           {QStringLiteral("patient_fname"), QStringLiteral("Ірина")},
                           {QStringLiteral("patient_sname"), QStringLiteral("Петрівна")},
                           {QStringLiteral("patient_phone"), QStringLiteral("380501112233")},
                           {QStringLiteral("patient_birthday"), QStringLiteral("1990-05-01")},
                           {QStringLiteral("patient_sex"), 0},
                           {QStringLiteral("patient_comment"), QString()}};
    QCOMPARE(doctor(QStringLiteral("createPatientCard"),
                    {QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact))}),
             QJsonValue(true));
    // Removes the booking by the task_id read back above, so it has to follow the steps that use
    // that booking.
    QCOMPARE(doctor(QStringLiteral("deletePatients"),
                    {text(QString()), text(doctorId), text(booked.value(u"task_id").toString())}),
             QJsonValue(true));

    // Each operation of both services went over this connection.
    for (const char* op : {"check", "registerTypes", "getPatientsShedule", "getLazyPatients", "getRooms", "addTask",
                           "deletePatients", "getNextPatientCardNumber", "createPatientCard"})
        QVERIFY2(called.contains(QLatin1String(op)), op);
    // Checked last, so that the recording holds the traffic of all the calls above.
    verifyNothingInTheClear(server.wire(), server.clientId());
}

// Each row spoils one thing only: the first keeps the trusted issuer but names another host, the
// second keeps the right names but has a foreign issuer. The problem texts are Qt's own error
// strings, compared word for word, so a change of Qt's wording would fail the rows.
void TlsRoundTripTest::unfitCertificateIsRefused_data()
{
    QTest::addColumn<bool>("trustedIssuer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("problem");
    QTest::newRow("wrong host name") << true << QStringList{QStringLiteral("DNS:clinic.example")}
                                     << QStringLiteral(
                                            "The host name did not match any of the valid hosts for this certificate");
    QTest::newRow("untrusted certificate") << false << loopbackNames
                                           << QStringLiteral("The issuer certificate of a locally looked up "
                                                             "certificate could not be found");
}

void TlsRoundTripTest::unfitCertificateIsRefused()
{
    QFETCH(bool, trustedIssuer);
    QFETCH(QStringList, names);
    QFETCH(QString, problem);
    TestPki trusted(QStringLiteral("Test Clinic CA"));
    TestPki stranger(QStringLiteral("Stranger CA"));
    // The client is given the trusted CA's file in both rows. With trustedIssuer false the
    // stranger signs, so the server's certificate does not lead to the CA the client knows.
    const TestPki::Pair pair = (trustedIssuer ? trusted : stranger).issue(QStringLiteral("clinic-server"), names);
    QVERIFY2(trusted.isValid() && stranger.isValid(), qPrintable(trusted.errorText() + stranger.errorText()));
    TlsDemoServer server;
    QVERIFY2(server.start(pair), qPrintable(server.errorText()));

    // The login and password are passed as in a real call, so the search of the recording has
    // something to find if the client sent its request in spite of the refusal.
    const CallRun run =
        runOrvantaCall(server.options(trusted.caFile())
                       + QStringList{QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("check"),
                                     text(accounts::demoLogin), text(accounts::demoPassword)});
    QCOMPARE(run.exitCode, 4);  // the certificate refused
    // The fault is read from standard output, as an object under the key fault.
    const QJsonObject fault = parsed(run.out.trimmed()).toObject().value(u"fault").toObject();
    QCOMPARE(fault.value(u"faultCode").toString(), orvanta::FaultCode::Certificate);
    QCOMPARE(fault.value(u"faultString").toString(), QStringLiteral("The server's certificate is refused: ") + problem);
    verifyNothingInTheClear(server.wire(), server.clientId());
}

// Provides a QCoreApplication without a GUI. The moc include below is needed because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TlsRoundTripTest)
#include "tst_tls_roundtrip.moc"
