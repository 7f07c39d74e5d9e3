// The demo server's writes under races and crashes: one slot booked by many at once, by one
// process or by two on the same database, and the process killed in the middle of bursts of
// bookings. What it acknowledged must be there afterwards, whole, and nothing half-written.

#include "GatewayClient.h"
#include "SqlScalar.h"

#include <QSqlDatabase>
#include <QTest>

#include <atomic>
#include <csignal>
#include <memory>

#include <unistd.h>

namespace {

const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");

QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeOfDay(int minute)
{
    return QStringLiteral("%1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// A first-visit patient's booking: the patient is registered by the same call, so a booking
// written by halves would show as a patient without an appointment.
amf::Object firstVisitBooking(const QString& doctorId, const QDate& day, int startMinute, int lengthMinutes,
                              const QString& lastName)
{
    amf::Object task(QStringLiteral("OrvantaMobileDoctorService_Task"));
    task.set(QStringLiteral("task_date"), isoDate(day));
    task.set(QStringLiteral("task_begin"), timeOfDay(startMinute));
    task.set(QStringLiteral("task_end"), timeOfDay(startMinute + lengthMinutes));
    task.set(QStringLiteral("patient_id"), nullptr);
    task.set(QStringLiteral("patient_lname"), lastName);
    task.set(QStringLiteral("patient_fname"), QStringLiteral("Олена"));
    task.set(QStringLiteral("patient_sname"), QStringLiteral("Петрівна"));
    task.set(QStringLiteral("patient_phone"), QStringLiteral("380501112233"));
    task.set(QStringLiteral("doctor_id"), doctorId);
    task.set(QStringLiteral("task_room_id"), QStringLiteral("1"));
    task.set(QStringLiteral("task_workplace_id"), QStringLiteral("11"));
    task.set(QStringLiteral("task_wd"), QStringLiteral("Консультація ") + lastName);
    task.set(QStringLiteral("task_cm"), QStringLiteral(""));
    return task;
}

// A read-only look at the database the server writes; closed with the object.
class Observer {
public:
    explicit Observer(const QString& path) : m_name(QStringLiteral("observer-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
    }
    ~Observer() { QSqlDatabase::removeDatabase(m_name); }
    bool isOpen() const { return m_open; }

    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        return sqlScalar(QSqlDatabase::database(m_name), sql, values);
    }

private:
    static inline std::atomic<int> s_count = 0;
    QString m_name;
    bool m_open = false;
};

QString doctorIdOf(const CallOutcome& check)
{
    const amf::Value id = check.reply.result[u"user_id"];
    return id.isString() ? id.asString() : QString();
}

}  // namespace

class ServerCrashTest : public QObject {
    Q_OBJECT

private slots:
    void oneSlotIsBookedOnce_data();
    void oneSlotIsBookedOnce();
    void killedServerKeepsEveryAcknowledgedBooking();
};

void ServerCrashTest::oneSlotIsBookedOnce_data()
{
    QTest::addColumn<int>("processes");
    QTest::newRow("one process") << 1;
    QTest::newRow("two processes on one database") << 2;
}

void ServerCrashTest::oneSlotIsBookedOnce()
{
    QFETCH(int, processes);
    constexpr int bookings = 40;
    std::vector<std::unique_ptr<DemoServerProcess>> servers;
    for (int i = 0; i < processes; ++i) {
        servers.push_back(std::make_unique<DemoServerProcess>());
        // The second process works on the first one's database (the last --db given counts).
        const QStringList arguments =
            i == 0 ? QStringList() : QStringList{QStringLiteral("--db"), servers.front()->databasePath()};
        QVERIFY2(servers.back()->start(arguments), qPrintable(servers.back()->errorText()));
    }
    // Sign-ins live in each process: the installation signs in with both.
    const QString clientId = GatewayClient::newClientId();
    QString doctorId;
    for (const auto& server : servers) {
        GatewayClient client(*server, clientId);
        const CallOutcome check = client.signIn(accounts::demoLogin, accounts::demoPassword);
        QVERIFY(check.isResult());
        doctorId = doctorIdOf(check);
    }

    // A day no seeded appointment reaches, whatever today is.
    const QDate day = QDate::currentDate().addDays(90);
    const QString prefix = QStringLiteral("Гонка");
    QList<PlannedCall> calls;
    for (int i = 0; i < bookings; ++i) {
        const DemoServerProcess& server = *servers[size_t(i % processes)];
        calls << PlannedCall{server.gatewayUrl(clientId),
                             doctorService,
                             QStringLiteral("addTask"),
                             {firstVisitBooking(doctorId, day, 10 * 60, 30, prefix + QString::number(i))}};
    }
    const QList<CallOutcome> outcomes = callAllAtOnce(calls);

    int booked = 0;
    for (const CallOutcome& outcome : outcomes) {
        QVERIFY2(outcome.decoded, qPrintable(outcome.decodeError + u' ' + outcome.http.networkError));
        if (outcome.isResult()) {
            QCOMPARE(outcome.reply.result, amf::Value(true));
            ++booked;
        } else {
            QCOMPARE(outcome.faultCode(), QStringLiteral("Client.Conflict"));
        }
    }
    QCOMPARE(booked, 1);

    const Observer db(servers.front()->databasePath());
    QVERIFY(db.isOpen());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE day = ?"), {isoDate(day)}).toInt(), 1);
    // The refused ones registered no patient either.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE last_name LIKE ?"), {prefix + u'%'}).toInt(),
             1);
    for (const auto& server : servers)
        QVERIFY(server->stop());
}

void ServerCrashTest::killedServerKeepsEveryAcknowledgedBooking()
{
    constexpr int rounds = 6;
    constexpr int burst = 200;
    constexpr int slotsPerDay = 40;  // of 15 minutes from 8:00
    constexpr int window = 40;  // calls out at once; the last round's kill comes before all are made
    DemoServerProcess server;
    QStringList acknowledged;  // last names of the bookings the server answered with success
    QStringList attempted;
    int cutShort = 0;  // rounds the kill ended before every booking was answered
    for (int round = 0; round < rounds; ++round) {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        GatewayClient client(server);
        const CallOutcome check = client.signIn(accounts::demoLogin, accounts::demoPassword);
        QVERIFY(check.isResult());
        const QString doctorId = doctorIdOf(check);

        // Days no seeded appointment reaches, whatever today is.
        const QDate firstDay = QDate::currentDate().addDays(120 + 10 * round);
        QList<PlannedCall> calls;
        QStringList names;
        for (int i = 0; i < burst; ++i) {
            names << QStringLiteral("Збій%1x%2").arg(round).arg(i);
            calls << PlannedCall{server.gatewayUrl(client.clientId()),
                                 doctorService,
                                 QStringLiteral("addTask"),
                                 {firstVisitBooking(doctorId, firstDay.addDays(i / slotsPerDay),
                                                    8 * 60 + 15 * (i % slotsPerDay), 15, names.last())}};
        }
        // Made a window at a time and killed as soon as a given number was acknowledged to this
        // client, a different number each round, with the window's calls on the way and the rest
        // of the burst never made: how fast the server works does not move that point.
        const int killAt = 20 + round * 20;
        int acknowledgedNow = 0;
        bool killed = false;
        const QList<CallOutcome> outcomes =
            callInWindow(calls, window, [&, pid = server.pid()](int, const CallOutcome& outcome) {
                if (outcome.isResult() && ++acknowledgedNow == killAt) {
                    ::kill(pid_t(pid), SIGKILL);
                    killed = true;
                }
                return !killed;
            });
        QVERIFY(killed);
        server.kill();
        QVERIFY(!server.isRunning());
        const qsizetype answeredBefore = acknowledged.size();
        for (int i = 0; i < burst; ++i) {
            if (outcomes[i].isResult())
                acknowledged << names[i];
        }
        if (acknowledged.size() - answeredBefore < burst)
            ++cutShort;
        attempted << names;
    }
    QVERIFY(!acknowledged.isEmpty());
    QVERIFY(cutShort > 0);

    // The next start recovers the journal; then every acknowledged booking is there and whole.
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const Observer db(server.databasePath());
    QVERIFY(db.isOpen());
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QVERIFY(!db.scalar(QStringLiteral("PRAGMA foreign_key_check")).isValid());
    const QString appointmentOf =
        QStringLiteral("SELECT COUNT(*) FROM appointments a JOIN patients p ON p.id = a.patient_id"
                       " WHERE p.last_name = ? AND p.first_name = 'Олена' AND p.middle_name = 'Петрівна'"
                       " AND a.end_minute - a.start_minute = 15 AND a.work_description = ?");
    int written = 0;
    for (const QString& name : attempted) {
        const int appointments = db.scalar(appointmentOf, {name, QStringLiteral("Консультація ") + name}).toInt();
        const int patients =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE last_name = ?"), {name}).toInt();
        written += appointments;
        if (acknowledged.contains(name))
            QVERIFY2(appointments == 1, qPrintable(name));
        // Written in one piece or not at all: never a patient without the appointment.
        QVERIFY2(appointments <= 1 && patients == appointments, qPrintable(name));
    }
    qInfo("%d rounds killed mid-burst: of %lld bookings %lld acknowledged and %d written, the acknowledged all kept,"
          " none half-written",
          rounds, qlonglong(attempted.size()), qlonglong(acknowledged.size()), written);
    QVERIFY(server.stop());
}

QTEST_GUILESS_MAIN(ServerCrashTest)
#include "tst_servercrash.moc"
