// The device's back key on every screen of the screen table: the first screen leaves the app, the
// schedule keeps the doctor where he is, every other screen goes where its home button goes; a
// screen with something open over it (a menu, a question, a list of hits) closes that first.

#include "AppFixture.h"

#include "LoggedUser.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "valueObjects/Records.h"
#include "views/ScreenStack.h"
#include "views/Screens.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/createpatientcardview/Patient.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/settingsView.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace orvanta;

namespace {

// What the back key does on a screen with nothing open over it.
enum class Back { LeavesTheApp, KeepsTheSchedule, AsHome };

Back ruleOf(Screen screen)
{
    switch (screen) {
    case Screen::loginView: return Back::LeavesTheApp;
    case Screen::doctorsSheduleView: return Back::KeepsTheSchedule;
    default: return Back::AsHome;
    }
}

// Something the doctor opened over the screen: opens it, and tells whether it is still open.
struct Opened {
    std::function<void(ScreenController*)> open;
    std::function<bool(ScreenController*)> isOpen;
};

OrvantaMobileDoctorService_TaskPatientPtr appointment()
{
    auto e = OrvantaMobileDoctorService_TaskPatient::create();
    e->set_task_id(QStringLiteral("501"));
    e->set_is_plus_object(1);
    e->set_patient_id(QStringLiteral("77"));
    e->set_patient_primaryflag(0);  // a first visit: the screen has its menu
    e->set_patient_fio(QStringLiteral("Ткаченко Оксана Петрівна"));
    e->set_task_range(QStringLiteral("9:00 - 9:30"));
    e->set_task_startTime(QStringLiteral("9:00"));
    e->set_task_endTime(QStringLiteral("9:30"));
    return e;
}

OrvantaMobileDoctorService_PatientPtr preparedCard()
{
    auto c = OrvantaMobileDoctorService_Patient::create();
    c->set_patient_id(QStringLiteral("77"));
    c->set_patient_lname(QStringLiteral("Ткаченко"));
    c->set_patient_fname(QStringLiteral("Оксана"));
    return c;
}

// The first-visit patient as his details screen leaves him for the booking form.
OrvantaMobileDoctorService_TaskPtr preparedTask()
{
    auto t = OrvantaMobileDoctorService_Task::create();
    t->set_patient_lname(QStringLiteral("Назад"));
    t->set_patient_fname(QStringLiteral("Клавіша"));
    t->set_patient_phone(QStringLiteral("0671234567"));
    return t;
}

// The registered-patient form, the doctor's letters typed and the search answered with one hit.
void listHits(ScreenController* c)
{
    auto* v = qobject_cast<createRegularTaskView*>(c);
    v->patientsComboBox_textEdited(QStringLiteral("Ткач"));
    auto hit = OrvantaMobileDoctorService_LazyPatient::create();
    hit->set_patient_id(QStringLiteral("77"));
    hit->set_patient_fio(QStringLiteral("Ткаченко Оксана Петрівна"));
    v->getLazyPatientsResult_resultHandler(
        RecordList<OrvantaMobileDoctorService_LazyPatient>(makeList({QVariant::fromValue<RecordPtr>(hit)})));
}

template <typename T> T* as(ScreenController* c)
{
    return qobject_cast<T*>(c);
}

}  // namespace

Q_DECLARE_METATYPE(Opened)

class BackKeyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::useScratchStore(); }
    void init();
    void cleanup();
    void backKey_data();
    void backKey();

private:
    // The screen on top of login and schedule, its holders set as the screens before it set them.
    ScreenController* open(Screen screen, const QString& settingsState);
    // The home button, or what stands for it on the settings screen.
    static void home(ScreenController* screen);

    std::unique_ptr<ScreenStack> m_stack;
};

void BackKeyTest::init()
{
    testsupport::resetAll();
    // Nobody listens there: the calls the screens make on their way fail and change nothing here.
    testsupport::pointAt(QStringLiteral("127.0.0.1:1"));
    LoggedUser::setUser_id(QStringLiteral("7"));
    ShowDate::setDate(QDateTime(QDate(2031, 3, 5), QTime(0, 0)));
    m_stack = std::make_unique<ScreenStack>();
    registerAllScreens(*m_stack);
    m_stack->start(Screen::loginView);
}

void BackKeyTest::cleanup()
{
    m_stack.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ScreenController* BackKeyTest::open(Screen screen, const QString& settingsState)
{
    m_stack->returnToFirst();
    if (screen == Screen::loginView)
        return m_stack->top();
    m_stack->push(Screen::doctorsSheduleView);
    Task::set_selectedItem(appointment());
    Patient::set_newpatient(preparedCard());
    PrimaryTask::set_task(preparedTask());
    SettingState::set_currentState(settingsState.isEmpty() ? settingsView::STATE_LOGIN : settingsState);
    if (screen != Screen::doctorsSheduleView)
        m_stack->push(screen);
    return m_stack->top();
}

void BackKeyTest::home(ScreenController* screen)
{
    QVERIFY(QMetaObject::invokeMethod(
        screen, screen->screen() == Screen::settingsView ? "toHomeView" : "homeButton_clickHandler"));
}

void BackKeyTest::backKey_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<QString>("settingsState");  // the settings screen's mode; "" for signed in
    QTest::addColumn<Opened>("opened");  // open over the screen first; none when not set

    // Every screen of the table with nothing open over it.
#define ORVANTA_SCREEN_ROW(name, controller, page, bundle)                                                             \
    QTest::newRow(#name) << Screen::name << QString() << Opened{};
    ORVANTA_SCREENS(ORVANTA_SCREEN_ROW)
#undef ORVANTA_SCREEN_ROW

    QTest::newRow("settingsView before sign-in") << Screen::settingsView << settingsView::STATE_LOGOUT << Opened{};
    QTest::newRow("doctorsSheduleView, menu open")
        << Screen::doctorsSheduleView << QString()
        << Opened{[](ScreenController* c) { as<doctorsSheduleView>(c)->serviceButton_clickHandler(); },
                  [](ScreenController* c) { return as<doctorsSheduleView>(c)->serviceCalloutOpen(); }};
    QTest::newRow("doctorsSheduleView, calendar open")
        << Screen::doctorsSheduleView << QString()
        << Opened{[](ScreenController* c) { as<doctorsSheduleView>(c)->calendarButton_clickHandler(); },
                  [](ScreenController* c) { return as<doctorsSheduleView>(c)->calendarCalloutOpen(); }};
    QTest::newRow("detailedSheduleView, menu open")
        << Screen::detailedSheduleView << QString()
        << Opened{[](ScreenController* c) { as<detailedSheduleView>(c)->menuCalloutButton_clickHandler(); },
                  [](ScreenController* c) { return as<detailedSheduleView>(c)->menuCalloutOpen(); }};
    // An asked deletion is called off, not carried out.
    QTest::newRow("detailedSheduleView, deletion asked")
        << Screen::detailedSheduleView << QString()
        << Opened{[](ScreenController* c) { as<detailedSheduleView>(c)->deleteButton_clickHandler(); },
                  [](ScreenController* c) { return as<detailedSheduleView>(c)->confirmDeleteGroupVisible(); }};
    QTest::newRow("createRegularTaskView, hits listed")
        << Screen::createRegularTaskView << QString()
        << Opened{listHits, [](ScreenController* c) { return as<createRegularTaskView>(c)->patientsListVisible(); }};
    // The list a back closed opens again with the next edit, and a back closes it again.
    QTest::newRow("createRegularTaskView, hits listed again")
        << Screen::createRegularTaskView << QString()
        << Opened{[](ScreenController* c) {
                      listHits(c);
                      c->backRequested();
                      as<createRegularTaskView>(c)->patientsComboBox_textEdited(QStringLiteral("Тка"));
                  },
                  [](ScreenController* c) { return as<createRegularTaskView>(c)->patientsListVisible(); }};
}

void BackKeyTest::backKey()
{
    QFETCH(Screen, screen);
    QFETCH(QString, settingsState);
    QFETCH(Opened, opened);
    const Back rule = ruleOf(screen);

    // Where the home button leads from this screen.
    QList<Screen> byHome;
    if (rule == Back::AsHome) {
        ScreenController* c = open(screen, settingsState);
        QVERIFY(c);
        const int depth = m_stack->depth();
        home(c);
        byHome = m_stack->screens();
        QVERIFY(m_stack->depth() != depth || byHome.last() != screen);
    }

    ScreenController* c = open(screen, settingsState);
    QVERIFY(c);
    QCOMPARE(c->screen(), screen);
    const QList<Screen> before = m_stack->screens();
    if (opened.open) {
        opened.open(c);
        QVERIFY(opened.isOpen(c));
        QVERIFY(m_stack->backRequested());
        QVERIFY(!opened.isOpen(c));
        QCOMPARE(m_stack->top(), c);
        QCOMPARE(m_stack->screens(), before);
        QVERIFY(!c->awaitingServer());  // nothing was sent on the way
    }

    switch (rule) {
    case Back::LeavesTheApp:
        QVERIFY(!m_stack->backRequested());
        QCOMPARE(m_stack->screens(), before);
        break;
    case Back::KeepsTheSchedule:
        QVERIFY(m_stack->backRequested());
        QCOMPARE(m_stack->screens(), before);
        QCOMPARE(m_stack->top(), c);
        QVERIFY(LoggedUser::user_id().isValid());  // still signed in
        break;
    case Back::AsHome:
        QVERIFY(m_stack->backRequested());
        QVERIFY(!c->awaitingServer());  // a form does not send what it holds
        QCOMPARE(m_stack->screens(), byHome);
        break;
    }
}

QTEST_GUILESS_MAIN(BackKeyTest)
#include "tst_back_key.moc"
