// The appointment detail, patient card and settings screens on the screen stack, against the real
// demo server (through a relay that counts, fails or holds chosen calls).
#include "DetailServer.h"

#include "AppFixture.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "services/ipClass.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/FaultMeaning.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/createpatientcardview/Patient.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/settingsView.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace orvanta;
using namespace detailtest;
using namespace testsupport;

namespace {
// A flag of 0 means the patient has no card yet; cardSaved() expects the same appointment to read
// 1 once the card is stored. Serves as the predicate for findAppointment(), whose candidates come
// from appointments() with null entries already dropped, so e is dereferenced without a check.
bool isFirstVisit(const Entry& e)
{
    return e->patient_primaryflag() == 0;
}
}  // namespace

// One server process, started in initTestCase(), serves all the tests, while init() builds a new
// relay and a new screen stack for each of them. Tests that delete an appointment or save a card
// really change the server, so each test searches for a suitable appointment at run time instead
// of naming a fixed one.
class DetailFlowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deleteConfirmedRemovesTheAppointment();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row, with init() and cleanup() around each row. The two names must therefore change
    // together.
    void deleteCancelledOrLeftKeepsIt_data();
    void deleteCancelledOrLeftKeepsIt();
    void deleteNeverArrivedIsCheckedAndSaid();
    void deleteAnswerAfterHomeMovesNobody();
    void deleteDoneButAnswerLostCountsAsDone();
    void deleteRefusedSaysWhy();

    void cardPreparedFromTheAppointment_data();
    void cardPreparedFromTheAppointment();
    void openedAppointmentKeepsItsDay();
    void cardNumberForTheShownYear_data();
    void cardNumberForTheShownYear();
    void cardNumberFaultChangesNothing();
    void cardSaved_data();
    void cardSaved();
    void cardSaveFaultKeepsThePreparedCard();
    void cardHomeShowsTheSameAppointment();

    void settingsFromLoginSendNothing_data();
    void settingsFromLoginSendNothing();
    void settingsAddressStoredTrimmed_data();
    void settingsAddressStoredTrimmed();
    void settingsSignedInStoresHoursWithoutLeadingZero();
    void settingsDefaultRoom_data();
    void settingsDefaultRoom();
    void settingsRoomsFaultLeavesTheFormUsable();
    void settingsLocalePreselection_data();
    void settingsLocalePreselection();
    void settingsLanguageSwitchesAtOnceAndStays();
    void settingsDemonstrationButtonKeptAfterHome();

private:
    // Callers check the result before using it, with QVERIFY in the tests or a null test in
    // openCard(), so a flow that ended on another screen fails there instead of crashing later.
    template <typename T> T* top() const { return testsupport::expectedOnTop<T>(*m_stack); }
    // [loginView, doctorsSheduleView, detailedSheduleView] showing `entry` on its day.
    detailedSheduleView* openDetail(const Entry& entry, const QDate& day);
    // openDetail() of the first appointment from today on; null when there is none.
    detailedSheduleView* openSomeAppointment(Entry* entry, QDate* day);
    // Opens the card screen for a first-visit appointment by way of its detail screen. Null when
    // there is no such appointment, when the detail does not treat the patient as a first visit,
    // or when the card does not open within 10 seconds; the out parameters are left alone in those
    // cases.
    createPatientCardView* openCard(Entry* entryOut = nullptr, QDate* dayOut = nullptr);
    settingsView* openSettings(const QString& mode);

    // Members are destroyed in reverse order of declaration: the stack with its screens, then the
    // relay, then the server. This is the order cleanup() follows too, so keep it when adding
    // members.
    DemoServerProcess m_server;
    std::unique_ptr<GatewayRelay> m_relay;
    std::unique_ptr<ScreenStack> m_stack;
};

// Qt Test calls this once before the first test; a failure here skips all of them, which is why
// the server's own error text is attached.
void DetailFlowsTest::initTestCase()
{
    // Comes before anything touches Setting, because the tests write the server address, the
    // language, the working hours and the default room to the store.
    useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

// Runs before each test and each data row. The order matters: the relay must listen before the
// client is pointed at it, and the client must be pointed at it before the first call is made.
void DetailFlowsTest::init()
{
    resetAll();
    // A new relay starts without rules and with its counters at zero, so a test such as
    // deleteCancelledOrLeftKeepsIt() can compare a count with 0 instead of taking a difference.
    m_relay = std::make_unique<GatewayRelay>();
    QVERIFY(m_relay->listen(m_server.port()));
    // From here on the helpers' own calls pass through the relay as well and are counted with
    // those of the screens. Tests that count a call the helpers also make have to allow for this.
    pointAt(m_relay->serverIp());
    // Must precede the reading of the settings: the hours and the default room are stored under
    // keys that begin with the doctor's id, such as the id followed by .userstartworktime.
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    Setting::initSettings();
    // This is the first getRooms call the relay sees, which is why
    // settingsRoomsFaultLeavesTheFormUsable() waits for a count of 2 when the settings screen asks
    // again.
    LoggedUser::setCabinets(fetchRooms());
    QVERIFY(!LoggedUser::rooms().isEmpty());

    m_stack = std::make_unique<ScreenStack>();
    // Lists the three screens whose objects the tests work with. The login and schedule screens
    // are compared by their identifier alone and are not fetched with top().
    registerScreens(*m_stack, {Screen::detailedSheduleView, Screen::createPatientCardView, Screen::settingsView});
    m_stack->start(Screen::loginView);
}

void DetailFlowsTest::cleanup()
{
    // The screens go first, while the relay they may still have calls on exists.
    m_stack.reset();
    // Objects released with deleteLater() are destroyed when their DeferredDelete event is
    // delivered. Sending those events here finishes them within this test instead of letting them
    // live on into the next one's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_relay.reset();
}

// Builds the state a doctor would leave by picking an appointment in the schedule. The day and the
// entry travel through the shared ShowDate and Task, not through arguments to the screen, so both
// have to be set before the detail screen is pushed.
detailedSheduleView* DetailFlowsTest::openDetail(const Entry& entry, const QDate& day)
{
    ShowDate::setDate(QDateTime(day, QTime(0, 0)));
    m_stack->push(Screen::doctorsSheduleView);
    // The screen works on this same object, not on a copy of it: cardHomeShowsTheSameAppointment()
    // compares the pointers. Values a test sets on the entry beforehand are thus what the screen
    // shows.
    Task::set_selectedItem(entry);
    m_stack->push(Screen::detailedSheduleView);
    return top<detailedSheduleView>();
}

// *entry is written in either case and is null when nothing was found; *day is written just when
// there is a match. Both pointers must be valid.
detailedSheduleView* DetailFlowsTest::openSomeAppointment(Entry* entry, QDate* day)
{
    *entry = findAppointment([](const Entry&) { return true; }, day);
    return *entry ? openDetail(*entry, *day) : nullptr;
}

createPatientCardView* DetailFlowsTest::openCard(Entry* entryOut, QDate* dayOut)
{
    QDate day;
    const Entry entry = findAppointment(isFirstVisit, &day);
    if (!entry)
        return nullptr;
    auto* detail = openDetail(entry, day);
    // Checked before the button is pressed, so that a detail screen that disagrees with
    // isFirstVisit() ends here at once and not after the ten-second wait.
    if (!detail || !detail->isPrimaryPatient())
        return nullptr;
    detail->createPatientCardButton_clickHandler();
    // The card screen does not open at once, because its number is first asked from the server
    // with getNextPatientCardNumber. The wait keeps the event loop running so that the answer can
    // arrive.
    if (!QTest::qWaitFor([this] { return m_stack->topScreenOrStart() == Screen::createPatientCardView; }, 10000))
        return nullptr;
    if (entryOut)
        *entryOut = entry;
    if (dayOut)
        *dayOut = day;
    return top<createPatientCardView>();
}

settingsView* DetailFlowsTest::openSettings(const QString& mode)
{
    // The signed-in mode is reached from the schedule, so the schedule is put beneath it. In the
    // other mode the settings lie directly on the login screen, and leaving them brings the stack
    // back to that one screen.
    if (mode == settingsView::STATE_LOGIN)
        m_stack->push(Screen::doctorsSheduleView);
    // The screen takes its mode from this shared state, so it must be set before the push.
    SettingState::set_currentState(mode);
    m_stack->push(Screen::settingsView);
    return top<settingsView>();
}

// ---- appointment detail: deletion --------------------------------------------------------------

void DetailFlowsTest::deleteConfirmedRemovesTheAppointment()
{
    QDate day;
    Entry entry;
    auto* detail = openSomeAppointment(&entry, &day);
    QVERIFY(detail);

    detail->deleteButton_clickHandler();
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_CONFIRM_DELETE);
    QVERIFY(!detail->patientContainerEnabled());
    QVERIFY(!detail->deleteGroupVisible());
    QVERIFY(detail->confirmDeleteGroupVisible());

    // Taken just before the confirmation, so that the later comparison with before + 1 shows that
    // three taps led to one call.
    const int before = m_relay->count("deletePatients");
    detail->confirmDeleteButton_clickHandler();
    // Busy in the confirmation until the answer comes; more taps send nothing more.
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_CONFIRM_DELETE);
    QVERIFY(detail->deleting());
    detail->confirmDeleteButton_clickHandler();
    detail->confirmDeleteButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    // Leaving the detail pushes a new schedule instead of popping back to the old one, so the
    // stack grows from three screens to four and the detail stays beneath.
    QCOMPARE(m_stack->screens(),
             (QList<Screen>{Screen::loginView, Screen::doctorsSheduleView, Screen::detailedSheduleView,
                            Screen::doctorsSheduleView}));
    QCOMPARE(m_relay->count("deletePatients"), before + 1);
    // Asks the server itself, independently of what the screens believe. findById() gives a null
    // entry when the day no longer holds the id.
    QVERIFY(!findById(day, entry->task_id()));
}

void DetailFlowsTest::deleteCancelledOrLeftKeepsIt_data()
{
    QTest::addColumn<bool>("viaHome");
    QTest::newRow("cancel") << false;
    QTest::newRow("home from the confirmation") << true;
}

void DetailFlowsTest::deleteCancelledOrLeftKeepsIt()
{
    QFETCH(bool, viaHome);
    QDate day;
    Entry entry;
    auto* detail = openSomeAppointment(&entry, &day);
    QVERIFY(detail);
    // Created after the screen has opened, so its first state is not counted. Both rows then give
    // two changes: from work to the confirmation, and back to work by way of cancel or home.
    QSignalSpy states(detail, &detailedSheduleView::currentStateChanged);

    detail->deleteButton_clickHandler();
    if (viaHome) {
        detail->homeButton_clickHandler();
        QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
        // Login, schedule, detail and the schedule that home pushed.
        QCOMPARE(m_stack->depth(), 4);
    } else {
        detail->cancelDeletButton_clickHandler();
        QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
        QVERIFY(detail->patientContainerEnabled());
        QVERIFY(detail->deleteGroupVisible());
        QVERIFY(!detail->confirmDeleteGroupVisible());
    }
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_WORK);
    QCOMPARE(states.count(), 2);
    QCOMPARE(m_relay->count("deletePatients"), 0);
    QVERIFY(findById(day, entry->task_id()));
}

void DetailFlowsTest::deleteNeverArrivedIsCheckedAndSaid()
{
    QDate day;
    Entry entry;
    auto* detail = openSomeAppointment(&entry, &day);
    QVERIFY(detail);
    detail->deleteButton_clickHandler();

    // The call never reaches the server, and its answer is a lost one: the day is read again,
    // the appointment is still there, and the screen says so.
    m_relay->failWhen("deletePatients");
    detail->confirmDeleteButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(detail->deleting(), false, 10000);
    // The relay counts a call even when it fails it, so the count of 1 also shows that the screen
    // did not send the deletion again by itself.
    QCOMPARE(m_relay->count("deletePatients"), 1);
    QVERIFY(m_relay->count("getPatientsShedule") > 0);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_WORK);
    QCOMPARE(detail->deleteFaultText(), Localizer::text("detailedSheduleView", "detailedView.inDoubt.notDeleted"));

    // The doctor deletes again once the server is back.
    m_relay->clearRules();
    detail->deleteButton_clickHandler();
    detail->confirmDeleteButton_clickHandler();
    // No event loop has run since the tap, so the old message is cleared when the new attempt
    // starts and not when its answer comes.
    QCOMPARE(detail->deleteFaultText(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    QVERIFY(!findById(day, entry->task_id()));
}

void DetailFlowsTest::deleteDoneButAnswerLostCountsAsDone()
{
    QDate day;
    Entry entry;
    auto* detail = openSomeAppointment(&entry, &day);
    QVERIFY(detail);
    detail->deleteButton_clickHandler();
    // Unlike failWhen(), this lets the call through to the server and drops just the answer. The
    // screen sees the same lost call in both cases, and reading the day again is what tells them
    // apart.
    m_relay->loseAnswerWhen("deletePatients");
    detail->confirmDeleteButton_clickHandler();
    // The day read again no longer has it: the deletion counts as done, and was sent once.
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    QCOMPARE(m_relay->count("deletePatients"), 1);
    m_relay->clearRules();
    QVERIFY(!findById(day, entry->task_id()));
}

// The entry is changed before the screen opens, so the screen sends an id the server refuses. A
// refusal is a definite answer, unlike a lost one, so nothing is left to check.
void DetailFlowsTest::deleteRefusedSaysWhy()
{
    QDate day;
    const Entry entry = findAppointment([](const Entry&) { return true; }, &day);
    QVERIFY(entry);
    // An appointment the server does not have (another doctor's reads the same): refused, and
    // the screen says why at once, without reading the day again.
    entry->set_task_id(QStringLiteral("999999"));
    auto* detail = openDetail(entry, day);
    QVERIFY(detail);
    detail->deleteButton_clickHandler();
    // Taken after the search, which reads through the relay too: up to 24 days, since 28 days in a
    // row hold four Sundays and those are skipped.
    const int reads = m_relay->count("getPatientsShedule");
    detail->confirmDeleteButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(detail->deleting(), false, 10000);
    QCOMPARE(detail->deleteFaultText(), FaultMeaning::text("faults.refused.notFound"));
    QCOMPARE(m_relay->count("getPatientsShedule"), reads);
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_WORK);
}

void DetailFlowsTest::deleteAnswerAfterHomeMovesNobody()
{
    QDate day;
    Entry entry;
    auto* detail = openSomeAppointment(&entry, &day);
    QVERIFY(detail);
    detail->deleteButton_clickHandler();
    detail->confirmDeleteButton_clickHandler();
    // The doctor goes home before the answer: the screen goes, and its call with it.
    detail->homeButton_clickHandler();
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
    // Gives an answer that is still on its way time to arrive. If the old screen still acted on
    // it, another schedule would be pushed and the depth would be 5 instead of 4. Whether the
    // appointment still exists is not asserted, since the call may already have reached the
    // server.
    QTest::qWait(300);
    QCOMPARE(m_stack->depth(), 4);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
}

// ---- appointment detail: the card's preparation -----------------------------------------------

void DetailFlowsTest::cardPreparedFromTheAppointment_data()
{
    QTest::addColumn<QVariant>("mobile");  // as the entry holds them, and as the card carries them
    QTest::addColumn<QVariant>("birthday");
    QTest::addColumn<QVariant>("cardBirthday");
    QTest::newRow("both held") << QVariant(QStringLiteral("380501112233")) << QVariant(QStringLiteral("1990-04-05"))
                               << QVariant(QStringLiteral("1990-04-05"));
    // The time part is dropped: a birth date held as 1967-08-31 00:00:00 must reach the card as
    // 1967-08-31.
    QTest::newRow("birth date with a time") << QVariant(QStringLiteral("380501112233"))
                                            << QVariant(QStringLiteral("1967-08-31 00:00:00"))
                                            << QVariant(QStringLiteral("1967-08-31"));
    QTest::newRow("neither held") << QVariant() << QVariant() << QVariant();
    // Neither value is carried over: an empty mobile counts as none, and a date written as
    // day.month.year is not read, so both must be invalid variants on the card and not empty
    // strings.
    QTest::newRow("empty mobile, unreadable birth date")
        << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("31.08.1967")) << QVariant();
}

void DetailFlowsTest::cardPreparedFromTheAppointment()
{
    QFETCH(QVariant, mobile);
    QFETCH(QVariant, birthday);
    QFETCH(QVariant, cardBirthday);
    QDate day;
    const Entry entry = findAppointment(isFirstVisit, &day);
    QVERIFY(entry);
    // The card carries the mobile and the birth date the clinic holds; the sex is the doctor's.
    entry->set_patient_mobile(mobile);
    entry->set_patient_birthday(birthday);
    // Set to 1 so that the check for 0 further down means something: the card must start from 0
    // and not copy the sex of the entry.
    entry->set_patient_sex(1);
    entry->set_patient_notes(QStringLiteral("Алергія на лідокаїн"));
    auto* detail = openDetail(entry, day);
    QVERIFY(detail);
    // No prepared card may exist before the button is pressed, otherwise the checks below could
    // pass on a leftover one.
    QVERIFY(!Patient::newpatient());

    detail->createPatientCardButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::createPatientCardView, 10000);
    QCOMPARE(m_stack->depth(), 4);

    const auto card = Patient::newpatient();
    QVERIFY(card);
    QCOMPARE(card->patient_id(), entry->patient_id());
    QCOMPARE(card->patient_lname(), entry->patient_lname());
    QCOMPARE(card->patient_fname(), entry->patient_fname());
    QCOMPARE(card->patient_sname(), entry->patient_sname());
    QCOMPARE(card->patient_phone(), entry->patient_phone());
    QCOMPARE(card->patient_comment(), QVariant(QStringLiteral("Алергія на лідокаїн")));
    // An invalid QVariant and one holding an empty string are different values to QCOMPARE, so
    // this also catches an empty string passed on as it was.
    QCOMPARE(card->patient_mobile(), mobile.toString().isEmpty() ? QVariant() : mobile);
    QCOMPARE(card->patient_birthday(), cardBirthday);
    QCOMPARE(card->patient_sex(), 0);
    // The form shows them as the card holds them.
    auto* form = top<createPatientCardView>();
    QVERIFY(form);
    QCOMPARE(form->patient_mphone_text(), card->patient_mobile().toString());
    QCOMPARE(form->dobChosen(), cardBirthday.isValid());
    if (cardBirthday.isValid())
        QCOMPARE(form->dobDate(), QDate::fromString(cardBirthday.toString(), Qt::ISODate));
    // The number is the year of the appointment's day, a hyphen and four digits: a day in 2031
    // accepts 2031-0007 but not 2030-0007 or 2031-7.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1-\\d{4}$").arg(day.year()))
                 .match(card->patient_cardnumber().toString())
                 .hasMatch(),
             qPrintable(card->patient_cardnumber().toString()));
}

// What the schedule shows afterwards (the schedule beside, on a wide window) is not the opened
// appointment's day: its card number, its date and the check of a lost deletion keep its own.
void DetailFlowsTest::openedAppointmentKeepsItsDay()
{
    QDate day;
    const Entry entry = findAppointment(isFirstVisit, &day);
    QVERIFY(entry);
    auto* detail = openDetail(entry, day);
    QVERIFY(detail);
    const QString dateText = detail->dateText();
    // Three years ahead and on 1 January, so that using the shared date by mistake would show in
    // the year of the card number as well as in the day that is read.
    ShowDate::setDate(QDateTime(QDate(day.year() + 3, 1, 1), QTime(0, 0)));
    QCOMPARE(detail->dateText(), dateText);

    // The answer to the deletion is lost on the way: the day read again still has it.
    detail->deleteButton_clickHandler();
    m_relay->failWhen("deletePatients");
    // Counts requests by the day written as yyyy-MM-dd instead of by a method name. The increase
    // by one therefore shows that the check read the day of the opened appointment and not the one
    // ShowDate now holds.
    const int reads = m_relay->count(day.toString(Qt::ISODate).toLatin1());
    detail->confirmDeleteButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(detail->deleting(), false, 10000);
    QCOMPARE(m_relay->count(day.toString(Qt::ISODate).toLatin1()), reads + 1);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
    QCOMPARE(detail->deleteFaultText(), Localizer::text("detailedSheduleView", "detailedView.inDoubt.notDeleted"));
    m_relay->clearRules();

    detail->createPatientCardButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::createPatientCardView, 10000);
    // The hyphen is part of the prefix, so the year has to match as a whole.
    QVERIFY2(Patient::newpatient()->patient_cardnumber().toString().startsWith(QString::number(day.year()) + u'-'),
             qPrintable(Patient::newpatient()->patient_cardnumber().toString()));
}

void DetailFlowsTest::cardNumberForTheShownYear_data()
{
    QTest::addColumn<int>("yearOffset");
    QTest::newRow("next year") << 1;
    QTest::newRow("a past year") << -6;
}

void DetailFlowsTest::cardNumberForTheShownYear()
{
    QFETCH(int, yearOffset);
    QDate day;
    const Entry entry = findAppointment(isFirstVisit, &day);
    QVERIFY(entry);
    // The schedule shows a day of another year than today's; the entry stays the one chosen.
    const QDate shown(Clock::today().year() + yearOffset, 3, 5);
    auto* detail = openDetail(entry, shown);
    QVERIFY(detail);
    detail->createPatientCardButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::createPatientCardView, 10000);
    const auto card = Patient::newpatient();
    QVERIFY(card);
    QVERIFY2(card->patient_cardnumber().toString().startsWith(QString::number(shown.year()) + u'-'),
             qPrintable(card->patient_cardnumber().toString()));
}

void DetailFlowsTest::cardNumberFaultChangesNothing()
{
    QDate day;
    const Entry entry = findAppointment(isFirstVisit, &day);
    QVERIFY(entry);
    auto* detail = openDetail(entry, day);
    QVERIFY(detail);
    m_relay->failWhen("getNextPatientCardNumber");
    detail->createPatientCardButton_clickHandler();
    // The count shows that the request has reached the relay, not that the screen has learned of
    // the failure. The short wait after it leaves time for that, so the checks below look at the
    // settled screen.
    QTRY_COMPARE_WITH_TIMEOUT(m_relay->count("getNextPatientCardNumber"), 1, 5000);
    QTest::qWait(100);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_WORK);
    QVERIFY(!Patient::newpatient());
}

// ---- patient card -------------------------------------------------------------------------------

void DetailFlowsTest::cardSaved_data()
{
    QTest::addColumn<QDate>("birthday");  // invalid: the spinner is not touched
    QTest::addColumn<bool>("female");
    QTest::addColumn<QString>("mobile");  // "" : none typed
    QTest::newRow("no birth date, male") << QDate() << false << QString();
    QTest::newRow("no birth date, female, mobile typed") << QDate() << true << QStringLiteral("380671234567");
    QTest::newRow("birth date, male") << QDate(1979, 11, 30) << false << QString();
    QTest::newRow("birth date, female") << QDate(2001, 2, 14) << true << QStringLiteral("380991112233");
}

// Saves a card with the values of the row, then reads the day from the server again to compare
// what was stored. Values the row leaves out are not touched on the form and must come back as
// they were in the original entry.
void DetailFlowsTest::cardSaved()
{
    QFETCH(QDate, birthday);
    QFETCH(bool, female);
    QFETCH(QString, mobile);
    Entry entry;
    QDate day;
    auto* cardView = openCard(&entry, &day);
    QVERIFY(cardView);
    // Read before saving, because a successful save clears the prepared card.
    const QString number = Patient::newpatient()->patient_cardnumber().toString();

    QVERIFY(cardView->saveButtonEnabled());
    cardView->setPatient_lname_text(QStringLiteral("Гнатюк"));
    if (!mobile.isEmpty())
        cardView->setPatient_mphone_text(mobile);
    if (birthday.isValid())
        cardView->dobDateSpinner_changeHandler(birthday.year(), birthday.month(), birthday.day());
    cardView->setSexToggleSwitchSelected(female);
    cardView->saveButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    QVERIFY(!Patient::newpatient());
    // Login, schedule, detail, card and a newly pushed schedule.
    QCOMPARE(m_stack->depth(), 5);

    // The server now knows the patient by the card.
    const Entry after = findById(day, entry->task_id());
    QVERIFY(after);
    QCOMPARE(after->patient_primaryflag(), 1);
    QCOMPARE(after->patient_fullcardnumber().toString(), number);
    QCOMPARE(after->patient_lname().toString(), QStringLiteral("Гнатюк"));
    QCOMPARE(after->patient_fname(), entry->patient_fname());
    // Untouched, the mobile and the birth date the patient had stay his.
    QCOMPARE(after->patient_mobile().toString(), mobile.isEmpty() ? entry->patient_mobile().toString() : mobile);
    // The first ten characters are the date, so 1967-08-31 00:00:00 and 1967-08-31 compare as
    // equal.
    QCOMPARE(after->patient_birthday().toString().left(10),
             birthday.isValid() ? birthday.toString(Qt::ISODate) : entry->patient_birthday().toString().left(10));
    QCOMPARE(after->patient_sex(), female ? 1 : 0);
}

void DetailFlowsTest::cardSaveFaultKeepsThePreparedCard()
{
    auto* cardView = openCard();
    QVERIFY(cardView);
    // Holds the pointer, so the comparison after the failed save proves that the same card object
    // is still in place and not a new one with equal values.
    const auto card = Patient::newpatient();
    m_relay->failWhen("createPatientCard");
    cardView->saveButton_clickHandler();
    // Busy while the call is out: a second tap sends nothing.
    QVERIFY(cardView->saving());
    cardView->saveButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(cardView->saving(), false, 5000);
    QCOMPARE(m_relay->count("createPatientCard"), 1);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::createPatientCardView);
    QCOMPARE(Patient::newpatient(), card);
    QCOMPARE(cardView->saveFaultText(), FaultMeaning::text("faults.lost"));

    m_relay->clearRules();
    // The retry uses the kept card: no new number is requested and no field has to be typed again.
    cardView->saveButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    QVERIFY(!Patient::newpatient());
}

void DetailFlowsTest::cardHomeShowsTheSameAppointment()
{
    Entry entry;
    QDate day;
    auto* cardView = openCard(&entry, &day);
    QVERIFY(cardView);
    cardView->setPatient_fname_text(QStringLiteral("змінене"));
    cardView->homeButton_clickHandler();
    QVERIFY(!Patient::newpatient());
    // Home pushes a second detail screen above the card, so the one opened earlier is still lower
    // in the stack. top() below therefore fetches a different object from the one openCard() used.
    QCOMPARE(m_stack->screens(),
             (QList<Screen>{Screen::loginView, Screen::doctorsSheduleView, Screen::detailedSheduleView,
                            Screen::createPatientCardView, Screen::detailedSheduleView}));
    auto* detail = top<detailedSheduleView>();
    QVERIFY(detail);
    QCOMPARE(detail->taskObject(), entry);
    QVERIFY(detail->isPrimaryPatient());
    QCOMPARE(detail->patientNameText(), entry->patient_fio().toString());

    // A new attempt asks the server for a number again.
    const int asked = m_relay->count("getNextPatientCardNumber");
    detail->createPatientCardButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::createPatientCardView, 10000);
    QCOMPARE(m_relay->count("getNextPatientCardNumber"), asked + 1);
    // The new card is filled from the entry again; the first name typed before going home is gone.
    QCOMPARE(Patient::newpatient()->patient_fname(), entry->patient_fname());
}

// ---- settings -----------------------------------------------------------------------------------

void DetailFlowsTest::settingsFromLoginSendNothing_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("home") << false;
}

void DetailFlowsTest::settingsFromLoginSendNothing()
{
    QFETCH(bool, save);
    // The mode decides, not whether a doctor is signed in: his hours stay as they were.
    const int requests = int(m_relay->requests().size());
    auto* settings = openSettings(settingsView::STATE_LOGOUT);
    QVERIFY(settings);
    QCOMPARE(settings->currentState(), settingsView::STATE_LOGOUT);
    QVERIFY(!settings->loginControlsVisible());
    QVERIFY(!settings->busyIndicatorVisible());
    QVERIFY(settings->settingsGroupEnabled());
    QCOMPARE(settings->ipConfigString(), m_relay->serverIp());
    QCOMPARE(settings->serverAddressText(), m_relay->serverIp());

    const QString startKey = LoggedUser::user_id().toString() + QStringLiteral(".userstartworktime");
    // The leading zero is what makes this a useful probe: a save in the signed-in mode rewrites
    // the hours as 9:00, so finding 09:00 again afterwards shows that they were not written.
    QCOMPARE(Setting::readStore(startKey).toString(), QStringLiteral("09:00"));
    if (save)
        settings->saveSettingsButton_clickHandler();
    else
        settings->toHomeView();
    // In this mode leaving returns to the login screen at the bottom and pushes nothing.
    QCOMPARE(m_stack->screens(), (QList<Screen>{Screen::loginView}));
    QTest::qWait(100);
    QCOMPARE(int(m_relay->requests().size()), requests);
    QCOMPARE(Setting::readStore(startKey).toString(), QStringLiteral("09:00"));
    QCOMPARE(Setting::readStore(QStringLiteral("serverip")).toString(), m_relay->serverIp());
}

void DetailFlowsTest::settingsAddressStoredTrimmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("blanks around") << QStringLiteral("  clinic.example.org/orvanta \t")
                                   << QStringLiteral("clinic.example.org/orvanta");
    QTest::newRow("with http://") << QStringLiteral(" http://clinic.example.org/orvanta")
                                  << QStringLiteral("clinic.example.org/orvanta");
}

void DetailFlowsTest::settingsAddressStoredTrimmed()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    auto* settings = openSettings(settingsView::STATE_LOGOUT);
    QVERIFY(settings);
    settings->setServerAddressText(typed);
    settings->saveSettingsButton_clickHandler();
    const QVariant inStore = Setting::readStore(QStringLiteral("serverip"));
    QVERIFY(inStore.isValid());
    QCOMPARE(inStore.toString(), stored);
    QCOMPARE(ipClass::serverIp(), stored);
    QCOMPARE(ipClass::endpointhost(),
             QStringLiteral("http://") + stored + QStringLiteral("/orvanta/gateway.php?") + ipClass::ovClientId());
}

void DetailFlowsTest::settingsSignedInStoresHoursWithoutLeadingZero()
{
    // The values init() leaves for a doctor without saved hours. They have the leading zero that
    // the saved form lacks.
    QCOMPARE(Setting::startworktime(), QVariant(QStringLiteral("09:00")));
    QCOMPARE(Setting::endworktime(), QVariant(QStringLiteral("21:00")));
    const int roomCalls = m_relay->count("getRooms");
    auto* settings = openSettings(settingsView::STATE_LOGIN);
    QVERIFY(settings);
    QVERIFY(settings->loginControlsVisible());
    QVERIFY(settings->busyIndicatorVisible());
    // The form is locked while the rooms are being fetched, though the hours already show. Both
    // are checked before the event loop runs, so the answer cannot have arrived yet.
    QVERIFY(!settings->settingsGroupEnabled());
    QCOMPARE(settings->startHours(), 9);
    QCOMPARE(settings->startMinutes(), 0);
    QCOMPARE(settings->endHours(), 21);
    QCOMPARE(settings->endMinutes(), 0);
    QCOMPARE(settings->startWorkTime().date(), Clock::today());
    QCOMPARE(settings->endWorkTime().date(), Clock::today());

    QTRY_VERIFY_WITH_TIMEOUT(!settings->busyIndicatorVisible(), 10000);
    QVERIFY(settings->settingsGroupEnabled());
    // Opening the settings asks for the rooms again, even though the sign-in has already listed
    // them.
    QCOMPARE(m_relay->count("getRooms"), roomCalls + 1);
    QVERIFY(!settings->roomLabels().isEmpty());
    const auto rooms = LoggedUser::rooms();
    QCOMPARE(settings->roomLabels().size(), rooms.size());
    QCOMPARE(settings->roomLabels().first(),
             rooms.first()->room_number().toString() + QStringLiteral(" : ") + rooms.first()->room_name().toString());

    // Just the end is changed, yet saving writes both times: the untouched start goes from 09:00
    // to 9:00. Minutes keep two digits, as 18:05 shows.
    settings->setEndWorkTime(18, 5);
    settings->saveSettingsButton_clickHandler();
    const QString id = LoggedUser::user_id().toString();
    QCOMPARE(Setting::startworktime(), QVariant(QStringLiteral("9:00")));
    QCOMPARE(Setting::readStore(id + QStringLiteral(".userstartworktime")).toString(), QStringLiteral("9:00"));
    QCOMPARE(Setting::readStore(id + QStringLiteral(".userendworktime")).toString(), QStringLiteral("18:05"));
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
    // Login, schedule, settings and a newly pushed schedule.
    QCOMPARE(m_stack->depth(), 4);
}

void DetailFlowsTest::settingsDefaultRoom_data()
{
    QTest::addColumn<QString>("storedRoom");  // "" : none stored; "first": the clinic's first room
    QTest::addColumn<int>("choose");  // index the doctor chooses, -1: none
    QTest::addColumn<int>("preselected");
    QTest::addColumn<QString>("storedAfter");  // "first", "second", "unknown" or ""

    QTest::newRow("stored room preselected, kept") << "first" << -1 << 0 << "first";
    QTest::newRow("stored room replaced by choice") << "first" << 1 << 0 << "second";
    QTest::newRow("none stored, none chosen") << "" << -1 << -1 << "";
    // A stored room that the clinic does not list cannot be preselected, so the index is -1.
    // Saving without a choice must leave that id in the store and not erase it.
    QTest::newRow("unknown room kept when none chosen") << "unknown" << -1 << -1 << "unknown";
    QTest::newRow("unknown room replaced by choice") << "unknown" << 1 << -1 << "second";
}

void DetailFlowsTest::settingsDefaultRoom()
{
    QFETCH(QString, storedRoom);
    QFETCH(int, choose);
    QFETCH(int, preselected);
    QFETCH(QString, storedAfter);
    const auto rooms = LoggedUser::rooms();
    QVERIFY(rooms.size() >= 2);
    // Turns the words of the data rows into ids, because the real ones are known just after the
    // server has answered. An empty word gives an invalid variant, whose text is empty and so
    // matches a default room that was never set.
    const auto idOf = [&rooms](const QString& which) -> QVariant {
        if (which == u"first")
            return rooms[0]->room_id();
        if (which == u"second")
            return rooms[1]->room_id();
        if (which == u"unknown")
            return QStringLiteral("999999");
        return {};
    };
    if (!storedRoom.isEmpty())
        Setting::setDefaultroomid(idOf(storedRoom));

    auto* settings = openSettings(settingsView::STATE_LOGIN);
    QVERIFY(settings);
    // Still -1 even when a room is stored: the preselection is made once the rooms have been
    // answered.
    QCOMPARE(settings->workRoomSelectedIndex(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!settings->busyIndicatorVisible(), 10000);
    QCOMPARE(settings->workRoomSelectedIndex(), preselected);
    QCOMPARE(settings->workRoomLabel(), preselected < 0 ? QStringLiteral("-") : settings->roomLabels().at(preselected));
    if (choose >= 0)
        settings->setWorkRoomSelectedIndex(choose);
    settings->saveSettingsButton_clickHandler();

    QCOMPARE(Setting::defaultroomid().toString(), idOf(storedAfter).toString());
    const QVariant inStore = Setting::readStore(LoggedUser::user_id().toString() + QStringLiteral(".defaultroom"));
    // With nothing stored and nothing chosen, saving must not create the key at all, not even with
    // an empty value.
    QCOMPARE(inStore.isValid(), !storedAfter.isEmpty());
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
}

void DetailFlowsTest::settingsRoomsFaultLeavesTheFormUsable()
{
    // Set after init(), so the sign-in's own call succeeded and LoggedUser already holds a list of
    // rooms to fall back on.
    m_relay->failWhen("getRooms");
    auto* settings = openSettings(settingsView::STATE_LOGIN);
    QVERIFY(settings);
    QTRY_COMPARE_WITH_TIMEOUT(m_relay->count("getRooms"), 2, 5000);  // the sign-in's and this one
    // The failure shows with a retry for the rooms; everything else can be changed and saved.
    QTRY_VERIFY_WITH_TIMEOUT(!settings->busyIndicatorVisible(), 5000);
    QVERIFY(settings->settingsGroupEnabled());
    QCOMPARE(settings->roomsFaultText(), FaultMeaning::text("faults.lost"));
    // The rooms of the sign-in stay listed, none chosen.
    QCOMPARE(settings->roomLabels().size(), LoggedUser::rooms().size());
    QCOMPARE(settings->workRoomSelectedIndex(), -1);

    m_relay->clearRules();
    // Checked right after the tap: the retry shows as busy and the old message goes before the new
    // answer is in.
    settings->roomsRetryButton_clickHandler();
    QVERIFY(settings->busyIndicatorVisible());
    QCOMPARE(settings->roomsFaultText(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!settings->busyIndicatorVisible(), 5000);
    QCOMPARE(m_relay->count("getRooms"), 3);
    QCOMPARE(settings->roomsFaultText(), QString());

    settings->setEndWorkTime(17, 30);
    settings->saveSettingsButton_clickHandler();
    QCOMPARE(Setting::endworktime(), QVariant(QStringLiteral("17:30")));
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
}

void DetailFlowsTest::settingsLocalePreselection_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("uk_UA") << QStringLiteral("uk_UA") << 0;
    QTest::newRow("ru_RU") << QStringLiteral("ru_RU") << 1;
    QTest::newRow("en_US") << QStringLiteral("en_US") << 2;
    QTest::newRow("not offered") << QStringLiteral("de_DE") << -1;
    // The comparison is case-sensitive: en_us does not select the entry en_US.
    QTest::newRow("case differs") << QStringLiteral("en_us") << -1;
}

void DetailFlowsTest::settingsLocalePreselection()
{
    QFETCH(QString, stored);
    QFETCH(int, index);
    // Written to the store directly and followed by a reset, so that initSettings() has to read
    // the value back as it would on a fresh start. init() has already loaded the settings once for
    // this test.
    Setting::writeStore(QStringLiteral("locale"), stored);
    Setting::resetForTests();
    QCOMPARE(Setting::initSettings(), stored);
    auto* settings = openSettings(settingsView::STATE_LOGOUT);
    QVERIFY(settings);
    QCOMPARE(settings->localeSelectedIndex(), index);
    if (index >= 0)
        QCOMPARE(settings->localeArray().at(index).toMap().value(QStringLiteral("locale")).toString(), stored);
}

void DetailFlowsTest::settingsLanguageSwitchesAtOnceAndStays()
{
    auto* settings = openSettings(settingsView::STATE_LOGOUT);
    QVERIFY(settings);
    // The first entry, uk_UA, is the language in use when nothing has been stored.
    QCOMPARE(settings->localeSelectedIndex(), 0);
    const QString ukTitle = settings->title();
    QSignalSpy texts(settings, &settingsView::textsChanged);

    // Index 2 is en_US, in the order that settingsLocalePreselection_data() lists.
    settings->localeDropDownList_changeHandler(2);
    QCOMPARE(Localizer::instance()->locale(), QStringLiteral("en_US"));
    QCOMPARE(texts.count(), 1);
    QVERIFY(settings->title() != ukTitle);
    QCOMPARE(settings->title(), Localizer::text("settingsView", "settingsView.title"));
    QCOMPARE(settings->localeSelectedIndex(), 2);
    QCOMPARE(Setting::locale(), QVariant(QStringLiteral("en_US")));

    settings->toHomeView();
    // The language was stored without pressing save, since the screen is left by way of home here.
    QCOMPARE(Setting::readStore(QStringLiteral("locale")).toString(), QStringLiteral("en_US"));
    // Drops what Setting holds in memory, so the next line proves that the choice survives in the
    // store.
    Setting::resetForTests();
    QCOMPARE(Setting::initSettings(), QStringLiteral("en_US"));
}

void DetailFlowsTest::settingsDemonstrationButtonKeptAfterHome()
{
    auto* settings = openSettings(settingsView::STATE_LOGOUT);
    QVERIFY(settings);
    QVERIFY(!ipClass::isDemoMode());
    // Gives the field a text that was never saved, so the check below shows that the button
    // replaces it with the demo address.
    settings->setServerAddressText(QStringLiteral("typed.but.not.saved"));
    settings->quellonModeButton_clickHandler();
    QCOMPARE(settings->serverAddressText(), ipClass::DEMO_IP);
    // The button stores the address at once, without a save. Going home afterwards therefore has
    // nothing to discard, and the demo address stays in use.
    QCOMPARE(Setting::readStore(QStringLiteral("serverip")).toString(), ipClass::DEMO_IP);
    QVERIFY(ipClass::isDemoMode());

    settings->toHomeView();
    QCOMPARE(m_stack->screens(), (QList<Screen>{Screen::loginView}));
    QCOMPARE(Setting::readStore(QStringLiteral("serverip")).toString(), ipClass::DEMO_IP);
    QCOMPARE(ipClass::serverIp(), ipClass::DEMO_IP);
}

// Provides a main() with a QCoreApplication and no GUI; the tests call the screens' handlers
// directly, so no window is needed. The .moc include that follows is required because the Q_OBJECT
// class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(DetailFlowsTest)
#include "tst_detail_flows.moc"
