// The demo server as a real process: every operation over real HTTP, its refusals, the sign-in
// rule, bad input, and what the answers leave in the database.

#include "Fixtures.h"
#include "GatewayClient.h"
#include "SqlScalar.h"

#include "AmfJson.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cstdio>
#include <functional>

using Args = std::vector<amf::Value>;
using TaskEdit = std::function<void(amf::Object&)>;
// Registers the type with Qt's meta-type system, through which QTest carries the cells of a data
// table: addColumn stores them as variants and QFETCH takes them out again by exact type. TaskEdit
// is a function object so that a row can hold a change to a task rather than a finished one.
Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(TaskEdit)

namespace {

const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");
const QString authService = QStringLiteral("OrvantaMobileServiceModule");

// The members read from a booked schedule entry in scheduleCoversTheWorkingDay, which wants a
// string in each of them but four: the interval, the two flags and the sex, which are numbers. A
// member added here is therefore expected to be text unless that condition is widened too.
const QStringList taskPatientFields = {QStringLiteral("task_id"),
                                       QStringLiteral("task_startTime"),
                                       QStringLiteral("task_endTime"),
                                       QStringLiteral("task_interval_minutes"),
                                       QStringLiteral("task_workdescription"),
                                       QStringLiteral("task_comment"),
                                       QStringLiteral("patient_id"),
                                       QStringLiteral("patient_lname"),
                                       QStringLiteral("patient_fname"),
                                       QStringLiteral("patient_sname"),
                                       QStringLiteral("patient_fullcardnumber"),
                                       QStringLiteral("patient_primaryflag"),
                                       QStringLiteral("patient_phone"),
                                       QStringLiteral("patient_mobile"),
                                       QStringLiteral("patient_birthday"),
                                       QStringLiteral("patient_sex"),
                                       QStringLiteral("task_range"),
                                       QStringLiteral("patient_fio"),
                                       QStringLiteral("patient_ages"),
                                       QStringLiteral("patient_notes"),
                                       QStringLiteral("is_plus_object")};

// Does not convert: a number or null where text is expected gives a null string, so a comparison
// with non-empty text fails instead of passing by accident. It also feeds minutes(), which turns
// such a string into -1.
QString text(const amf::Value& value)
{
    return value.isString() ? value.asString() : QString();
}

// Gives the dense part of an AMF array, and an empty list for anything that is no array. Callers
// that must tell "no records" from "no list" check isResult() first; those that take value(0) of
// the list get a default value when it is empty and check isObject() before using it.
QList<amf::Value> items(const amf::Value& value)
{
    QList<amf::Value> list;
    if (const amf::Array* array = value.asArray()) {
        for (const amf::Value& item : array->dense)
            list << item;
    }
    return list;
}

// Keeps the order in which the traits list the names, so two records compare equal only when their
// members stand in the same order. Anything that is not an object gives an empty list.
QStringList sealedNames(const amf::Value& value)
{
    QStringList names;
    if (const amf::Object* object = value.asObject()) {
        for (const QString& name : object->traits().sealedNames)
            names << name;
    }
    return names;
}

// Turns "9:05" into 9 * 60 + 5 = 545, with or without a leading zero in the hour. Text without
// exactly one colon gives -1, which the schedule checks then reject because they want a start of
// at least 0.
int minutes(const QString& time)
{
    const QStringList parts = time.split(u':');
    return parts.size() == 2 ? parts[0].toInt() * 60 + parts[1].toInt() : -1;
}

// One form for both uses: as an argument sent to the server and as the value bound against the day
// column, which holds dates as this same text.
QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The next day from `from` on (inclusive) that falls on `weekday`.
QDate nextWeekday(QDate from, int weekday)
{
    // Takes at most six steps: from a Wednesday (3) to Monday (1) it passes Thursday to Sunday and
    // stops after five. The weekday must be 1 (Monday) to 7 (Sunday) and the date valid, since
    // otherwise the condition never becomes false and the loop does not end.
    while (from.dayOfWeek() != weekday)
        from = from.addDays(1);
    return from;
}

// Builds a booking that is acceptable as it stands for a registered patient; callers then change
// just the member their case is about. The default room and workplace belong together, 11 and 12
// being places in room 1 and 31 a place in room 3, so changing one without the other makes a
// refusal.
amf::Object taskObject(const QDate& day, const QString& begin, const QString& end, const QString& patientId,
                       const QString& doctorId, const QString& room = QStringLiteral("1"),
                       const QString& workplace = QStringLiteral("11"))
{
    amf::Object task(QStringLiteral("OrvantaMobileDoctorService_Task"));
    task.set(QStringLiteral("task_date"), isoDate(day));
    task.set(QStringLiteral("task_begin"), begin);
    task.set(QStringLiteral("task_end"), end);
    // An empty id is sent as null, which asks the server to register a new patient from the name
    // members. Those are null here as well, so a caller passing an empty id has to set at least
    // the last and first name afterwards.
    task.set(QStringLiteral("patient_id"), patientId.isEmpty() ? amf::Value(nullptr) : amf::Value(patientId));
    task.set(QStringLiteral("patient_fname"), nullptr);
    task.set(QStringLiteral("patient_lname"), nullptr);
    task.set(QStringLiteral("patient_sname"), nullptr);
    task.set(QStringLiteral("patient_phone"), nullptr);
    task.set(QStringLiteral("doctor_id"), doctorId);
    task.set(QStringLiteral("task_room_id"), room);
    task.set(QStringLiteral("task_workplace_id"), workplace);
    task.set(QStringLiteral("task_wd"), QStringLiteral("Пломба 26"));
    task.set(QStringLiteral("task_cm"), QStringLiteral(""));
    return task;
}

// A complete card with each member filled, so that a refusal in createPatientCardRefusals can come
// only from the patient chosen or from the one member that the row replaces. createPatientCard
// compares the stored row with these same literals: change them in both places.
amf::Object cardObject(const QString& patientId, const QString& cardNumber)
{
    amf::Object card(QStringLiteral("OrvantaMobileDoctorService_Patient"));
    card.set(QStringLiteral("patient_id"), patientId);
    card.set(QStringLiteral("patient_comment"), QStringLiteral("Алергія на пеніцилін"));
    card.set(QStringLiteral("patient_lname"), QStringLiteral("Гнатюк"));
    card.set(QStringLiteral("patient_fname"), QStringLiteral("Ярина"));
    card.set(QStringLiteral("patient_sname"), QStringLiteral("Богданівна"));
    card.set(QStringLiteral("patient_cardnumber"), cardNumber);
    card.set(QStringLiteral("patient_phone"), QStringLiteral("0442223344"));
    card.set(QStringLiteral("patient_mobile"), QStringLiteral("380671112233"));
    card.set(QStringLiteral("patient_birthday"), QStringLiteral("1990-04-17"));
    card.set(QStringLiteral("patient_sex"), 1);
    return card;
}

}  // namespace

// QTest runs the slots in the order declared, a _data slot before its test, all against one server
// process and one database. What a case books stays there for the later ones, so cases keep apart
// by taking their own day from freeWeekday(), by using surnames of their own, and by comparing
// counts before and after instead of expecting fixed totals.
class DemoServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pingIsAcknowledged();
    void check_data();
    void check();
    void answersHaveTheShapeOfTheReferenceGateways();
    void doctorServiceNeedsSignIn_data();
    void doctorServiceNeedsSignIn();
    void namingAnotherDoctorIsDenied_data();
    void namingAnotherDoctorIsDenied();
    void signInBindingFollowsTheLastCheck();
    void sessionsTakeOnlyTheCanonicalIdAndEndAtLogout();
    void scheduleCoversTheWorkingDay();
    void scheduleOfAnEmptyDayAndAfterBooking();
    void scheduleWindowAndTimeForms();
    void scheduleRefusesBadArguments_data();
    void scheduleRefusesBadArguments();
    void lazyPatientsMatchAnyCase_data();
    void lazyPatientsMatchAnyCase();
    void lazyPatientsAreCapped();
    void rooms();
    void addTaskBooksARegisteredPatient();
    void addTaskRegistersAFirstVisitPatient();
    void addTaskRefusals_data();
    void addTaskRefusals();
    void addTaskAcceptsNumbersForTexts();
    void deletePatients();
    void cardNumbersAreNeverHandedOutTwice();
    void createPatientCard();
    void createPatientCardRefusals_data();
    void createPatientCardRefusals();
    void registerTypesAnswersNull();
    void badRequestsAnswerFaults_data();
    void badRequestsAnswerFaults();
    void malformedPacketsAnswerBadRequest_data();
    void malformedPacketsAnswerBadRequest();
    void requestsOfOtherClientsAreAnswered();
    void tooManyCallsInOnePacket();
    // Belongs near the end: it empties the database of all that the earlier cases booked. The ids
    // kept in m_registeredPatient, m_demoId and m_colleagueId were looked up before that, so a
    // case added after this one should look up its own.
    void restartKeepsDataAndResetStartsAfresh();
    void databaseIsTheServerUsersAlone();

private:
    // A client signed in as the demonstration doctor (or the colleague).
    GatewayClient& demo() { return *m_demo; }
    GatewayClient& colleague() { return *m_colleague; }
    // Runs the query on the read-only observer connection, so it sees what the server has
    // committed to the file and not what the server merely answered.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // A null value converts to 0, which suits sums over a table that has no rows yet, such as
    // SUM(last_number) before a card number was given out.
    qint64 count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toLongLong(); }
    // Booked once with the demonstration doctor, or with the colleague.
    QString firstVisitPatientWithoutAppointments(bool ofColleague = false);
    // A weekday (Mon-Fri) after the seeded weeks, different for each caller.
    QDate freeWeekday() { return nextWeekday(QDate::currentDate().addDays(40), 1).addDays(7 * m_freeDays++); }
    void openDatabase();

    // One process for the whole run, started in initTestCase and restarted only by
    // restartKeepsDataAndResetStartsAfresh.
    DemoServerProcess m_server;
    std::unique_ptr<GatewayClient> m_demo;
    std::unique_ptr<GatewayClient> m_colleague;
    // Kept as the text the server sent at sign-in, the form in which ids travel in the calls. The
    // cases about numbers in place of texts convert it with toInt().
    QString m_demoId;
    QString m_colleagueId;
    // The lowest id among patients who already have a card (first_visit = 0). addTaskRefusals
    // takes the highest such id when it needs a different patient, so the data must hold at least
    // two of them.
    QString m_registeredPatient;
    // A second connection to the server's own database file, opened read-only. It must not keep a
    // read open across a call whose effect is to be seen, and it is closed around a restart of the
    // server.
    QSqlDatabase m_db;
    // How many days freeWeekday() has handed out. Each call moves on one week, so the days are
    // successive Mondays at least 40 days ahead: the fourth call returns the first such Monday
    // plus 21 days. firstVisitPatientWithoutAppointments also builds its surnames from this
    // number, so it must not be set back during a run.
    int m_freeDays = 0;
};

// Starts the server, opens the observer connection, signs both doctors in and learns the ids that
// the other cases use. If a check fails here, QTest skips the test functions, so they may rely on
// all of these members being set.
void DemoServerTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    // Comes after the start because a read-only SQLite connection cannot create the file: the
    // server has to have made it first.
    openDatabase();
    m_demo = std::make_unique<GatewayClient>(m_server);
    m_colleague = std::make_unique<GatewayClient>(m_server);
    const CallOutcome demoCheck = m_demo->signIn(accounts::demoLogin, accounts::demoPassword);
    QVERIFY2(demoCheck.isResult(), qPrintable(demoCheck.decodeError));
    // The id is taken from the reply and not written down as a constant, so the cases keep working
    // when the seed numbers its doctors differently.
    m_demoId = text(demoCheck.reply.result[u"user_id"]);
    const CallOutcome colleagueCheck = m_colleague->signIn(accounts::colleagueLogin, accounts::staffPassword);
    QVERIFY(colleagueCheck.isResult());
    m_colleagueId = text(colleagueCheck.reply.result[u"user_id"]);
    // The two ids must differ, or the cases that name the other doctor would be naming the caller
    // and prove nothing.
    QVERIFY(!m_demoId.isEmpty() && !m_colleagueId.isEmpty() && m_demoId != m_colleagueId);
    m_registeredPatient = scalar(QStringLiteral("SELECT MIN(id) FROM patients WHERE first_visit = 0")).toString();
    QVERIFY(!m_registeredPatient.isEmpty());
}

// QTest calls this last, also after failures, so it must cope with a server that never came up or
// has already ended.
void DemoServerTest::cleanupTestCase()
{
    // The server's own log, to read alongside any failure above.
    std::fprintf(stderr, "%s", m_server.standardError().constData());
    // The member has to let go of the connection before its name is removed; removeDatabase()
    // warns that the connection is still in use as long as a QSqlDatabase object refers to it. The
    // queries are locals of the test functions and are gone by now.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("observer"));
    // Stopping is itself a check, but only of a server that still runs: after a failed start the
    // message from initTestCase is the one that matters.
    if (m_server.isRunning())
        QVERIFY(m_server.stop());
}

void DemoServerTest::openDatabase()
{
    // A named connection leaves Qt's default one alone, and the same name is used again in
    // cleanupTestCase to remove it.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("observer"));
    m_db.setDatabaseName(m_server.databasePath());
    // Read-only, so a test can look at the data but never alter it behind the server's back.
    // Connect options take effect when the connection opens, which is why they are set before
    // open().
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(m_db.open());
}

QVariant DemoServerTest::scalar(const QString& sql, const QVariantList& values)
{
    return sqlScalar(m_db, sql, values);
}

// Books half an hour for a patient without an id, which makes the server register him, then finds
// the new row by its surname. The result is the id as text, or an empty string when the booking
// failed. QVERIFY cannot be used here, since it leaves the function with a plain return and this
// one returns a value; callers check for the empty string.
QString DemoServerTest::firstVisitPatientWithoutAppointments(bool ofColleague)
{
    // A first-visit patient is made for the purpose, so that no other test shares him.
    GatewayClient& client = ofColleague ? colleague() : demo();
    amf::Object task = taskObject(freeWeekday(), QStringLiteral("16:00"), QStringLiteral("16:30"), QString(),
                                  ofColleague ? m_colleagueId : m_demoId);
    // Read after freeWeekday() has raised the counter in the lines above, so each call gets a
    // number of its own. With the counter at 12 the surname ends in 12, and the lookup by last
    // name below can match no other patient.
    const QString last = QStringLiteral("Тестовий") + QString::number(m_freeDays);
    task.set(QStringLiteral("patient_lname"), last);
    task.set(QStringLiteral("patient_fname"), QStringLiteral("Пацієнт"));
    const CallOutcome booked = client.doctor(QStringLiteral("addTask"), {task});
    if (!booked.isResult()) {
        qWarning() << "booking a first-visit patient failed:" << booked.reply.fault.stringText();
        return {};
    }
    return scalar(QStringLiteral("SELECT id FROM patients WHERE last_name = ?"), {last}).toString();
}

void DemoServerTest::pingIsAcknowledged()
{
    // The encoder makes up the message id and hands it back with the bytes. The test needs it
    // because the answer has to name the message that it acknowledges.
    const amf::EncodedCall ping = amf::encodeCommand(amf::CommandOperation::ClientPing, 1, QString());
    const QString& messageId = ping.messageId;
    const CallOutcome outcome = demo().postPacket(ping.bytes, 1, messageId);
    QVERIFY2(outcome.isResult(), qPrintable(outcome.decodeError));
    QCOMPARE(outcome.http.contentType, QByteArrayLiteral("application/x-amf"));
    QCOMPARE(outcome.reply.messageClass, QStringLiteral("flex.messaging.messages.AcknowledgeMessage"));
    QCOMPARE(outcome.reply.correlationId, messageId);
    // The acknowledgement carries back the identifier under which this client sends its requests,
    // the same one the sign-in is bound to.
    QCOMPARE(outcome.reply.dsId, demo().clientId());
}

// A null errMsg marks the rows that must succeed, and lastName is looked at in those only. The
// last two rows fix the order of the checks: a disabled doctor learns that he is disabled (x102)
// only with the right password, and gets the same x101 as anybody else with a wrong one.
void DemoServerTest::check_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errMsg");
    QTest::addColumn<QString>("lastName");

    QTest::newRow("demonstration account")
        << accounts::demoLogin << accounts::demoPassword << QString() << QStringLiteral("Коваленко");
    QTest::newRow("colleague") << accounts::colleagueLogin << accounts::staffPassword << QString()
                               << QStringLiteral("Мельник");
    // Logins are matched regardless of case and passwords are not, as the row with the password in
    // capitals shows. That row tests something only as long as the demonstration password contains
    // a lower-case letter.
    QTest::newRow("login in other case") << accounts::demoLogin.toUpper() << accounts::demoPassword << QString()
                                         << QStringLiteral("Коваленко");
    QTest::newRow("wrong password") << accounts::demoLogin << QStringLiteral("wrong") << QStringLiteral("x101")
                                    << QString();
    QTest::newRow("password in other case")
        << accounts::demoLogin << accounts::demoPassword.toUpper() << QStringLiteral("x101") << QString();
    QTest::newRow("unknown login") << QStringLiteral("nobody") << accounts::demoPassword << QStringLiteral("x101")
                                   << QString();
    QTest::newRow("empty credentials") << QString() << QString() << QStringLiteral("x101") << QString();
    QTest::newRow("disabled doctor") << accounts::disabledLogin << accounts::staffPassword
                                     << QStringLiteral("x102") << QString();
    QTest::newRow("disabled doctor, wrong password")
        << accounts::disabledLogin << QStringLiteral("wrong") << QStringLiteral("x101") << QString();
}

void DemoServerTest::check()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, errMsg);
    QFETCH(QString, lastName);

    // A client of its own for each row, so that the failing sign-ins here never touch the one that
    // demo() stands for.
    GatewayClient client(m_server);
    const CallOutcome outcome = client.signIn(login, password);
    // Wrong credentials are an ordinary answer too, with the reason in err_msg, so a result is
    // expected in every row. A fault would mean that the call itself was refused.
    QVERIFY2(outcome.isResult(), qPrintable(outcome.decodeError + outcome.faultCode()));
    const amf::Value& user = outcome.reply.result;
    QCOMPARE(user.asObject()->className(), QStringLiteral("OrvantaMobileServiceModuleUserObject"));
    QCOMPARE(text(user[u"err_msg"]), errMsg.isNull() ? QStringLiteral("") : errMsg);
    // A refused sign-in must give away nothing about the account: the id, the names and the check
    // items are all null, whichever reason was given.
    if (!errMsg.isEmpty()) {
        for (const char16_t* field : {u"user_id", u"user_shortname", u"user_lname", u"user_fname", u"user_mname"})
            QVERIFY2(user[QStringView(field)].isNull(), qPrintable(QStringView(field).toString()));
        QVERIFY(user[u"checkItems"].isNull());
        return;
    }
    QCOMPARE(text(user[u"user_lname"]), lastName);
    QVERIFY(!text(user[u"user_fname"]).isEmpty());
    QVERIFY(!text(user[u"user_mname"]).isEmpty());
    QVERIFY(text(user[u"user_shortname"]).startsWith(lastName + u' '));
    QCOMPARE(text(user[u"checkItems"][0]), QStringLiteral("1.2.0"));
    // Lowered because one row types the login in capitals, while the lookup goes by the lower-case
    // spelling that is stored. The id must be the one of that very row, not merely of some doctor.
    QCOMPARE(text(user[u"user_id"]),
             scalar(QStringLiteral("SELECT id FROM doctors WHERE login = ?"), {login.toLower()}).toString());
}

// Takes the first record of each kind of answer and compares its class alias and its sealed member
// names with a recorded reply of a reference gateway. Values are left out of the comparison, as
// the recorded data come from another clinic.
void DemoServerTest::answersHaveTheShapeOfTheReferenceGateways()
{
    // Records travel under the same aliases with the same sealed members, in the same order.
    const QDate day = nextWeekday(QDate::currentDate().addDays(1), 2);
    const CallOutcome user = GatewayClient(m_server).signIn(accounts::demoLogin, accounts::demoPassword);
    const CallOutcome schedule =
        demo().doctor(QStringLiteral("getPatientsShedule"),
                      {m_demoId, isoDate(day), QStringLiteral("09:00"), QStringLiteral("21:00")});
    const CallOutcome rooms = demo().doctor(QStringLiteral("getRooms"));
    // The search text must match somebody in the seeded data, since the first hit is compared
    // below. It has three letters, the fewest for which a search is carried out.
    const CallOutcome search = demo().doctor(QStringLiteral("getLazyPatients"), {QStringLiteral("вич")});
    QVERIFY(user.isResult() && schedule.isResult() && rooms.isResult() && search.isResult());
    // The first part of each pair is the name of the recorded reply, the second our own record for
    // it. An empty list gives a default value here, which the isObject() check in the loop reports
    // under the fixture's name.
    const QList<std::pair<QString, amf::Value>> ours = {
        {QStringLiteral("check_ok"), user.reply.result},
        {QStringLiteral("schedule_mixed"), items(schedule.reply.result).value(0)},
        {QStringLiteral("rooms"), items(rooms.reply.result).value(0)},
        {QStringLiteral("lazy_patients"), items(search.reply.result).value(0)},
    };
    for (const auto& [fixture, value] : ours) {
        const auto decoded = amf::decodePacket(testsupport::readFixture(QStringLiteral("amfphp/%1.response.amf").arg(fixture)));
        QVERIFY(decoded && decoded->bodies.size() == 1);
        const amf::Value& body = decoded->bodies[0].value[u"body"];
        // Recorded replies hold either a list of records or, for the sign-in, a single one. Both
        // are brought down to one record.
        const amf::Value referenceRecord = body.isArray() ? body[0] : body;
        QVERIFY2(value.isObject(), qPrintable(fixture));
        QCOMPARE(value.asObject()->className(), referenceRecord.asObject()->className());
        QCOMPARE(sealedNames(value), sealedNames(referenceRecord));
        // A dynamic object could carry further members beside the sealed ones and still have the
        // same list of sealed names, so the comparison above would not notice them.
        QVERIFY(!value.asObject()->isDynamic());
    }
    // Workplaces are nested in a room, out of reach of the loop above, so their alias is checked
    // by name.
    const amf::Value room = items(rooms.reply.result).value(0);
    QCOMPARE(room[u"workplaces"][0].asObject()->className(), QStringLiteral("OrvantaMobileDoctorService_WPlace"));
}

// One row for each operation, with arguments of the form the operation takes, so that the refusal
// is owed to the missing sign-in. The doctor and patient ids are plain literals: the caller is
// turned away whether or not they exist.
void DemoServerTest::doctorServiceNeedsSignIn_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Args>("arguments");
    const QString tomorrow = isoDate(QDate::currentDate().addDays(1));
    QTest::newRow("getPatientsShedule") << QStringLiteral(
        "getPatientsShedule") << Args{QStringLiteral("11"), tomorrow, QStringLiteral("09:00"), QStringLiteral("21:00")};
    QTest::newRow("getLazyPatients") << QStringLiteral("getLazyPatients") << Args{QStringLiteral("шев")};
    QTest::newRow("getRooms") << QStringLiteral("getRooms") << Args{};
    QTest::newRow("addTask") << QStringLiteral("addTask")
                             << Args{taskObject(QDate::currentDate().addDays(90), QStringLiteral("9:00"),
                                                QStringLiteral("9:30"), QStringLiteral("3001"), QStringLiteral("11"))};
    QTest::newRow("deletePatients") << QStringLiteral("deletePatients")
                                    << Args{QStringLiteral(""), QStringLiteral("11"), QStringLiteral("90001")};
    QTest::newRow("getNextPatientCardNumber") << QStringLiteral("getNextPatientCardNumber") << Args{2025};
    QTest::newRow("createPatientCard") << QStringLiteral("createPatientCard")
                                       << Args{cardObject(QStringLiteral("3003"), QStringLiteral("2025-9999"))};
    QTest::newRow("registerTypes") << QStringLiteral("registerTypes") << Args{};
}

// Tries each operation from three clients that are not signed in: one the server has never seen,
// one that sends no identifier, and one whose sign-in failed. All three must get
// Client.Authentication, and the database must look the same afterwards.
void DemoServerTest::doctorServiceNeedsSignIn()
{
    QFETCH(QString, operation);
    QFETCH(Args, arguments);

    // The three numbers cover what the operations could change: bookings and deletions show in the
    // appointments, a card number given out shows in the counters, and a card made for a
    // first-visit patient raises the number of patients who have one.
    const qint64 appointments = count(QStringLiteral("SELECT COUNT(*) FROM appointments"));
    const qint64 counters = count(QStringLiteral("SELECT SUM(last_number) FROM card_counters"));
    const qint64 cards = count(QStringLiteral("SELECT COUNT(*) FROM patients WHERE first_visit = 0"));

    // The identifier is new to the server. The fault has to carry a message for the user but no
    // detail text.
    GatewayClient stranger(m_server);
    const CallOutcome unknownClient = stranger.doctor(operation, arguments);
    QVERIFY(unknownClient.isFault());
    QCOMPARE(unknownClient.faultCode(), QStringLiteral("Client.Authentication"));
    QCOMPARE(unknownClient.reply.fault.detailText(), QString());
    QVERIFY(!unknownClient.reply.fault.stringText().isEmpty());

    // Without an identifier a sign-in would bind nothing: it is refused rather than answered as done.
    GatewayClient anonymous(m_server, QString());
    QCOMPARE(anonymous.signIn(accounts::demoLogin, accounts::demoPassword).faultCode(),
             QStringLiteral("Client.Request"));
    const CallOutcome withoutId = anonymous.doctor(operation, arguments);
    QVERIFY(withoutId.isFault());
    QCOMPARE(withoutId.faultCode(), QStringLiteral("Client.Authentication"));

    GatewayClient failed(m_server);
    // The wrong password still gives a result, with the reason inside it. What matters is the next
    // line: having tried to sign in counts for nothing.
    QVERIFY(failed.signIn(accounts::demoLogin, QStringLiteral("wrong")).isResult());
    QCOMPARE(failed.doctor(operation, arguments).faultCode(), QStringLiteral("Client.Authentication"));
    // Its right password clears the failure, so that the cases together stay below the lock.
    QVERIFY(failed.signIn(accounts::demoLogin, accounts::demoPassword).isResult());

    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments")), appointments);
    QCOMPARE(count(QStringLiteral("SELECT SUM(last_number) FROM card_counters")), counters);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM patients WHERE first_visit = 0")), cards);
}

void DemoServerTest::namingAnotherDoctorIsDenied_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("getPatientsShedule") << QStringLiteral("getPatientsShedule");
    QTest::newRow("addTask") << QStringLiteral("addTask");
    QTest::newRow("deletePatients") << QStringLiteral("deletePatients");
}

// The demonstration doctor signs his own calls but names the colleague in them. Each call is
// otherwise in order, so Client.Authorization can only come from the doctor id.
void DemoServerTest::namingAnotherDoctorIsDenied()
{
    QFETCH(QString, operation);
    // A real appointment of the colleague, so that a refusal to delete it cannot be explained by
    // the appointment not existing. Its survival is checked by id at the end, beside the total.
    const QString theirTask =
        scalar(QStringLiteral("SELECT MAX(id) FROM appointments WHERE doctor_id = ?"), {m_colleagueId}).toString();
    QVERIFY(!theirTask.isEmpty());
    Args arguments;
    if (operation == u"getPatientsShedule")
        arguments = {m_colleagueId, isoDate(QDate::currentDate()), QStringLiteral("09:00"), QStringLiteral("21:00")};
    else if (operation == u"addTask")
        arguments = {taskObject(freeWeekday(), QStringLiteral("10:00"), QStringLiteral("10:30"), m_registeredPatient,
                                m_colleagueId, QStringLiteral("3"), QStringLiteral("31"))};
    else
        arguments = {QStringLiteral(""), m_colleagueId, theirTask};

    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM appointments"));
    const CallOutcome outcome = demo().doctor(operation, arguments);
    QVERIFY(outcome.isFault());
    QCOMPARE(outcome.faultCode(), QStringLiteral("Client.Authorization"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments")), before);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE id = ?"), {theirTask}), 1);
}

// Follows one client identifier through a series of sign-ins. The steps build on each other: each
// starts from the binding that the step before has left, so they cannot be reordered or dropped
// one by one.
void DemoServerTest::signInBindingFollowsTheLastCheck()
{
    GatewayClient client(m_server);
    const Args demoDay = {m_demoId, isoDate(QDate::currentDate()), QStringLiteral("09:00"), QStringLiteral("21:00")};
    const Args colleagueDay = {m_colleagueId, isoDate(QDate::currentDate()), QStringLiteral("09:00"),
                               QStringLiteral("21:00")};

    QVERIFY(client.signIn(accounts::demoLogin, accounts::demoPassword).isResult());
    QVERIFY(client.doctor(QStringLiteral("getPatientsShedule"), demoDay).isResult());

    // Another login on the same installation replaces the doctor.
    QVERIFY(client.signIn(accounts::colleagueLogin, accounts::staffPassword).isResult());
    // The fault is Client.Authorization and not Client.Authentication: the client is still signed
    // in, but as the colleague, and may no longer ask for the first doctor's day.
    QCOMPARE(client.doctor(QStringLiteral("getPatientsShedule"), demoDay).faultCode(),
             QStringLiteral("Client.Authorization"));
    QVERIFY(client.doctor(QStringLiteral("getPatientsShedule"), colleagueDay).isResult());

    // A failed sign-in leaves the binding as it was (anyone knowing the identifier could send
    // one); a denied one, whose password was right, ends it.
    QVERIFY(client.signIn(accounts::colleagueLogin, QStringLiteral("wrong")).isResult());
    QVERIFY(client.doctor(QStringLiteral("getPatientsShedule"), colleagueDay).isResult());
    QVERIFY(client.signIn(accounts::demoLogin, accounts::demoPassword).isResult());
    QVERIFY(client.doctor(QStringLiteral("getRooms")).isResult());
    // The password is right but the account is disabled, so the answer is x102 and the earlier
    // sign-in ends. The same call that succeeded one line before now gets Client.Authentication.
    QCOMPARE(text(client.signIn(accounts::disabledLogin, accounts::staffPassword).reply.result[u"err_msg"]),
             QStringLiteral("x102"));
    QCOMPARE(client.doctor(QStringLiteral("getRooms")).faultCode(), QStringLiteral("Client.Authentication"));

    // Other installations keep their own binding throughout.
    QVERIFY(demo().doctor(QStringLiteral("getPatientsShedule"), demoDay).isResult());
}

void DemoServerTest::sessionsTakeOnlyTheCanonicalIdAndEndAtLogout()
{
    GatewayClient client(m_server);
    QVERIFY(client.signIn(accounts::demoLogin, accounts::demoPassword).isResult());
    const QString id = client.clientId();
    // Close relatives of the signed-in identifier: other case, in braces, with a letter added,
    // with an escaped zero added. None may be taken for the original, so the comparison has to be
    // exact. The first is a different text only if the identifier contains a capital letter.
    for (const QString& other : {id.toLower(), u'{' + id + u'}', id + u'x', id + QStringLiteral("%00")}) {
        client.setClientId(other);
        QCOMPARE(client.doctor(QStringLiteral("getRooms")).faultCode(), QStringLiteral("Client.Authentication"));
    }
    // Back to the identifier that was signed in, which the refused calls above must not have
    // affected.
    client.setClientId(id);
    // A wrong password sent with the identifier does not sign its installation out.
    GatewayClient stranger(m_server, id);
    QVERIFY(stranger.signIn(accounts::demoLogin, QStringLiteral("wrong")).isResult());
    QVERIFY(client.doctor(QStringLiteral("getRooms")).isResult());

    // The app's sign-out, as its channel encodes it, ends the sign-in at once.
    const amf::EncodedCall logout = amf::encodeCommand(amf::CommandOperation::Logout, 1, QString());
    QVERIFY(client.postPacket(logout.bytes, logout.responseIndex, logout.messageId).isResult());
    QCOMPARE(client.doctor(QStringLiteral("getRooms")).faultCode(), QStringLiteral("Client.Authentication"));
}

// Counts for each minute of the day how many schedule entries cover it. Within the asked hours
// that number must be exactly 1: a 0 would be a gap in the schedule and a 2 two entries at the
// same time.
void DemoServerTest::scheduleCoversTheWorkingDay()
{
    // Each day of the seeded weeks: the asked hours are covered exactly once by appointments and
    // free slots, in time order.
    for (int offset = -7; offset <= 7; ++offset) {
        const QDate day = QDate::currentDate().addDays(offset);
        const CallOutcome outcome =
            demo().doctor(QStringLiteral("getPatientsShedule"),
                          {m_demoId, isoDate(day), QStringLiteral("09:00"), QStringLiteral("21:00")});
        QVERIFY2(outcome.isResult(), qPrintable(outcome.faultCode()));
        const QList<amf::Value> entries = items(outcome.reply.result);

        // The asked hours are the doctor's working day.
        QList<int> cover(24 * 60, 0);
        // Holds true for the minutes 540 to 1259. The end is exclusive, as it is for the entries:
        // a slot ending at 21:00 covers minute 1259 last.
        QList<bool> working(24 * 60, false);
        for (int m = 9 * 60; m < 21 * 60; ++m)
            working[m] = true;

        // Starts at 0 and not at 9:00, because an appointment that begins before the asked hours
        // is shown whole. A time that could not be read is -1 and fails the first comparison.
        int previousEnd = 0;
        int appointments = 0;
        for (const amf::Value& entry : entries) {
            QCOMPARE(entry.asObject()->className(), QStringLiteral("OrvantaMobileDoctorService_TaskPatient"));
            const int start = minutes(text(entry[u"task_startTime"]));
            const int end = minutes(text(entry[u"task_endTime"]));
            // This one condition demands both time order and no overlap. An entry may begin at the
            // very minute at which the previous one ended.
            QVERIFY2(start >= previousEnd, qPrintable(isoDate(day) + u' ' + text(entry[u"task_startTime"])));
            QVERIFY(end > start);
            QCOMPARE(entry[u"task_interval_minutes"].toInteger(), qint64(end - start));
            QCOMPARE(text(entry[u"task_range"]),
                     text(entry[u"task_startTime"]) + QStringLiteral(" - ") + text(entry[u"task_endTime"]));
            previousEnd = end;
            for (int m = start; m < end; ++m)
                ++cover[m];
            // is_plus_object tells the two kinds of entry apart: 1 is an appointment with its
            // patient, 0 a free slot without task and patient ids.
            if (entry[u"is_plus_object"].toInteger() == 1) {
                ++appointments;
                for (const QString& field : taskPatientFields) {
                    if (field != u"task_interval_minutes" && field != u"patient_primaryflag" && field != u"patient_sex"
                        && field != u"is_plus_object") {
                        QVERIFY2(entry[field].isString(), qPrintable(field));
                    }
                }
                QVERIFY(!text(entry[u"task_id"]).isEmpty());
                // The full name is the three parts joined by blanks, and simplified() takes out
                // the blank that a missing part would leave: "Гнатюк", "Ярина" and an empty third
                // part give "Гнатюк Ярина".
                QCOMPARE(text(entry[u"patient_fio"]),
                         QStringList({text(entry[u"patient_lname"]), text(entry[u"patient_fname"]),
                                      text(entry[u"patient_sname"])})
                             .join(u' ')
                             .simplified());
                // The flag and the card number must agree: 0 goes with an empty number, which is a
                // patient still on a first visit, and any other value goes with a number.
                QCOMPARE(entry[u"patient_primaryflag"].toInteger() == 0,
                         text(entry[u"patient_fullcardnumber"]).isEmpty());
            } else {
                QCOMPARE(entry[u"is_plus_object"].toInteger(), 0);
                QVERIFY(entry[u"task_id"].isNull());
                QVERIFY(entry[u"patient_id"].isNull());
                // Only free slots are held to the asked hours; appointments may reach out of them
                // at either end, so they are not checked here.
                for (int m = start; m < end; ++m)
                    QVERIFY2(working[m], "a free slot outside the asked hours");
            }
        }
        for (int m = 0; m < 24 * 60; ++m) {
            if (working[m])
                QVERIFY2(cover[m] == 1, qPrintable(QStringLiteral("%1 minute %2").arg(isoDate(day)).arg(m)));
        }
        // Counts in the database the appointments that touch the window of 540 to 1260 minutes.
        // Both comparisons are strict, so one that ends at 9:00 sharp or begins at 21:00 sharp is
        // not expected in the answer.
        QCOMPARE(appointments,
                 int(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE doctor_id = ? AND day = ?"
                                          " AND start_minute < 1260 AND end_minute > 540"),
                           {m_demoId, isoDate(day)})));
    }
}

// Starts from a day without appointments, which must be a single free slot, and books 45 minutes
// in it. The slot must then split into a part before and a part after, with the appointment
// between them.
void DemoServerTest::scheduleOfAnEmptyDayAndAfterBooking()
{
    const QDate day = freeWeekday();
    const Args ask = {m_demoId, isoDate(day), QStringLiteral("09:00"), QStringLiteral("21:00")};
    // Writes each entry as its kind and its range, so a whole day can be compared in one step: "1
    // 10:00 - 10:45" is an appointment, "0 9:00 - 10:00" a free slot. The hours come back without
    // a leading zero even though "09:00" was asked.
    const auto ranges = [](const CallOutcome& outcome) {
        QStringList list;
        for (const amf::Value& entry : items(outcome.reply.result))
            list << QString::number(entry[u"is_plus_object"].toInteger()) + u' ' + text(entry[u"task_range"]);
        return list;
    };
    QCOMPARE(ranges(demo().doctor(QStringLiteral("getPatientsShedule"), ask)),
             QStringList({QStringLiteral("0 9:00 - 21:00")}));

    amf::Object task = taskObject(day, QStringLiteral("10:00"), QStringLiteral("10:45"), m_registeredPatient, m_demoId);
    task.set(QStringLiteral("task_cm"), QStringLiteral("Повторний візит"));
    QVERIFY(demo().doctor(QStringLiteral("addTask"), {task}).isResult());

    const CallOutcome after = demo().doctor(QStringLiteral("getPatientsShedule"), ask);
    QCOMPARE(ranges(after),
             QStringList({QStringLiteral("0 9:00 - 10:00"), QStringLiteral("1 10:00 - 10:45"),
                          QStringLiteral("0 10:45 - 21:00")}));
    // The middle one of the three entries just compared, so the index is known to exist.
    const amf::Value booked = after.reply.result[1];
    QCOMPARE(text(booked[u"patient_id"]), m_registeredPatient);
    QCOMPARE(text(booked[u"task_workdescription"]), QStringLiteral("Пломба 26"));
    QCOMPARE(text(booked[u"task_comment"]), QStringLiteral("Повторний візит"));
    QCOMPARE(booked[u"task_interval_minutes"].toInteger(), 45);

    // The patient's part of the entry is compared with his row in the database, so the case does
    // not depend on which patient the seed put first.
    QSqlQuery patient(m_db);
    QVERIFY(patient.prepare(QStringLiteral("SELECT last_name, first_name, middle_name, card_number, phone, mobile,"
                                           " birthday, sex, notes FROM patients WHERE id = ?")));
    patient.addBindValue(m_registeredPatient);
    QVERIFY(patient.exec() && patient.next());
    QCOMPARE(text(booked[u"patient_lname"]), patient.value(0).toString());
    QCOMPARE(text(booked[u"patient_fname"]), patient.value(1).toString());
    QCOMPARE(text(booked[u"patient_sname"]), patient.value(2).toString());
    QCOMPARE(text(booked[u"patient_fullcardnumber"]), patient.value(3).toString());
    QCOMPARE(booked[u"patient_primaryflag"].toInteger(), 1);
    QCOMPARE(text(booked[u"patient_phone"]), patient.value(4).toString());
    QCOMPARE(text(booked[u"patient_mobile"]), patient.value(5).toString());
    QCOMPARE(text(booked[u"patient_birthday"]), patient.value(6).toString());
    QCOMPARE(booked[u"patient_sex"].toInteger(), patient.value(7).toLongLong());
    QCOMPARE(text(booked[u"patient_notes"]), patient.value(8).toString());
    const QDate born = QDate::fromString(patient.value(6).toString(), Qt::ISODate);
    // A patient may have no birthday on file, and then there is no age to expect.
    if (born.isValid()) {
        const QDate today = QDate::currentDate();
        // A year is taken off while this year's birthday is still to come. For 1990-04-17 the
        // difference in 2025 is 35: on April 16 the age is 34, on April 17 it is 35.
        const int age = today.year() - born.year()
            - ((today.month() < born.month() || (today.month() == born.month() && today.day() < born.day())) ? 1 : 0);
        QCOMPARE(text(booked[u"patient_ages"]), QString::number(age));
    }
}

void DemoServerTest::scheduleWindowAndTimeForms()
{
    // A Wednesday within the coming seven days, inside the seeded weeks, so that there are
    // appointments for the windows to cut across.
    const QDate day = nextWeekday(QDate::currentDate().addDays(1), 3);
    const auto ask = [&](const QString& start, const QString& end) {
        return demo().doctor(QStringLiteral("getPatientsShedule"), {m_demoId, isoDate(day), start, end});
    };
    const CallOutcome padded = ask(QStringLiteral("09:00"), QStringLiteral("21:00"));
    const CallOutcome bare = ask(QStringLiteral("9:00"), QStringLiteral("21:00"));
    QVERIFY(padded.isResult() && bare.isResult());
    // Compared as JSON text, which takes in each nested member of every entry in one go.
    QCOMPARE(QJsonDocument(amf::toJson(bare.reply.result).toArray()).toJson(),
             QJsonDocument(amf::toJson(padded.reply.result).toArray()).toJson());

    // A narrower window: free slots are cut to it, appointments that reach into it stay whole.
    const CallOutcome narrow = ask(QStringLiteral("10:15"), QStringLiteral("12:00"));
    QVERIFY(narrow.isResult());
    for (const amf::Value& entry : items(narrow.reply.result)) {
        const int start = minutes(text(entry[u"task_startTime"]));
        const int end = minutes(text(entry[u"task_endTime"]));
        // An entry belongs to the window only if it shares some time with it: it must begin before
        // 12:00 (720) and end after 10:15 (615). An appointment ending at 10:15 exactly must be
        // left out.
        QVERIFY(start < 12 * 60 && end > 10 * 60 + 15);
        if (entry[u"is_plus_object"].toInteger() != 1)
            QVERIFY(start >= 10 * 60 + 15 && end <= 12 * 60);
    }
    // An appointment that starts before the asked hours is shown whole; the free time follows it.
    const QDate early = freeWeekday();
    QVERIFY(
        demo()
            .doctor(QStringLiteral("addTask"),
                    {taskObject(early, QStringLiteral("8:30"), QStringLiteral("9:30"), m_registeredPatient, m_demoId)})
            .isResult());
    const CallOutcome overlap =
        demo().doctor(QStringLiteral("getPatientsShedule"),
                      {m_demoId, isoDate(early), QStringLiteral("9:00"), QStringLiteral("12:00")});
    QStringList ranges;
    for (const amf::Value& entry : items(overlap.reply.result))
        ranges << text(entry[u"task_range"]);
    // The appointment of 8:30 to 9:30 keeps its real start although only 9:00 onwards was asked,
    // and the free time begins at its end, not at 9:00.
    QCOMPARE(ranges, QStringList({QStringLiteral("8:30 - 9:30"), QStringLiteral("9:30 - 12:00")}));
}

// A null first argument stands for the signed-in doctor's id, which the test fills in, so each row
// shows only what is wrong with it. The last row brings its own bad id and keeps it.
void DemoServerTest::scheduleRefusesBadArguments_data()
{
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<QString>("faultCode");
    const QString day = isoDate(QDate::currentDate());
    QTest::newRow("end before start") << Args{QString(), day, QStringLiteral("21:00"), QStringLiteral("09:00")}
                                      << QStringLiteral("Client.Argument");
    // The two spellings mean the same minute, so the window is empty. Times have to be compared as
    // times: as texts, "9:00" and "09:00" differ.
    QTest::newRow("end equals start") << Args{QString(), day, QStringLiteral("9:00"), QStringLiteral("09:00")}
                                      << QStringLiteral("Client.Argument");
    QTest::newRow("hour only") << Args{QString(), day, QStringLiteral("9"), QStringLiteral("21:00")}
                               << QStringLiteral("Client.Argument");
    QTest::newRow("minutes out of range")
        << Args{QString(), day, QStringLiteral("9:60"), QStringLiteral("21:00")} << QStringLiteral("Client.Argument");
    QTest::newRow("impossible date") << Args{QString(), QStringLiteral("2025-02-30"), QStringLiteral("9:00"),
                                             QStringLiteral("21:00")}
                                     << QStringLiteral("Client.Argument");
    QTest::newRow("date in another form")
        << Args{QString(), QStringLiteral("05.03.2025"), QStringLiteral("9:00"), QStringLiteral("21:00")}
        << QStringLiteral("Client.Argument");
    QTest::newRow("object for a time") << Args{QString(), day, amf::Object(), QStringLiteral("21:00")}
                                       << QStringLiteral("Client.Argument");
    QTest::newRow("three arguments") << Args{QString(), day, QStringLiteral("9:00")}
                                     << QStringLiteral("Client.Argument");
    QTest::newRow("doctor id no number") << Args{QStringLiteral("abc"), day, QStringLiteral("9:00"),
                                                 QStringLiteral("21:00")}
                                         << QStringLiteral("Client.Argument");
}

void DemoServerTest::scheduleRefusesBadArguments()
{
    QFETCH(Args, arguments);
    QFETCH(QString, faultCode);
    // Asks for null and not merely for empty, since null is what the table uses as the mark for
    // "put the caller's id here".
    if (arguments[0].isString() && arguments[0].asString().isNull())
        arguments[0] = m_demoId;
    const CallOutcome outcome = demo().doctor(QStringLiteral("getPatientsShedule"), arguments);
    QVERIFY(outcome.isFault());
    QCOMPARE(outcome.faultCode(), faultCode);
    QCOMPARE(outcome.reply.messageClass, QStringLiteral("flex.messaging.messages.ErrorMessage"));
}

void DemoServerTest::lazyPatientsMatchAnyCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("lower-case Cyrillic") << QStringLiteral("Шевчук") << QStringLiteral("шевч");
    QTest::newRow("upper-case Cyrillic") << QStringLiteral("Шевчук") << QStringLiteral("ШЕВЧ");
    QTest::newRow("Ukrainian letters") << QStringLiteral("Їжакевич") << QStringLiteral("їжак");
    QTest::newRow("Ukrainian upper-case") << QStringLiteral("Ґудзь") << QStringLiteral("ҐУДЗ");
    QTest::newRow("Latin") << QStringLiteral("McAllister") << QStringLiteral("mcall");
    // The name is stored with the plain apostrophe and typed with the typographic one that many
    // keyboards insert; the search has to treat both as the same letter.
    QTest::newRow("apostrophe variants") << QStringLiteral("Мар'янович") << QStringLiteral("мар\u2019ян");
    // The typed text runs from the surname into the first name, which the test sets to the same
    // word for each patient it registers.
    QTest::newRow("across name parts") << QStringLiteral("Бережна") << QStringLiteral("бережна пацієнт");
}

void DemoServerTest::lazyPatientsMatchAnyCase()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    amf::Object task = taskObject(freeWeekday(), QStringLiteral("17:00"), QStringLiteral("17:30"), QString(), m_demoId);
    task.set(QStringLiteral("patient_lname"), stored);
    task.set(QStringLiteral("patient_fname"), QStringLiteral("Пацієнт"));
    QVERIFY(demo().doctor(QStringLiteral("addTask"), {task}).isResult());
    // The highest id, because two rows register the same surname with the same first name and the
    // later patient is the one this row has just made.
    const QString id = scalar(QStringLiteral("SELECT MAX(id) FROM patients WHERE last_name = ? AND first_name = ?"),
                              {stored, QStringLiteral("Пацієнт")})
                           .toString();

    const CallOutcome outcome = demo().doctor(QStringLiteral("getLazyPatients"), {typed});
    QVERIFY(outcome.isResult());
    QStringList ids;
    for (const amf::Value& hit : items(outcome.reply.result)) {
        QCOMPARE(hit.asObject()->className(), QStringLiteral("OrvantaMobileDoctorService_LazyPatient"));
        ids << text(hit[u"patient_id"]);
        // Other patients may match as well, from the seed or from earlier cases, so the exact name
        // is checked only on the patient made here. He has no patronymic, hence the two-part name.
        if (ids.last() == id)
            QCOMPARE(text(hit[u"patient_fio"]), stored + QStringLiteral(" Пацієнт"));
    }
    QVERIFY2(ids.contains(id), qPrintable(ids.join(u',')));
}

void DemoServerTest::lazyPatientsAreCapped()
{
    // More than fifty patients share a name: fifty come, in the clinic's alphabetical order.
    const QDate day = freeWeekday();
    // Appointments of ten minutes from 8:00 on, one straight after the other: the last, with i =
    // 55, runs from 17:10 to 17:20. They fit in one day and do not overlap, so none is refused as
    // a conflict.
    for (int i = 0; i < 56; ++i) {
        const int start = 8 * 60 + 10 * i;
        // Hours are written plainly and minutes with two digits: 490 becomes "8:10" and 600
        // becomes "10:00".
        const auto time = [](int minutes) {
            return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
        };
        amf::Object task = taskObject(day, time(start), time(start + 10), QString(), m_demoId);
        task.set(QStringLiteral("patient_lname"), QStringLiteral("Капустенко"));
        // Runs through 32 capital letters and begins again at i = 32, so some patients share
        // surname and first name. The number set as patronymic still tells them apart.
        task.set(QStringLiteral("patient_fname"), QStringLiteral("Пацієнт%1").arg(QChar(u'А' + i % 32)));
        task.set(QStringLiteral("patient_sname"), QString::number(i));
        QVERIFY(demo().doctor(QStringLiteral("addTask"), {task}).isResult());
    }
    const CallOutcome outcome = demo().doctor(QStringLiteral("getLazyPatients"), {QStringLiteral("КАПУСТ")});
    QVERIFY(outcome.isResult());
    const QList<amf::Value> hits = items(outcome.reply.result);
    QCOMPARE(hits.size(), 50);
    // Compares by Ukrainian rules without regard to case, since plain comparison by code point
    // would put letters such as "І" and "Ї" out of their alphabetical place. Equal neighbours are
    // allowed.
    QCollator collator(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype i = 1; i < hits.size(); ++i)
        QVERIFY(collator.compare(text(hits[i - 1][u"patient_fio"]), text(hits[i][u"patient_fio"])) <= 0);

    const CallOutcome none = demo().doctor(QStringLiteral("getLazyPatients"), {QStringLiteral("zzzqx")});
    QVERIFY(none.isResult());
    QCOMPARE(items(none.reply.result).size(), 0);
    // Blanks alone are answered with an empty list, whereas one or two letters are refused as a
    // bad argument. Blanks do not count as letters either: " к о " is refused like "ко".
    const CallOutcome blank = demo().doctor(QStringLiteral("getLazyPatients"), {QStringLiteral("   ")});
    QVERIFY(blank.isResult());
    QCOMPARE(items(blank.reply.result).size(), 0);
    // The app asks from three letters on; fewer would match most of the clinic.
    for (const QString& few : {QStringLiteral("о"), QStringLiteral("ко"), QStringLiteral(" к о ")})
        QCOMPARE(demo().doctor(QStringLiteral("getLazyPatients"), {few}).faultCode(),
                 QStringLiteral("Client.Argument"));
}

// Checks the answer against the tables in both directions: the counts show that nothing is left
// out, and the lookup of each place by id, room and name shows that nothing stands under the wrong
// room.
void DemoServerTest::rooms()
{
    const CallOutcome outcome = demo().doctor(QStringLiteral("getRooms"));
    QVERIFY(outcome.isResult());
    const QList<amf::Value> rooms = items(outcome.reply.result);
    QCOMPARE(rooms.size(), int(count(QStringLiteral("SELECT COUNT(*) FROM rooms"))));
    // The number of rooms in the seeded data. A change to the seed has to be followed here.
    QCOMPARE(rooms.size(), 4);
    for (const amf::Value& room : rooms) {
        QCOMPARE(room.asObject()->className(), QStringLiteral("OrvantaMobileDoctorService_Room"));
        QVERIFY(!text(room[u"room_number"]).isEmpty() && !text(room[u"room_name"]).isEmpty());
        const QList<amf::Value> places = items(room[u"workplaces"]);
        QVERIFY(!places.isEmpty());
        QCOMPARE(
            places.size(),
            int(count(QStringLiteral("SELECT COUNT(*) FROM workplaces WHERE room_id = ?"), {text(room[u"room_id"])})));
        for (const amf::Value& place : places) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM workplaces WHERE id = ? AND room_id = ? AND name = ?"),
                           {text(place[u"workplace_id"]), text(room[u"room_id"]), text(place[u"workplace_name"])}),
                     1);
        }
    }
}

void DemoServerTest::addTaskBooksARegisteredPatient()
{
    const QDate day = freeWeekday();
    amf::Object task = taskObject(day, QStringLiteral("9:05"), QStringLiteral("9:50"), m_registeredPatient, m_demoId);
    task.set(QStringLiteral("task_cm"), QStringLiteral("Прийде з дитиною"));
    const CallOutcome outcome = demo().doctor(QStringLiteral("addTask"), {task});
    QVERIFY2(outcome.isResult(), qPrintable(outcome.reply.fault.stringText()));
    QCOMPARE(outcome.reply.result, amf::Value(true));

    QSqlQuery row(m_db);
    QVERIFY(
        row.prepare(QStringLiteral("SELECT patient_id, room_id, workplace_id, start_minute, end_minute,"
                                   " work_description, comment FROM appointments WHERE doctor_id = ? AND day = ?")));
    // The day is new to this doctor, so doctor and day alone find the booking. The missing second
    // row at the end shows that the call booked once.
    row.addBindValue(m_demoId);
    row.addBindValue(isoDate(day));
    QVERIFY(row.exec() && row.next());
    QCOMPARE(row.value(0).toString(), m_registeredPatient);
    QCOMPARE(row.value(1).toInt(), 1);
    QCOMPARE(row.value(2).toInt(), 11);
    // Times are stored as minutes from midnight: 9:05 is 545 and 9:50 is 590.
    QCOMPARE(row.value(3).toInt(), 9 * 60 + 5);
    QCOMPARE(row.value(4).toInt(), 9 * 60 + 50);
    QCOMPARE(row.value(5).toString(), QStringLiteral("Пломба 26"));
    QCOMPARE(row.value(6).toString(), QStringLiteral("Прийде з дитиною"));
    QVERIFY(!row.next());
}

void DemoServerTest::addTaskRegistersAFirstVisitPatient()
{
    const QDate day = freeWeekday();
    // The patients are counted before the booking, because earlier cases have added some and the
    // total is not fixed.
    const qint64 patientsBefore = count(QStringLiteral("SELECT COUNT(*) FROM patients"));
    amf::Object task = taskObject(day, QStringLiteral("11:00"), QStringLiteral("11:30"), QString(), m_demoId);
    task.set(QStringLiteral("patient_lname"), QStringLiteral("Вакуленко"));
    task.set(QStringLiteral("patient_fname"), QStringLiteral("Соломія"));
    task.set(QStringLiteral("patient_sname"), QStringLiteral("Ігорівна"));
    task.set(QStringLiteral("patient_phone"), QStringLiteral("380501234567"));
    task.set(QStringLiteral("task_wd"), QStringLiteral("Первинна консультація"));
    QVERIFY(demo().doctor(QStringLiteral("addTask"), {task}).isResult());

    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM patients")), patientsBefore + 1);
    QSqlQuery patient(m_db);
    QVERIFY(patient.prepare(QStringLiteral("SELECT id, first_name, middle_name, phone, first_visit, card_number"
                                           " FROM patients WHERE last_name = ?")));
    // The surname is looked up alone, so no other case and no seeded patient may use it.
    patient.addBindValue(QStringLiteral("Вакуленко"));
    QVERIFY(patient.exec() && patient.next());
    QCOMPARE(patient.value(1).toString(), QStringLiteral("Соломія"));
    QCOMPARE(patient.value(2).toString(), QStringLiteral("Ігорівна"));
    QCOMPARE(patient.value(3).toString(), QStringLiteral("380501234567"));
    QCOMPARE(patient.value(4).toInt(), 1);
    // No card number yet is stored as NULL, not as empty text, and first_visit is 1. In the
    // schedule the same state appears as the flag 0 with an empty number, which the loop below
    // checks.
    QVERIFY(patient.value(5).isNull());

    const CallOutcome schedule =
        demo().doctor(QStringLiteral("getPatientsShedule"),
                      {m_demoId, isoDate(day), QStringLiteral("9:00"), QStringLiteral("21:00")});
    bool found = false;
    for (const amf::Value& entry : items(schedule.reply.result)) {
        if (text(entry[u"patient_id"]) == patient.value(0).toString()) {
            found = true;
            QCOMPARE(entry[u"patient_primaryflag"].toInteger(), 0);
            QCOMPARE(text(entry[u"patient_fullcardnumber"]), QStringLiteral(""));
            QCOMPARE(text(entry[u"patient_fio"]), QStringLiteral("Вакуленко Соломія Ігорівна"));
        }
    }
    QVERIFY(found);
}

// Each row starts from a copy of the appointment already on that day, same time, room, workplace
// and patient, and changes it through its edit. An unchanged copy would clash on several grounds,
// so rows about one conflict move the others out of the way: another workplace, another patient or
// the other doctor.
void DemoServerTest::addTaskRefusals_data()
{
    QTest::addColumn<TaskEdit>("edit");
    QTest::addColumn<bool>("asColleague");
    QTest::addColumn<bool>("otherPatient");  // so that only the conflict under test can refuse
    QTest::addColumn<QString>("faultCode");

    // Captures its arguments by value, because the edit is run by the test long after this
    // function has returned.
    const auto set = [](const QString& field, const amf::Value& value) {
        return TaskEdit([field, value](amf::Object& task) { task.set(field, value); });
    };
    const auto times = [](const QString& begin, const QString& end) {
        return TaskEdit([begin, end](amf::Object& task) {
            task.set(QStringLiteral("task_begin"), begin);
            task.set(QStringLiteral("task_end"), end);
        });
    };
    // The day holds the demonstration doctor's appointment 10:00-10:30 in room 1, workplace 11.
    QTest::newRow("overlaps the doctor's appointment elsewhere") << TaskEdit([](amf::Object& task) {
        task.set(QStringLiteral("task_begin"), QStringLiteral("10:15"));
        task.set(QStringLiteral("task_end"), QStringLiteral("10:45"));
        task.set(QStringLiteral("task_workplace_id"), QStringLiteral("12"));
    }) << false << true << QStringLiteral("Client.Conflict");
    QTest::newRow("encloses the doctor's appointment") << TaskEdit([](amf::Object& task) {
        task.set(QStringLiteral("task_begin"), QStringLiteral("9:30"));
        task.set(QStringLiteral("task_end"), QStringLiteral("11:00"));
        task.set(QStringLiteral("task_workplace_id"), QStringLiteral("12"));
    }) << false << true << QStringLiteral("Client.Conflict");
    // The empty edit leaves the time and workplace 11 as they are. Doctor and patient are both
    // different, so the place alone is taken twice.
    QTest::newRow("same workplace, another doctor") << TaskEdit() << true << true << QStringLiteral("Client.Conflict");
    // Moved to room 3 and workplace 31, and booked by the colleague: only the patient would have
    // to be in two places at once.
    QTest::newRow("same patient, another doctor") << TaskEdit([](amf::Object& task) {
        task.set(QStringLiteral("task_room_id"), QStringLiteral("3"));
        task.set(QStringLiteral("task_workplace_id"), QStringLiteral("31"));
    }) << true << false << QStringLiteral("Client.Conflict");
    // The rows about times use 16:00, when the day is free, so that no conflict could be reported
    // in place of the bad time.
    QTest::newRow("end equals start") << times(QStringLiteral("16:00"), QStringLiteral("16:00")) << false << false
                                      << QStringLiteral("Client.Argument");
    QTest::newRow("end before start") << times(QStringLiteral("16:00"), QStringLiteral("15:00")) << false << false
                                      << QStringLiteral("Client.Argument");
    QTest::newRow("time out of range") << times(QStringLiteral("16:00"), QStringLiteral("25:00")) << false << false
                                       << QStringLiteral("Client.Argument");
    QTest::newRow("impossible date") << set(QStringLiteral("task_date"), QStringLiteral("2025-02-29")) << false << false
                                     << QStringLiteral("Client.Argument");
    // The time is still the taken one, and the answer must be NotFound all the same: whether the
    // patient, room and workplace exist is settled before the search for conflicts.
    QTest::newRow("unknown patient") << set(QStringLiteral("patient_id"), QStringLiteral("999999")) << false << false
                                     << QStringLiteral("Client.NotFound");
    QTest::newRow("unknown room") << set(QStringLiteral("task_room_id"), QStringLiteral("999")) << false << false
                                  << QStringLiteral("Client.NotFound");
    QTest::newRow("no room") << set(QStringLiteral("task_room_id"), nullptr) << false << false
                             << QStringLiteral("Client.Argument");
    QTest::newRow("unknown workplace") << set(QStringLiteral("task_workplace_id"), QStringLiteral("999")) << false
                                       << false << QStringLiteral("Client.NotFound");
    // Workplace 31 does exist, but in room 3 while the task names room 1. It must be looked up
    // together with its room and not by its id alone.
    QTest::newRow("workplace of another room") << set(QStringLiteral("task_workplace_id"), QStringLiteral("31"))
                                               << false << false << QStringLiteral("Client.NotFound");
    QTest::newRow("another doctor") << TaskEdit() << false << false << QStringLiteral("Client.Authorization");
    // An unknown doctor gets the same fault as a real colleague, so the answer does not tell which
    // doctor ids exist.
    QTest::newRow("unknown doctor") << set(QStringLiteral("doctor_id"), QStringLiteral("999999")) << false << false
                                    << QStringLiteral("Client.Authorization");
    QTest::newRow("new patient without names") << TaskEdit([](amf::Object& task) {
        task.set(QStringLiteral("patient_id"), nullptr);
        task.set(QStringLiteral("patient_lname"), QStringLiteral("  "));
        task.set(QStringLiteral("patient_fname"), QStringLiteral("Іван"));
        task.set(QStringLiteral("task_begin"), QStringLiteral("16:00"));
        task.set(QStringLiteral("task_end"), QStringLiteral("16:30"));
    }) << false << false << QStringLiteral("Client.Argument");
    // An empty id text asks for a new patient just as null does. The time is taken, so the booking
    // fails, and the count of patients in the test shows that the new patient is not left behind
    // without his appointment.
    QTest::newRow("new patient at a taken time") << TaskEdit([](amf::Object& task) {
        task.set(QStringLiteral("patient_id"), QStringLiteral(""));
        task.set(QStringLiteral("patient_lname"), QStringLiteral("Зайчук"));
        task.set(QStringLiteral("patient_fname"), QStringLiteral("Іван"));
    }) << false << false << QStringLiteral("Client.Conflict");
    QTest::newRow("not an object") << TaskEdit() << false << false << QStringLiteral("Client.Argument");
}

void DemoServerTest::addTaskRefusals()
{
    QFETCH(TaskEdit, edit);
    QFETCH(bool, asColleague);
    QFETCH(bool, otherPatient);
    QFETCH(QString, faultCode);

    // Static, because the function runs once for each row: the first row books the appointment and
    // the others find it in place. The refusals must leave that day unchanged, or the later rows
    // would start from something else.
    static QDate day;
    if (!day.isValid()) {
        day = freeWeekday();
        QVERIFY(demo()
                    .doctor(QStringLiteral("addTask"),
                            {taskObject(day, QStringLiteral("10:00"), QStringLiteral("10:30"), m_registeredPatient,
                                        m_demoId)})
                    .isResult());
    }
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    // In the row "another doctor" the demonstration client sends the call but names the colleague.
    // In the rows marked asColleague both sender and named doctor are the colleague.
    const QString doctor = asColleague || tag == u"another doctor" ? m_colleagueId : m_demoId;
    const QString patient = otherPatient
        ? scalar(QStringLiteral("SELECT MAX(id) FROM patients WHERE first_visit = 0")).toString()
        : m_registeredPatient;
    // Makes sure that the two patients differ exactly when the row wants them to; with a single
    // registered patient the rows would test a different conflict from the one they name.
    QVERIFY(!patient.isEmpty() && (patient != m_registeredPatient) == otherPatient);
    amf::Object task = taskObject(day, QStringLiteral("10:00"), QStringLiteral("10:30"), patient, doctor);
    // A default-made TaskEdit holds no function, and calling it would throw
    // std::bad_function_call.
    if (edit)
        edit(task);
    const amf::Value argument = tag == u"not an object" ? amf::Value(QStringLiteral("task")) : amf::Value(task);

    const qint64 appointments = count(QStringLiteral("SELECT COUNT(*) FROM appointments"));
    const qint64 patients = count(QStringLiteral("SELECT COUNT(*) FROM patients"));
    const CallOutcome outcome = (asColleague ? colleague() : demo()).doctor(QStringLiteral("addTask"), {argument});
    QVERIFY2(outcome.isFault(), qPrintable(tag));
    QCOMPARE(outcome.faultCode(), faultCode);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments")), appointments);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM patients")), patients);
}

// ActionScript has no strict border between numbers and texts, and AMF can carry a whole number as
// an integer or as a double. Ids sent in either form must be read as the same id, and a number
// sent as description is stored as its text: 36 becomes "36".
void DemoServerTest::addTaskAcceptsNumbersForTexts()
{
    const QDate day = freeWeekday();
    amf::Object task = taskObject(day, QStringLiteral("12:00"), QStringLiteral("12:30"), QString(), QString());
    task.set(QStringLiteral("patient_id"), m_registeredPatient.toInt());
    task.set(QStringLiteral("doctor_id"), double(m_demoId.toInt()));
    task.set(QStringLiteral("task_room_id"), 1);
    task.set(QStringLiteral("task_workplace_id"), 12.0);
    task.set(QStringLiteral("task_wd"), 36);
    const CallOutcome outcome = demo().doctor(QStringLiteral("addTask"), {task});
    QVERIFY2(outcome.isResult(), qPrintable(outcome.reply.fault.stringText()));
    // Finds the booking by its day together with the two values that were sent as numbers, so one
    // hit shows that both were converted as meant.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE day = ? AND workplace_id = 12"
                                  " AND work_description = '36'"),
                   {isoDate(day)}),
             1);
    // And an integer doctor id for the schedule.
    QVERIFY(demo()
                .doctor(QStringLiteral("getPatientsShedule"),
                        {m_demoId.toInt(), isoDate(day), QStringLiteral("9:00"), QStringLiteral("21:00")})
                .isResult());
}

void DemoServerTest::deletePatients()
{
    const QDate day = freeWeekday();
    QVERIFY(
        demo()
            .doctor(QStringLiteral("addTask"),
                    {taskObject(day, QStringLiteral("15:00"), QStringLiteral("15:30"), m_registeredPatient, m_demoId)})
            .isResult());
    const QString taskId =
        scalar(QStringLiteral("SELECT id FROM appointments WHERE doctor_id = ? AND day = ?"), {m_demoId, isoDate(day)})
            .toString();
    QVERIFY(!taskId.isEmpty());

    // The doctor's id is the second argument and the appointment's id the third; the first is left
    // empty. Despite the operation's name it is an appointment that is deleted, as the query after
    // it shows.
    const CallOutcome deleted = demo().doctor(QStringLiteral("deletePatients"), {QStringLiteral(""), m_demoId, taskId});
    QVERIFY(deleted.isResult());
    QCOMPARE(deleted.reply.result, amf::Value(true));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE id = ?"), {taskId}), 0);

    // Deleting is not silently repeatable: the second call must say that there is nothing under
    // this id.
    const CallOutcome again = demo().doctor(QStringLiteral("deletePatients"), {QStringLiteral(""), m_demoId, taskId});
    QCOMPARE(again.faultCode(), QStringLiteral("Client.NotFound"));

    // Another doctor's appointment, named under the caller's own id, is as unknown as no appointment.
    const QString theirs =
        scalar(QStringLiteral("SELECT MIN(id) FROM appointments WHERE doctor_id = ?"), {m_colleagueId}).toString();
    // Here the caller names himself correctly, so he passes the check on the doctor, and the
    // appointment is looked for among his own. Naming its true owner gives Client.Authorization,
    // as namingAnotherDoctorIsDenied shows.
    QCOMPARE(demo().doctor(QStringLiteral("deletePatients"), {QStringLiteral(""), m_demoId, theirs}).faultCode(),
             QStringLiteral("Client.NotFound"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE id = ?"), {theirs}), 1);
    QCOMPARE(demo()
                 .doctor(QStringLiteral("deletePatients"), {QStringLiteral(""), m_demoId, QStringLiteral("x")})
                 .faultCode(),
             QStringLiteral("Client.Argument"));
    // A new booking never gets the deleted appointment's id back.
    QVERIFY(
        demo()
            .doctor(QStringLiteral("addTask"),
                    {taskObject(day, QStringLiteral("15:00"), QStringLiteral("15:30"), m_registeredPatient, m_demoId)})
            .isResult());
    // SQLite may give a freed highest row id to the next row unless the table is told not to. A
    // client that still shows the deleted appointment could then delete the new one in its place,
    // so the new id has to be greater.
    QVERIFY(
        scalar(QStringLiteral("SELECT id FROM appointments WHERE doctor_id = ? AND day = ?"), {m_demoId, isoDate(day)})
            .toLongLong()
        > taskId.toLongLong());
}

void DemoServerTest::cardNumbersAreNeverHandedOutTwice()
{
    // Next year's counter is untouched by the seed (next year and the ten before this one are served).
    const int year = QDate::currentDate().year() + 1;
    // The year, a hyphen and the number padded to four digits, such as 2030-0001. The padding also
    // lets card numbers of one year be compared as texts, which the check on the seeded cards
    // below relies on.
    const auto numbered = [year](int n) { return QStringLiteral("%1-%2").arg(year).arg(n, 4, 10, QLatin1Char('0')); };
    const CallOutcome first = demo().doctor(QStringLiteral("getNextPatientCardNumber"), {year});
    QVERIFY(first.isResult());
    QCOMPARE(text(first.reply.result), numbered(1));
    // A year sent as a text is read as the number.
    QCOMPARE(text(demo().doctor(QStringLiteral("getNextPatientCardNumber"), {QString::number(year)}).reply.result),
             numbered(2));

    QSet<QString> numbers;
    // Twenty-four calls at the same time, to show that reading and raising the counter cannot be
    // split between two of them. A number given to two callers would make the set smaller than 24.
    const QList<CallOutcome> burst =
        demo().callConcurrently(doctorService, QStringLiteral("getNextPatientCardNumber"), {year}, 24);
    for (const CallOutcome& outcome : burst) {
        QVERIFY2(outcome.isResult(), qPrintable(outcome.decodeError));
        numbers.insert(text(outcome.reply.result));
    }
    QCOMPARE(numbers.size(), 24);
    QVERIFY(!numbers.contains(numbered(1)) && !numbers.contains(numbered(2)));
    // Two single calls and the burst of 24 make 26, so no number was skipped either.
    QCOMPARE(count(QStringLiteral("SELECT last_number FROM card_counters WHERE year = ?"), {year}), 26);

    // Seeded cards of a year are never handed out again.
    const int lastYear = year - 2;
    // Only %1 is replaced; the last percent sign stays and is the wildcard of LIKE, so the pattern
    // matches each card of that year. MAX works on texts here, thanks to the padding.
    const QString seeded = scalar(QStringLiteral("SELECT MAX(card_number) FROM patients WHERE card_number LIKE ?"),
                                  {QStringLiteral("%1-%").arg(lastYear)})
                               .toString();
    // The seed gave out cards of that year itself, so the counter has to start above them. The
    // number returned must be greater than the highest seeded one and belong to no patient.
    const CallOutcome nextOfLastYear = demo().doctor(QStringLiteral("getNextPatientCardNumber"), {lastYear});
    QVERIFY(nextOfLastYear.isResult());
    QVERIFY(text(nextOfLastYear.reply.result) > seeded);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM patients WHERE card_number = ?"),
                   {text(nextOfLastYear.reply.result)}),
             0);

    // Only around the present: a counter of any year could be pushed on otherwise.
    for (const amf::Value& bad :
         {amf::Value(QStringLiteral("soon")), amf::Value(1800), amf::Value(nullptr), amf::Value(year + 0.5),
          amf::Value(year + 2), amf::Value(year - 14), amf::Value(2999)})
        QCOMPARE(demo().doctor(QStringLiteral("getNextPatientCardNumber"), {bad}).faultCode(),
                 QStringLiteral("Client.Argument"));
}

void DemoServerTest::createPatientCard()
{
    // The patient must be one without a card who has an appointment with the calling doctor; both
    // are conditions for making the card, as the refusals in the next case show.
    const QString patient = firstVisitPatientWithoutAppointments();
    QVERIFY(!patient.isEmpty());
    const QString number =
        text(demo().doctor(QStringLiteral("getNextPatientCardNumber"), {QDate::currentDate().year()}).reply.result);
    const CallOutcome outcome = demo().doctor(QStringLiteral("createPatientCard"), {cardObject(patient, number)});
    QVERIFY2(outcome.isResult(), qPrintable(outcome.reply.fault.stringText()));
    QCOMPARE(outcome.reply.result, amf::Value(true));

    QSqlQuery row(m_db);
    QVERIFY(row.prepare(QStringLiteral("SELECT last_name, first_name, middle_name, phone, mobile, birthday, sex, notes,"
                                       " card_number, first_visit FROM patients WHERE id = ?")));
    row.addBindValue(patient);
    QVERIFY(row.exec() && row.next());
    // The names and the phone given at the booking are replaced by those on the card: the row no
    // longer shows the surname under which the patient was made.
    QCOMPARE(row.value(0).toString(), QStringLiteral("Гнатюк"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("Ярина"));
    QCOMPARE(row.value(2).toString(), QStringLiteral("Богданівна"));
    QCOMPARE(row.value(3).toString(), QStringLiteral("0442223344"));
    QCOMPARE(row.value(4).toString(), QStringLiteral("380671112233"));
    QCOMPARE(row.value(5).toString(), QStringLiteral("1990-04-17"));
    QCOMPARE(row.value(6).toInt(), 1);
    QCOMPARE(row.value(7).toString(), QStringLiteral("Алергія на пеніцилін"));
    QCOMPARE(row.value(8).toString(), number);
    // Having a card ends the first visit, and from here on a second card for him is refused as a
    // conflict.
    QCOMPARE(row.value(9).toInt(), 0);
    row.finish();  // an open read would keep this connection on an old snapshot

    // Without a birthday, and with the sex as a text.
    const QString other = firstVisitPatientWithoutAppointments();
    // A number written by hand in a form of its own is accepted; it need not come from
    // getNextPatientCardNumber.
    amf::Object card = cardObject(other, QStringLiteral("К-17"));
    card.set(QStringLiteral("patient_birthday"), nullptr);
    card.set(QStringLiteral("patient_sex"), QStringLiteral("0"));
    const CallOutcome plain = demo().doctor(QStringLiteral("createPatientCard"), {card});
    QVERIFY2(plain.isResult(), qPrintable(plain.reply.fault.stringText()));
    // A birthday that was not given is stored as NULL and not as empty text.
    QVERIFY(scalar(QStringLiteral("SELECT birthday FROM patients WHERE id = ?"), {other}).isNull());
    QCOMPARE(count(QStringLiteral("SELECT sex FROM patients WHERE id = ?"), {other}), 0);
}

// "which" chooses the patient, and "field" and "value" the one member of a good card to replace;
// an empty field replaces nothing. The value "taken" stands for a card number already in use,
// which the test looks up.
void DemoServerTest::createPatientCardRefusals_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("faultCode");
    QTest::newRow("patient with a card") << "registered"
                                         << ""
                                         << ""
                                         << "Client.Conflict";
    QTest::newRow("unknown patient") << "unknown"
                                     << ""
                                     << ""
                                     << "Client.NotFound";
    // The patient exists and has no card, but no appointment with the caller, and the fault is the
    // same as for an unknown id. So the answer does not tell that he exists.
    QTest::newRow("first visit booked only with another doctor") << "colleague's"
                                                                 << ""
                                                                 << ""
                                                                 << "Client.NotFound";
    // Names: bytes that were not UTF-8, nothing visible, a reversed reading.
    QTest::newRow("last name not UTF-8") << "first visit"
                                         << "patient_lname" << QStringLiteral("Гна\uFFFDтюк") << "Client.Argument";
    // Three characters without width and a blank: the text is not empty and trimming blanks would
    // leave something, yet nobody could see a name.
    QTest::newRow("first name invisible")
        << "first visit"
        << "patient_fname" << QStringLiteral("\u200B\u2060 \u200D") << "Client.Argument";
    QTest::newRow("middle name right-to-left override")
        << "first visit"
        << "patient_sname" << QStringLiteral("\u202Eанвіданг") << "Client.Argument";
    QTest::newRow("card number taken") << "first visit"
                                       << "patient_cardnumber"
                                       << "taken"
                                       << "Client.Conflict";
    QTest::newRow("no card number") << "first visit"
                                    << "patient_cardnumber"
                                    << ""
                                    << "Client.Argument";
    QTest::newRow("no last name") << "first visit"
                                  << "patient_lname"
                                  << ""
                                  << "Client.Argument";
    QTest::newRow("impossible birthday") << "first visit"
                                         << "patient_birthday"
                                         << "1990-02-30"
                                         << "Client.Argument";
    QTest::newRow("birthday in the future") << "first visit"
                                            << "patient_birthday"
                                            << "2999-01-01"
                                            << "Client.Argument";
    QTest::newRow("sex out of range") << "first visit"
                                      << "patient_sex"
                                      << "7"
                                      << "Client.Argument";
    QTest::newRow("sex no number") << "first visit"
                                   << "patient_sex"
                                   << "f"
                                   << "Client.Argument";
}

void DemoServerTest::createPatientCardRefusals()
{
    QFETCH(QString, which);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, faultCode);

    // One patient serves all the rows about a bad member, which works because a refused card
    // leaves him without one. If a row were accepted by mistake, the following ones would fail as
    // conflicts.
    static QString firstVisit;
    if (firstVisit.isEmpty())
        firstVisit = firstVisitPatientWithoutAppointments();
    QVERIFY(!firstVisit.isEmpty());
    const QString patient = which == u"registered" ? m_registeredPatient
        : which == u"unknown"                      ? QStringLiteral("999999")
        : which == u"colleague's"                  ? firstVisitPatientWithoutAppointments(true)
                                                   : firstVisit;
    amf::Object card = cardObject(patient, QStringLiteral("2033-0001"));
    if (!field.isEmpty()) {
        // MIN passes over NULL, so this is a number that some patient really has.
        const QString taken = scalar(QStringLiteral("SELECT MIN(card_number) FROM patients")).toString();
        card.set(field, value == u"taken" ? taken : value);
    }
    // One text over all the patients, so that any change of a surname, a card number or a
    // first-visit mark shows, whichever row it hits. IFNULL is needed because joining with NULL
    // gives NULL, and group_concat leaves such rows out. A patient 5 named Шевчук without a card
    // adds "5Шевчук-1".
    const auto snapshot = [&] {
        return scalar(QStringLiteral("SELECT group_concat(id || last_name || IFNULL(card_number, '-') || first_visit)"
                                     " FROM patients"))
            .toString();
    };
    // Taken after the patient was chosen, since choosing may itself register one.
    const QString before = snapshot();
    const CallOutcome outcome = demo().doctor(QStringLiteral("createPatientCard"), {card});
    QVERIFY(outcome.isFault());
    QCOMPARE(outcome.faultCode(), faultCode);
    QCOMPARE(snapshot(), before);
}

// The objects are sent for their class names, and the operation has nothing to return: a result
// that is null, not a fault. The sign-in rule covers it all the same, as its row in
// doctorServiceNeedsSignIn_data shows.
void DemoServerTest::registerTypesAnswersNull()
{
    const CallOutcome outcome = demo().doctor(QStringLiteral("registerTypes"),
                                              {amf::Object(QStringLiteral("OrvantaMobileDoctorService_TaskPatient")),
                                               amf::Object(QStringLiteral("OrvantaMobileDoctorService_LazyPatient")),
                                               amf::Object(QStringLiteral("OrvantaMobileDoctorService_Room")),
                                               amf::Object(QStringLiteral("OrvantaMobileDoctorService_WPlace")),
                                               amf::Object(QStringLiteral("OrvantaMobileDoctorService_Patient"))});
    QVERIFY(outcome.isResult());
    QVERIFY(outcome.reply.result.isNull());
}

// Requests that are well-formed AMF but ask for something that does not exist, or with arguments
// of the wrong number or type. Unknown names give Client.Request, bad arguments Client.Argument.
void DemoServerTest::badRequestsAnswerFaults_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<QString>("faultCode");
    QTest::newRow("unknown service") << "OrvantaMobileBillingService"
                                     << "getInvoices" << Args{} << "Client.Request";
    QTest::newRow("no service") << ""
                                << "getRooms" << Args{} << "Client.Request";
    // The service knows the operation as getPatientsShedule. The usual spelling is unknown to it
    // and must not be matched loosely.
    QTest::newRow("unknown operation") << doctorService << "getPatientsSchedule" << Args{} << "Client.Request";
    QTest::newRow("unknown operation of check's service") << authService << "logout" << Args{} << "Client.Request";
    QTest::newRow("check with one argument")
        << authService << "check" << Args{QStringLiteral("demo")} << "Client.Argument";
    QTest::newRow("check with a list") << authService << "check" << Args{amf::Array{amf::Value(1)}, QStringLiteral("x")}
                                       << "Client.Argument";
    QTest::newRow("check with an object")
        << authService << "check" << Args{QStringLiteral("demo"), amf::Object()} << "Client.Argument";
    QTest::newRow("getRooms with an argument") << doctorService << "getRooms" << Args{1} << "Client.Argument";
    QTest::newRow("search with a date") << doctorService << "getLazyPatients" << Args{amf::Value(amf::Date{0})}
                                        << "Client.Argument";
    QTest::newRow("search too long") << doctorService << "getLazyPatients" << Args{QString(5000, u'а')}
                                     << "Client.Argument";
    QTest::newRow("addTask with nothing") << doctorService << "addTask" << Args{} << "Client.Argument";
    QTest::newRow("addTask with null") << doctorService << "addTask" << Args{nullptr} << "Client.Argument";
    QTest::newRow("deletePatients with two")
        << doctorService << "deletePatients" << Args{QStringLiteral(""), QStringLiteral("11")} << "Client.Argument";
    // A double far beyond any integer type. Converting it to one without checking the range first
    // is undefined in C++.
    QTest::newRow("card number for a huge year")
        << doctorService << "getNextPatientCardNumber" << Args{1e300} << "Client.Argument";
}

void DemoServerTest::badRequestsAnswerFaults()
{
    QFETCH(QString, service);
    QFETCH(QString, operation);
    QFETCH(Args, arguments);
    QFETCH(QString, faultCode);
    const CallOutcome outcome = demo().call(service, operation, arguments);
    QVERIFY2(outcome.isFault(), qPrintable(outcome.decodeError));
    // The HTTP request itself went well, so the status is 200 and the fault travels in the AMF
    // answer. Status 400 is kept for packets that cannot be taken at all, as
    // malformedPacketsAnswerBadRequest shows.
    QCOMPARE(outcome.http.status, 200);
    QCOMPARE(outcome.faultCode(), faultCode);
    QVERIFY(!outcome.reply.fault.stringText().isEmpty());
    // The detail is an empty string and not null, and it reveals nothing about the inside of the
    // server.
    QCOMPARE(outcome.reply.fault.faultDetail, amf::Value(QStringLiteral("")));
    // Still signed in and serving.
    QVERIFY(demo().doctor(QStringLiteral("getRooms")).isResult());
}

void DemoServerTest::malformedPacketsAnswerBadRequest_data()
{
    QTest::addColumn<QByteArray>("body");
    amf::RemotingCall call;
    call.destination = doctorService;
    call.operation = QStringLiteral("getRooms");
    // Encoded properly first, so that the row cut in half differs from a good request only in its
    // missing end.
    const QByteArray valid = amf::encodeRemotingCall(call).bytes;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArrayLiteral("{\"operation\": \"getRooms\"}");
    QTest::newRow("cut in half") << valid.left(valid.size() / 2);
    // Decodes without error, but the body holds a bare number where a message is expected. The
    // refusal must therefore come from a check on the content and not from the decoder.
    QTest::newRow("no message in the body") << amf::encodePacket([] {
        amf::Packet packet;
        amf::Body body;
        body.target = QStringLiteral("null");
        body.response = QStringLiteral("/1");
        body.value = amf::Array{amf::Value(42)};
        packet.bodies.push_back(body);
        return packet;
    }());
    // An AMF 0 packet whose one argument is 50000 arrays nested in each other.
    QByteArray deep = QByteArray::fromHex("0003"
                                          "0000"
                                          "0001"
                                          "0004"
                                          "6e756c6c"
                                          "0002"
                                          "2f31"
                                          "ffffffff"
                                          "0a00000001"
                                          "11");
    // Each turn adds three bytes and one level, so about 150 KB make 50000 levels. A decoder that
    // called itself for each level without a limit would run out of stack and take the process
    // down with it.
    for (int i = 0; i < 50000; ++i)
        deep += QByteArray::fromHex("090301");
    QTest::newRow("deeply nested") << deep;
}

void DemoServerTest::malformedPacketsAnswerBadRequest()
{
    QFETCH(QByteArray, body);
    // Sent as raw bytes, since the ordinary call path encodes its own packet and could not produce
    // these bodies.
    const HttpOutcome outcome = demo().send(QByteArrayLiteral("POST"), m_server.gatewayUrl(demo().clientId()), body);
    QCOMPARE(outcome.status, 400);
    QCOMPARE(outcome.contentType, QByteArrayLiteral("application/x-amf"));
    const auto packet = amf::decodePacket(outcome.body);
    QVERIFY(packet && packet->bodies.size() == 1);
    // Only the ending is compared: a body that could not be read has no response index to answer
    // under.
    QVERIFY(packet->bodies[0].target.endsWith(u"/onStatus"));
    QCOMPARE(packet->bodies[0].value[u"faultCode"], amf::Value(QStringLiteral("Client.Request")));
    // The same process must still serve the next call, and the sign-in must have outlived the bad
    // packet.
    QVERIFY(demo().doctor(QStringLiteral("getRooms")).isResult());
}

void DemoServerTest::requestsOfOtherClientsAreAnswered()
{
    // Requests as other remoting clients encoded them (RemotingMessages, AMF 0 calls, headers):
    // every body gets its own answer under its response index.
    QStringList files;
    for (const QString& folder : {QStringLiteral("amfphp"), QStringLiteral("zend"), QStringLiteral("pyamf"),
                                  QStringLiteral("flex-client-captures")}) {
        const QDir dir(testsupport::fixturePath(folder));
        for (const QString& name : dir.entryList(
                 {QStringLiteral("*.request.amf"), QStringLiteral("*Request.bin"), QStringLiteral("*Amf0.bin")},
                 QDir::Files))
            files << dir.filePath(name);
    }
    // Without this a missing or renamed fixture folder would give a short or empty list, and the
    // loop would pass without testing much.
    QVERIFY(files.size() > 60);
    // Their check calls fail against this clinic, which would sign the demonstration client out.
    GatewayClient replay(m_server);
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray request = file.readAll();
        // The recorded request is decoded here too, because its bodies name the response indexes
        // under which the answers must come.
        const auto sent = amf::decodePacket(request);
        QVERIFY2(sent, qPrintable(path));
        const HttpOutcome outcome =
            replay.send(QByteArrayLiteral("POST"), m_server.gatewayUrl(replay.clientId()), request);
        QVERIFY2(outcome.status == 200, qPrintable(path + u' ' + QString::number(outcome.status)));
        const auto answer = amf::decodePacket(outcome.body);
        QVERIFY2(answer, qPrintable(path));
        QCOMPARE(answer->bodies.size(), sent->bodies.size());
        // Answers stand in the order of the calls: a body with the response "/1" is answered to
        // "/1/onResult" or "/1/onStatus". Either will do, since many of the recorded services and
        // operations are not known here.
        for (size_t i = 0; i < sent->bodies.size(); ++i) {
            const QString& target = answer->bodies[i].target;
            QVERIFY2(target == sent->bodies[i].response + QStringLiteral("/onResult")
                         || target == sent->bodies[i].response + QStringLiteral("/onStatus"),
                     qPrintable(path + u' ' + target));
        }
    }
    QVERIFY(demo().doctor(QStringLiteral("getRooms")).isResult());
}

void DemoServerTest::tooManyCallsInOnePacket()
{
    // Builds a packet of several calls by encoding each alone, decoding it again and moving its
    // body into a common packet. The response indexes run from 1 to the number of calls.
    const auto packetOf = [](int calls, const QString& service, const QString& operation, const Args& arguments) {
        amf::Packet packet;
        for (int i = 1; i <= calls; ++i) {
            amf::RemotingCall call;
            call.destination = service;
            call.operation = operation;
            call.arguments = arguments;
            call.responseIndex = i;
            const auto one = amf::decodePacket(amf::encodeRemotingCall(call).bytes);
            packet.bodies.push_back(one->bodies[0]);
        }
        return amf::encodePacket(packet);
    };
    const QUrl gateway = m_server.gatewayUrl(demo().clientId());
    // Eight calls are the most that one packet may hold: eight are answered one by one, and with
    // nine the whole packet is refused and not just the ninth call.
    const HttpOutcome batch =
        demo().send(QByteArrayLiteral("POST"), gateway, packetOf(8, doctorService, QStringLiteral("getRooms"), {}));
    QCOMPARE(batch.status, 200);
    QCOMPARE(amf::decodePacket(batch.body)->bodies.size(), size_t(8));
    QCOMPARE(demo()
                 .send(QByteArrayLiteral("POST"), gateway, packetOf(9, doctorService, QStringLiteral("getRooms"), {}))
                 .status,
             400);
    // One sign-in per packet: more only guess passwords, each at the cost of a hash.
    const Args guess = {QStringLiteral("nobody"), QStringLiteral("x")};
    // Two calls are well under the limit of eight, so it is the second sign-in that turns the
    // packet away.
    QCOMPARE(demo()
                 .send(QByteArrayLiteral("POST"), gateway, packetOf(2, authService, QStringLiteral("check"), guess))
                 .status,
             400);
}

void DemoServerTest::restartKeepsDataAndResetStartsAfresh()
{
    const QDate day = freeWeekday();
    QVERIFY(
        demo()
            .doctor(QStringLiteral("addTask"),
                    {taskObject(day, QStringLiteral("9:00"), QStringLiteral("9:30"), m_registeredPatient, m_demoId)})
            .isResult());
    const QString seededOn = scalar(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded_on'")).toString();
    // Closed before the server stops and opened when it runs again, so that the connection reads
    // the database now in use and holds nothing of the one before.
    m_db.close();

    QVERIFY(m_server.stop());
    // The server has to reach the end of its own shutdown and say so in its log, not simply
    // vanish.
    QVERIFY(m_server.standardError().contains("stopped"));
    QVERIFY(m_server.start());
    QVERIFY(m_db.open());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE day = ?"), {isoDate(day)}), 1);
    // An unchanged seeding date shows that the existing data were kept and not made anew, which
    // the surviving appointment alone would not prove for the rest.
    QCOMPARE(scalar(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded_on'")).toString(), seededOn);
    // The number of the newest schema step. It goes up with the schema, and this line with it.
    QCOMPARE(count(QStringLiteral("SELECT MAX(version) FROM schema_version")), 3);
    // Sign-ins survive a restart.
    QVERIFY(demo().doctor(QStringLiteral("getRooms")).isResult());
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM sign_ins")) >= 1);
    m_db.close();

    QVERIFY(m_server.stop());
    QVERIFY(m_server.start({QStringLiteral("--reset")}));
    QVERIFY(m_db.open());
    // After the reset the appointment is gone, and so are the patients that the earlier cases
    // registered: 60 is the size of the seed alone.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE day = ?"), {isoDate(day)}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM patients")), 60);
    // In write-ahead logging a reader does not block the writer, so this connection can look on
    // while the server works.
    QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QVERIFY(scalar(QStringLiteral("SELECT password_hash FROM doctors WHERE login = ?"), {accounts::demoLogin})
                .toString()
                .startsWith(u"pbkdf2-sha256$"));
    // Fresh data knows no sign-in: the cases that run after this one find their clients signed in.
    QVERIFY(m_demo->signIn(accounts::demoLogin, accounts::demoPassword).isResult());
    QVERIFY(m_colleague->signIn(accounts::colleagueLogin, accounts::staffPassword).isResult());
}

void DemoServerTest::databaseIsTheServerUsersAlone()
{
    // Qt reports the rights of the owner and those of the current user separately. The test runs
    // as the user who owns the files, so both pairs are set; any right for the group or for others
    // would make the comparison fail.
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // The two companion files hold recent data too, so they need the same rights. SQLite keeps
    // them while a connection is open, which the server and the observer see to here.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = m_server.databasePath() + suffix;
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(QFile::permissions(file), ownerOnly);
    }
    // Without a home it does not guess a place for it (that would be a folder at the root).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVANTA_DEMO_SERVER_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
    // The process has to give up by itself. One that had found itself a place for the database
    // would go on serving, and the wait would run out after 20 seconds.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(process.readAllStandardError().contains("name the database file with --db"), "no word of --db");
}

// Starts the tests under a QCoreApplication, which gives the network and process classes their
// event loop without needing a display. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DemoServerTest)
#include "tst_demoserver.moc"
