// The kept days through the real sign-in, schedule, settings and sign-out against the demo server
// process: what the doctor was shown is kept, and leaves the device with him.
#include "../../unit/settings/StoreFixture.h"
#include "AppFixture.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "statics/KeptDays.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "components/date/ToolsForFirebird.h"
#include "views/ScreenStack.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"
#include "views/settingsView.h"

#include <QScopeGuard>
#include <QTest>

using namespace orvanta;
using testsupport::DemoServerProcess;
using testsupport::GatewayRelay;
namespace accounts = testsupport::accounts;

namespace {

const auto schedule = Screen::doctorsSheduleView;

QTemporaryDir& dataHome()
{
    static QTemporaryDir dir;
    return dir;
}
QTemporaryDir& cacheHome()
{
    static QTemporaryDir dir;
    return dir;
}

QString keyEntry()
{
    return Setting::readStore(QStringLiteral("keptdays.key")).toString();
}

// The patients' last names in a day's rows.
QStringList patientNames(const ListPtr& rows)
{
    QStringList names;
    if (!rows)
        return names;
    for (const QVariant& row : rows->items) {
        const auto entry = recordCast<OrvantaMobileDoctorService_TaskPatient>(row.value<RecordPtr>());
        if (entry && entry->is_plus_object() == 1 && entry->hasText(OrvantaMobileDoctorService_TaskPatient::F_patient_lname))
            names << entry->patient_lname().toString();
    }
    return names;
}

// The first row of the kind: an appointment (1) or a free slot (0); -1 when there is none.
int firstRowOf(const ListPtr& rows, int isPlusObject)
{
    for (qsizetype i = 0; rows && i < rows->items.size(); ++i) {
        const auto entry = recordCast<OrvantaMobileDoctorService_TaskPatient>(rows->items[i].value<RecordPtr>());
        if (entry && entry->is_plus_object() == isPlusObject)
            return int(i);
    }
    return -1;
}

// What the schedule call carries for the day, to hold or fail the calls of that day alone.
QByteArray dayArgument(const QDate& day)
{
    return ToolsForFirebird::dateToFirebirdDateString(QDateTime(day, QTime(0, 0))).toUtf8();
}

// A weekday within the kept days: the demonstration clinic has appointments on it.
QDate nextWednesday()
{
    QDate d = Clock::today().addDays(1);
    while (d.dayOfWeek() != Qt::Wednesday)
        d = d.addDays(1);
    return d;
}

}  // namespace

class KeptFlowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theDaysShownAreKeptAndSignOutLeavesNoTrace();
    void anotherDoctorsSignInRemovesTheCopy();
    void theSwitchRemovesTheCopyAndStopsKeeping();
    void aLoadThatCannotGetThroughShowsTheKeptCopy();
    void aRefusalIsShownNotTheCopy();
    void aMoveToAKeptDayDrawsItAtOnce();
    void triesAgainWaitingLongerUpToTwoMinutes();
    void aRememberedStartOfflineShowsTheKeptToday();
    void anOfflineStartWithoutACopyStaysOnTheLoginScreen();
    void theDaysBesideAreReadAhead();

private:
    void startApp();
    void retireStack();
    bool signIn(const QString& name, const QString& password, bool remember = false);
    bool showDay(const QDate& day);
    loginView* loginScreen() const { return qobject_cast<loginView*>(m_stack->first()); }
    doctorsSheduleView* scheduleScreen() const { return qobject_cast<doctorsSheduleView*>(m_stack->top()); }

    DemoServerProcess m_server;
    std::unique_ptr<GatewayRelay> m_relay;
    std::unique_ptr<ScreenStack> m_stack;
};

void KeptFlowsTest::initTestCase()
{
    if (!testsupport::hasScratchKeyring())
        QFAIL("needs a scratch keyring: run under scripts/with-keyring (or exclude the label keyring)");
    QVERIFY(dataHome().isValid() && cacheHome().isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome().path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome().path()));
    testsupport::useScratchStore();
    // A Wednesday morning: the demonstration clinic's doctor has appointments today.
    QDate wednesday = QDate::currentDate();
    while (wednesday.dayOfWeek() != Qt::Wednesday)
        wednesday = wednesday.addDays(1);
    Clock::setNow(QDateTime(wednesday, QTime(8, 12)));
    QVERIFY(KeptDays::fileName().startsWith(dataHome().path()));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void KeptFlowsTest::init()
{
    testsupport::resetAll();
    doctorsSheduleView::setSupportedGesturesForTests({QStringLiteral("swipe")});
    // Counted calls here are the doctor's own; the read-ahead has its own case.
    doctorsSheduleView::setReadAheadForTests(false);
    m_relay = std::make_unique<GatewayRelay>();
    QVERIFY(m_relay->listen(m_server.port()));
    testsupport::pointAt(m_relay->serverIp());
}

void KeptFlowsTest::cleanup()
{
    retireStack();
    KeptDays::forget();
    m_relay.reset();
}

void KeptFlowsTest::retireStack()
{
    QCoreApplication::processEvents();
    m_stack.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void KeptFlowsTest::startApp()
{
    retireStack();
    m_stack = testsupport::startAtLogin(
        {Screen::loginView, Screen::doctorsSheduleView, Screen::detailedSheduleView, Screen::settingsView});
}

// Signed in, and the day the schedule opens on loaded.
bool KeptFlowsTest::signIn(const QString& name, const QString& password, bool remember)
{
    return testsupport::signInThroughLogin(*m_stack, name, password, remember)
        && QTest::qWaitFor([this] { return scheduleScreen() && !scheduleScreen()->loading(); }, 10000);
}

bool KeptFlowsTest::showDay(const QDate& day)
{
    scheduleScreen()->setShowDate(QDateTime(day, QTime(0, 0)));
    return QTest::qWaitFor([this] { return !scheduleScreen()->loading(); }, 10000)
        && scheduleScreen()->viewState() == doctorsSheduleView::STATE_SHOWN;
}

void KeptFlowsTest::theDaysShownAreKeptAndSignOutLeavesNoTrace()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(showDay(nextWednesday()));
    const QStringList names = patientNames(scheduleScreen()->tasks_dataprovider());
    QVERIFY2(!names.isEmpty(), "the demonstration day has no appointments to look for");

    // Kept as shown, today included, and the rooms.
    const auto kept = KeptDays::day(nextWednesday());
    QVERIFY(kept);
    QCOMPARE(patientNames(kept->items), names);
    QCOMPARE(kept->readAt, Clock::now());
    QVERIFY(KeptDays::day(Clock::today()));
    const auto rooms = KeptDays::rooms();
    QVERIFY(rooms);
    QCOMPARE(rooms->items->items.size(), LoggedUser::cabinets()->items.size());

    const QStringList roots{dataHome().path(), cacheHome().path(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                            qEnvironmentVariable("HOME")};
    for (const QString& name : names)
        QVERIFY2(storefixture::filesContaining(name, roots).isEmpty(), qPrintable(name + QStringLiteral(" lies in plain text")));

    scheduleScreen()->logoutButton_clickHandler();
    QCOMPARE(m_stack->topScreenOrStart(), Screen::loginView);
    for (const QString& name : names) {
        const QStringList hits = storefixture::filesContaining(name, roots);
        QVERIFY2(hits.isEmpty(), qPrintable(name + QStringLiteral(": ") + hits.join(u' ')));
    }
    QVERIFY(!QFile::exists(KeptDays::fileName()));
    QVERIFY(keyEntry().isEmpty());
}

void KeptFlowsTest::anotherDoctorsSignInRemovesTheCopy()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(showDay(nextWednesday()));
    const QStringList names = patientNames(scheduleScreen()->tasks_dataprovider());
    QVERIFY(KeptDays::day(nextWednesday()));
    const QString firstKey = keyEntry();

    // A new start of the app, as after the phone passed to a colleague without a sign-out.
    resetProcessState();
    testsupport::pointAt(m_relay->serverIp());
    startApp();
    QVERIFY(signIn(accounts::colleagueLogin, accounts::staffPassword));
    QCOMPARE(ProtectedStore::read(firstKey).status, ProtectedStore::Status::NotFound);
    QVERIFY(keyEntry() != firstKey);
    QVERIFY(!KeptDays::day(nextWednesday()));
    QCOMPARE(KeptDays::keptDoctor(), LoggedUser::user_id());
    // His own day is kept instead, and holds none of the first doctor's rows.
    const auto today = KeptDays::day(Clock::today());
    QVERIFY(today);
    QCOMPARE(patientNames(today->items), patientNames(scheduleScreen()->tasks_dataprovider()));
    QVERIFY(showDay(nextWednesday()));
    QVERIFY(patientNames(KeptDays::day(nextWednesday())->items) != names || names.isEmpty());
}

void KeptFlowsTest::theSwitchRemovesTheCopyAndStopsKeeping()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(QFile::exists(KeptDays::fileName()));
    const QString firstKey = keyEntry();

    scheduleScreen()->settingsButton_clickHandler();
    auto* settings = qobject_cast<settingsView*>(m_stack->top());
    QVERIFY(settings);
    QVERIFY(settings->keepDaysSwitchSelected());
    QVERIFY(!settings->keepDaysSwitchLabel().isEmpty());
    settings->setKeepDaysSwitchSelected(false);
    QVERIFY(!settings->keepDaysSwitchSelected());
    QVERIFY(!QFile::exists(KeptDays::fileName()));
    QCOMPARE(ProtectedStore::read(firstKey).status, ProtectedStore::Status::NotFound);
    settings->toHomeView();
    QCOMPARE(m_stack->topScreenOrStart(), schedule);

    // Off stays off, for the loads of this run and the next start.
    QVERIFY(showDay(nextWednesday()));
    QVERIFY(!QFile::exists(KeptDays::fileName()));
    resetProcessState();
    testsupport::pointAt(m_relay->serverIp());
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(!QFile::exists(KeptDays::fileName()));

    // Back on, the shown day is kept from the next load.
    scheduleScreen()->settingsButton_clickHandler();
    settings = qobject_cast<settingsView*>(m_stack->top());
    QVERIFY(settings);
    QVERIFY(!settings->keepDaysSwitchSelected());
    settings->setKeepDaysSwitchSelected(true);
    settings->toHomeView();
    QVERIFY(showDay(nextWednesday()));
    QVERIFY(KeptDays::day(nextWednesday()));
}

void KeptFlowsTest::aLoadThatCannotGetThroughShowsTheKeptCopy()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(showDay(nextWednesday()));
    doctorsSheduleView* v = scheduleScreen();
    const QStringList names = patientNames(v->tasks_dataprovider());
    QVERIFY(!v->keptCopyShown());
    QVERIFY(v->keptCopyText().isEmpty());

    // The answer is lost on the way back.
    m_relay->loseAnswerWhen("getPatientsShedule");
    v->refreshButton_clickHandler();
    QTRY_VERIFY(!v->loading());
    QCOMPARE(v->viewState(), doctorsSheduleView::STATE_SHOWN);
    QVERIFY(!v->errorContainerVisible());
    QVERIFY(v->viewContentEnabled());
    QVERIFY(v->keptCopyShown());
    QCOMPARE(patientNames(v->tasks_dataprovider()), names);
    QCOMPARE(v->keptCopyText(),
             QStringLiteral("Без мережі · дані станом на ") + QLocale(QStringLiteral("uk_UA")).toString(Clock::now().time(), QStringLiteral("HH:mm")));
    QVERIFY(!v->keptCopyReason().isEmpty());
    QCOMPARE(v->retryDelayMs(), doctorsSheduleView::RETRY_FIRST_MS);

    // A free slot is not offered for booking; an appointment opens, without deletion or the card.
    const int freeRow = firstRowOf(v->tasks_dataprovider(), 0);
    if (freeRow >= 0) {
        v->tasksList_changeHandler(freeRow);
        QCOMPARE(m_stack->topScreenOrStart(), schedule);
    }
    const int visitRow = firstRowOf(v->tasks_dataprovider(), 1);
    QVERIFY(visitRow >= 0);
    v->tasksList_changeHandler(visitRow);
    auto* detail = qobject_cast<detailedSheduleView*>(m_stack->top());
    QVERIFY(detail);
    QVERIFY(!detail->deleteGroupVisible());
    QVERIFY(!detail->createPatientCardButtonVisible());
    QCOMPARE(detail->keptCopyReason(), v->keptCopyReason());
    detail->deleteButton_clickHandler();
    QVERIFY(!detail->confirmDeleteGroupVisible());
    // Back on a new schedule of the same day, still unreachable: the copy again.
    detail->homeButton_clickHandler();
    QCOMPARE(m_stack->topScreenOrStart(), schedule);
    v = scheduleScreen();
    QTRY_VERIFY(!v->loading());
    QVERIFY(v->keptCopyShown());
    QCOMPARE(v->retryDelayMs(), doctorsSheduleView::RETRY_FIRST_MS);

    // The network back: the day is read again at once and the mark goes.
    m_relay->clearRules();
    v->network_backHandler();
    QTRY_VERIFY(!v->loading());
    QVERIFY(!v->keptCopyShown());
    QCOMPARE(v->retryDelayMs(), 0);
    QCOMPARE(patientNames(v->tasks_dataprovider()), names);
    v->tasksList_changeHandler(visitRow);
    detail = qobject_cast<detailedSheduleView*>(m_stack->top());
    QVERIFY(detail && detail->deleteGroupVisible() && detail->keptCopyReason().isEmpty());
}

void KeptFlowsTest::aRefusalIsShownNotTheCopy()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(showDay(nextWednesday()));
    doctorsSheduleView* v = scheduleScreen();
    // The server's side answers, with an error status of its own.
    m_relay->failWhen("getPatientsShedule");
    v->refreshButton_clickHandler();
    QTRY_VERIFY(!v->loading());
    QCOMPARE(v->viewState(), doctorsSheduleView::STATE_FAILED);
    QVERIFY(!v->keptCopyShown());
    QCOMPARE(v->retryDelayMs(), 0);

    // Nor is a kept day drawn once the move to it is refused.
    v->setShowDate(QDateTime(Clock::today(), QTime(0, 0)));
    QTRY_VERIFY(!v->loading());
    QCOMPARE(v->viewState(), doctorsSheduleView::STATE_FAILED);
    QVERIFY(!v->keptCopyShown());
}

void KeptFlowsTest::aMoveToAKeptDayDrawsItAtOnce()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(showDay(nextWednesday()));
    doctorsSheduleView* v = scheduleScreen();
    const QStringList names = patientNames(v->tasks_dataprovider());
    QVERIFY(showDay(Clock::today()));

    m_relay->holdWhen(dayArgument(nextWednesday()));
    const int calls = m_relay->count(dayArgument(nextWednesday()));
    v->setShowDate(QDateTime(nextWednesday(), QTime(0, 0)));
    // Drawn before any answer, readable while its call is out.
    QVERIFY(v->keptCopyShown());
    QCOMPARE(patientNames(v->tasks_dataprovider()), names);
    QVERIFY(v->loading());
    QVERIFY(v->viewContentEnabled());
    QVERIFY(!v->daySummaryText().isEmpty());
    QTRY_COMPARE(m_relay->count(dayArgument(nextWednesday())), calls + 1);
    QCOMPARE(m_relay->release(), 1);
    QTRY_VERIFY(!v->loading());
    QVERIFY(!v->keptCopyShown());
    QCOMPARE(patientNames(v->tasks_dataprovider()), names);

    // A day not kept is not drawn from anything.
    const QDate far = Clock::today().addDays(KeptDays::DAYS_AHEAD + 3);
    m_relay->holdWhen(dayArgument(far));
    v->setShowDate(QDateTime(far, QTime(0, 0)));
    QVERIFY(!v->keptCopyShown());
    QVERIFY(!v->viewContentEnabled());
    QTRY_COMPARE(m_relay->count(dayArgument(far)), 1);
    QCOMPARE(m_relay->release(), 1);
    QTRY_VERIFY(!v->loading());
}

void KeptFlowsTest::triesAgainWaitingLongerUpToTwoMinutes()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* v = scheduleScreen();
    QVERIFY(v->keptCopyShown() == false);
    // Nobody listens at the address any more.
    m_relay.reset();
    for (const int expected : {5, 10, 20, 40, 80, 120, 120}) {
        v->refreshButton_clickHandler();
        QTRY_VERIFY(!v->loading());
        QVERIFY(v->keptCopyShown());
        QCOMPARE(v->retryDelayMs(), expected * 1000);
    }
}


void KeptFlowsTest::aRememberedStartOfflineShowsTheKeptToday()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword, true));
    const QStringList names = patientNames(scheduleScreen()->tasks_dataprovider());
    QVERIFY(!names.isEmpty());

    // The next start finds no server: the sign-in's answer never comes back.
    m_relay->loseAnswerWhen("check");
    const int scheduleCalls = m_relay->count("getPatientsShedule");
    resetProcessState();
    testsupport::pointAt(m_relay->serverIp());
    startApp();
    QTRY_COMPARE(m_stack->topScreenOrStart(), schedule);
    doctorsSheduleView* v = scheduleScreen();
    QVERIFY(v->signInPending());
    QVERIFY(v->keptCopyShown());
    QCOMPARE(v->showDate().date(), Clock::today());
    QCOMPARE(patientNames(v->tasks_dataprovider()), names);
    QVERIFY(!v->errorContainerVisible());
    QVERIFY(v->keptCopyText().contains(QStringLiteral("08:12")));
    QVERIFY2(v->signInText().contains(loginScreen()->messageCauseText()), qPrintable(v->signInText()));
    QVERIFY(!loginScreen()->messageCauseText().isEmpty());
    // Nothing of the sign-in is taken as done: no doctor, no schedule call sent.
    QVERIFY(!LoggedUser::user_id().isValid());
    QCOMPARE(m_relay->count("getPatientsShedule"), scheduleCalls);
    QCOMPARE(v->retryDelayMs(), doctorsSheduleView::RETRY_FIRST_MS);

    // A retry that does not get through either waits longer.
    const int checks = m_relay->count("check");
    v->signInRetryButton_clickHandler();
    QTRY_COMPARE(m_relay->count("check"), checks + 1);
    QTRY_COMPARE_WITH_TIMEOUT(v->retryDelayMs(), 2 * doctorsSheduleView::RETRY_FIRST_MS, 15000);
    QVERIFY(v->keptCopyShown());

    // The first try that gets through signs in as any start does, and the day is read again.
    m_relay->clearRules();
    v->signInRetryButton_clickHandler();
    QTRY_VERIFY_WITH_TIMEOUT(!v->signInPending(), 15000);
    QTRY_VERIFY(!v->keptCopyShown());
    QVERIFY(!v->loading());
    QVERIFY(LoggedUser::user_id().isValid());
    QCOMPARE(m_stack->screens(), (QList<Screen>{Screen::loginView, schedule}));
    QCOMPARE(patientNames(v->tasks_dataprovider()), names);
    QVERIFY(v->signInText().isEmpty());
    QCOMPARE(v->retryDelayMs(), 0);
}

void KeptFlowsTest::anOfflineStartWithoutACopyStaysOnTheLoginScreen()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword, true));
    KeptDays::setEnabled(false);

    m_relay->loseAnswerWhen("check");
    resetProcessState();
    testsupport::pointAt(m_relay->serverIp());
    startApp();
    QTRY_COMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QCOMPARE(m_stack->screens(), QList<Screen>{Screen::loginView});
    QVERIFY(!loginScreen()->messageCauseText().isEmpty());
    KeptDays::setEnabled(true);
}

void KeptFlowsTest::theDaysBesideAreReadAhead()
{
    doctorsSheduleView::setReadAheadForTests(true);
    const auto off = qScopeGuard([] { doctorsSheduleView::setReadAheadForTests(false); });
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    const QDate today = Clock::today();
    QTRY_VERIFY(KeptDays::day(today.addDays(1)) && KeptDays::day(today.addDays(-1)));
    // Two reads ahead and no more, each of them once.
    QTest::qWait(200);
    QCOMPARE(m_relay->count("getPatientsShedule"), 3);
    QCOMPARE(m_relay->count(dayArgument(today.addDays(1))), 1);
    QCOMPARE(m_relay->count(dayArgument(today.addDays(-1))), 1);

    // A swipe to tomorrow: the day left and tomorrow were just read, so only the day after goes.
    doctorsSheduleView* v = scheduleScreen();
    v->swipe_eventHandler(-1);
    QTRY_VERIFY(KeptDays::day(today.addDays(2)));
    QTest::qWait(200);
    QCOMPARE(m_relay->count("getPatientsShedule"), 5);
    QCOMPARE(m_relay->count(dayArgument(today)), 1);

    // While the doctor's own load is out, nothing is read ahead.
    m_relay->holdWhen(dayArgument(today.addDays(5)));
    v->setShowDate(QDateTime(today.addDays(5), QTime(0, 0)));
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QTest::qWait(200);
    QCOMPARE(m_relay->count(dayArgument(today.addDays(6))), 0);
    QCOMPARE(m_relay->count(dayArgument(today.addDays(4))), 0);
    QCOMPARE(m_relay->release(), 1);
    QTRY_VERIFY(KeptDays::day(today.addDays(6)) && KeptDays::day(today.addDays(4)));
}

QTEST_GUILESS_MAIN(KeptFlowsTest)
#include "tst_kept_flows.moc"
