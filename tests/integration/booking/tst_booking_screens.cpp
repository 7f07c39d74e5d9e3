// The booking screens' behaviour on the screen stack, with the server calls intercepted so every
// answer (late, stale, false, fault) can be delivered exactly when a case needs it.
#include "AppFixture.h"
#include "BookingTestRooms.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "components/net/ServerMessanger.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace orvanta;
using namespace bookingtest;
using namespace Qt::StringLiterals;
using PC = addPrimaryPatientView::Control;
using FC = BookingForm::Control;

namespace orvanta {
}

namespace {

// Collects the record's fields in the order they are set.
void recordFieldOrder(QObject* context, const RecordPtr& record, QStringList& order)
{
    // The lambda keeps a reference to order, so the list must stay alive as long as the record can
    // change while context still exists. FakeRegular passes itself and its own member, which end
    // together.
    QObject::connect(record.data(), &Record::fieldChanged, context,
                     [&order](Record*, const QString& field, const QVariant&, const QVariant&) { order << field; });
}

// Stands in for the registered-patient form: the two server calls are written down instead of
// sent, while the rest of the form runs as it is. The using-declaration makes searchAnswered()
// callable from the tests, so a test plays the server by handing back the serial it finds in
// searches.
class FakeRegular : public createRegularTaskView {
public:
    using createRegularTaskView::createRegularTaskView;
    using createRegularTaskView::searchAnswered;
    // The serial is what ties an answer to its question. A test that answers a search must pass
    // the serial stored here, or the form treats the answer as belonging to another search.
    struct Search {
        QString text;
        quint64 serial;
    };
    // Kept in sending order, so index 0 is the oldest search and last() the newest. It stays empty
    // until a text is long enough to be sent, and last() must not be called before then.
    QList<Search> searches;
    // Holds shared pointers to the records themselves, not copies: a later change the form makes
    // to a record shows up here too.
    QList<OrvantaMobileDoctorService_TaskPtr> sent;
    // Grows with the records this form makes and is not cleared between creates, so a comparison
    // with the full list is meaningful after a single create.
    QStringList fieldOrder;

protected:
    // No answer follows from here. The form stays in its waiting state until the test calls
    // searchAnswered() itself, which is how an answer can be held back or delivered out of order.
    void callGetLazyPatients(const QString& text, quint64 serial) override { searches << Search{text, serial}; }
    void callAddTask(const OrvantaMobileDoctorService_TaskPtr& task) override { sent << task; }
    OrvantaMobileDoctorService_TaskPtr newTaskRecord() override
    {
        // The listener is attached before the record goes back to the form, so fields the form
        // sets afterwards are noted. Anything the base newTaskRecord() sets while making the
        // record would not be.
        auto t = createRegularTaskView::newTaskRecord();
        recordFieldOrder(this, t, fieldOrder);
        return t;
    }
};

// Replaces the sending alone. The new-patient form completes the record that already waits in
// PrimaryTask, so there is no creation to hook into; a test that needs the field order attaches
// recordFieldOrder() to that record.
class FakePrimary : public createPrimaryTaskView {
public:
    using createPrimaryTaskView::createPrimaryTaskView;
    QList<OrvantaMobileDoctorService_TaskPtr> sent;

protected:
    void callAddTask(const OrvantaMobileDoctorService_TaskPtr& task) override { sent << task; }
};

// An invalid QVariant, the form an absent value takes. It differs from QVariant(QString()), which
// is valid and holds an empty text; the slot rows use both to show that the form treats them
// alike.
QVariant none()
{
    return {};
}

}  // namespace

// Qt Test runs the private slots by name: initTestCase() once, then init() and cleanup() around
// every data row, so no row inherits the stack of the row before it. A slot ending in _data
// supplies the rows for the slot of the same name without that ending, and QFETCH must use the
// column names given there.
class BookingScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceMoves_data();
    void choiceMoves();

    void detailsStartEmptyWithNextDisabled();
    void validationBatch_data();
    void validationBatch();
    void onlyNameChangesRunTheBatch();
    void nextStoresExactlyTheFourTexts();
    void nextReplacesTheEarlierRecord();
    void enterKeyChain_data();
    void enterKeyChain();
    void detailsHomeDropsThePreparedRecord();
    void refusedNextFocusesTheMissingName_data();
    void refusedNextFocusesTheMissingName();

    void spinnersPresetFromTheSlot_data();
    void spinnersPresetFromTheSlot();
    void defaultRoomPreselected_data();
    void defaultRoomPreselected();
    void quickLengthSetsTheEndCappedAtTheSlot_data();
    void quickLengthSetsTheEndCappedAtTheSlot();
    void dayTextIsTheDayTheFormWasOpenedFor_data();
    void dayTextIsTheDayTheFormWasOpenedFor();
    void refusalClearedWhenWhatItWasAboutChanges_data();
    void refusalClearedWhenWhatItWasAboutChanges();

    void searchSentFromThreeUnitsLowerCased_data();
    void searchSentFromThreeUnitsLowerCased();
    void deletingSendsNoSearch();
    void onlyTheNewestSearchAnswerReplacesTheHits();
    void notAListLeavesNoItems();
    void colourFollowsTypingAndChoosing();
    void choiceSurvivesANewerListThatHoldsThePatient();
    void boxNarrowsToTheTypedText_data();
    void boxNarrowsToTheTypedText();
    void searchSaysWhyNobodyIsListed_data();
    void searchSaysWhyNobodyIsListed();
    void newPatientOfferCarriesTheTypedName_data();
    void newPatientOfferCarriesTheTypedName();

    void createRefusedWithoutPatientOrRoom_data();
    void createRefusedWithoutPatientOrRoom();
    void roomWithoutWorkplaceSendsNothing();
    void registeredRecordFilledInOrder();
    void failureThenRetry();
    void answerAfterHomeStaysWhereTheDoctorIs();

    void primaryRecordCompletedInOrder();
    void primaryCreateWithoutRoomOrRecord();
    void primarySuccessDropsTheRecord_data();
    void primarySuccessDropsTheRecord();
    void primaryFailureKeepsTheRecord();
    void primaryHomeBringsTheDetailsBack();

    void messangerVariants_data();
    void messangerVariants();
    void messangerShownAgainWhileUp();

private:
    // Looks up the screen that is on top at the moment of the call. A click handler changes what
    // is on top, so the tests ask again after a move instead of reusing an earlier pointer.
    template <typename T> T* top() const { return testsupport::expectedOnTop<T>(*m_stack); }
    FakeRegular* openRegular();
    FakePrimary* openPrimary();

    // Made by init() and destroyed by cleanup(). Screen pointers obtained through top() belong to
    // this stack and must not be kept past the row.
    std::unique_ptr<ScreenStack> m_stack;
};

void BookingScreensTest::initTestCase()
{
    // Has to be on before init() asks for the settings file's name, because init() deletes that
    // file. Paths taken from QStandardPaths then lie in Qt's test location instead of the user's
    // own.
    QStandardPaths::setTestModeEnabled(true);
}

void BookingScreensTest::init()
{
    // Rows store a default room or a locale through Setting. Removing the file first keeps one
    // row's choice from presetting the next row's form.
    QFile::remove(Setting::storeFileName());
    // Runs before the user, rooms, date and slot are set below, so that it cannot undo them.
    resetProcessState();
    // This id is what registeredRecordFilledInOrder() later expects as doctor_id.
    LoggedUser::setUser_id(QStringLiteral("7"));
    // The tests count on this list: index 0 is room 11 with workplace 111 first, index 1 is room
    // 12 with workplace 121 first, and index 2 is a room that has no workplace to offer.
    setClinicRooms();
    // A fixed day, which is a Wednesday. The record and day-text tests compare against it, and a
    // form that took today's date by mistake would be noticed.
    ShowDate::setDate(QDateTime(QDate(2031, 3, 5), QTime(0, 0)));
    chooseSlot(QStringLiteral("9:00"), QStringLiteral("9:30"));

    m_stack = std::make_unique<ScreenStack>();
    // The choice screen and the details screen are used as they are; the two create forms are
    // replaced just below.
    registerScreens(*m_stack,
                    {Screen::addtaskView, Screen::addPrimaryPatientView, Screen::createRegularTaskView,
                     Screen::createPrimaryTaskView});
    // The two fakes are registered after registerScreens(), under ids it was given as well, and
    // must take precedence: openRegular() and openPrimary() look for FakeRegular and FakePrimary
    // on top of the stack.
    m_stack->registerScreen(Screen::createRegularTaskView,
                            [](ScreenStack& s) { return std::make_unique<FakeRegular>(s); });
    m_stack->registerScreen(Screen::createPrimaryTaskView,
                            [](ScreenStack& s) { return std::make_unique<FakePrimary>(s); });
    // Lays down login, schedule and booking choice in the order a doctor reaches them. The helpers
    // press buttons on the choice screen, so it has to be the one on top when a test starts.
    m_stack->start(Screen::loginView);
    m_stack->push(Screen::doctorsSheduleView);
    m_stack->push(Screen::addtaskView);
}

void BookingScreensTest::cleanup()
{
    m_stack.reset();
    // A screen the stack has let go is destroyed when its deferred-delete event is delivered.
    // Delivering those events here ends such screens within their own row, instead of letting them
    // live into the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FakeRegular* BookingScreensTest::openRegular()
{
    // Opens the form through the real button, so the booking choice must be on top. The slot,
    // default room and locale a test wants have to be set before this call.
    top<addtaskView>()->regularPatientCreateTaskButton_clickHandler();
    return top<FakeRegular>();
}

// Goes the whole way through the details screen, because the create form needs the record that
// Next puts into PrimaryTask. Coming back to the booking choice therefore takes two Home presses,
// one on the form and one on the details.
FakePrimary* BookingScreensTest::openPrimary()
{
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    // The two names are the least that lets Next go on. Middle name and phone stay empty, which is
    // why patientNameText() later shows two words.
    details->setPatient_lname_text(QStringLiteral("Коваль"));
    details->setPatient_fname_text(QStringLiteral("Олена"));
    details->nextButton_clickHandler();
    return top<FakePrimary>();
}

// ---- booking choice -------------------------------------------------------------------------

void BookingScreensTest::choiceMoves_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Screen>("pushed");
    // Home adds a screen as well: the stack grows from login, schedule, choice to login, schedule,
    // choice, schedule.
    QTest::newRow("home") << "homeButton" << Screen::doctorsSheduleView;
    QTest::newRow("registered") << "regularPatientCreateTaskButton" << Screen::createRegularTaskView;
    QTest::newRow("new") << "primaryPatientCreateTaskButton" << Screen::addPrimaryPatientView;
}

void BookingScreensTest::choiceMoves()
{
    QFETCH(QString, button);
    QFETCH(Screen, pushed);
    const QList<Screen> before = m_stack->screens();
    // The handler is found by its name at run time, for example "homeButton" plus "_clickHandler".
    // Renaming one still compiles, but invokeMethod() then returns false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(top<addtaskView>(), (button + QStringLiteral("_clickHandler")).toLatin1()));
    // Compares the whole stack, so a move that replaced or dropped an earlier screen would fail
    // even with the right screen on top.
    QCOMPARE(m_stack->screens(), before + QList<Screen>{pushed});
}

// ---- new patient's details ------------------------------------------------------------------

void BookingScreensTest::detailsStartEmptyWithNextDisabled()
{
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* v = top<addPrimaryPatientView>();
    QVERIFY(v);
    QCOMPARE(v->patient_lname_text(), QString());
    QCOMPARE(v->patient_phone_text(), QString());
    // Nothing has been edited yet, so the validators must have run when the screen was made;
    // otherwise Next could look usable on an empty form.
    QVERIFY(!v->nextButtonEnabled());
    // Each input has its own verdict even though both fail.
    QVERIFY(!v->lnameValidatorError().isEmpty());
    QVERIFY(!v->fnameValidatorError().isEmpty());
}

void BookingScreensTest::refusedNextFocusesTheMissingName_data()
{
    QTest::addColumn<QString>("lname");
    QTest::addColumn<QString>("fname");
    // Names the input expected to take the focus. With both names missing it is the last name, the
    // first of the two inputs.
    QTest::addColumn<PC>("focus");  // None: Next goes on
    QTest::newRow("both missing") << ""
                                  << "" << PC::LnameInput;
    QTest::newRow("last name missing") << ""
                                       << "Олена" << PC::LnameInput;
    QTest::newRow("first name missing") << "Коваль"
                                        << "" << PC::FnameInput;
    // A text of spaces counts as missing, though it is not empty.
    QTest::newRow("first name only spaces") << "Коваль"
                                            << "  " << PC::FnameInput;
    QTest::newRow("both there") << "Коваль"
                                << "Олена" << PC::None;
}

void BookingScreensTest::refusedNextFocusesTheMissingName()
{
    QFETCH(QString, lname);
    QFETCH(QString, fname);
    QFETCH(PC, focus);
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* v = top<addPrimaryPatientView>();
    v->setPatient_lname_text(lname);
    v->setPatient_fname_text(fname);
    // Puts the focus on an input that none of the refusals choose. A focus that moved can then be
    // told from one that stayed, and in the "both there" row it has to stay here.
    v->changeField(PC::PhoneInput);
    // Calls the refusal path directly, whatever the state of Next. It never changes the screen
    // itself, not even with both names given; it just points at what is missing.
    v->nextButton_refusedHandler();
    QCOMPARE(m_stack->topScreenOrStart(), Screen::addPrimaryPatientView);
    QCOMPARE(v->focusedControl(), focus == PC::None ? PC::PhoneInput : focus);
    // The field that took the focus is the one whose validator says what is missing.
    if (focus == PC::LnameInput)
        QVERIFY(!v->lnameValidatorError().isEmpty());
    else if (focus == PC::FnameInput)
        QVERIFY(!v->fnameValidatorError().isEmpty());
}

void BookingScreensTest::validationBatch_data()
{
    QTest::addColumn<QString>("lname");
    QTest::addColumn<QString>("fname");
    QTest::addColumn<bool>("lnameOk");
    QTest::addColumn<bool>("fnameOk");
    QTest::newRow("last name alone") << "Коваль"
                                     << "" << true << false;
    QTest::newRow("first name alone") << ""
                                      << "Олена" << false << true;
    QTest::newRow("both") << "Коваль"
                          << "Олена" << true << true;
    // Spaces give the same verdict as an empty input.
    QTest::newRow("blank first name") << "Коваль"
                                      << "   " << true << false;
    // One letter is enough: the validators set no minimum length beyond having something other
    // than spaces.
    QTest::newRow("one letter each") << "К"
                                     << "О" << true << true;
}

void BookingScreensTest::validationBatch()
{
    QFETCH(QString, lname);
    QFETCH(QString, fname);
    QFETCH(bool, lnameOk);
    QFETCH(bool, fnameOk);
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* v = top<addPrimaryPatientView>();
    v->setPatient_lname_text(lname);
    v->setPatient_fname_text(fname);
    // An empty error text means the field is valid, so both sides of the comparison are truth
    // values.
    QCOMPARE(v->lnameValidatorError().isEmpty(), lnameOk);
    QCOMPARE(v->fnameValidatorError().isEmpty(), fnameOk);
    QCOMPARE(v->nextButtonEnabled(), lnameOk && fnameOk);

    // Clearing either name disables Next at once.
    v->setPatient_lname_text(QStringLiteral("Коваль"));
    v->setPatient_fname_text(QStringLiteral("Олена"));
    QVERIFY(v->nextButtonEnabled());
    // The record is in a valid state just before this, so the change of Next can come from nothing
    // but the cleared first name.
    v->setPatient_fname_text(QString());
    QVERIFY(!v->nextButtonEnabled());
}

void BookingScreensTest::onlyNameChangesRunTheBatch()
{
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* v = top<addPrimaryPatientView>();
    // The spy is attached after the screen was made, so the validation at creation is not in its
    // count.
    QSignalSpy batches(v, &addPrimaryPatientView::validationChanged);
    v->setPatient_sname_text(QStringLiteral("Петрівна"));
    v->setPatient_phone_text(QStringLiteral("+380501112233"));
    QCOMPARE(batches.count(), 0);
    v->setPatient_lname_text(QStringLiteral("Коваль"));
    v->setPatient_fname_text(QStringLiteral("Олена"));
    // One run per changed name: the first happens while the first name is still missing, the
    // second makes the form valid. The middle name and phone set before added none.
    QCOMPARE(batches.count(), 2);
}

void BookingScreensTest::nextStoresExactlyTheFourTexts()
{
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* v = top<addPrimaryPatientView>();
    // Outer spaces here and the small first letter below are deliberate. The validators ignore
    // spaces for their verdict, but the record must receive the text exactly as typed, neither
    // trimmed nor capitalised.
    v->setPatient_lname_text(QStringLiteral(" Коваль-Шевчук "));
    v->setPatient_fname_text(QStringLiteral("олена"));
    v->nextButton_clickHandler();
    QCOMPARE(m_stack->topScreenOrStart(), Screen::createPrimaryTaskView);
    const auto task = PrimaryTask::task();
    QVERIFY(task);
    QCOMPARE(task->patient_lname(), QVariant(QStringLiteral(" Коваль-Шевчук ")));
    QCOMPARE(task->patient_fname(), QVariant(QStringLiteral("олена")));
    // Empty inputs give empty texts, not absent ones.
    QCOMPARE(task->patient_sname().typeId(), QMetaType::QString);
    QCOMPARE(task->patient_sname().toString(), QString());
    QCOMPARE(task->patient_phone().typeId(), QMetaType::QString);
    // The details screen leaves both ids unset. doctor_id is filled in by the create form, and
    // patient_id stays absent for a new patient even when the record is sent.
    QVERIFY(!task->patient_id().isValid());
    QVERIFY(!task->doctor_id().isValid());
}

void BookingScreensTest::nextReplacesTheEarlierRecord()
{
    // The record of an earlier attempt, with a room and a comment on top of the personal details.
    // The details may be taken over, the other two must not be.
    auto earlier = OrvantaMobileDoctorService_Task::create();
    earlier->set_patient_lname(QStringLiteral("Коваль"));
    earlier->set_patient_fname(QStringLiteral("Олена"));
    earlier->set_patient_phone(QStringLiteral("0501112233"));
    earlier->set_task_room_id(QStringLiteral("11"));
    earlier->set_task_cm(QStringLiteral("з минулої спроби"));
    PrimaryTask::set_task(earlier);

    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* v = top<addPrimaryPatientView>();
    // The details screen fills its inputs from the record in PrimaryTask and validates them, so
    // Next is usable without typing.
    QCOMPARE(v->patient_lname_text(), QStringLiteral("Коваль"));
    QCOMPARE(v->patient_phone_text(), QStringLiteral("0501112233"));
    QVERIFY(v->nextButtonEnabled());
    v->setPatient_fname_text(QStringLiteral("Ольга"));
    v->nextButton_clickHandler();

    const auto task = PrimaryTask::task();
    // Compares the pointers: Next has to make a new record, not change the old one. That is how
    // the room and comment of the earlier attempt are left behind.
    QVERIFY(task && task != earlier);
    QCOMPARE(task->patient_fname(), QVariant(QStringLiteral("Ольга")));
    QCOMPARE(task->patient_phone(), QVariant(QStringLiteral("0501112233")));
    QVERIFY(!task->task_room_id().isValid());
    QVERIFY(!task->task_cm().isValid());
}

void BookingScreensTest::enterKeyChain_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("namesGiven");
    // None stands for no focus change at all, both when Enter does nothing and when it opens the
    // next screen.
    QTest::addColumn<PC>("focus");
    QTest::addColumn<Screen>("topAfter");
    QTest::newRow("last name") << "patient_lname_textInput" << false << PC::FnameInput << Screen::addPrimaryPatientView;
    QTest::newRow("first name") << "patient_fname_textInput" << false << PC::SnameInput
                                << Screen::addPrimaryPatientView;
    QTest::newRow("middle name") << "patient_sname_textInput" << false << PC::PhoneInput
                                 << Screen::addPrimaryPatientView;
    // Enter in the phone input acts as Next, so with a name missing it neither moves on nor
    // touches the focus.
    QTest::newRow("phone, a name missing")
        << "patient_phone_textInput" << false << PC::None << Screen::addPrimaryPatientView;
    QTest::newRow("phone, names given") << "patient_phone_textInput" << true << PC::None
                                        << Screen::createPrimaryTaskView;
}

void BookingScreensTest::enterKeyChain()
{
    QFETCH(QString, input);
    QFETCH(bool, namesGiven);
    QFETCH(PC, focus);
    QFETCH(Screen, topAfter);
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    // A QPointer turns null if the screen is destroyed, and the phone row leaves this screen in
    // the middle of the test.
    QPointer<addPrimaryPatientView> v = top<addPrimaryPatientView>();
    v->setPatient_lname_text(QStringLiteral("Коваль"));
    if (namesGiven)
        v->setPatient_fname_text(QStringLiteral("Олена"));
    // Gives the chain a known starting point. It comes before the spy and the lambda are attached,
    // so this change is not counted.
    v->changeField(PC::LnameInput);
    QSignalSpy focusChanges(v.data(), &BookingScreen::focusedControlChanged);
    QList<PC> seen;
    // Reads the focused control at the time of each signal. The steps in between are recorded that
    // way, which a check of the final value would miss.
    connect(v.data(), &BookingScreen::focusedControlChanged, this, [&] { seen << v->focusedControl(); });

    v->textInput_enterHandler(input);
    QCOMPARE(m_stack->topScreenOrStart(), topAfter);
    if (focus != PC::None) {
        // The focus leaves every control before it reaches the target.
        QCOMPARE(seen, (QList<PC>{PC::None, focus}));
    } else {
        QCOMPARE(focusChanges.count(), 0);
    }
    // A record exists exactly when Next went through; moving between inputs prepares nothing.
    QCOMPARE(PrimaryTask::task().isNull(), !namesGiven);
}

void BookingScreensTest::detailsHomeDropsThePreparedRecord()
{
    openPrimary();
    QVERIFY(PrimaryTask::task());
    // The two Home presses differ. Leaving the create form keeps the record so the details can be
    // shown again; leaving the details screen drops it.
    top<createPrimaryTaskView>()->homeButton_clickHandler();
    top<addPrimaryPatientView>()->homeButton_clickHandler();
    QCOMPARE(m_stack->topScreenOrStart(), Screen::addtaskView);
    QVERIFY(!PrimaryTask::task());
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* again = top<addPrimaryPatientView>();
    // Had the record survived, these inputs would be filled from it, and the previous patient's
    // name would turn up in a new booking.
    QCOMPARE(again->patient_lname_text(), QString());
    QCOMPARE(again->patient_fname_text(), QString());
    QVERIFY(!again->nextButtonEnabled());
}

// ---- booking forms: presets -----------------------------------------------------------------

void BookingScreensTest::spinnersPresetFromTheSlot_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<QString>("startText");  // "" : as created
    QTest::addColumn<QString>("endText");
    QTest::newRow("9:00-9:30") << QVariant(QStringLiteral("9:00")) << QVariant(QStringLiteral("9:30")) << "9:00"
                               << "9:30";
    // The leading zero goes, "09:07" becoming "9:07", and the odd minutes stay: a slot's time is
    // not rounded to the five-minute step.
    QTest::newRow("leading zero, off the step")
        << QVariant(QStringLiteral("09:07")) << QVariant(QStringLiteral("14:05")) << "9:07"
        << "14:05";
    // Together with the next row this covers both ways an end can be missing, as an invalid value
    // and as an empty text. Either way the end keeps the time it was created with.
    QTest::newRow("no end") << QVariant(QStringLiteral("16:40")) << none() << "16:40"
                            << "";
    QTest::newRow("empty end") << QVariant(QStringLiteral("16:40")) << QVariant(QString()) << "16:40"
                               << "";
    QTest::newRow("no start") << none() << QVariant(QStringLiteral("10:00")) << ""
                              << "10:00";
}

void BookingScreensTest::spinnersPresetFromTheSlot()
{
    QFETCH(QVariant, start);
    QFETCH(QVariant, end);
    QFETCH(QString, startText);
    QFETCH(QString, endText);
    // Chosen before the forms are opened, as the presets are made from the slot at opening.
    chooseSlot(start, end);
    for (const bool regular : {true, false}) {
        // Pointers to the two fakes have no common type of their own, so one branch is cast to
        // BookingForm and the other converts to it. The loop then checks both forms through the
        // shared base.
        BookingForm* form = regular ? static_cast<BookingForm*>(openRegular()) : openPrimary();
        QVERIFY(form);
        const QDateTime now = Clock::now();
        // Recognises a spinner still at its creation time: today's date, minutes on the
        // five-minute step, and less than 600 seconds from now. At 10:02:30 a spinner at 10:05
        // passes (150 seconds), 10:07 fails on the step and 10:15 fails on the distance (750
        // seconds).
        const auto asCreated = [&](const QDateTime& t) {
            return t.date() == now.date() && t.time().minute() % 5 == 0 && qAbs(t.time().secsTo(now.time())) < 600;
        };
        if (startText.isEmpty())
            QVERIFY(asCreated(form->startTaskTime()));
        else
            QCOMPARE(TimeOfDay::toText(form->startTaskTime()), startText);
        if (endText.isEmpty())
            QVERIFY(asCreated(form->endTaskTime()));
        else
            QCOMPARE(TimeOfDay::toText(form->endTaskTime()), endText);
        // The next round presses a button on the booking choice, so that screen has to be on top
        // again. From the new-patient form this takes the second Home on the details screen, which
        // also drops its record.
        form->homeButton_clickHandler();
        if (!regular)
            top<addPrimaryPatientView>()->homeButton_clickHandler();
    }
}

void BookingScreensTest::defaultRoomPreselected_data()
{
    QTest::addColumn<QVariant>("defaultRoom");
    QTest::addColumn<int>("index");
    QTest::newRow("second room") << QVariant(QStringLiteral("12")) << 1;
    // A stored room that the clinic's list does not contain leaves the form without a room, the
    // same as having no default, rather than falling back to the first one.
    QTest::newRow("no such room") << QVariant(QStringLiteral("99")) << -1;
    QTest::newRow("none") << none() << -1;
}

void BookingScreensTest::defaultRoomPreselected()
{
    QFETCH(QVariant, defaultRoom);
    QFETCH(int, index);
    // Set before either form is opened, because the room is preselected at opening.
    Setting::setDefaultroomid(defaultRoom);
    QCOMPARE(openRegular()->workRoomSelectedIndex(), index);
    top<createRegularTaskView>()->homeButton_clickHandler();
    QCOMPARE(openPrimary()->workRoomSelectedIndex(), index);
    // The labels are joined from the room's number and name. The third room is listed although it
    // has no workplace; that is found out at create.
    QCOMPARE(top<createPrimaryTaskView>()->roomLabels(),
             (QStringList{QStringLiteral("101 : Терапія"), QStringLiteral("102 : Хірургія"),
                          QStringLiteral("103 : Склад")}));
}

// ---- registered-patient search ----------------------------------------------------------------

void BookingScreensTest::searchSentFromThreeUnitsLowerCased_data()
{
    // Each entry is the full text of the box after one edit, not the single character added.
    QTest::addColumn<QStringList>("typed");  // the box's text after each typed character
    QTest::addColumn<QStringList>("sent");
    // The first two texts are shorter than three units and send nothing; the third and fourth go
    // out in small letters, so four edits give two searches.
    QTest::newRow("Cyrillic capitals") << QStringList{u"І"_s, u"ІВ"_s, u"ІВА"_s, u"ІВАН"_s}
                                       << QStringList{u"іва"_s, u"іван"_s};
    QTest::newRow("Latin capitals") << QStringList{u"P"_s, u"PE"_s, u"PET"_s} << QStringList{u"pet"_s};
    QTest::newRow("Ukrainian letters") << QStringList{u"Є"_s, u"ЄҐ"_s, u"ЄҐЇ"_s} << QStringList{u"єґї"_s};
    // A character outside the basic plane counts as two units.
    QTest::newRow("surrogate pair") << QStringList{u"Я"_s, u"Я\U0001F600"_s} << QStringList{u"я\U0001F600"_s};
    // One edit that brings the whole text gives one search. The apostrophe is sent as typed.
    QTest::newRow("pasted at once") << QStringList{u"Мар'ЯНА"_s} << QStringList{u"мар'яна"_s};
}

void BookingScreensTest::searchSentFromThreeUnitsLowerCased()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, sent);
    auto* v = openRegular();
    QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_OPEN);
    for (const QString& t : typed) {
        v->patientsComboBox_textEdited(t);
        // The box loses its opening colour with the first character, before the text is long
        // enough to be searched for.
        QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_NOT_CHOSEN);
    }
    QStringList texts;
    // The intercepted searches are compared by text and order, so a search too many fails as
    // clearly as a missing one.
    for (const auto& s : v->searches)
        texts << s.text;
    QCOMPARE(texts, sent);
}

void BookingScreensTest::deletingSendsNoSearch()
{
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Івано"));
    QCOMPARE(v->searches.size(), 1);
    // The new text can be made from the old one by taking characters out, which counts as
    // deleting. The earlier search stays the last one sent.
    v->patientsComboBox_textEdited(QStringLiteral("Іван"));
    v->patientsComboBox_textEdited(QStringLiteral("Ін"));  // a stretch cut out of the middle
    QCOMPARE(v->searches.size(), 1);
    // Typing over a selection enters text even though the text got shorter.
    v->patientsComboBox_textEdited(QStringLiteral("Іванов"));
    // Going from six letters to three is shorter, yet the first letter of the new text is not in
    // the old one, so it was typed. The total is three: one search for the first text and one for
    // each of the last two.
    v->patientsComboBox_textEdited(QStringLiteral("Пов"));
    QCOMPARE(v->searches.size(), 3);
    QCOMPARE(v->searches.last().text, QStringLiteral("пов"));
}

void BookingScreensTest::onlyTheNewestSearchAnswerReplacesTheHits()
{
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Іва"));
    v->patientsComboBox_textEdited(QStringLiteral("Іван"));
    QCOMPARE(v->searches.size(), 2);
    // Keeps both serials so the answers can be delivered in either order. The form tells them
    // apart by serial alone.
    const quint64 older = v->searches[0].serial;
    const quint64 newer = v->searches[1].serial;

    // The older answer arriving first is already out of date.
    v->searchAnswered(older,
                      hits({hit(QStringLiteral("1"), QStringLiteral("Іваненко Петро")),
                            hit(QStringLiteral("2"), QStringLiteral("Сивак Іва"))}));
    // The older answer is dropped although nothing newer has arrived: what counts is the last
    // search sent, not the last one answered.
    QVERIFY(v->patientCollection().isEmpty());
    v->searchAnswered(newer, hits({hit(QStringLiteral("3"), QStringLiteral("Іванов Іван Іванович"))}));
    QCOMPARE(v->patientCollection().size(), 1);
    // ... and so is one arriving after the newer.
    v->searchAnswered(older, hits({hit(QStringLiteral("1"), QStringLiteral("Іваненко Петро"))}));
    QCOMPARE(v->patientCollection().size(), 1);
    // Checks the patient as well as the count, since the late answer also held a single hit and
    // would have left the size at one.
    QCOMPARE(v->patientCollection().first()->patient_id(), QVariant(QStringLiteral("3")));
}

void BookingScreensTest::notAListLeavesNoItems()
{
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Іва"));
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("1"), QStringLiteral("Іваненко Петро"))}));
    QCOMPARE(v->patientsShownItems().size(), 1);
    v->patientsComboBox_textEdited(QStringLiteral("Іван"));
    // The answer here holds no list, unlike hits({}), which is a list with nothing in it. The
    // earlier hit has to go as well, or the doctor could pick a patient who does not belong to the
    // text now in the box.
    v->searchAnswered(v->searches.last().serial, {});
    QVERIFY(v->patientCollection().isEmpty());
    QVERIFY(v->patientsShownItems().isEmpty());
}

void BookingScreensTest::colourFollowsTypingAndChoosing()
{
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Ко"));
    QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_NOT_CHOSEN);
    // Two letters are enough to turn the box to the not-chosen colour but not enough for a search.
    QVERIFY(v->searches.isEmpty());
    v->patientsComboBox_textEdited(QStringLiteral("Ков"));
    v->searchAnswered(v->searches.last().serial,
                      hits({hit(QStringLiteral("5"), QStringLiteral("Коваленко Марія")),
                            hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    // The index counts the items shown in the box. Picking one sets the selection, puts the
    // patient's full name into the box and changes the colour, all checked below.
    v->patientsComboBox_pickShownItem(1);
    QCOMPARE(v->patientsSelectedIndex(), 1);
    QCOMPARE(v->patientsComboBoxText(), QStringLiteral("Ковальчук Ігор"));
    QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_CHOSEN);
    QCOMPARE(v->patientsComboBoxColorName(), QStringLiteral("#cffcd0"));

    // Typing again turns the box red before the selection lets the patient go.
    QStringList events;
    // Connected after the pick, so the list holds just what the next edit causes. Both lambdas
    // write into the same list, which is what makes the order of the two signals visible.
    connect(v, &createRegularTaskView::patientsComboBoxColorChanged, this,
            [&] { events << QStringLiteral("colour %1").arg(v->patientsComboBoxColor(), 0, 16); });
    connect(v, &createRegularTaskView::patientsSelectedIndexChanged, this,
            [&] { events << QStringLiteral("index %1").arg(v->patientsSelectedIndex()); });
    v->patientsComboBox_textEdited(QStringLiteral("Ковальчук Ігорь"));
    // Exactly two entries, colour first. A listener to the index can therefore rely on the colour
    // already being the not-chosen one.
    QCOMPARE(events, (QStringList{QStringLiteral("colour fcd4cf"), QStringLiteral("index -3")}));
    // Deleting back to the chosen name does not choose it again.
    v->patientsComboBox_textEdited(QStringLiteral("Ковальчук Ігор"));
    // A matching text is not a choice, since two patients may share a name. The doctor has to pick
    // from the list again.
    QCOMPARE(v->patientsSelectedIndex(), createRegularTaskView::CUSTOM_SELECTED_ITEM);
    // An empty box is its own case: the selection becomes NOTHING_SELECTED instead of
    // CUSTOM_SELECTED_ITEM. The colour does not go back to COLOR_OPEN.
    v->patientsComboBox_textEdited(QString());
    QCOMPARE(v->patientsSelectedIndex(), createRegularTaskView::NOTHING_SELECTED);
    QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_NOT_CHOSEN);
}

void BookingScreensTest::choiceSurvivesANewerListThatHoldsThePatient()
{
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Бон"));
    v->searchAnswered(v->searches.last().serial,
                      hits({hit(QStringLiteral("8"), QStringLiteral("Бондар Юрій")),
                            hit(QStringLiteral("9"), QStringLiteral("Бондаренко Ліна"))}));
    v->patientsComboBox_textEdited(QStringLiteral("Бонд"));
    // Picked from the list still shown while the newer search is out.
    v->patientsComboBox_pickShownItem(1);
    QCOMPARE(v->chosenPatient()->patient_id(), QVariant(QStringLiteral("9")));
    // The newer answer holds the chosen patient alone, so the patient moves from index 1 to index
    // 0.
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("9"), QStringLiteral("Бондаренко Ліна"))}));
    // The choice follows the patient and not the position. Had the old index been kept, it would
    // point past the end of the one-item list.
    QCOMPARE(v->patientsSelectedIndex(), 0);
    QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_CHOSEN);
}

void BookingScreensTest::boxNarrowsToTheTypedText_data()
{
    QTest::addColumn<QString>("fio");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    QTest::newRow("nothing typed") << "Шевчук Тарас"
                                   << "" << true;
    QTest::newRow("any case") << "Шевчук Тарас"
                              << "ШЕВ" << true;
    QTest::newRow("inside a word") << "Шевчук Тарас"
                                   << "чук" << true;
    // Typed words are looked up separately, so neither their order nor a word left out in between
    // matters.
    QTest::newRow("words in another order") << "Шевчук Тарас Григорович"
                                            << "тарас шев" << true;
    // The name has the straight apostrophe and the typed text the curved one; the two count as the
    // same character.
    QTest::newRow("apostrophe typed differently") << "Мар'яна Гнатюк"
                                                  << "мар’ян" << true;
    QTest::newRow("extra spaces") << "Шевчук Тарас"
                                  << "  шевчук   тар " << true;
    // The typed word shares its beginning with the name, but a word has to be found in full, not
    // just its first letters.
    QTest::newRow("other name") << "Шевчук Тарас"
                                << "шевченко" << false;
}

void BookingScreensTest::boxNarrowsToTheTypedText()
{
    QFETCH(QString, fio);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    // hitMatches() is called on the class, so this narrowing is tested without opening a form or
    // answering a search.
    QCOMPARE(createRegularTaskView::hitMatches(fio, typed), shown);
}

// ---- registered-patient create ----------------------------------------------------------------

void BookingScreensTest::createRefusedWithoutPatientOrRoom_data()
{
    QTest::addColumn<QString>("typed");  // "" : nothing typed
    QTest::addColumn<bool>("pick");
    QTest::addColumn<int>("room");
    QTest::addColumn<FC>("focus");
    QTest::newRow("nothing typed") << "" << false << 0 << FC::PatientsBox;
    // The search does answer with a hit, but the typed text has one letter more than that
    // patient's name. A hit in the answer is not a choice.
    QTest::newRow("typed text matches no hit") << "Ковальчукк" << false << 0 << FC::PatientsBox;
    QTest::newRow("no room") << "Ков" << true << -1 << FC::WorkRoomList;
    // A negative index other than -1 is no room either.
    QTest::newRow("custom room") << "Ков" << true << -3 << FC::WorkRoomList;
}

void BookingScreensTest::createRefusedWithoutPatientOrRoom()
{
    QFETCH(QString, typed);
    QFETCH(bool, pick);
    QFETCH(int, room);
    QFETCH(FC, focus);
    auto* v = openRegular();
    if (!typed.isEmpty()) {
        v->patientsComboBox_textEdited(typed);
        // last() needs a search to have gone out, so a row that types something must type at least
        // three units.
        v->searchAnswered(v->searches.last().serial,
                          hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    }
    if (pick)
        v->patientsComboBox_pickShownItem(0);
    // Set after the patient so that each row has just one thing missing: the patient rows have
    // room 0, the room rows have a picked patient.
    v->setWorkRoomSelectedIndex(room);
    // Attached right before the create, which has to ask for the scroll once so that the field
    // with the message can be seen.
    QSignalSpy scrolls(v, &BookingForm::scrollToTopRequested);
    const QList<Screen> before = m_stack->screens();
    v->createtaskButton_clickHandler();
    QVERIFY(v->sent.isEmpty());
    QCOMPARE(scrolls.count(), 1);
    QCOMPARE(v->focusedControl(), focus);
    // A refusal happens before the form starts waiting: no busy indicator, the inputs still
    // usable, and the same screens on the stack.
    QVERIFY(!v->busyIndicatorVisible());
    QVERIFY(v->taskCreateGroupEnabled());
    QCOMPARE(m_stack->screens(), before);
    // Also true for the row where nothing was typed. That box opened with COLOR_OPEN, so it is the
    // refused create that recoloured it.
    if (!pick)
        QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_NOT_CHOSEN);
    // What is missing is said at the field that took the focus, and only there.
    const bool patientMissing = focus == FC::PatientsBox;
    QCOMPARE(!v->patientHintText().isEmpty(), patientMissing);
    QCOMPARE(!v->roomMissingText().isEmpty(), !patientMissing);
    // Mending it takes the message away.
    if (patientMissing) {
        // The patient message goes once somebody is picked; the text and the answer here are the
        // way to get there.
        v->patientsComboBox_textEdited(QStringLiteral("Ков"));
        v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
        v->patientsComboBox_pickShownItem(0);
        QCOMPARE(v->patientHintText(), QString());
    } else {
        v->setWorkRoomSelectedIndex(1);
        QCOMPARE(v->roomMissingText(), QString());
    }
}

void BookingScreensTest::roomWithoutWorkplaceSendsNothing()
{
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Ков"));
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    v->patientsComboBox_pickShownItem(0);
    // This room exists but has no workplace. The room counts as chosen, so the refusal is told by
    // noticeText() and not by the missing-room message.
    v->setWorkRoomSelectedIndex(2);
    v->createtaskButton_clickHandler();
    QVERIFY(v->sent.isEmpty());
    QVERIFY(!v->noticeText().isEmpty());
    QCOMPARE(v->focusedControl(), FC::WorkRoomList);
    // The next create that goes out clears the notice.
    v->setWorkRoomSelectedIndex(0);
    v->createtaskButton_clickHandler();
    QCOMPARE(v->sent.size(), 1);
    QVERIFY(v->noticeText().isEmpty());
}

void BookingScreensTest::registeredRecordFilledInOrder()
{
    chooseSlot(QStringLiteral("9:00"), QStringLiteral("9:30"));
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("КОВ"));
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    v->patientsComboBox_pickShownItem(0);
    // Room index 1 is expected in the record as room 12 with workplace 121: choosing a room also
    // settles on its first workplace.
    v->setWorkRoomSelectedIndex(1);
    v->setCommentText(QStringLiteral("  після 9 "));
    // The end is not tested against the start.
    v->setEndTime(8, 55);
    v->createtaskButton_clickHandler();

    QCOMPARE(v->sent.size(), 1);
    const auto t = v->sent.first();
    // The exact sequence of fields. The patient goes in by id right after the doctor, and the
    // workplace last, after its room.
    QCOMPARE(v->fieldOrder,
             (QStringList{u"doctor_id"_s, u"patient_id"_s, u"task_date"_s, u"task_begin"_s, u"task_end"_s, u"task_cm"_s,
                          u"task_wd"_s, u"task_room_id"_s, u"task_workplace_id"_s}));
    QCOMPARE(t->doctor_id(), QVariant(QStringLiteral("7")));
    QCOMPARE(t->patient_id(), QVariant(QStringLiteral("6")));
    // The shown date, not today.
    QCOMPARE(t->task_date(), QVariant(QStringLiteral("2031-03-05")));
    QCOMPARE(t->task_begin(), QVariant(QStringLiteral("9:00")));
    // The end lies before the 9:00 start and is sent all the same; the form does not compare the
    // two.
    QCOMPARE(t->task_end(), QVariant(QStringLiteral("8:55")));
    QCOMPARE(t->task_cm(), QVariant(QStringLiteral("  після 9 ")));
    // An unused work description is sent as an empty text, not as an absent value. The type check
    // is what tells the two apart.
    QCOMPARE(t->task_wd(), QVariant(QString()));
    QCOMPARE(t->task_wd().typeId(), QMetaType::QString);
    QCOMPARE(t->task_room_id(), QVariant(QStringLiteral("12")));
    QCOMPARE(t->task_workplace_id(), QVariant(QStringLiteral("121")));
    // A registered patient is named by id alone; name and phone are left out of the record.
    QVERIFY(!t->patient_lname().isValid());
    QVERIFY(!t->patient_phone().isValid());

    // From here until a result or a fault arrives, the form waits with its inputs disabled.
    QVERIFY(v->busyIndicatorVisible());
    QVERIFY(!v->taskCreateGroupEnabled());
    // While the answer is out nothing more goes.
    v->createtaskButton_clickHandler();
    QCOMPARE(v->sent.size(), 1);
}

void BookingScreensTest::failureThenRetry()
{
    Setting::setDefaultroomid(QStringLiteral("11"));
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Ков"));
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    v->patientsComboBox_pickShownItem(0);
    v->setWorkdescriptionText(QStringLiteral("пломба"));
    // Taken before the first create, to show both that the label changes for the retry and that it
    // is put back at the end.
    const QString addLabel = v->createtaskButtonLabel();
    v->createtaskButton_clickHandler();
    QCOMPARE(v->sent.size(), 1);

    ServerMessanger* notice = v->serverMessanger();
    // The server could not be reached: trying again can help.
    v->addTaskResult_faultHandler(makeFault(FaultCode::MessageSend, QStringLiteral("unreachable")));
    QVERIFY(!v->busyIndicatorVisible());
    QVERIFY(v->taskCreateGroupEnabled());
    // The notice is bound to the form that showed it, so it belongs to this booking and not to
    // another screen.
    QCOMPARE(notice->caller(), static_cast<QObject*>(v));
    QCOMPARE(notice->messageText(), QStringLiteral("ERROR"));
    QCOMPARE(v->createtaskButtonLabel(),
             Localizer::text("addtaskView", "createRegularTaskView.createtaskButton.label.retry"));
    QVERIFY(v->createtaskButtonLabel() != addLabel);
    // The focus goes to the create button, so the retry is one key press away.
    QCOMPARE(v->focusedControl(), FC::CreatetaskButton);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::createRegularTaskView);
    // The form holds its values for the retry.
    QCOMPARE(v->workdescriptionText(), QStringLiteral("пломба"));
    QCOMPARE(v->patientsSelectedIndex(), 0);

    v->createtaskButton_clickHandler();
    QCOMPARE(v->sent.size(), 2);
    // The retry builds a new record from the form's values instead of sending the first one again.
    QVERIFY(v->sent[1] != v->sent[0]);
    QString labelAtPush;
    // Reads the label at the moment the stack changes. The old label must be back by then, before
    // the schedule appears, and not at some later point.
    connect(m_stack.get(), &ScreenStack::changed, this, [&] { labelAtPush = v->createtaskButtonLabel(); });
    // An answer of false is treated like true: the booking is over and the doctor goes to the
    // schedule. What keeps the form open is a fault.
    v->addTaskResult_resultHandler(false);
    QCOMPARE(labelAtPush, addLabel);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
}

void BookingScreensTest::answerAfterHomeStaysWhereTheDoctorIs()
{
    Setting::setDefaultroomid(QStringLiteral("11"));
    // A QPointer because the end of the test checks that this form really is destroyed.
    QPointer<FakeRegular> v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Ков"));
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    v->patientsComboBox_pickShownItem(0);
    v->createtaskButton_clickHandler();
    // Leaves while the create is still unanswered; the stack as it is after this must survive the
    // answer.
    v->homeButton_clickHandler();
    const QList<Screen> screens = m_stack->screens();
    QCOMPARE(screens.last(), Screen::addtaskView);
    // Before the stack lets the left form go, an answer must not move the doctor.
    v->addTaskResult_resultHandler(true);
    QCOMPARE(m_stack->screens(), screens);
    // Delivers the pending deletions by hand, as no event loop runs here. The form has to go
    // although its create was never answered before it was left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(v.isNull());
}

void BookingScreensTest::quickLengthSetsTheEndCappedAtTheSlot_data()
{
    QTest::addColumn<QString>("slotEnd");  // "" : a slot without an end
    QTest::addColumn<int>("startMinutes");  // where the doctor put the start
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("endMinutes");
    // The quick length shown as checked afterwards, 0 for none. It follows the length that
    // resulted, not the button that was pressed.
    QTest::addColumn<int>("checked");
    QTest::newRow("inside the slot") << "18:00" << 14 * 60 << 30 << 14 * 60 + 30 << 30;
    QTest::newRow("ends at the slot's end") << "18:00" << 16 * 60 + 30 << 90 << 18 * 60 << 90;
    // 14:00 plus 60 minutes would be 15:00, so the end stops at 14:45. The remaining 45 minutes
    // are a quick length themselves, and that one is checked instead of 60.
    QTest::newRow("capped at the slot's end") << "14:45" << 14 * 60 << 60 << 14 * 60 + 45 << 45;
    // 14:00 plus 45 minutes is cut to 14:20. Twenty minutes is none of the quick lengths, so
    // nothing is checked.
    QTest::newRow("capped, no length fits") << "14:20" << 14 * 60 << 45 << 14 * 60 + 20 << 0;
    // The length is added to the start as it stands: 14:07 plus 15 gives 14:22, with no rounding.
    QTest::newRow("off the minute step") << "18:00" << 14 * 60 + 7 << 15 << 14 * 60 + 22 << 15;
    // The start, 15:00, is already behind the slot's end at 14:30. Capping there would put the end
    // before the start, so the slot no longer limits it.
    QTest::newRow("start moved past the slot") << "14:30" << 15 * 60 << 30 << 15 * 60 + 30 << 30;
    QTest::newRow("slot without an end") << "" << 20 * 60 << 90 << 21 * 60 + 30 << 90;
    // 23:00 plus 90 minutes would run into the next day, so the end stops at 23:59. That leaves 59
    // minutes, which is no quick length.
    QTest::newRow("never past midnight") << "" << 23 * 60 << 90 << 23 * 60 + 59 << 0;
}

void BookingScreensTest::quickLengthSetsTheEndCappedAtTheSlot()
{
    QFETCH(QString, slotEnd);
    QFETCH(int, startMinutes);
    QFETCH(int, length);
    QFETCH(int, endMinutes);
    QFETCH(int, checked);
    chooseSlot(QStringLiteral("14:00"), slotEnd.isEmpty() ? QVariant() : QVariant(slotEnd));
    // The nullptr is a placeholder for the new-patient form, which is opened inside the loop when
    // its turn comes. It needs the booking choice on top, hence the extra push first.
    for (BookingForm* v : std::initializer_list<BookingForm*>{openRegular(), nullptr}) {
        if (!v) {
            m_stack->push(Screen::addtaskView);
            v = openPrimary();
        }
        // The preset stays the whole slot.
        QCOMPARE(v->startHours() * 60 + v->startMinutes(), 14 * 60);
        // Without a slot end the end spinner holds a time taken from the clock, which has no fixed
        // value to compare with.
        if (!slotEnd.isEmpty())
            QCOMPARE(TimeOfDay::toText(v->endTaskTime()), slotEnd);
        const QDate startDay = v->startTaskTime().date();
        const QDate endDay = v->endTaskTime().date();
        // Minutes are counted from midnight: 847 splits into hour 14 and minute 7.
        v->setStartTime(startMinutes / 60, startMinutes % 60);
        v->quickLength_clickHandler(length);
        // Checked together with the start below: the quick length moves the end and leaves the
        // start where the doctor put it.
        QCOMPARE(v->endHours() * 60 + v->endMinutes(), endMinutes);
        QCOMPARE(v->startHours() * 60 + v->startMinutes(), startMinutes);
        QCOMPARE(v->checkedQuickLength(), checked);
        // Only the time of day moves; each spinner keeps its own date.
        QCOMPARE(v->startTaskTime().date(), startDay);
        QCOMPARE(v->endTaskTime().date(), endDay);
    }
}

void BookingScreensTest::dayTextIsTheDayTheFormWasOpenedFor_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("uk_UA") << "uk_UA" << "середа";
    QTest::newRow("ru_RU") << "ru_RU" << "среда";
    QTest::newRow("en_US") << "en_US" << "Wednesday";
}

void BookingScreensTest::dayTextIsTheDayTheFormWasOpenedFor()
{
    QFETCH(QString, locale);
    QFETCH(QString, weekday);
    // The locale is set before the forms are opened, as the weekday's name depends on it while the
    // date's layout does not.
    Setting::setLocale(locale);
    ShowDate::setDate(QDateTime(QDate(2031, 3, 5), QTime(0, 0)));
    BookingForm* regular = openRegular();
    // Puts a new booking choice over the registered-patient form so that openPrimary() finds its
    // button. The first form is then read through the pointer kept from opening it.
    m_stack->push(Screen::addtaskView);
    BookingForm* primary = openPrimary();
    for (BookingForm* v : {regular, primary}) {
        QVERIFY(v->dayText().startsWith(QStringLiteral("05.03.2031")));
        // Compared without regard to case, since the table fixes the weekday's name and not its
        // spelling with a capital. A failure prints the text that was shown.
        QVERIFY2(v->dayText().contains(weekday, Qt::CaseInsensitive), qPrintable(v->dayText()));
    }
    // The side schedule moving on does not move the day the open form shows.
    ShowDate::setDate(QDateTime(QDate(2031, 3, 6), QTime(0, 0)));
    QVERIFY(primary->dayText().startsWith(QStringLiteral("05.03.2031")));
}

void BookingScreensTest::refusalClearedWhenWhatItWasAboutChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("start") << "start" << true;
    QTest::newRow("end") << "end" << true;
    QTest::newRow("quick length") << "length" << true;
    QTest::newRow("room") << "room" << true;
    QTest::newRow("workplace") << "workplace" << true;
    // The counterexample: a comment has no bearing on whether the time or place is free, so the
    // refusal has to stay readable.
    QTest::newRow("comment") << "comment" << false;
}

void BookingScreensTest::refusalClearedWhenWhatItWasAboutChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, cleared);
    Setting::setDefaultroomid(QStringLiteral("11"));
    auto* v = openRegular();
    v->patientsComboBox_textEdited(QStringLiteral("Ков"));
    v->searchAnswered(v->searches.last().serial, hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    v->patientsComboBox_pickShownItem(0);
    v->createtaskButton_clickHandler();
    QCOMPARE(v->sent.size(), 1);
    // Delivers the server's refusal as a fault with its own code. The form stays open with its
    // values, which the change below then edits.
    v->addTaskResult_faultHandler(makeFault(QStringLiteral("Client.Conflict"), QStringLiteral("taken")));
    const QString refusal = v->noticeText();
    QVERIFY(!refusal.isEmpty());

    // Every branch leaves the state the create was refused with: slot 9:00 to 9:30, first room and
    // its first workplace. The start moves to 9:10, the end to 9:20, the quick length sets 9:15,
    // and the lists go to index 1.
    if (change == u"start")
        v->setStartTime(9, 10);
    else if (change == u"end")
        v->setEndTime(9, 20);
    else if (change == u"length")
        v->quickLength_clickHandler(15);
    else if (change == u"room")
        v->setWorkRoomSelectedIndex(1);
    else if (change == u"workplace")
        v->setWorkplaceSelectedIndex(1);
    else
        v->setCommentText(QStringLiteral("пломба"));
    QCOMPARE(v->noticeText(), cleared ? QString() : refusal);
}

void BookingScreensTest::searchSaysWhyNobodyIsListed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");  // -1: no answer yet; otherwise the number of hits
    QTest::addColumn<QString>("hintKey");  // "" : no hint
    QTest::addColumn<bool>("offer");
    QTest::newRow("nothing typed") << "" << -1 << "" << false;
    QTest::newRow("one letter") << "К" << -1 << "createRegularTaskView.search.tooShort" << true;
    QTest::newRow("two letters") << "Ко" << -1 << "createRegularTaskView.search.tooShort" << true;
    // Spaces count as nothing typed, so there is neither the hint that the text is too short nor a
    // name to offer.
    QTest::newRow("only spaces") << "  " << -1 << "" << false;
    // Long enough to be searched for, but the answer is still out. Saying that nobody was found
    // would be premature, so both hint and offer wait.
    QTest::newRow("searching") << "Ков" << -1 << "" << false;
    QTest::newRow("nothing found") << "Ковальчукк" << 0 << "createRegularTaskView.search.nothingFound" << true;
    QTest::newRow("hits found") << "Ков" << 1 << "" << false;
}

void BookingScreensTest::searchSaysWhyNobodyIsListed()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, hintKey);
    QFETCH(bool, offer);
    auto* v = openRegular();
    if (!typed.isEmpty())
        v->patientsComboBox_textEdited(typed);
    if (answer == 0)
        v->searchAnswered(v->searches.last().serial, hits({}));
    else if (answer > 0)
        v->searchAnswered(v->searches.last().serial,
                          hits({hit(QStringLiteral("6"), QStringLiteral("Ковальчук Ігор"))}));
    // The expected text is looked up in the same localizer the form uses, so the test depends on
    // the key and not on the wording.
    const QString hint = hintKey.isEmpty() ? QString() : Localizer::text("addtaskView", hintKey.toLatin1().constData());
    QCOMPARE(v->patientHintText(), hint);
    QCOMPARE(v->newPatientOfferVisible(), offer);
    // An answer to an older search says nothing of the text typed since.
    if (answer == 0) {
        // One more letter sends a new search whose answer is out. The earlier "nothing found" no
        // longer applies, so the hint and the offer go at once.
        v->patientsComboBox_textEdited(typed + u'о');
        QCOMPARE(v->patientHintText(), QString());
        QVERIFY(!v->newPatientOfferVisible());
    }
}

void BookingScreensTest::newPatientOfferCarriesTheTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lname");
    QTest::addColumn<QString>("fname");
    QTest::addColumn<QString>("sname");
    QTest::addColumn<bool>("nextEnabled");
    // Two letters make an offer without a search. With no first name to hand over, Next stays
    // disabled on the details screen.
    QTest::newRow("last name only") << "Ко" << "Ко" << "" << "" << false;
    QTest::newRow("last and first") << "Ярошенко-Квітка Мар'яна" << "Ярошенко-Квітка" << "Мар'яна" << "" << true;
    QTest::newRow("all three, loose spaces") << "  Коваль   Олена  Петрівна " << "Коваль" << "Олена" << "Петрівна" << true;
    // The first word is the last name, the second the first name, and the rest goes into the
    // middle name together, so no typed word is lost.
    QTest::newRow("a long middle part") << "Коваль Олена Петрівна Друга" << "Коваль" << "Олена" << "Петрівна Друга"
                                        << true;
}

void BookingScreensTest::newPatientOfferCarriesTheTypedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, lname);
    QFETCH(QString, fname);
    QFETCH(QString, sname);
    QFETCH(bool, nextEnabled);
    auto* v = openRegular();
    v->patientsComboBox_textEdited(typed);
    // The two-letter row sends no search and has its offer already. The longer texts get one only
    // after an answer with no hits.
    if (!v->searches.isEmpty())
        v->searchAnswered(v->searches.last().serial, hits({}));
    QVERIFY(v->newPatientOfferVisible());
    // The label shows the text with its spaces tidied, the same way the name is split for the
    // details screen.
    QVERIFY(v->newPatientOfferLabel().contains(typed.simplified()));
    v->newPatientOffer_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    QVERIFY(details);
    QCOMPARE(details->patient_lname_text(), lname);
    QCOMPARE(details->patient_fname_text(), fname);
    QCOMPARE(details->patient_sname_text(), sname);
    QCOMPARE(details->patient_phone_text(), QString());
    QCOMPARE(details->nextButtonEnabled(), nextEnabled);
}

// ---- new-patient create -----------------------------------------------------------------------

void BookingScreensTest::primaryRecordCompletedInOrder()
{
    Setting::setDefaultroomid(QStringLiteral("11"));
    chooseSlot(QStringLiteral("14:05"), QStringLiteral("14:35"));
    auto* v = openPrimary();
    // Taken before the create, to show below that this very object is completed and sent.
    const auto prepared = PrimaryTask::task();
    QStringList order;
    // Attached after Next has stored the personal details, so the list starts with the first field
    // the create form sets.
    recordFieldOrder(this, prepared, order);
    v->setCommentText(QStringLiteral("перший візит"));
    v->createtaskButton_clickHandler();
    QCOMPARE(v->sent.size(), 1);
    // The same pointer, not an equal copy: unlike the registered-patient form, this one makes no
    // record of its own.
    QCOMPARE(v->sent.first(), prepared);
    // The same sequence as for a registered patient but without patient_id, which a new patient
    // does not have yet.
    QCOMPARE(order,
             (QStringList{u"doctor_id"_s, u"task_date"_s, u"task_begin"_s, u"task_end"_s, u"task_cm"_s, u"task_wd"_s,
                          u"task_room_id"_s, u"task_workplace_id"_s}));
    QVERIFY(!prepared->patient_id().isValid());
    QCOMPARE(prepared->patient_lname(), QVariant(QStringLiteral("Коваль")));
    QCOMPARE(prepared->task_begin(), QVariant(QStringLiteral("14:05")));
    QCOMPARE(prepared->task_end(), QVariant(QStringLiteral("14:35")));
    QCOMPARE(prepared->task_room_id(), QVariant(QStringLiteral("11")));
    QCOMPARE(prepared->task_workplace_id(), QVariant(QStringLiteral("111")));
    QCOMPARE(v->patientNameText(), QStringLiteral("Коваль Олена"));
}

void BookingScreensTest::primaryCreateWithoutRoomOrRecord()
{
    auto* v = openPrimary();
    QSignalSpy scrolls(v, &BookingForm::scrollToTopRequested);
    v->createtaskButton_clickHandler();
    QVERIFY(v->sent.isEmpty());
    QCOMPARE(v->focusedControl(), FC::WorkRoomList);
    QCOMPARE(scrolls.count(), 1);
    // The room is checked before the record is touched, so a refused create leaves the prepared
    // record as the details screen made it.
    QVERIFY(!PrimaryTask::task()->doctor_id().isValid());
    QVERIFY(!v->roomMissingText().isEmpty());

    // The record can only be gone when the doctor got back here past the details screen's home.
    PrimaryTask::set_task({});
    // With a room chosen, the missing record is the one thing left that can stop this create. It
    // is told by a notice, and the form does not start waiting.
    v->setWorkRoomSelectedIndex(0);
    v->createtaskButton_clickHandler();
    QVERIFY(v->sent.isEmpty());
    QVERIFY(!v->noticeText().isEmpty());
    QVERIFY(!v->busyIndicatorVisible());
}

void BookingScreensTest::primarySuccessDropsTheRecord_data()
{
    QTest::addColumn<bool>("answer");
    // Both answers have to end the booking the same way; the value itself decides nothing.
    QTest::newRow("true") << true;
    QTest::newRow("false") << false;
}

void BookingScreensTest::primarySuccessDropsTheRecord()
{
    QFETCH(bool, answer);
    Setting::setDefaultroomid(QStringLiteral("12"));
    auto* v = openPrimary();
    v->createtaskButton_clickHandler();
    QVERIFY(v->busyIndicatorVisible());
    v->addTaskResult_resultHandler(answer);
    // The record has served its purpose. If it stayed, the next new-patient booking would open
    // with this patient's details filled in.
    QVERIFY(!PrimaryTask::task());
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
}

void BookingScreensTest::primaryFailureKeepsTheRecord()
{
    Setting::setDefaultroomid(QStringLiteral("12"));
    auto* v = openPrimary();
    const auto prepared = PrimaryTask::task();
    v->createtaskButton_clickHandler();
    v->addTaskResult_faultHandler(makeFault(FaultCode::MessageSend, QStringLiteral("unreachable")));
    QCOMPARE(PrimaryTask::task(), prepared);
    // The kept record still carries what the failed attempt wrote into it, here the room, because
    // this form writes into the shared record and not into a copy.
    QCOMPARE(prepared->task_room_id(), QVariant(QStringLiteral("12")));
    QCOMPARE(v->serverMessanger()->messageText(), QStringLiteral("ERROR"));
    QCOMPARE(v->focusedControl(), FC::CreatetaskButton);
    QCOMPARE(v->createtaskButtonLabel(),
             Localizer::text("addtaskView", "createRegularTaskView.createtaskButton.label.retry"));

    // Home, then Next again: a new record with only the four details.
    v->homeButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    // Works without typing, since the details screen filled itself from the kept record.
    details->nextButton_clickHandler();
    const auto fresh = PrimaryTask::task();
    QVERIFY(fresh != prepared);
    // Room and doctor of the failed attempt do not reach the new record; the create form has to
    // set them again.
    QVERIFY(!fresh->task_room_id().isValid());
    QVERIFY(!fresh->doctor_id().isValid());
}

void BookingScreensTest::primaryHomeBringsTheDetailsBack()
{
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    details->setPatient_lname_text(QStringLiteral("Коваль"));
    details->setPatient_fname_text(QStringLiteral("Олена"));
    details->setPatient_sname_text(QStringLiteral("Петрівна"));
    details->setPatient_phone_text(QStringLiteral("050 111 22 33"));
    // Goes on by Enter in the phone input instead of the button, which must store the same four
    // texts.
    details->textInput_enterHandler(QStringLiteral("patient_phone_textInput"));
    top<createPrimaryTaskView>()->homeButton_clickHandler();
    auto* back = top<addPrimaryPatientView>();
    // A different screen object, so the texts below cannot be left over in its inputs; they were
    // read back from the prepared record.
    QVERIFY(back && back != details);
    QCOMPARE(back->patient_lname_text(), QStringLiteral("Коваль"));
    QCOMPARE(back->patient_fname_text(), QStringLiteral("Олена"));
    QCOMPARE(back->patient_sname_text(), QStringLiteral("Петрівна"));
    QCOMPARE(back->patient_phone_text(), QStringLiteral("050 111 22 33"));
    QVERIFY(back->nextButtonEnabled());
}

// ---- result notice ----------------------------------------------------------------------------

void BookingScreensTest::messangerVariants_data()
{
    QTest::addColumn<bool>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("textColor");
    QTest::addColumn<int>("background");
    QTest::newRow("OK") << false << "OK" << 0x083F00 << 0x53B745;
    QTest::newRow("ERROR") << true << "ERROR" << 0x7B0707 << 0xD56134;
}

void BookingScreensTest::messangerVariants()
{
    QFETCH(bool, fault);
    QFETCH(QString, text);
    QFETCH(int, textColor);
    QFETCH(int, background);
    ServerMessanger m;
    // A plain QObject is enough to play the calling screen, as the notice is asked for nothing
    // more than to remember which object it was.
    QObject screen;
    QCOMPARE(m.messageText(), QString());
    QVERIFY(!m.isShown());
    // The two show methods differ in text and colours. Neither takes a message from outside, so
    // the reason for a fault has to be shown elsewhere.
    fault ? m.showFaultServer(&screen) : m.showResultServer(&screen);
    QCOMPARE(m.caller(), &screen);
    QCOMPARE(m.messageText(), text);
    QCOMPARE(m.messageTextColor(), textColor);
    QCOMPARE(m.messageBackgroundColor(), background);
    // Padded to six digits, because a colour such as 0x083F00 would lose its leading zero and come
    // out as a five-digit name.
    QCOMPARE(m.messageTextColorName(), QStringLiteral("#%1").arg(textColor, 6, 16, QLatin1Char('0')));
    // Called by hand in place of the effect's end, so the test does not wait for an animation.
    m.showFadeEffect_effectEndHandler();
    QVERIFY(!m.isShown());
    // The link to the screen is cut when the notice goes, so nothing keeps pointing at a screen
    // that may be gone soon after.
    QCOMPARE(m.caller(), nullptr);
    // The text stays for the removal fade.
    QCOMPARE(m.messageText(), text);
}

void BookingScreensTest::messangerShownAgainWhileUp()
{
    ServerMessanger m;
    QObject first, second;
    // Two signals with different meanings: shownChanged reports the panel appearing or going,
    // showStarted each call that shows it. Repeating a call raises the second and not the first.
    QSignalSpy shown(&m, &ServerMessanger::shownChanged);
    QSignalSpy starts(&m, &ServerMessanger::showStarted);
    m.showFaultServer(&first);
    m.showFaultServer(&first);
    // Still the one panel on the one screen; its fade starts over.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(starts.count(), 2);
    QCOMPARE(m.showCount(), 2);
    // A call from another screen takes the panel over while it is up: caller and text change
    // without hiding it first.
    m.showResultServer(&second);
    QCOMPARE(m.caller(), &second);
    QCOMPARE(m.messageText(), QStringLiteral("OK"));
    m.showFadeEffect_effectEndHandler();
    // A fade that was started more than once may also report its end more than once. The second
    // end must do nothing.
    m.showFadeEffect_effectEndHandler();
    QVERIFY(!m.isShown());
    // Once gone it can come back.
    m.showFaultServer(&first);
    QCOMPARE(m.caller(), &first);
    QCOMPARE(m.messageText(), QStringLiteral("ERROR"));
}

// Runs the tests under a QCoreApplication, with no window system needed. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(BookingScreensTest)
#include "tst_booking_screens.moc"
