// The clinic layer without HTTP: texts, password hashes, sign-in lifetimes, and the database's
// schema and demonstration data.

#include "ClinicDatabase.h"
#include "ClinicFault.h"
#include "ClinicService.h"
#include "ClinicText.h"
#include "PasswordHash.h"
#include "SignInRegistry.h"
#include "SignInThrottle.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

// Calls the clinic classes directly and checks what they return, store or refuse. Qt Test runs the
// slots one by one, and a slot ending in _data supplies the rows for the slot of the same name.
// Time is controlled by a hand-moved clock for the throttle, by lifetimes of milliseconds for
// sign-ins and by a fixed day for the seeded data. The database tests each create their own file
// in a temporary directory through testOptions(), so no test needs another to have run before it.
class ClinicServiceTest : public QObject {
    Q_OBJECT

private slots:
    void timeOfDay_data();
    void timeOfDay();
    void dates_data();
    void dates();
    void ages_data();
    void ages();
    void passwordHashes();
    void throttleLocksTheFailingSourceOnly();
    void throttleForgetsByTimeAndStaysBounded();
    void logLinesEscapeControls_data();
    void logLinesEscapeControls();
    void signInsExpire();
    void signInsKeptInTheDatabase();
    void clientIds_data();
    void clientIds();
    void seedIsCompleteAndConsistent();
    void seedIsReproducibleForADay();
    void databaseOfANewerServerIsRefused();
    void scheduleHoursAreChecked();
};

// Expected values are minutes since midnight: "9:05" is 9 x 60 + 5 = 545.
void ClinicServiceTest::timeOfDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");  // -1: refused
    QTest::newRow("two-digit hour") << "09:00" << 540;
    QTest::newRow("one-digit hour") << "9:05" << 545;
    QTest::newRow("blanks around") << " 18:30 " << 1110;
    QTest::newRow("midnight") << "0:00" << 0;
    // Accepted because a range may end at midnight; 1440 is the largest value, and one minute more
    // is refused.
    QTest::newRow("end of day") << "24:00" << 1440;
    QTest::newRow("past end of day") << "24:01" << -1;
    QTest::newRow("hour 25") << "25:00" << -1;
    QTest::newRow("minute 60") << "10:60" << -1;
    QTest::newRow("one-digit minute") << "10:5" << -1;
    QTest::newRow("seconds") << "10:00:00" << -1;
    QTest::newRow("no colon") << "1000" << -1;
    QTest::newRow("sign") << "-1:00" << -1;
    QTest::newRow("empty") << "" << -1;
    // These are decimal digits to Unicode, so a test by character class would let them through;
    // ASCII digits are required.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٠:٠٠") << -1;
}

void ClinicServiceTest::timeOfDay()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    const auto parsed = ClinicText::parseTimeOfDay(text);
    QCOMPARE(parsed.value_or(-1), minutes);
    // Formats the minutes and parses them again, comparing numbers rather than text because the
    // input may have blanks or a one-digit hour. The end of day, 1440, is left out of this round
    // trip.
    if (parsed && minutes < 1440)
        QCOMPARE(ClinicText::parseTimeOfDay(ClinicText::formatTimeOfDay(*parsed)).value_or(-1), minutes);
}

// An invalid QDate() marks text that must be refused. Accepted text has the exact year-month-day
// form with leading zeros and names a day that exists.
void ClinicServiceTest::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("plain") << "2025-03-05" << QDate(2025, 3, 5);
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << "2025-02-29" << QDate();
    QTest::newRow("month 13") << "2025-13-01" << QDate();
    QTest::newRow("one-digit month") << "2025-3-05" << QDate();
    QTest::newRow("with time") << "2025-03-05 10:00:00" << QDate();
    QTest::newRow("display form") << "05.03.2025" << QDate();
}

void ClinicServiceTest::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // Two invalid dates compare equal, so a refused text matches a row with QDate().
    QCOMPARE(ClinicText::parseDate(text).value_or(QDate()), date);
}

void ClinicServiceTest::ages_data()
{
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QDate>("onDay");
    QTest::addColumn<QString>("age");
    // 2025 - 1984 is 41, but the year is not complete until 9 March, hence 40.
    QTest::newRow("day before the birthday") << "1984-03-09" << QDate(2025, 3, 8) << "40";
    QTest::newRow("on the birthday") << "1984-03-09" << QDate(2025, 3, 9) << "41";
    // 2025 has no 29 February; by 1 March the 25th year is complete.
    QTest::newRow("born 29 February") << "2000-02-29" << QDate(2025, 3, 1) << "25";
    QTest::newRow("newborn") << "2025-03-01" << QDate(2025, 3, 9) << "0";
    // An unknown or future birthday gives empty text, which keeps it apart from the "0" of a
    // newborn.
    QTest::newRow("unknown") << "" << QDate(2025, 3, 9) << "";
    QTest::newRow("not born yet") << "2026-01-01" << QDate(2025, 3, 9) << "";
}

void ClinicServiceTest::ages()
{
    QFETCH(QString, birthday);
    QFETCH(QDate, onDay);
    QFETCH(QString, age);
    QCOMPARE(ClinicText::ageText(birthday, onDay), age);
}

void ClinicServiceTest::throttleLocksTheFailingSourceOnly()
{
    // The throttle reads this variable through the lambda, so moving it forward stands in for
    // waiting.
    qint64 now = 0;
    SignInThrottle throttle([&now] { return now; });
    const QString guesser = QStringLiteral("203.0.113.7");
    // Five attempts are let in, each with a wait of 0; the sixth request, made after the loop,
    // meets the lock.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(throttle.admit(QStringLiteral("melnyk"), guesser), 0);
        throttle.attempted(QStringLiteral("melnyk"), guesser);
    }
    // Written with a capital on purpose: changing the case of a login must not give a fresh set of
    // attempts.
    QVERIFY(throttle.admit(QStringLiteral("Melnyk"), guesser) > 0);
    // The lock holds for login and source together: the same login from elsewhere and another
    // login from the locked source both get in.
    QCOMPARE(throttle.admit(QStringLiteral("melnyk"), QStringLiteral("198.51.100.1")), 0);
    QCOMPARE(throttle.admit(QStringLiteral("demo"), guesser), 0);
    // Polling the lock keeps it: a minute on, it has grown instead of ending.
    for (int i = 0; i < 3; ++i) {
        now += 60'000;
        // No attempted() is called in this loop, so asking alone is what prolongs the lock.
        QVERIFY(throttle.admit(QStringLiteral("melnyk"), guesser) > 0);
    }
    // An IPv6 subscriber's block is one source; its IPv4-mapped form is the IPv4 address.
    QCOMPARE(SignInThrottle::sourceOf(QStringLiteral("2001:db8:1:2:aaaa::1")),
             SignInThrottle::sourceOf(QStringLiteral("2001:db8:1:2:bbbb::9")));
    // The fourth group differs here (3 against 2) and makes another source, while the pair above
    // differs only in the last four groups and counts as one.
    QVERIFY(SignInThrottle::sourceOf(QStringLiteral("2001:db8:1:3::1"))
            != SignInThrottle::sourceOf(QStringLiteral("2001:db8:1:2::1")));
    QCOMPARE(SignInThrottle::sourceOf(QStringLiteral("::ffff:203.0.113.7")), guesser);
}

void ClinicServiceTest::throttleForgetsByTimeAndStaysBounded()
{
    qint64 now = 0;
    SignInThrottle throttle([&now] { return now; });
    for (int i = 0; i < 2000; ++i)
        throttle.attempted(QStringLiteral("login%1").arg(i), QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250));
    // A lower bound, as the test leaves open how many entries one attempt takes.
    QVERIFY(throttle.entryCount() >= 2000);
    // Half an hour without failures: nothing is kept, though no sign-in came to sweep.
    now += 31 * 60'000;
    throttle.sweep();
    QCOMPARE(throttle.entryCount(), 0);

    // Distinct logins and sources without end fill no more than the cap.
    for (int i = 0; i < SignInThrottle::maxEntries + 5000; ++i) {
        now += 1;
        // Spreads i over three octets to keep the addresses distinct: 70000 becomes 10.1.17.112.
        throttle.attempted(QString::number(i),
                           QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255));
    }
    QVERIFY2(throttle.entryCount() <= 3 * SignInThrottle::maxEntries,
             qPrintable(QString::number(throttle.entryCount())));
}

void ClinicServiceTest::logLinesEscapeControls_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << QStringLiteral("no such table: x") << QStringLiteral("no such table: x");
    // Unescaped, the CR and LF would start a new line that reads like a log entry of its own.
    QTest::newRow("a forged line") << QStringLiteral("a\r\nPOST /x -> 200")
                                   << QStringLiteral("a\\x0d\\x0aPOST /x -> 200");
    // Unicode line and paragraph separators, which some viewers show as line breaks. They take the
    // four-digit form, control characters the two-digit one.
    QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\\u2028b\\u2029c");
    // U+202E makes the text after it display from right to left, so a logged line could look
    // different from what it holds.
    QTest::newRow("an override") << QStringLiteral("\u202Eabc") << QStringLiteral("\\u202eabc");
    // Doubling the backslash keeps typed text such as \x0a distinct from an escaped line feed.
    QTest::newRow("a backslash") << QStringLiteral("a\\x0a") << QStringLiteral("a\\\\x0a");
    QTest::newRow("Cyrillic") << QStringLiteral("Шевченко") << QStringLiteral("Шевченко");
}

void ClinicServiceTest::logLinesEscapeControls()
{
    QFETCH(QString, raw);
    QFETCH(QString, logged);
    QCOMPARE(ClinicText::forLog(raw), logged);
}

void ClinicServiceTest::passwordHashes()
{
    // 1000 iterations keep the test quick; the count is written into the stored text.
    const QString stored = PasswordHash::create(QStringLiteral("Зуб-2024"), 1000);
    QVERIFY(stored.startsWith(u"pbkdf2-sha256$1000$"));
    QVERIFY(PasswordHash::verify(QStringLiteral("Зуб-2024"), stored));
    // Differs from the right password in the case of its first letter alone.
    QVERIFY(!PasswordHash::verify(QStringLiteral("зуб-2024"), stored));
    QVERIFY(!PasswordHash::verify(QString(), stored));
    // Same password, new salt: a different hash.
    QVERIFY(PasswordHash::create(QStringLiteral("Зуб-2024"), 1000) != stored);

    QStringList parts = stored.split(u'$');
    // Malformed stored values must make verify() return false: nothing at all, no separators,
    // another scheme, a count of 0, a count too large for 32 bits, and a last part cut to 8
    // characters.
    for (const QString& broken : {QString(), QStringLiteral("plain"), QStringLiteral("md5$1$YQ==$YQ=="),
                                  QStringList({parts[0], QStringLiteral("0"), parts[2], parts[3]}).join(u'$'),
                                  QStringList({parts[0], QStringLiteral("99999999999"), parts[2], parts[3]}).join(u'$'),
                                  QStringList({parts[0], parts[1], parts[2], parts[3].left(8)}).join(u'$')}) {
        QVERIFY2(!PasswordHash::verify(QStringLiteral("Зуб-2024"), broken), qPrintable(broken));
    }
    // Checks the constant without hashing at that cost.
    QVERIFY(PasswordHash::defaultIterations >= 100000);
}

void ClinicServiceTest::signInsExpire()
{
    SignInRegistry signIns(std::chrono::milliseconds(150));
    signIns.bind(QStringLiteral("A"), 11);
    signIns.bind(QStringLiteral("B"), 12);
    QCOMPARE(signIns.doctorOf(QStringLiteral("A")), std::optional<qint64>(11));
    // A second bind for the same client replaces the doctor, so 11 gives way to 12.
    signIns.bind(QStringLiteral("A"), 12);
    QCOMPARE(signIns.doctorOf(QStringLiteral("A")), std::optional<qint64>(12));
    signIns.unbind(QStringLiteral("B"));
    QCOMPARE(signIns.doctorOf(QStringLiteral("B")), std::nullopt);
    // An empty client id must not become a sign-in that all callers without an id would share.
    signIns.bind(QString(), 11);
    QCOMPARE(signIns.doctorOf(QString()), std::nullopt);
    // Keeps asking until the sign-in is gone, for up to 2 seconds. A lookup that renewed the
    // lifetime would keep it alive and fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(signIns.doctorOf(QStringLiteral("A")), std::nullopt, 2000);
}

// An empty `accepted` means the id is refused; an accepted id comes back unchanged.
void ClinicServiceTest::clientIds_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("accepted");
    // Only the form the app makes: another spelling must not reach the same sign-in.
    QTest::newRow("upper case") << "5E2A0C3B-9F41-4D7A-B1C8-2F6D3E9A7B10"
                                << "5E2A0C3B-9F41-4D7A-B1C8-2F6D3E9A7B10";
    QTest::newRow("lower case") << "5e2a0c3b-9f41-4d7a-b1c8-2f6d3e9a7b10"
                                << "";
    QTest::newRow("braces") << "{5E2A0C3B-9F41-4D7A-B1C8-2F6D3E9A7B10}"
                            << "";
    QTest::newRow("junk after it") << "5E2A0C3B-9F41-4D7A-B1C8-2F6D3E9A7B10x"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a UUID") << "admin"
                                << "";
    // Well formed, but the same for anyone who sends it, so it cannot tell clients apart.
    QTest::newRow("nil UUID") << "00000000-0000-0000-0000-000000000000"
                              << "";
}

void ClinicServiceTest::clientIds()
{
    QFETCH(QString, raw);
    QFETCH(QString, accepted);
    QCOMPARE(SignInRegistry::acceptedClientId(raw), accepted);
}

namespace {

// The path depends on `dir` alone, so a second call with the same directory opens the same
// database again. The fixed day makes the seeded dates known in advance, and the low iteration
// count keeps seeding quick.
ClinicDatabase::Options testOptions(const QTemporaryDir& dir, const QDate& day = QDate(2025, 3, 5))
{
    ClinicDatabase::Options options;
    options.path = dir.filePath(QStringLiteral("clinic.sqlite"));
    options.hashIterations = 1000;
    options.staffPassword = QStringLiteral("staff");
    options.seedDay = day;
    return options;
}

// Reads the first column of the first row, so it also serves for conditions, where true is 1.
// Without a row it gives -1, which no COUNT can return.
qint64 count(const ClinicDatabase& db, const QString& sql)
{
    auto query = db.prepare(sql);
    ClinicDatabase::exec(query);
    return query.next() ? query.value(0).toLongLong() : -1;
}

}  // namespace

void ClinicServiceTest::signInsKeptInTheDatabase()
{
    QTemporaryDir dir;
    {
        // The block ends the life of this database and registry, so what is found below must have
        // come from the file.
        ClinicDatabase db(testOptions(dir));
        SignInRegistry signIns(std::chrono::milliseconds(400));
        signIns.attach(db);
        signIns.bind(QStringLiteral("A"), 11);
        signIns.bind(QStringLiteral("B"), 12);
        signIns.unbind(QStringLiteral("B"));
        QCOMPARE(signIns.doctorOf(QStringLiteral("B")), std::nullopt);
    }
    // Another registry on the database opened again, as after a restart of the server.
    ClinicDatabase::Options again = testOptions(dir);
    ClinicDatabase db(again);
    // Seeding again would mean that the stored data had not been found.
    QVERIFY(!db.wasSeeded());
    SignInRegistry signIns(std::chrono::milliseconds(400));
    signIns.attach(db);
    QCOMPARE(signIns.doctorOf(QStringLiteral("A")), std::optional<qint64>(11));
    // The lifetime also applies to a sign-in read back from the database; a restart does not make
    // it permanent.
    QTRY_COMPARE_WITH_TIMEOUT(signIns.doctorOf(QStringLiteral("A")), std::nullopt, 3000);
}

void ClinicServiceTest::seedIsCompleteAndConsistent()
{
    QTemporaryDir dir;
    const ClinicDatabase db(testOptions(dir));
    QVERIFY(db.wasSeeded());
    QCOMPARE(db.schemaVersion(), ClinicDatabase::latestSchemaVersion());
    // Written out as a literal, so a change of the version text has to be made here as well.
    QCOMPARE(db.versionText(), QStringLiteral("1.2.0"));
    // Every commit is on the disk before its answer leaves (2: FULL), not only at checkpoints.
    auto synchronous = db.prepare(QStringLiteral("PRAGMA synchronous"));
    ClinicDatabase::exec(synchronous);
    QVERIFY(synchronous.next());
    QCOMPARE(synchronous.value(0).toInt(), 2);
    synchronous.finish();
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM doctors")), 3);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM doctors WHERE enabled = 0")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM patients")), 60);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM patients WHERE first_visit = 1")) >= 5);
    // In LIKE each underscore stands for exactly one character, so the pattern fixes the length of
    // the number too.
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM patients WHERE mobile LIKE '380_________'")) >= 40);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rooms")), 4);
    // Counts the rooms that have no workplace; none may be left without one.
    QCOMPARE(count(db,
                   QStringLiteral("SELECT COUNT(*) FROM rooms r WHERE NOT EXISTS"
                                  " (SELECT 1 FROM workplaces w WHERE w.room_id = r.id)")),
             0);
    // Every doctor has appointments on every working day of the six weeks, Sundays none.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT doctor_id, day FROM appointments GROUP BY 1, 2)")),
             3 * 31 + 1 * 6);
    // From 14 days before 5 March to 28 days after it, 43 days in all: 31 weekdays, 6 Saturdays
    // and 6 Sundays. With three doctors on weekdays and one on Saturdays that gives the 3 x 31 + 6
    // = 99 pairs counted above.
    QCOMPARE(count(db, QStringLiteral("SELECT MIN(day) = '2025-02-19' AND MAX(day) = '2025-04-02' FROM appointments")),
             1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM appointments WHERE strftime('%w', day) = '0'")), 0);
    QVERIFY(count(db,
                  QStringLiteral("SELECT COUNT(*) FROM appointments a JOIN patients p ON p.id = a.patient_id"
                                 " WHERE p.first_visit = 1"))
            > 0);
    QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM appointments WHERE comment <> ''")) > 0);
    // No two appointments overlap for a doctor, a workplace or a patient.
    for (const char* key : {"doctor_id", "workplace_id", "patient_id"}) {
        // a.id < b.id takes each pair once and keeps a row from meeting itself. Ends are
        // exclusive: 540-570 and 570-600 do not overlap, as 570 < 570 is false.
        QCOMPARE(count(db,
                       QStringLiteral("SELECT COUNT(*) FROM appointments a JOIN appointments b"
                                      " ON a.%1 = b.%1 AND a.day = b.day AND a.id < b.id"
                                      " AND a.start_minute < b.end_minute AND b.start_minute < a.end_minute")
                           .arg(QLatin1String(key))),
                 0);
    }
    // Card counters stand at the highest seeded card of each year.
    QCOMPARE(count(db,
                   QStringLiteral("SELECT COUNT(*) FROM card_counters c WHERE c.last_number <>"
                                  " (SELECT MAX(CAST(substr(card_number, 6) AS INTEGER)) FROM patients"
                                  "  WHERE substr(card_number, 1, 4) = CAST(c.year AS TEXT))")),
             0);
    QCOMPARE(
        count(db, QStringLiteral("SELECT COUNT(*) FROM doctors WHERE password_hash NOT LIKE 'pbkdf2-sha256$1000$%'")),
        0);
    auto integrity = db.prepare(QStringLiteral("PRAGMA foreign_key_check"));
    ClinicDatabase::exec(integrity);
    QVERIFY(!integrity.next());
}

void ClinicServiceTest::seedIsReproducibleForADay()
{
    // Seeds a new database in its own directory on each call, so equal results come from the
    // seeding and not from a shared file. The inner ORDER BY sets the order in which the rows are
    // joined.
    const auto fingerprint = [](const QDate& day) {
        QTemporaryDir dir;
        const ClinicDatabase db(testOptions(dir, day));
        auto query = db.prepare(QStringLiteral("SELECT group_concat(day || start_minute || patient_id, ',') FROM "
                                               "(SELECT * FROM appointments ORDER BY id)"));
        ClinicDatabase::exec(query);
        return query.next() ? query.value(0).toString() : QString();
    };
    QCOMPARE(fingerprint(QDate(2025, 3, 5)), fingerprint(QDate(2025, 3, 5)));
    // Guards against a fingerprint that is the same for any day, such as an empty one, which would
    // satisfy the line above.
    QVERIFY(fingerprint(QDate(2025, 3, 5)) != fingerprint(QDate(2025, 3, 6)));
}

void ClinicServiceTest::databaseOfANewerServerIsRefused()
{
    QTemporaryDir dir;
    {
        const ClinicDatabase db(testOptions(dir));
        // Version 99 stands for a schema later than the one this code knows; the block then closes
        // the database before it is opened again.
        db.run(QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (99, 'later')"));
    }
    // The refusal has to come from the constructor, so no object exists on a database it does not
    // understand.
    QVERIFY_THROWS_EXCEPTION(ClinicFault, ClinicDatabase(testOptions(dir)));
    // --reset starts again even then.
    ClinicDatabase::Options reset = testOptions(dir);
    reset.reset = true;
    const ClinicDatabase fresh(reset);
    QVERIFY(fresh.wasSeeded());
    QCOMPARE(fresh.schemaVersion(), ClinicDatabase::latestSchemaVersion());
}

void ClinicServiceTest::scheduleHoursAreChecked()
{
    QTemporaryDir dir;
    ClinicDatabase db(testOptions(dir));
    SignInRegistry signIns;
    ClinicService service(db, signIns);
    // Sets the service to the day the data was seeded for, so the result does not depend on the
    // real date.
    service.setToday(QDate(2025, 3, 5));
    const QString client = QStringLiteral("5E2A0C3B-9F41-4D7A-B1C8-2F6D3E9A7B10");
    // Signs the client in; the schedule calls below pass the same client id and rely on this.
    const auto user =
        service.check(client, QStringLiteral(ORVANTA_TEST_DEMO_LOGIN), QStringLiteral(ORVANTA_TEST_DEMO_PASSWORD));
    // Success is an empty message that is present, not a missing one. It is checked before user_id
    // is dereferenced.
    QCOMPARE(user.err_msg, std::optional<QString>(QString()));
    const QString doctor = *user.user_id;

    // Turns the outcome into text: the code of the fault, or an empty string when the call went
    // through.
    const auto faultOf = [&](const QString& start, const QString& end) -> QString {
        try {
            service.getPatientsShedule(client, doctor, QStringLiteral("2025-03-05"), start, end);
        } catch (const ClinicFault& fault) {
            return fault.code();
        }
        return QString();
    };
    // The end must be later than the start: reversed and equal hours are refused, and a single
    // minute is enough.
    QCOMPARE(faultOf(QStringLiteral("21:00"), QStringLiteral("9:00")), ClinicFault::argument);
    QCOMPARE(faultOf(QStringLiteral("9:00"), QStringLiteral("9:00")), ClinicFault::argument);
    QCOMPARE(faultOf(QStringLiteral("9:00"), QStringLiteral("9:01")), QString());

    // Hours without appointments are one free slot.
    const auto evening = service.getPatientsShedule(client, doctor, QStringLiteral("2025-03-05"),
                                                    QStringLiteral("19:00"), QStringLiteral("21:00"));
    // The two free hours come back as one entry, not cut into shorter slots.
    QCOMPARE(evening.size(), 1);
    QCOMPARE(evening[0].is_plus_object, 0);
    QCOMPARE(evening[0].task_range, std::optional<QString>(QStringLiteral("19:00 - 21:00")));
    // A free slot has neither a task nor a patient id.
    QVERIFY(!evening[0].task_id && !evening[0].patient_id);
}

// Provides a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(ClinicServiceTest)
#include "tst_clinicservice.moc"
