// The demo server as a real process against a hostile doctor and hostile guessers: whose records a
// doctor may write, what a flood of sign-ins from many addresses does to the real doctor, what the
// writes and the texts in them may hold. Guessers speak from other loopback addresses
// (127.0.0.N), as clients elsewhere on the network would.

#include "GatewayClient.h"
#include "HttpWire.h"
#include "SqlScalar.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");
// The server's today: fixed, so that no case depends on the day it runs.
const QDate serverToday(2030, 3, 4);

QString text(const amf::Value& value)
{
    return value.isString() ? value.asString() : QString();
}

// One POSTed packet from a chosen loopback address, its answer read as the app's channel reads it.
class SourcedCall : public QObject {
    Q_OBJECT
public:
    SourcedCall(const DemoServerProcess& server, const QString& source, const QString& clientId,
                const amf::EncodedCall& call)
        : m_call(call), m_reader({.maxBodyBytes = 1024 * 1024})
    {
        m_timer.start();
        m_socket.bind(QHostAddress(source));
        const QByteArray request = orvanta::wire::postRequest(
            server.gatewayUrl(clientId), {{"Content-Type", "application/x-amf"}}, m_call.bytes);
        connect(&m_socket, &QTcpSocket::connected, this, [this, request] { m_socket.write(request); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            m_reader.closed();
            finish();
        });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(); });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    }

    bool isDone() const { return m_done; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    const CallOutcome& outcome() const { return m_outcome; }

signals:
    void done();

private:
    void read()
    {
        (void)m_reader.feed(m_socket.readAll());
        if (m_reader.phase() == orvanta::wire::AnswerReader::Phase::Complete
            || m_reader.phase() == orvanta::wire::AnswerReader::Phase::Failed)
            finish();
    }
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_elapsedMs = m_timer.elapsed();
        m_socket.abort();
        if (m_reader.phase() == orvanta::wire::AnswerReader::Phase::Complete) {
            m_outcome.http.status = m_reader.status();
            m_outcome.http.body = m_reader.body();
            auto reply = amf::decodeRemotingReply(m_outcome.http.body, m_call.responseIndex, m_call.messageId);
            m_outcome.decoded = reply.ok();
            if (reply)
                m_outcome.reply = std::move(reply).value();
            else
                m_outcome.decodeError = reply.error();
        } else {
            m_outcome.decodeError = m_reader.phase() == orvanta::wire::AnswerReader::Phase::Failed
                                        ? m_reader.failureText()
                                        : QStringLiteral("no complete answer");
        }
        emit done();
    }

    amf::EncodedCall m_call;
    orvanta::wire::AnswerReader m_reader;
    QTcpSocket m_socket;
    QElapsedTimer m_timer;
    CallOutcome m_outcome;
    qint64 m_elapsedMs = -1;
    bool m_done = false;
};

amf::EncodedCall checkCall(const QString& login, const QString& password)
{
    amf::RemotingCall call;
    call.destination = QStringLiteral("OrvantaMobileServiceModule");
    call.operation = QStringLiteral("check");
    call.arguments = {login, password};
    call.responseIndex = 1;
    return amf::encodeRemotingCall(call);
}

// Waits until every call has its answer (or `timeoutMs` passed).
bool waitAll(const std::vector<std::unique_ptr<SourcedCall>>& calls, int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [&] { return std::all_of(calls.begin(), calls.end(), [](const auto& call) { return call->isDone(); }); },
        timeoutMs);
}

CallOutcome checkFrom(const DemoServerProcess& server, const QString& source, const QString& login, const QString& password,
                      const QString& clientId = GatewayClient::newClientId())
{
    std::vector<std::unique_ptr<SourcedCall>> calls;
    calls.push_back(std::make_unique<SourcedCall>(server, source, clientId, checkCall(login, password)));
    waitAll(calls, 30000);
    return calls[0]->outcome();
}

bool signedIn(const CallOutcome& outcome)
{
    return outcome.isResult() && !text(outcome.reply.result[u"user_id"]).isEmpty();
}

QString describe(const CallOutcome& outcome)
{
    if (!outcome.decoded)
        return QStringLiteral("HTTP %1, not decoded").arg(outcome.http.status);
    if (outcome.isFault())
        return outcome.faultCode() + u' ' + outcome.reply.fault.stringText();
    return QStringLiteral("result, err_msg \"%1\"").arg(text(outcome.reply.result[u"err_msg"]));
}

amf::Object newPatientTask(const QDate& day, const QString& begin, const QString& end, const QString& doctorId,
                           const QString& lastName, const QString& firstName = QStringLiteral("Пацієнт"))
{
    amf::Object task(QStringLiteral("OrvantaMobileDoctorService_Task"));
    task.set(QStringLiteral("task_date"), day.toString(Qt::ISODate));
    task.set(QStringLiteral("task_begin"), begin);
    task.set(QStringLiteral("task_end"), end);
    task.set(QStringLiteral("patient_id"), nullptr);
    task.set(QStringLiteral("patient_lname"), lastName);
    task.set(QStringLiteral("patient_fname"), firstName);
    task.set(QStringLiteral("patient_sname"), QString());
    task.set(QStringLiteral("patient_phone"), QStringLiteral("0441234567"));
    task.set(QStringLiteral("doctor_id"), doctorId);
    task.set(QStringLiteral("task_room_id"), QStringLiteral("1"));
    task.set(QStringLiteral("task_workplace_id"), QStringLiteral("11"));
    task.set(QStringLiteral("task_wd"), QString());
    task.set(QStringLiteral("task_cm"), QString());
    return task;
}

QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

}  // namespace

class ServerSecurityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aCardIsMadeOnceAndNeverRewritten();
    void cardLeavesAbsentFieldsAsStored();
    void overlongSignInsAreRefusedBeforeBookkeeping();
    void rightPasswordSignsInFromASourceWithoutFailures();
    void sharedAddressLocksOnlyPastManyLogins();
    void realSignInWaitsAFewHashesUnderDistributedGuessing();
    void appointmentsStayWithinTheClinicsDays_data();
    void appointmentsStayWithinTheClinicsDays();
    void newPatientsPerDoctorAreCapped();
    void searchCostsWhatItsHitsCost();
    void namesRefuseWhatDrawsNothing_data();
    void namesRefuseWhatDrawsNothing();
    void checkWithAnotherSpellingOfTheIdIsAFault();

private:
    bool startServer(const QStringList& extra = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // A seeded first-visit patient whose first booking is with that doctor: the one who registered him.
    QString seededFirstVisitPatientOf(const QString& doctorId)
    {
        return scalar(
                   QStringLiteral("SELECT p.id FROM patients p WHERE p.first_visit = 1 AND (SELECT a.doctor_id"
                                  " FROM appointments a WHERE a.patient_id = p.id ORDER BY a.id LIMIT 1) = ? LIMIT 1"),
                   {doctorId})
            .toString();
    }
    GatewayClient& demo() { return *m_demo; }
    GatewayClient& colleague() { return *m_colleague; }

    std::unique_ptr<DemoServerProcess> m_server;
    std::unique_ptr<GatewayClient> m_demo;
    std::unique_ptr<GatewayClient> m_colleague;
    QString m_demoId;
    QString m_colleagueId;
    QSqlDatabase m_db;
};

void ServerSecurityTest::init()
{
    m_server = std::make_unique<DemoServerProcess>();
}

void ServerSecurityTest::cleanup()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("security"));
    m_demo.reset();
    m_colleague.reset();
    m_server.reset();
}

bool ServerSecurityTest::startServer(const QStringList& extra)
{
    if (!m_server->start(QStringList{QStringLiteral("--today"), serverToday.toString(Qt::ISODate)} + extra))
        return false;
    m_demo = std::make_unique<GatewayClient>(*m_server);
    m_colleague = std::make_unique<GatewayClient>(*m_server);
    const CallOutcome demoCheck = m_demo->signIn(accounts::demoLogin, accounts::demoPassword);
    const CallOutcome colleagueCheck = m_colleague->signIn(accounts::colleagueLogin, accounts::staffPassword);
    m_demoId = text(demoCheck.reply.result[u"user_id"]);
    m_colleagueId = text(colleagueCheck.reply.result[u"user_id"]);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("security"));
    m_db.setDatabaseName(m_server->databasePath());
    return m_db.open() && !m_demoId.isEmpty() && !m_colleagueId.isEmpty();
}

QVariant ServerSecurityTest::scalar(const QString& sql, const QVariantList& values)
{
    return sqlScalar(m_db, sql, values);
}

void ServerSecurityTest::aCardIsMadeOnceAndNeverRewritten()
{
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    const QDate day = serverToday.addDays(401);
    // The colleague registers a first-visit patient; the demonstration doctor books him too, as
    // he may: the clinic's patients are everyone's.
    QVERIFY(colleague()
                .doctor(QStringLiteral("addTask"),
                        {newPatientTask(day, QStringLiteral("9:00"), QStringLiteral("9:30"), m_colleagueId,
                                        QStringLiteral("Колегин"))})
                .isResult());
    const QString patient =
        scalar(QStringLiteral("SELECT MAX(id) FROM patients WHERE last_name = 'Колегин'")).toString();
    // And a patient with a card, booked until now with the colleague only.
    const QString carded =
        scalar(QStringLiteral("SELECT p.id FROM patients p WHERE p.first_visit = 0 AND NOT EXISTS (SELECT 1 FROM"
                              " appointments a WHERE a.patient_id = p.id AND a.doctor_id = ?) LIMIT 1"),
               {m_demoId})
            .toString();
    QVERIFY(!carded.isEmpty());
    amf::Object booking = newPatientTask(day, QStringLiteral("10:00"), QStringLiteral("10:30"), m_demoId, QString());
    for (const auto& [id, begin, end] : {std::tuple{patient, QStringLiteral("10:00"), QStringLiteral("10:30")},
                                         std::tuple{carded, QStringLiteral("11:00"), QStringLiteral("11:30")}}) {
        booking.set(QStringLiteral("patient_id"), id);
        booking.set(QStringLiteral("task_begin"), begin);
        booking.set(QStringLiteral("task_end"), end);
        QVERIFY(demo().doctor(QStringLiteral("addTask"), {booking}).isResult());
    }
    const auto record = [&](const QString& id) {
        return scalar(QStringLiteral("SELECT last_name || '|' || mobile || '|' || notes || '|' || card_number"
                                     " FROM patients WHERE id = ?"),
                      {id})
            .toString();
    };
    const auto card = [](const QString& id, const QString& lastName) {
        amf::Object c(QStringLiteral("OrvantaMobileDoctorService_Patient"));
        c.set(QStringLiteral("patient_id"), id);
        c.set(QStringLiteral("patient_cardnumber"), QStringLiteral("X-%1-%2").arg(id, lastName));
        c.set(QStringLiteral("patient_lname"), lastName);
        c.set(QStringLiteral("patient_fname"), QStringLiteral("Пацієнт"));
        c.set(QStringLiteral("patient_mobile"), QStringLiteral("380990000000"));
        c.set(QStringLiteral("patient_comment"), QStringLiteral("rewritten"));
        c.set(QStringLiteral("patient_sex"), 0);
        return c;
    };

    // A card that exists is not rewritten through a booking the caller made.
    const QString cardedBefore = record(carded);
    CallOutcome rewrite = demo().doctor(QStringLiteral("createPatientCard"), {card(carded, QStringLiteral("Підмінений"))});
    QVERIFY2(rewrite.isFault(), qPrintable(describe(rewrite)));
    QCOMPARE(rewrite.faultCode(), QStringLiteral("Client.Conflict"));
    QCOMPARE(record(carded), cardedBefore);

    // The first-visit patient gets his card from a doctor he is booked with, once; after that
    // neither doctor can write over it.
    QVERIFY(demo().doctor(QStringLiteral("createPatientCard"), {card(patient, QStringLiteral("Колегин"))}).isResult());
    QCOMPARE(scalar(QStringLiteral("SELECT first_visit FROM patients WHERE id = ?"), {patient}).toInt(), 0);
    const QString made = record(patient);
    for (GatewayClient* client : {&demo(), &colleague()}) {
        rewrite = client->doctor(QStringLiteral("createPatientCard"), {card(patient, QStringLiteral("Підмінений"))});
        QVERIFY2(rewrite.isFault(), qPrintable(describe(rewrite)));
        QCOMPARE(rewrite.faultCode(), QStringLiteral("Client.Conflict"));
        QCOMPARE(record(patient), made);
    }
}

void ServerSecurityTest::cardLeavesAbsentFieldsAsStored()
{
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    // A first-visit patient of the demonstration doctor, with every detail on record.
    const QString patient = seededFirstVisitPatientOf(m_demoId);
    QVERIFY(!patient.isEmpty());
    QSqlQuery details(m_db);
    QVERIFY(details.exec(QStringLiteral("UPDATE patients SET phone = '0441112233', mobile = '380966573910',"
                                        " birthday = '1967-08-31', notes = 'Приймає антикоагулянти' WHERE id = ")
                         + patient));
    const QString stored = QStringLiteral("0441112233|380966573910|1967-08-31|Приймає антикоагулянти");

    // The card as the app prepares it: names and number, the rest not sent.
    amf::Object card(QStringLiteral("OrvantaMobileDoctorService_Patient"));
    card.set(QStringLiteral("patient_id"), patient);
    card.set(QStringLiteral("patient_cardnumber"), QStringLiteral("K-") + patient);
    card.set(QStringLiteral("patient_lname"), QStringLiteral("Оновлений"));
    card.set(QStringLiteral("patient_fname"), QStringLiteral("Пацієнт"));
    card.set(QStringLiteral("patient_sex"), 1);
    QVERIFY(demo().doctor(QStringLiteral("createPatientCard"), {card}).isResult());
    QCOMPARE(scalar(QStringLiteral("SELECT phone || '|' || mobile || '|' || birthday || '|' || notes FROM patients"
                                   " WHERE id = ?"),
                    {patient})
                 .toString(),
             stored);
    QCOMPARE(scalar(QStringLiteral("SELECT last_name FROM patients WHERE id = ?"), {patient}).toString(),
             QStringLiteral("Оновлений"));

    // What a card does send replaces what was stored, an empty birth date included.
    QVERIFY(demo()
                .doctor(QStringLiteral("addTask"),
                        {newPatientTask(serverToday.addDays(402), QStringLiteral("9:00"), QStringLiteral("9:30"),
                                        m_demoId, QStringLiteral("Заповнений"))})
                .isResult());
    const QString fresh =
        scalar(QStringLiteral("SELECT MAX(id) FROM patients WHERE last_name = 'Заповнений'")).toString();
    card.set(QStringLiteral("patient_id"), fresh);
    card.set(QStringLiteral("patient_cardnumber"), QStringLiteral("K-") + fresh);
    card.set(QStringLiteral("patient_phone"), QString());
    card.set(QStringLiteral("patient_mobile"), QStringLiteral("380671112233"));
    card.set(QStringLiteral("patient_birthday"), QStringLiteral("1980-05-06"));
    card.set(QStringLiteral("patient_comment"), QStringLiteral("алергія"));
    QVERIFY(demo().doctor(QStringLiteral("createPatientCard"), {card}).isResult());
    QCOMPARE(scalar(QStringLiteral("SELECT phone || '|' || mobile || '|' || birthday || '|' || notes FROM patients"
                                   " WHERE id = ?"),
                    {fresh})
                 .toString(),
             QStringLiteral("|380671112233|1980-05-06|алергія"));
}

void ServerSecurityTest::overlongSignInsAreRefusedBeforeBookkeeping()
{
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    // Longer than any login or password, and kept as nothing: 200 sign-ins of 400 000 letters from
    // ten addresses would pin 160 MB as throttle keys.
    const qint64 before = m_server->residentKb();
    QStringList answers;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<SourcedCall>> calls;
        for (int source = 0; source < 10; ++source) {
            const QString login = QString(400'000, QChar(u'a' + round)) + QString::number(source);
            calls.push_back(
                std::make_unique<SourcedCall>(*m_server, QStringLiteral("127.0.1.%1").arg(source + 1),
                                              GatewayClient::newClientId(), checkCall(login, QStringLiteral("x"))));
        }
        QVERIFY(waitAll(calls));
        for (const auto& call : calls)
            answers << call->outcome().faultCode();
    }
    const qint64 grownKb = m_server->residentKb() - before;
    qInfo("resident memory after 200 sign-ins with 400 000-letter logins: %lld kB more", grownKb);
    QCOMPARE(answers, QStringList(200, QStringLiteral("Client.Request")));
#ifndef ORVANTA_SANITIZED
    // Only where resident memory is what the server holds: a sanitizer's allocator keeps the freed
    // request bodies in its quarantine. The refusals above hold in every build.
    QVERIFY2(grownKb < 40'000, qPrintable(QString::number(grownKb)));
#endif

    // At the limits themselves a sign-in is an ordinary one.
    QCOMPARE(text(checkFrom(*m_server, QStringLiteral("127.0.1.20"), QString(256, u'a'), QString(1024, u'b'))
                      .reply.result[u"err_msg"]),
             QStringLiteral("x101"));
    QCOMPARE(
        checkFrom(*m_server, QStringLiteral("127.0.1.20"), accounts::demoLogin, QString(1025, u'b')).faultCode(),
        QStringLiteral("Client.Request"));
}

void ServerSecurityTest::rightPasswordSignsInFromASourceWithoutFailures()
{
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    // A guesser locks the colleague's login from his own address and keeps polling the lock.
    const QString guesser = QStringLiteral("127.0.2.1");
    int lockedAnswers = 0;
    for (int i = 0; i < 30; ++i) {
        const CallOutcome guess =
            checkFrom(*m_server, guesser, accounts::colleagueLogin, QStringLiteral("guess-%1").arg(i));
        lockedAnswers += guess.faultCode() == u"Client.Authentication.Locked" ? 1 : 0;
    }
    QVERIFY2(lockedAnswers >= 24, qPrintable(QString::number(lockedAnswers)));
    // The lock holds for the guesser, the right password too: polling kept it.
    QCOMPARE(checkFrom(*m_server, guesser, accounts::colleagueLogin, accounts::staffPassword).faultCode(),
             QStringLiteral("Client.Authentication.Locked"));

    // The doctor from his phone, which has not failed: signed in, every time.
    int signIns = 0;
    CallOutcome doctor;
    for (int i = 0; i < 5; ++i) {
        doctor = checkFrom(*m_server, QStringLiteral("127.0.2.2"), accounts::colleagueLogin,
                           accounts::staffPassword);
        signIns += signedIn(doctor) ? 1 : 0;
    }
    qInfo("the doctor's sign-ins from his own address, the guesser polling: %d of 5", signIns);
    QVERIFY2(signIns == 5, qPrintable(describe(doctor)));
    // Sources that each try a little get a couple of guesses at the hunted login, then are locked.
    int wrongAnswers = 0;
    for (int source = 10; source < 20; ++source) {
        for (int i = 0; i < 4; ++i) {
            const CallOutcome guess = checkFrom(*m_server, QStringLiteral("127.0.2.%1").arg(source),
                                                accounts::colleagueLogin, QStringLiteral("try-%1").arg(i));
            wrongAnswers += text(guess.reply.result[u"err_msg"]) == u"x101" ? 1 : 0;
        }
    }
    qInfo("guesses answered from 10 further sources, 4 each: %d", wrongAnswers);
    QVERIFY2(wrongAnswers <= 20, qPrintable(QString::number(wrongAnswers)));
}

void ServerSecurityTest::sharedAddressLocksOnlyPastManyLogins()
{
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    // A clinic behind one address: ten doctors mistype four times each, 40 failures in all.
    const QString clinic = QStringLiteral("127.0.3.1");
    int answeredTypos = 0;
    for (int doctor = 0; doctor < 10; ++doctor) {
        for (int i = 0; i < 4; ++i) {
            const CallOutcome typo =
                checkFrom(*m_server, clinic, QStringLiteral("doctor%1").arg(doctor), QStringLiteral("typo-%1").arg(i));
            answeredTypos += text(typo.reply.result[u"err_msg"]) == u"x101" ? 1 : 0;
        }
    }
    qInfo("typing mistakes of ten doctors behind one address answered as such: %d of 40", answeredTypos);
    QCOMPARE(answeredTypos, 40);
    const CallOutcome demoDoctor = checkFrom(*m_server, clinic, accounts::demoLogin, accounts::demoPassword);
    QVERIFY2(signedIn(demoDoctor), qPrintable(describe(demoDoctor)));

    // One address trying login after login is a guesser: past twenty logins it is locked for all.
    const QString sweeper = QStringLiteral("127.0.3.2");
    for (int i = 0; i < 21; ++i)
        checkFrom(*m_server, sweeper, QStringLiteral("user%1").arg(i), QStringLiteral("password"));
    QCOMPARE(checkFrom(*m_server, sweeper, accounts::demoLogin, accounts::demoPassword).faultCode(),
             QStringLiteral("Client.Authentication.Locked"));
}

void ServerSecurityTest::realSignInWaitsAFewHashesUnderDistributedGuessing()
{
    // Hashing at its real cost.
    m_server->setEnvironment(QStringLiteral("ORVANTA_TEST_PBKDF2_ITERATIONS"), QStringLiteral("120000"));
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    QElapsedTimer quiet;
    quiet.start();
    QVERIFY(signedIn(
        checkFrom(*m_server, QStringLiteral("127.0.4.250"), accounts::demoLogin, accounts::demoPassword)));
    const qint64 oneSignInMs = quiet.elapsed();

    // Twenty addresses, each sending twenty guesses at once for as many logins (within what the
    // server lets one address try), and a doctor signing in from another address meanwhile.
    std::vector<std::unique_ptr<SourcedCall>> flood;
    for (int source = 1; source <= 20; ++source) {
        for (int i = 0; i < 20; ++i) {
            flood.push_back(std::make_unique<SourcedCall>(
                *m_server, QStringLiteral("127.0.4.%1").arg(source), GatewayClient::newClientId(),
                checkCall(QStringLiteral("guess%1x%2").arg(source).arg(i), QStringLiteral("password"))));
        }
    }
    QTest::qWait(300);
    const CallOutcome doctor =
        checkFrom(*m_server, QStringLiteral("127.0.4.200"), accounts::colleagueLogin, accounts::staffPassword);
    QVERIFY2(signedIn(doctor), qPrintable(describe(doctor)));
    QElapsedTimer timer;
    timer.start();
    const CallOutcome again =
        checkFrom(*m_server, QStringLiteral("127.0.4.201"), accounts::demoLogin, accounts::demoPassword);
    const qint64 waitedMs = timer.elapsed();
    QVERIFY(waitAll(flood, 120000));
    int answered = 0;
    for (const auto& call : flood)
        answered += text(call->outcome().reply.result[u"err_msg"]) == u"x101" ? 1 : 0;
    qInfo("a sign-in during 400 guesses from 20 addresses: %lld ms (one alone: %lld ms); %d guesses hashed", waitedMs,
          oneSignInMs, answered);
    QVERIFY2(signedIn(again), qPrintable(describe(again)));
    QVERIFY2(waitedMs < qMax<qint64>(1500, 6 * oneSignInMs), qPrintable(QString::number(waitedMs)));
}

void ServerSecurityTest::appointmentsStayWithinTheClinicsDays_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("daysFromToday");
    QTest::addColumn<QString>("reason");  // empty: booked
    QTest::newRow("twelve hours") << "8:00"
                                  << "20:00" << 400 << "";
    QTest::newRow("longer than twelve hours") << "8:00"
                                              << "20:01" << 400 << "12 hours";
    QTest::newRow("the whole day") << "0:00"
                                   << "24:00" << 400 << "12 hours";
    QTest::newRow("ends as it starts") << "9:00"
                                       << "9:00" << 400 << "ends before it starts";
    QTest::newRow("ten years ahead") << "9:00"
                                     << "9:30" << 3652 << "";
    QTest::newRow("past ten years ahead") << "9:00"
                                          << "9:30" << 3654 << "within 10 years";
    QTest::newRow("past ten years back") << "9:00"
                                         << "9:30" << -3654 << "within 10 years";
}

void ServerSecurityTest::appointmentsStayWithinTheClinicsDays()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(int, daysFromToday);
    QFETCH(QString, reason);
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    const QDate day = serverToday.addDays(daysFromToday);
    const CallOutcome booking = demo().doctor(QStringLiteral("addTask"),
                                              {newPatientTask(day, begin, end, m_demoId, QStringLiteral("Межовий"))});
    if (reason.isEmpty()) {
        QVERIFY2(booking.isResult(), qPrintable(describe(booking)));
        return;
    }
    QCOMPARE(booking.faultCode(), QStringLiteral("Client.Argument"));
    QVERIFY2(booking.reply.fault.stringText().contains(reason), qPrintable(describe(booking)));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE last_name = 'Межовий'")).toInt(), 0);
}

void ServerSecurityTest::newPatientsPerDoctorAreCapped()
{
    // Three an hour per doctor here; registered patients are booked as ever.
    QVERIFY2(startServer({QStringLiteral("--max-new-patients-per-hour"), QStringLiteral("3")}),
             qPrintable(m_server->errorText()));
    const QDate later = serverToday.addDays(430);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(demo()
                    .doctor(QStringLiteral("addTask"),
                            {newPatientTask(later, hhmm(9 * 60 + 30 * i), hhmm(9 * 60 + 30 * i + 30), m_demoId,
                                            QStringLiteral("Новий"))})
                    .isResult());
    }
    const CallOutcome tooMany = demo().doctor(
        QStringLiteral("addTask"),
        {newPatientTask(later, QStringLiteral("12:00"), QStringLiteral("12:30"), m_demoId, QStringLiteral("Зайвий"))});
    QCOMPARE(tooMany.faultCode(), QStringLiteral("Client.Conflict"));
    QVERIFY2(tooMany.reply.fault.stringText().contains(u"new patients"), qPrintable(describe(tooMany)));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE last_name = 'Зайвий'")).toInt(), 0);
    // The colleague has his own allowance.
    QVERIFY(colleague()
                .doctor(QStringLiteral("addTask"),
                        {newPatientTask(later, QStringLiteral("12:00"), QStringLiteral("12:30"), m_colleagueId,
                                        QStringLiteral("Колегин"), QStringLiteral("Іван"))})
                .isResult());
    amf::Object registered =
        newPatientTask(later, QStringLiteral("13:00"), QStringLiteral("13:30"), m_demoId, QString());
    registered.set(QStringLiteral("patient_id"), scalar(QStringLiteral("SELECT MIN(id) FROM patients")).toString());
    registered.set(QStringLiteral("task_workplace_id"), QStringLiteral("12"));
    QVERIFY(demo().doctor(QStringLiteral("addTask"), {registered}).isResult());
}

void ServerSecurityTest::searchCostsWhatItsHitsCost()
{
    // 100 000 patients whose names all match: a search reads fifty of them, not all.
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    QVERIFY(m_server->stop());
    {
        QSqlQuery begin(m_db);
        QVERIFY(begin.exec(QStringLiteral("BEGIN")));
        QSqlQuery insert(m_db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO patients (last_name, first_name, middle_name, first_visit)"
                                              " VALUES (?, ?, '', 1)")));
        for (int i = 0; i < 100'000; ++i) {
            insert.bindValue(0, QStringLiteral("Шевченко%1").arg(i));
            insert.bindValue(1, QStringLiteral("Тарас"));
            QVERIFY(insert.exec());
        }
        QSqlQuery commit(m_db);
        QVERIFY(commit.exec(QStringLiteral("COMMIT")));
    }
    m_db.close();
    QVERIFY2(m_server->start({QStringLiteral("--today"), serverToday.toString(Qt::ISODate)}),
             qPrintable(m_server->errorText()));
    QVERIFY(signedIn(demo().signIn(accounts::demoLogin, accounts::demoPassword)));

    // A packet of eight searches, each matching every one of them.
    amf::Packet packet;
    for (int i = 1; i <= 8; ++i) {
        amf::RemotingCall call;
        call.destination = doctorService;
        call.operation = QStringLiteral("getLazyPatients");
        call.arguments = {QStringLiteral("тарас")};
        call.responseIndex = i;
        packet.bodies.push_back(amf::decodePacket(amf::encodeRemotingCall(call).bytes)->bodies[0]);
    }
    const QByteArray bytes = amf::encodePacket(packet);
    qint64 slowestMs = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const CallOutcome outcome = demo().postPacket(bytes, 8);
        slowestMs = qMax(slowestMs, timer.elapsed());
        QVERIFY2(outcome.isResult(), qPrintable(describe(outcome)));
        QCOMPARE(amf::Value(outcome.reply.result).asArray()->dense.size(), size_t(50));
    }
    qInfo("8 searches over 100 000 matching patients: %lld ms", slowestMs);
    QVERIFY2(slowestMs < 400, qPrintable(QString::number(slowestMs)));
}

void ServerSecurityTest::namesRefuseWhatDrawsNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    const auto name = [](std::initializer_list<char32_t> inside) {
        QString text = QStringLiteral("Пе");
        for (const char32_t c : inside)
            text += QChar::fromUcs4(c);  // QString::fromUcs4 would take U+FEFF as a byte order mark
        return text + QStringLiteral("тренко");
    };
    QTest::newRow("a plain name") << "patient_lname" << name({}) << true;
    QTest::newRow("an apostrophe") << "patient_lname" << QStringLiteral("Мар'янович") << true;
    QTest::newRow("a joiner between letters") << "patient_lname" << name({0x200D}) << true;
    QTest::newRow("Hangul filler as the name") << "patient_lname" << QStringLiteral("\u3164") << false;
    QTest::newRow("Hangul choseong filler") << "patient_fname" << QStringLiteral("\u115F") << false;
    QTest::newRow("blank Braille pattern") << "patient_lname" << QStringLiteral("\u2800\u2800") << false;
    QTest::newRow("zero-width space inside") << "patient_lname" << name({0x200B}) << false;
    QTest::newRow("soft hyphen inside") << "patient_lname" << name({0x00AD}) << false;
    QTest::newRow("byte order mark inside") << "patient_fname" << name({0xFEFF}) << false;
    QTest::newRow("tag characters inside") << "patient_lname" << name({0xE0041, 0xE007F}) << false;
    QTest::newRow("line separator inside") << "patient_lname" << name({0x2028}) << false;
    QTest::newRow("paragraph separator inside") << "patient_sname" << name({0x2029}) << false;
    QTest::newRow("private use inside") << "patient_lname" << name({0xE000}) << false;
    QTest::newRow("unassigned inside") << "patient_lname" << name({0x0378}) << false;
    QTest::newRow("a joiner at the end") << "patient_lname" << QStringLiteral("Петренко\u200D") << false;
    QTest::newRow("a plain phone") << "patient_phone" << QStringLiteral("+380 44 123-45-67") << true;
    QTest::newRow("an override in a phone") << "patient_phone" << QStringLiteral("\u202E0441234567") << false;
    QTest::newRow("an isolate in a phone") << "patient_phone" << QStringLiteral("044\u2066123\u2069") << false;
    QTest::newRow("an override in a comment") << "task_cm" << QStringLiteral("огляд \u202Eнічого") << false;
    QTest::newRow("an isolate in the work") << "task_wd" << QStringLiteral("\u2067пломба\u2069") << false;
    QTest::newRow("lines in a comment") << "task_cm" << QStringLiteral("огляд\nпломба") << true;
}

void ServerSecurityTest::namesRefuseWhatDrawsNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    amf::Object task = newPatientTask(serverToday.addDays(403), QStringLiteral("9:00"), QStringLiteral("9:30"),
                                      m_demoId, QStringLiteral("Іваненко"));
    task.set(field, value);
    const CallOutcome booking = demo().doctor(QStringLiteral("addTask"), {task});
    if (accepted) {
        QVERIFY2(booking.isResult(), qPrintable(describe(booking)));
        return;
    }
    QCOMPARE(booking.faultCode(), QStringLiteral("Client.Argument"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE day = ?"),
                    {serverToday.addDays(403).toString(Qt::ISODate)})
                 .toInt(),
             0);
}

void ServerSecurityTest::checkWithAnotherSpellingOfTheIdIsAFault()
{
    QVERIFY2(startServer(), qPrintable(m_server->errorText()));
    const QString id = GatewayClient::newClientId();
    for (const QString& other : {id.toLower(), u'{' + id + u'}'}) {
        GatewayClient client(*m_server, other);
        const CallOutcome check = client.signIn(accounts::demoLogin, accounts::demoPassword);
        QCOMPARE(check.faultCode(), QStringLiteral("Client.Request"));
        QVERIFY2(check.reply.fault.stringText().contains(u"upper-case"), qPrintable(describe(check)));
    }
    GatewayClient client(*m_server, id);
    QVERIFY(signedIn(client.signIn(accounts::demoLogin, accounts::demoPassword)));
    QVERIFY(client.doctor(QStringLiteral("getRooms")).isResult());
}

QTEST_GUILESS_MAIN(ServerSecurityTest)
#include "tst_serversecurity.moc"
