// Every screen that talks to the server, against the real demo server behind a gateway that spoils
// the answers of one operation: the server killed in the middle of the call, an answer later than
// the call timeout, HTTP 500 without a body, answers cut short, and well-formed answers of the
// wrong type. Each time the screen must end in its failed or its done state, never crash nor
// hang busy, and the same action must work once the server answers properly again.
#include "AppFixture.h"
#include "AwaitCall.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "services/remoting/RecordMapping.h"
#include "services/remoting/RemotingChannel.h"
#include "services/remoting/ServiceCatalog.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/ScreenStack.h"
#include "views/Screens.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"
#include "views/settingsView.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace orvanta;
using namespace Qt::StringLiterals;
using testsupport::await;
using testsupport::Spoil;

namespace {

// Short, so that the late answers end as faults quickly; long enough for the real server to
// answer a good call under the sanitizers.
constexpr int kTimeoutMs = 1500;
constexpr int kAnswerMs = 15000;

QList<OrvantaMobileDoctorService_TaskPatientPtr> scheduleOf(const QDate& day)
{
    OrvantaMobileDoctorService service;
    const auto answer = await(service.getPatientsShedule(
        LoggedUser::user_id(), ToolsForFirebird::dateToFirebirdDateString(QDateTime(day, QTime(0, 0))), u"09:00"_s,
        u"21:00"_s));
    return answer ? testsupport::recordsOf(*answer) : QList<OrvantaMobileDoctorService_TaskPatientPtr>();
}

int minutesOf(const QVariant& timeOfDay)
{
    const QStringList parts = timeOfDay.toString().split(u':');
    return parts.size() < 2 ? -1 : parts[0].toInt() * 60 + parts[1].toInt();
}

// The well-formed answers of the wrong type every operation is given.
QList<std::pair<const char*, amf::Value>> wrongAnswers()
{
    auto entry = OrvantaMobileDoctorService_TaskPatient::create();
    entry->set_task_id(u"1"_s);
    entry->set_task_startTime(u"9:00"_s);
    entry->set_is_plus_object(1);
    auto room = OrvantaMobileDoctorService_Room::create();
    room->set_room_id(u"3"_s);
    room->set_room_number(u"12"_s);
    amf::Object anonymous;
    anonymous.set(u"result"_s, amf::Value(1));
    return {
        {"a schedule entry record", recordToAmf(*entry)},
        {"a list of rooms", amf::Value(amf::Array{recordToAmf(*room)})},
        {"a list of junk", amf::Value(amf::Array{amf::Value(1), amf::Value("x"), amf::Value(nullptr)})},
        {"an anonymous object", amf::Value(std::move(anonymous))},
        {"a text", amf::Value("OK")},
        {"a number", amf::Value(42)},
        {"true", amf::Value(true)},
        {"null", amf::Value(nullptr)},
        {"a date", amf::Value(amf::Date{0})},
        {"nested lists", amf::Value(amf::Array{amf::Value(amf::Array{amf::Value(amf::Array{})})})},
    };
}

}  // namespace

class ScreenFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // One function per screen and operation; every fault is a row of each.
    void signInCheck_data() { faultRows(u"sign-in"_s); }
    void signInCheck() { screenSurvivesTheFault(); }
    void signInRooms_data() { faultRows(u"sign-in rooms"_s); }
    void signInRooms() { screenSurvivesTheFault(); }
    void scheduleLoad_data() { faultRows(u"schedule"_s); }
    void scheduleLoad() { screenSurvivesTheFault(); }
    void patientSearch_data() { faultRows(u"patient search"_s); }
    void patientSearch() { screenSurvivesTheFault(); }
    void booking_data() { faultRows(u"booking"_s); }
    void booking() { screenSurvivesTheFault(); }
    void deleting_data() { faultRows(u"deleting"_s); }
    void deleting() { screenSurvivesTheFault(); }
    void cardNumber_data() { faultRows(u"card number"_s); }
    void cardNumber() { screenSurvivesTheFault(); }
    void patientCard_data() { faultRows(u"patient card"_s); }
    void patientCard() { screenSurvivesTheFault(); }
    void settingsRooms_data() { faultRows(u"settings rooms"_s); }
    void settingsRooms() { screenSurvivesTheFault(); }

    void slowServerLeavesTheScheduleUsable();

private:
    // One server operation as one screen sends it.
    struct Step {
        QString operation;
        QString service = OrvantaMobileDoctorService::serviceName();
        std::function<void()> reach;  // up to the moment before the call
        std::function<void()> trigger;  // the doctor's action that sends it
        std::function<void()> retry;  // the same action again, once the server is fine
        std::function<bool()> failed;  // what the screen shows after a fault
        std::function<bool()> done;  // what it shows after a good answer
        // For calls that change the server: how often their effect is there now. An answer lost
        // after the server acted leaves the effect in place, and the retry is then refused.
        std::function<int()> effects;
    };
    Step step(const QString& name);
    void faultRows(const QString& stepName);
    void screenSurvivesTheFault();

    void signIn();
    OrvantaMobileDoctorService_TaskPatientPtr freeSlot();
    void bookNewPatient(const QString& lastName);
    OrvantaMobileDoctorService_TaskPatientPtr appointmentOf(const QString& lastName);
    int appointmentsOf(const QString& lastName);
    void openDetailOfNewPatient();

    template <typename T> T* top() const { return testsupport::topAs<T>(*m_stack); }
    loginView* login() const { return dynamic_cast<loginView*>(m_stack->first()); }

    testsupport::DemoServerProcess m_server;
    testsupport::GatewayRelay m_gateway;
    std::unique_ptr<ScreenStack> m_stack;
    int m_patients = 0;
    QString m_patientName;  // the first-visit patient of this case
    QDate m_bookedDay;
};

void ScreenFaultsTest::initTestCase()
{
    testsupport::useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    QVERIFY(m_gateway.listen(m_server.port()));
}

void ScreenFaultsTest::init()
{
    testsupport::resetAll();
    testsupport::pointAt(m_gateway.serverIp());
    m_gateway.clearRules();
    m_gateway.onCall = nullptr;
    RemotingChannel::setCallTimeout(kTimeoutMs);
    m_stack = std::make_unique<ScreenStack>();
    registerAllScreens(*m_stack);
    m_stack->start(Screen::loginView);
}

void ScreenFaultsTest::cleanup()
{
    m_stack.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!m_server.isRunning())
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
    m_server.thaw();
}

// What the login screen leaves behind, without going through it.
void ScreenFaultsTest::signIn()
{
    OrvantaMobileServiceModule module;
    const auto record =
        await(module.check(testsupport::accounts::demoLogin, testsupport::accounts::demoPassword)).value_or(nullptr);
    QVERIFY2(record && record->user_id().isValid(), "the demonstration account did not sign in");
    LoggedUser::setUser_id(record->user_id());
    LoggedUser::setUser_lname(record->user_lname());
    OrvantaMobileDoctorService service;
    const auto rooms = await(service.getRooms());
    QVERIFY(rooms && !rooms->isNull());
    LoggedUser::setCabinets(rooms->list());
    Setting::initSettings();
}

// A free half hour on a working day ahead; the chosen entry and the shown day follow it.
OrvantaMobileDoctorService_TaskPatientPtr ScreenFaultsTest::freeSlot()
{
    const QDate today = Clock::today();
    for (QDate d = today.addDays(1); d <= today.addDays(40); d = d.addDays(1)) {
        for (const auto& entry : scheduleOf(d)) {
            if (entry->is_plus_object() != 1
                && minutesOf(entry->task_endTime()) - minutesOf(entry->task_startTime()) >= 30) {
                ShowDate::setDate(QDateTime(d, QTime(0, 0)));
                Task::set_selectedItem(entry);
                m_bookedDay = d;
                return entry;
            }
        }
    }
    return {};
}

// Books a first-visit patient through the new-patient form, as the doctor would.
void ScreenFaultsTest::bookNewPatient(const QString& lastName)
{
    QVERIFY2(freeSlot(), "no free half hour left in the seeded weeks");
    auto task = OrvantaMobileDoctorService_Task::create();
    task->set_patient_lname(lastName);
    task->set_patient_fname(u"Олена"_s);
    task->set_patient_sname(u"Петрівна"_s);
    task->set_patient_phone(u"0501234567"_s);
    PrimaryTask::set_task(task);
    m_stack->push(Screen::createPrimaryTaskView);
    auto* form = top<createPrimaryTaskView>();
    QVERIFY(form);
    if (form->workRoomSelectedIndex() < 0)
        form->setWorkRoomSelectedIndex(0);
}

OrvantaMobileDoctorService_TaskPatientPtr ScreenFaultsTest::appointmentOf(const QString& lastName)
{
    for (const auto& entry : scheduleOf(m_bookedDay)) {
        if (entry->is_plus_object() == 1 && entry->patient_lname().toString() == lastName)
            return entry;
    }
    return {};
}

int ScreenFaultsTest::appointmentsOf(const QString& lastName)
{
    int n = 0;
    for (const auto& entry : scheduleOf(m_bookedDay))
        n += entry->is_plus_object() == 1 && entry->patient_lname().toString() == lastName ? 1 : 0;
    return n;
}

// The detail screen of an appointment of a first-visit patient made for this case.
void ScreenFaultsTest::openDetailOfNewPatient()
{
    const QString name = u"Тестова%1"_s.arg(++m_patients);
    m_patientName = name;
    bookNewPatient(name);
    if (QTest::currentTestFailed())
        return;
    top<createPrimaryTaskView>()->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    const auto entry = appointmentOf(name);
    QVERIFY2(entry, "the booked appointment is not in the schedule");
    QCOMPARE(entry->patient_primaryflag(), 0);
    Task::set_selectedItem(entry);
    m_stack->push(Screen::detailedSheduleView);
    QVERIFY(top<detailedSheduleView>());
}

ScreenFaultsTest::Step ScreenFaultsTest::step(const QString& name)
{
    Step s;
    if (name == u"sign-in" || name == u"sign-in rooms") {
        s.operation = name == u"sign-in" ? u"check"_s : u"getRooms"_s;
        if (name == u"sign-in")
            s.service = OrvantaMobileServiceModule::serviceName();
        s.reach = [this] {
            login()->setLoginText(testsupport::accounts::demoLogin);
            login()->setPasswordText(testsupport::accounts::demoPassword);
        };
        s.trigger = [this] { login()->loginButton_clickHandler(); };
        s.retry = s.trigger;
        s.failed = [this] {
            return m_stack->depth() == 1 && login()->viewState() == loginView::STATE_IDLE
                && login()->loginGroupEnabled() && login()->actionsEnabled() && !login()->messageLabelText().isEmpty();
        };
        s.done = [this] { return m_stack->topScreenOrStart() == Screen::doctorsSheduleView; };
    } else if (name == u"schedule") {
        s.operation = u"getPatientsShedule"_s;
        s.reach = [this] {
            signIn();
            m_stack->push(Screen::doctorsSheduleView);
            QTRY_COMPARE_WITH_TIMEOUT(top<doctorsSheduleView>()->viewState(), doctorsSheduleView::STATE_SHOWN,
                                      kAnswerMs);
        };
        s.trigger = [this] { top<doctorsSheduleView>()->refreshButton_clickHandler(); };
        s.retry = [this] { top<doctorsSheduleView>()->reloadButton_clickHandler(); };
        s.failed = [this] {
            auto* v = top<doctorsSheduleView>();
            return v && v->viewState() == doctorsSheduleView::STATE_FAILED && v->errorContainerVisible()
                && !v->biVisible();
        };
        s.done = [this] {
            auto* v = top<doctorsSheduleView>();
            return v && v->viewState() == doctorsSheduleView::STATE_SHOWN && !v->errorContainerVisible();
        };
    } else if (name == u"patient search") {
        s.operation = u"getLazyPatients"_s;
        s.reach = [this] {
            signIn();
            QVERIFY(freeSlot());
            m_stack->push(Screen::createRegularTaskView);
            QVERIFY(top<createRegularTaskView>());
        };
        s.trigger = [this] { top<createRegularTaskView>()->patientsComboBox_textEdited(u"енк"_s); };
        s.retry = [this] { top<createRegularTaskView>()->patientsComboBox_textEdited(u"енко"_s); };
        // No fault handler: the box just shows no hits.
        s.failed = [this] {
            auto* v = top<createRegularTaskView>();
            return v && v->patientsShownItems().isEmpty();
        };
        s.done = [this] {
            auto* v = top<createRegularTaskView>();
            return v && !v->patientsShownItems().isEmpty();
        };
    } else if (name == u"booking") {
        s.operation = u"addTask"_s;
        s.reach = [this] {
            signIn();
            m_patientName = u"Бронювання%1"_s.arg(++m_patients);
            bookNewPatient(m_patientName);
        };
        s.trigger = [this] { top<createPrimaryTaskView>()->createtaskButton_clickHandler(); };
        // After a lost answer the first tap may only check the day again; once it is known that
        // nothing was booked, the next one books.
        s.retry = [this] {
            top<createPrimaryTaskView>()->createtaskButton_clickHandler();
            QTRY_VERIFY_WITH_TIMEOUT(
                !top<createPrimaryTaskView>() || !top<createPrimaryTaskView>()->busyIndicatorVisible(), kAnswerMs);
            if (auto* v = top<createPrimaryTaskView>())
                v->createtaskButton_clickHandler();
        };
        s.failed = [this] {
            auto* v = top<createPrimaryTaskView>();
            return v && !v->busyIndicatorVisible() && v->taskCreateGroupEnabled() && PrimaryTask::task();
        };
        s.done = [this] { return m_stack->topScreenOrStart() == Screen::doctorsSheduleView; };
        s.effects = [this] { return appointmentsOf(m_patientName); };
    } else if (name == u"deleting") {
        s.operation = u"deletePatients"_s;
        s.reach = [this] {
            signIn();
            openDetailOfNewPatient();
        };
        s.trigger = [this] {
            top<detailedSheduleView>()->deleteButton_clickHandler();
            top<detailedSheduleView>()->confirmDeleteButton_clickHandler();
        };
        s.retry = s.trigger;
        s.failed = [this] { return top<detailedSheduleView>() != nullptr; };
        s.done = [this] { return m_stack->topScreenOrStart() == Screen::doctorsSheduleView; };
        s.effects = [this] { return appointmentsOf(m_patientName) == 0 ? 1 : 0; };
    } else if (name == u"card number") {
        s.operation = u"getNextPatientCardNumber"_s;
        s.reach = [this] {
            signIn();
            openDetailOfNewPatient();
        };
        s.trigger = [this] { top<detailedSheduleView>()->createPatientCardButton_clickHandler(); };
        s.retry = s.trigger;
        s.failed = [this] { return top<detailedSheduleView>() != nullptr; };
        s.done = [this] { return top<createPatientCardView>() != nullptr; };
    } else if (name == u"patient card") {
        s.operation = u"createPatientCard"_s;
        s.reach = [this] {
            signIn();
            openDetailOfNewPatient();
            if (QTest::currentTestFailed())
                return;
            top<detailedSheduleView>()->createPatientCardButton_clickHandler();
            QTRY_VERIFY_WITH_TIMEOUT(top<createPatientCardView>(), kAnswerMs);
            QVERIFY(top<createPatientCardView>()->saveButtonEnabled());
        };
        s.trigger = [this] { top<createPatientCardView>()->saveButton_clickHandler(); };
        s.retry = s.trigger;
        s.failed = [this] { return top<createPatientCardView>() != nullptr; };
        s.done = [this] { return m_stack->topScreenOrStart() == Screen::doctorsSheduleView; };
        s.effects = [this] {
            const auto entry = appointmentOf(m_patientName);
            return entry && entry->patient_primaryflag() == 1 ? 1 : 0;
        };
    } else if (name == u"settings rooms") {
        s.operation = u"getRooms"_s;
        s.reach = [this] {
            signIn();
            m_stack->push(Screen::doctorsSheduleView);
            SettingState::set_currentState(u"inloginState"_s);
        };
        s.trigger = [this] { m_stack->push(Screen::settingsView); };
        // The way out works while it waits; coming back asks again.
        s.retry = [this] {
            top<settingsView>()->toHomeView();
            QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
            SettingState::set_currentState(u"inloginState"_s);
            m_stack->push(Screen::settingsView);
        };
        // The form comes free with the reason and a retry for the rooms.
        s.failed = [this] {
            auto* v = top<settingsView>();
            return v && !v->busyIndicatorVisible() && !v->roomsFaultText().isEmpty();
        };
        s.done = [this] {
            auto* v = top<settingsView>();
            return v && !v->busyIndicatorVisible() && v->roomsFaultText().isEmpty();
        };
    }
    return s;
}

void ScreenFaultsTest::faultRows(const QString& s)
{
    QTest::addColumn<QString>("stepName");
    QTest::addColumn<int>("spoil");
    QTest::addColumn<int>("wrongAnswer");  // index into wrongAnswers(), -1: none
    QTest::addColumn<bool>("killServer");

    QTest::newRow("server killed in the call") << s << int(Spoil::None) << -1 << true;
    QTest::newRow("answer later than the timeout") << s << int(Spoil::Late) << -1 << false;
    QTest::newRow("HTTP 500, empty body") << s << int(Spoil::Status500Empty) << -1 << false;
    QTest::newRow("connection cut in the answer") << s << int(Spoil::CutConnection) << -1 << false;
    QTest::newRow("answer packet cut short") << s << int(Spoil::CutPacket) << -1 << false;
    const auto wrong = wrongAnswers();
    for (int i = 0; i < wrong.size(); ++i)
        QTest::newRow(wrong[i].first) << s << int(Spoil::Value) << i << false;
}

void ScreenFaultsTest::screenSurvivesTheFault()
{
    QFETCH(QString, stepName);
    QFETCH(int, spoil);
    QFETCH(int, wrongAnswer);
    QFETCH(bool, killServer);
    const amf::Value value = wrongAnswer >= 0 ? wrongAnswers().at(wrongAnswer).second : amf::Value();

    const Step s = step(stepName);
    QVERIFY(!s.operation.isEmpty());
    s.reach();
    if (QTest::currentTestFailed())
        return;

    // A wrong answer that still reads as the declared type may be taken as a result; anything else
    // must reach the screen as a fault.
    bool mustFail = true;
    if (spoil == int(Spoil::Value)) {
        AmfReader reader;
        QVariant converted;
        mustFail = !reader.convert(value, declaredResultType(s.service, s.operation), &converted);
    }

    if (killServer) {
        m_gateway.onCall = [this, op = s.operation](const QString& operation) {
            if (operation == op)
                m_server.freeze();
        };
    } else {
        m_gateway.spoil(s.operation, Spoil(spoil), value, 3 * kTimeoutMs);
    }
    const int closedBefore = m_gateway.closed(s.operation);
    const int seenBefore = m_gateway.seen(s.operation);
    QElapsedTimer sinceTrigger;
    sinceTrigger.start();
    s.trigger();

    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.seen(s.operation) > seenBefore, kAnswerMs);
    if (killServer) {
        QTest::qWait(200);  // the call is with the server now
        m_server.kill();
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.closed(s.operation) > closedBefore, kAnswerMs);
    QTRY_VERIFY_WITH_TIMEOUT(s.failed() || s.done(), kAnswerMs);
    QTest::qWait(100);  // anything the answer still sets off
    qInfo("%s", s.failed() ? "the screen shows the failure" : "the screen took it as a result");
    // A write whose answer was lost is looked up again: found done, it counts as done.
    const bool foundDone = s.done() && s.effects && s.effects() == 1;
    if (mustFail)
        QVERIFY2(s.failed() || foundDone, "the screen does not show the failure");
    else
        QVERIFY2(s.failed() || s.done(), "the screen is neither failed nor done");
    if (spoil == int(Spoil::Late))
        QVERIFY2(sinceTrigger.elapsed() >= kTimeoutMs - 100, "the call gave up before its timeout");

    // A forged answer the screen could take as success: the call never reached the server, and
    // the screen went on as the answer said.
    if (spoil == int(Spoil::Value) && s.done())
        return;

    // The server is fine again: the same action now works. A restarted server has forgotten the
    // sign-in, which the client makes again.
    m_gateway.clearRules();
    m_gateway.onCall = nullptr;
    if (killServer) {
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorText()));
        if (s.operation != u"check")
            signIn();
    }
    if (s.effects) {
        const int effects = s.effects();
        QVERIFY2(effects <= 1, "the server acted twice on one call");
        if (effects == 1)
            return;  // acted, only the answer was lost: nothing to retry, nothing doubled
    }
    if (!s.done()) {
        s.retry();
        QTRY_VERIFY_WITH_TIMEOUT(s.done(), kAnswerMs);
    }
    if (s.effects)
        QCOMPARE(s.effects(), 1);
}

// While the schedule waits for a stalled server, its calendar and menu still answer; the load ends
// as a fault once the timeout has passed, and the late answer changes nothing.
void ScreenFaultsTest::slowServerLeavesTheScheduleUsable()
{
    const Step s = step(u"schedule"_s);
    s.reach();
    if (QTest::currentTestFailed())
        return;
    auto* v = top<doctorsSheduleView>();
    const int rowsBefore = v->tasksModel()->count();
    QVERIFY(rowsBefore > 0);

    m_gateway.spoil(s.operation, Spoil::Late, {}, 3 * kTimeoutMs);
    QElapsedTimer sinceTrigger;
    sinceTrigger.start();
    v->refreshButton_clickHandler();
    QCOMPARE(v->viewState(), doctorsSheduleView::STATE_LOADING);

    v->calendarButton_clickHandler();
    QVERIFY(v->calendarCalloutOpen());
    v->callout_closeHandler();
    QVERIFY(!v->calendarCalloutOpen());
    v->serviceButton_clickHandler();
    QVERIFY(v->serviceCalloutOpen());
    v->callout_closeHandler();
    QVERIFY(!v->serviceCalloutOpen());

    QTRY_VERIFY_WITH_TIMEOUT(s.failed(), kAnswerMs);
    QVERIFY2(sinceTrigger.elapsed() >= kTimeoutMs - 100, "the load gave up before its timeout");
    QTest::qWait(3 * kTimeoutMs);  // past the moment the late answer was sent
    QVERIFY(s.failed());

    m_gateway.clearRules();
    v->reloadButton_clickHandler();
    QTRY_VERIFY_WITH_TIMEOUT(s.done(), kAnswerMs);
    QCOMPARE(v->tasksModel()->count(), rowsBefore);
}

QTEST_GUILESS_MAIN(ScreenFaultsTest)
#include "tst_screen_faults.moc"
