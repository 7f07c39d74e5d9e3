// The booking screens against the bundled clinic server, started as a real process: what goes over
// the wire, what the server then holds, and where the doctor ends up.
#include "AppFixture.h"
#include "BookingServerSteps.h"
#include "BookingTestRooms.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/amf/AmfRemoting.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/FaultMeaning.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/WideLayout.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/doctorsSheduleView.h"

#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>

using namespace orvanta;
using namespace bookingtest;
using namespace Qt::StringLiterals;

namespace orvanta {
}

namespace {

// The addTask record as it went over the wire: member name -> value text (none: "<null>").
QHash<QString, QString> sentTask(const QByteArray& requestBody)
{
    // An undecodable body, or one without a fitting addTask call, gives an empty map. Reading a
    // member from that gives an empty string, not "<null>", so the two stay distinguishable.
    QHash<QString, QString> out;
    const auto request = amf::decodeIncomingRequest(requestBody);
    if (!request.ok())
        return out;
    for (const amf::IncomingCall& call : request->calls) {
        // The order of the tests matters: front() may be called only once the argument list is
        // known not to be empty, and asObject() is dereferenced below only for an object.
        if (call.operation != u"addTask" || call.arguments.empty() || !call.arguments.front().isObject())
            continue;
        const amf::Object& o = *call.arguments.front().asObject();
        out.insert(QStringLiteral("<class>"), o.className());
        for (qsizetype i = 0; i < o.size(); ++i) {
            const amf::Value& v = o.valueAt(i);
            // Whatever is not a string ends up as "<null>", a number or a boolean included; the
            // map therefore tells text from no text, not one non-text type from another.
            out.insert(o.nameAt(i), v.isString() ? v.asString() : QStringLiteral("<null>"));
        }
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots: initTestCase() once, init() and cleanup() around each case, and
// a function ending in _data to supply the rows of the case it is named after. The server process
// and the relay live for the whole run, so bookings and recorded requests pile up from case to
// case; the screens are built anew. Cases cope by taking a day of their own and by counting from a
// baseline.
class BookingFlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registeredPatientFoundByCapitalCyrillicAndBooked();
    void olderSearchAnswerArrivingLateIsIgnored();
    void createSendsNothingWithoutPatientOrRoom_data();
    void createSendsNothingWithoutPatientOrRoom();
    void slotWithoutEnd();
    void refusedBookingThenRetry();
    void newPatientBookedWithTheDetailsAsTyped();
    void unreachableServerOffersTheRetry();
    void lostAnswerIsCheckedNeverSentBlindly_data();
    void lostAnswerIsCheckedNeverSentBlindly();
    void secondWorkplaceOfARoom();
    void homeFromNewPatientFormBringsTheDetailsBack();
    void falseAnswerStillLeadsToTheSchedule();
    void answerAfterHomeLeavesTheDoctorWhereHeIs_data();
    void answerAfterHomeLeavesTheDoctorWhereHeIs();
    void besideMovesLeaveTheBookingOnItsDay();
    void besideMoveClosesOnlyWhatHoldsNoInput_data();
    void besideMoveClosesOnlyWhatHoldsNoInput();
    void besideMoveWaitsForTheBookingsAnswer();

private:
    // A wide window from here on: the schedule beside the opened screen, loaded.
    doctorsSheduleView* goWide();
    void signIn();
    // bookingtest::chooseFreeSlot, then the booking choice.
    void chooseFreeSlot(const std::function<bool(const QDate&)>& prepare = {});
    QList<OrvantaMobileDoctorService_TaskPatientPtr> schedule();
    OrvantaMobileDoctorService_TaskPatientPtr appointmentAt(int startMinutes);
    // Types the text one character at a time, as the doctor does.
    void typeInto(createRegularTaskView* v, const QString& text);
    createRegularTaskView* openRegularWithPatient(QString* fio = nullptr);
    QByteArray lastAddTaskRequest() const;
    // addTask requests of this case; the relay keeps those of earlier cases too.
    int addTasksSent() const { return m_relay.count("addTask") - m_addTasksBefore; }

    template <typename T> T* top() const { return testsupport::topAs<T>(*m_stack); }

    testsupport::DemoServerProcess m_server;
    testsupport::GatewayRelay m_relay;
    std::unique_ptr<ScreenStack> m_stack;
    // Built on *m_stack, so it must go first: it is declared after the stack, and cleanup() resets
    // it before the stack.
    std::unique_ptr<WideLayout> m_layout;
    OrvantaMobileDoctorService_TaskPatientPtr m_slot;
    // The day shown when the slot was chosen. Cases compare against this copy, since ShowDate
    // itself can move while a case runs.
    QDate m_day;
    int m_addTasksBefore = 0;
};

void BookingFlowTest::initTestCase()
{
    // The server has to be up before the relay, which needs its port to pass calls on to. A failed
    // check leaves the function at once, so the relay is never set up against a server that did
    // not start.
    testsupport::useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    QVERIFY(m_relay.listen(m_server.port()));
}

void BookingFlowTest::init()
{
    testsupport::resetAll();
    testsupport::pointAt(m_relay.serverIp());
    // The relay outlives the cases, and some end with a rule still set, such as a hold on addTask.
    // Rules go before the sign-in, so that none of them can touch its calls.
    m_relay.clearRules();
    m_addTasksBefore = m_relay.count("addTask");
    signIn();
    m_stack = std::make_unique<ScreenStack>();
    // Only the four booking screens get a view here. The login and the schedule are put on the
    // stack below without being registered, so a case recognises the schedule by its Screen value;
    // goWide() registers it when a real view is needed.
    registerScreens(*m_stack,
                    {Screen::addtaskView, Screen::addPrimaryPatientView, Screen::createRegularTaskView,
                     Screen::createPrimaryTaskView});
    m_stack->start(Screen::loginView);
    m_stack->push(Screen::doctorsSheduleView);
}

void BookingFlowTest::cleanup()
{
    // Events still waiting are handled while the screens exist. The last line is needed because
    // deleteLater() acts only when its event is delivered: sending the DeferredDelete events now
    // keeps old views from living on into the next case.
    QCoreApplication::processEvents();
    m_layout.reset();
    m_stack.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BookingFlowTest::signIn()
{
    QVERIFY(signInAsDemo());
}

QList<OrvantaMobileDoctorService_TaskPatientPtr> BookingFlowTest::schedule()
{
    return scheduleOfShownDay();
}

void BookingFlowTest::chooseFreeSlot(const std::function<bool(const QDate&)>& prepare)
{
    // The qualified name is required, since the member function of the same name hides the one
    // from bookingtest. The callback is handed a candidate day and can put appointments on it
    // first.
    m_slot = bookingtest::chooseFreeSlot(prepare);
    QVERIFY2(m_slot, "no free slot of 30 minutes on a day of the case's own");
    // Read after the choice, because choosing the slot also settles which day is shown. The choice
    // screen is pushed last, when slot and day are both in place.
    m_day = ShowDate::date().date();
    m_stack->push(Screen::addtaskView);
}

OrvantaMobileDoctorService_TaskPatientPtr BookingFlowTest::appointmentAt(int startMinutes)
{
    // An is_plus_object() of 1 marks an appointment; a free slot has another value. Times are
    // compared as minutes since midnight, so 570 finds the one at 9:30. The search covers the
    // shown day, so ShowDate must still stand on the day of the booking; without a match the
    // result is null.
    for (const auto& entry : schedule()) {
        if (entry->is_plus_object() == 1 && minutesOf(entry->task_startTime()) == startMinutes)
            return entry;
    }
    return {};
}

void BookingFlowTest::typeInto(createRegularTaskView* v, const QString& text)
{
    // "Кор" reaches the form as "К", "Ко" and "Кор", each time the whole text so far, as an edit
    // field reports it. An empty text makes no call at all.
    for (qsizetype i = 1; i <= text.size(); ++i)
        v->patientsComboBox_textEdited(text.left(i));
}

QByteArray BookingFlowTest::lastAddTaskRequest() const
{
    const auto& all = m_relay.requests();
    // Goes from the newest request back, because the relay still holds the bookings of earlier
    // cases. The match is on the raw bytes; without one the result is an empty array, which
    // sentTask() turns into an empty map.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->contains("addTask"))
            return *it;
    }
    return {};
}

createRegularTaskView* BookingFlowTest::openRegularWithPatient(QString* fio)
{
    // Needs the choice screen on top, as chooseFreeSlot() leaves it. The function returns a
    // pointer, so it cannot use QVERIFY, which returns without a value; it reports failure as
    // nullptr and leaves the check to the caller.
    top<addtaskView>()->regularPatientCreateTaskButton_clickHandler();
    auto* v = top<createRegularTaskView>();
    if (!v)
        return nullptr;
    const QString name = someRegisteredPatient();
    if (name.isEmpty())
        return nullptr;
    if (fio)
        *fio = name;
    // Only the surname is typed, in capitals: for "Коваль Іван" that is "КОВАЛЬ". A name without a
    // space is typed whole, since left(-1) gives the entire string.
    typeInto(v, name.left(name.indexOf(u' ')).toUpper());
    if (!QTest::qWaitFor([&] { return v->patientsShownItems().size() > 0; }, kAnswerMs))
        return nullptr;
    // Works on a copy of the rows, so picking one cannot disturb the loop. The full name decides,
    // as several patients may share the surname. If no row matches, the form is still returned
    // with nobody picked, which is why callers also check chosenPatient().
    const QVariantList shown = v->patientsShownItems();
    for (int row = 0; row < shown.size(); ++row) {
        if (shown[row].toMap().value(u"label"_s).toString() == name)
            v->patientsComboBox_pickShownItem(row);
    }
    return v;
}

void BookingFlowTest::registeredPatientFoundByCapitalCyrillicAndBooked()
{
    // Set before the form is opened, which preselects the room from it. Room 2 is the second in
    // the list, hence index 1 below, and its workplace 21 goes into the booking without being
    // chosen.
    Setting::setDefaultroomid(u"2"_s);
    chooseFreeSlot();
    QString fio;
    auto* v = openRegularWithPatient(&fio);
    QVERIFY(v);
    // The search went out in small letters.
    const QString surname = fio.left(fio.indexOf(u' '));
    // The name was typed in capitals, so finding it in small letters shows that the form converted
    // it. These counts have no baseline: they cover whatever the relay has recorded so far.
    QVERIFY(m_relay.count(surname.left(3).toLower().toUtf8()) > 0);
    QCOMPARE(m_relay.count(surname.left(3).toUpper().toUtf8()), 0);
    QCOMPARE(v->patientsComboBoxColor(), createRegularTaskView::COLOR_CHOSEN);
    const QString patientId = v->chosenPatient()->patient_id().toString();
    QCOMPARE(v->workRoomSelectedIndex(), 1);
    v->setCommentText(u"Передзвонити"_s);

    v->createtaskButton_clickHandler();
    // The click returns before the answer arrives, so the form must show at once that it is
    // waiting.
    QVERIFY(v->busyIndicatorVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);

    const auto sent = sentTask(lastAddTaskRequest());
    QCOMPARE(sent.value(u"<class>"_s), u"OrvantaMobileDoctorService_Task"_s);
    QCOMPARE(sent.value(u"doctor_id"_s), LoggedUser::user_id().toString());
    QCOMPARE(sent.value(u"patient_id"_s), patientId);
    // The shown day, not today.
    QCOMPARE(sent.value(u"task_date"_s), m_day.toString(u"yyyy-MM-dd"_s));
    // Gives the date check above its meaning: if the shown day were today, the sent date could not
    // tell which of the two the form had used.
    QVERIFY(m_day != Clock::today());
    QCOMPARE(sent.value(u"task_begin"_s), timeText(minutesOf(m_slot->task_startTime())));
    QCOMPARE(sent.value(u"task_end"_s), timeText(minutesOf(m_slot->task_endTime())));
    QCOMPARE(sent.value(u"task_cm"_s), u"Передзвонити"_s);
    QCOMPARE(sent.value(u"task_wd"_s), QString());
    QCOMPARE(sent.value(u"task_room_id"_s), u"2"_s);
    QCOMPARE(sent.value(u"task_workplace_id"_s), u"21"_s);
    // A registered patient is named by id alone. The name and phone members must be there without
    // text, which sentTask() reports as "<null>", whereas a missing member would read as an empty
    // string.
    for (const char* absent : {"patient_lname", "patient_fname", "patient_sname", "patient_phone"})
        QCOMPARE(sent.value(QString::fromLatin1(absent)), u"<null>"_s);

    // The request shows what was sent; reading the schedule back shows what the server made of it.
    const auto booked = appointmentAt(minutesOf(m_slot->task_startTime()));
    QVERIFY(booked);
    QCOMPARE(booked->patient_fio().toString(), fio);
    QCOMPARE(minutesOf(booked->task_endTime()), minutesOf(m_slot->task_endTime()));
    QCOMPARE(booked->task_comment().toString(), u"Передзвонити"_s);
}

void BookingFlowTest::olderSearchAnswerArrivingLateIsIgnored()
{
    chooseFreeSlot();
    // A name part whose first three letters find more patients than its first four.
    OrvantaMobileDoctorService service;
    // Asks the server directly, past the form, to learn how many patients a text finds. A failed
    // answer counts as 0, so such a text is passed over below.
    const auto hitsFor = [&](const QString& text) {
        const auto answer = await(service.getLazyPatients(text));
        return answer ? answer->size() : 0;
    };
    QString word;
    // Names to try come from common endings: the server searches from three letters on.
    QStringList names;
    for (const QString& ending : {u"енк"_s, u"вич"_s, u"вна"_s}) {
        const auto found = await(service.getLazyPatients(ending));
        QVERIFY(found && !found->isNull());
        for (const auto& patient : recordsOf(*found))
            names << patient->patient_fio().toString();
    }
    for (const QString& fio : std::as_const(names)) {
        for (const QString& part : fio.split(u' ')) {
            const QString w = part.toLower();
            // The two searches must differ in size, or the final list would not show whose answer
            // it is. With 5 hits for three letters and 2 for four, a late answer wrongly taken
            // would turn 2 rows into 5. The four-letter search needs at least one hit, because the
            // case later waits for the list to fill.
            if (w.size() >= 4 && hitsFor(w.left(4)) > 0 && hitsFor(w.left(3)) > hitsFor(w.left(4))) {
                word = w.left(4);
                break;
            }
        }
        if (!word.isEmpty())
            break;
    }
    QVERIFY2(!word.isEmpty(), "no name part to tell the two searches apart");

    top<addtaskView>()->regularPatientCreateTaskButton_clickHandler();
    auto* v = top<createRegularTaskView>();
    // Holds exactly the three-letter search: an AMF 3 string is its length, then its bytes.
    const QByteArray three = word.left(3).toUtf8();
    // The length is shifted left by one and its low bit set, which in AMF 3 marks a string written
    // out in place. Three Cyrillic letters are 6 bytes, giving 13; four are 8 bytes, giving 17, so
    // the longer search does not match. The rule is set only now, as the direct searches above use
    // the same three letters and would have been held too.
    m_relay.holdWhen(QByteArray("\x06") + char((three.size() << 1) | 1) + three);
    typeInto(v, word.toUpper());
    QTRY_COMPARE_WITH_TIMEOUT(m_relay.heldCount(), 1, kAnswerMs);
    QTRY_VERIFY_WITH_TIMEOUT(!v->patientCollection().isEmpty(), kAnswerMs);
    QStringList newer;
    for (const auto& hit : v->patientCollection())
        newer << hit->patient_fio().toString();
    // The size equals that of the four-letter search, so the list shown belongs to the newer text
    // while the older answer is still held.
    QCOMPARE(newer.size(), hitsFor(word));

    QCOMPARE(m_relay.release(), 1);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives the
    // late answer time to reach the form.
    QTest::qWait(200);
    QStringList after;
    for (const auto& hit : v->patientCollection())
        after << hit->patient_fio().toString();
    QCOMPARE(after, newer);
}

void BookingFlowTest::createSendsNothingWithoutPatientOrRoom_data()
{
    QTest::addColumn<QString>("typed");  // "" : nothing typed; otherwise typed and no hit picked
    QTest::addColumn<bool>("pick");
    QTest::addColumn<BookingForm::Control>("focus");
    QTest::newRow("no patient") << "" << false << BookingForm::Control::PatientsBox;
    // Text alone is not a patient: this row waits for its search to go out and still expects the
    // patient box to be asked for.
    QTest::newRow("typed text matching no hit") << "ЖЖЖЖЖ" << false << BookingForm::Control::PatientsBox;
    QTest::newRow("no room") << "" << true << BookingForm::Control::WorkRoomList;
}

void BookingFlowTest::createSendsNothingWithoutPatientOrRoom()
{
    QFETCH(QString, typed);
    QFETCH(bool, pick);
    QFETCH(BookingForm::Control, focus);
    chooseFreeSlot();
    createRegularTaskView* v = nullptr;
    if (pick) {
        v = openRegularWithPatient();
        QVERIFY(v && v->chosenPatient());
    } else {
        top<addtaskView>()->regularPatientCreateTaskButton_clickHandler();
        v = top<createRegularTaskView>();
        typeInto(v, typed);
        // The relay sees the search in small letters, so that is what is counted. Waiting for it
        // means the button is pressed after the search was sent, not before.
        if (!typed.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_relay.count(typed.toLower().toUtf8()), 1, kAnswerMs);
    }
    // No default room is set, so the room is missing in all three rows. The first two still expect
    // the focus on the patient box, which fixes the order of the checks: patient first, then room.
    QCOMPARE(v->workRoomSelectedIndex(), -1);
    v->createtaskButton_clickHandler();
    QCOMPARE(v->focusedControl(), focus);
    // Runs the event loop for a moment, so that a booking sent by mistake would have reached the
    // relay before the count is read.
    QTest::qWait(50);
    QCOMPARE(addTasksSent(), 0);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::createRegularTaskView);
}

void BookingFlowTest::slotWithoutEnd()
{
    chooseFreeSlot();
    const int start = minutesOf(m_slot->task_startTime());
    // The end is taken away after the slot is chosen but before the form is opened, so the form is
    // built from a slot that has a start and no end.
    m_slot->set_task_endTime(QVariant());
    Setting::setDefaultroomid(u"1"_s);
    auto* v = openRegularWithPatient();
    QVERIFY(v && v->chosenPatient());
    QCOMPARE(TimeOfDay::toText(v->startTaskTime()), timeText(start));
    // The end spinner keeps the time it was made with.
    QCOMPARE(v->endTaskTime().time().minute() % 5, 0);
    // The spinner's date is today although the booking is for m_day. Only its time is meant to
    // matter, and the appointment is looked up on the shown day below.
    QCOMPARE(v->endTaskTime().date(), Clock::today());
    // Hours and minutes are split from minutes since midnight: a start at 9:45 is 585, plus 30 is
    // 615, which gives 10 and 15.
    v->setEndTime((start + 30) / 60, (start + 30) % 60);
    v->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    const auto booked = appointmentAt(start);
    QVERIFY(booked);
    QCOMPARE(minutesOf(booked->task_endTime()), start + 30);
}

void BookingFlowTest::refusedBookingThenRetry()
{
    Setting::setDefaultroomid(u"1"_s);
    // The doctor's own appointment at 12:00, booked first on the case's own day.
    const QString other = someRegisteredPatientId();
    // The callback books the appointment while the day is being prepared, so it is already on the
    // schedule read next and the chosen slot is free beside it.
    chooseFreeSlot([&](const QDate& day) { return bookElsewhere(day, u"12:00"_s, u"12:45"_s, other); });
    OrvantaMobileDoctorService_TaskPatientPtr taken;
    for (const auto& entry : schedule()) {
        if (entry->is_plus_object() == 1)
            taken = entry;
    }
    QVERIFY2(taken, "the day has no appointment to collide with");
    auto* v = openRegularWithPatient();
    QVERIFY(v && v->chosenPatient());
    const QString addLabel = v->createtaskButtonLabel();

    // Over the doctor's own appointment: the server refuses.
    const int takenStart = minutesOf(taken->task_startTime());
    // With the appointment of 12:00 to 12:45 the start is 720 minutes, so the form asks for 12:00
    // to 12:30, which lies wholly inside it.
    v->setStartTime(takenStart / 60, takenStart % 60);
    v->setEndTime((takenStart + 30) / 60, (takenStart + 30) % 60);
    v->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(v->serverMessanger()->messageText(), u"ERROR"_s, kAnswerMs);
    // The message names the form that made the call, so that it can be told from a message raised
    // for another screen.
    QCOMPARE(v->serverMessanger()->caller(), static_cast<QObject*>(v));
    QCOMPARE(v->serverMessanger()->messageBackgroundColor(), 0xD56134);
    QVERIFY(!v->busyIndicatorVisible());
    QVERIFY(v->taskCreateGroupEnabled());
    // The form says why, in the doctor's language; trying the same again cannot help.
    QCOMPARE(v->noticeText(), FaultMeaning::text("faults.refused.conflict"));
    QCOMPARE(v->createtaskButtonLabel(), addLabel);
    QCOMPARE(v->focusedControl(), BookingForm::Control::CreatetaskButton);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::createRegularTaskView);

    // Back in the free slot, the retry books.
    const int start = minutesOf(m_slot->task_startTime());
    v->setStartTime(start / 60, start % 60);
    v->setEndTime((start + 30) / 60, (start + 30) % 60);
    QString labelAtPush;
    // The label is caught at the moment the schedule comes to the top, while the form can still be
    // asked; once the stack has moved on, the form may be deleted and v must not be used.
    connect(m_stack.get(), &ScreenStack::changed, this, [&] {
        if (m_stack->topScreenOrStart() == Screen::doctorsSheduleView)
            labelAtPush = v->createtaskButtonLabel();
    });
    v->createtaskButton_clickHandler();
    // Checked straight after the click, before any answer can have been handled: the old refusal
    // is cleared by the attempt itself, not by its success.
    QCOMPARE(v->noticeText(), QString());  // until the next attempt
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    QCOMPARE(labelAtPush, addLabel);
    QVERIFY(appointmentAt(start));
}

void BookingFlowTest::unreachableServerOffersTheRetry()
{
    Setting::setDefaultroomid(u"1"_s);
    chooseFreeSlot();
    // The form is built against a relay of its own, which is gone when the booking goes out.
    auto spare = std::make_unique<testsupport::GatewayRelay>();
    QVERIFY(spare->listen(m_server.port()));
    // The address is switched before the form opens, and the patient is found through the spare
    // relay. Destroying that relay afterwards leaves the booking with nowhere to connect to, while
    // the server itself keeps running.
    testsupport::pointAt(spare->serverIp());
    auto* v = openRegularWithPatient();
    QVERIFY(v && v->chosenPatient());
    spare.reset();
    v->createtaskButton_clickHandler();
    QTRY_VERIFY_WITH_TIMEOUT(!v->busyIndicatorVisible(), kAnswerMs);
    // Unlike a refusal, which keeps the button's first label, an unreachable server changes it to
    // the retry: the same booking may well succeed later.
    QCOMPARE(v->noticeText(), FaultMeaning::text("faults.unreachable"));
    QCOMPARE(v->createtaskButtonLabel(),
             Localizer::text("addtaskView", "createRegularTaskView.createtaskButton.label.retry"));
}

void BookingFlowTest::lostAnswerIsCheckedNeverSentBlindly_data()
{
    // To the form both rows look alike, since no usable answer comes back. Only the day as the
    // server holds it can tell them apart.
    QTest::addColumn<bool>("reachedServer");
    QTest::newRow("booked, answer lost") << true;
    QTest::newRow("never reached the server") << false;
}

void BookingFlowTest::lostAnswerIsCheckedNeverSentBlindly()
{
    QFETCH(bool, reachedServer);
    Setting::setDefaultroomid(u"1"_s);
    chooseFreeSlot();
    auto* v = openRegularWithPatient();
    QVERIFY(v && v->chosenPatient());
    const int start = minutesOf(m_slot->task_startTime());
    v->setEndTime((start + 30) / 60, (start + 30) % 60);
    // The first rule lets the booking through and drops its answer; the second stops it before the
    // server. Either is set after the patient search and matches addTask only, so reading the
    // schedule still works.
    if (reachedServer)
        m_relay.loseAnswerWhen("addTask");
    else
        m_relay.failWhen("addTask");
    // A baseline, because the schedule was already read while the slot was being chosen.
    const int reads = m_relay.count("getPatientsShedule");
    v->createtaskButton_clickHandler();
    // The day is read again and the form says which it is; the booking never goes out again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(m_relay.count("getPatientsShedule") > reads && !v->busyIndicatorVisible(), kAnswerMs);
    // The notice of a lost answer may stand only until the day has been read; by now it must have
    // given way to a definite one.
    QVERIFY(v->noticeText() != FaultMeaning::text("faults.lost"));
    QCOMPARE(addTasksSent(), 1);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::createRegularTaskView);
    // Without this the retry in the second row would fail at the relay just as the first attempt
    // did.
    m_relay.clearRules();
    if (reachedServer) {
        QCOMPARE(v->noticeText(), Localizer::text("addtaskView", "bookingForm.inDoubt.booked"));
        QCOMPARE(v->createtaskButtonLabel(),
                 Localizer::text("addtaskView", "bookingForm.createtaskButton.label.toSchedule"));
        // The button now leads on, as after an answer: nothing is sent.
        v->createtaskButton_clickHandler();
        QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
    } else {
        QCOMPARE(v->noticeText(), Localizer::text("addtaskView", "bookingForm.inDoubt.notBooked"));
        QCOMPARE(v->createtaskButtonLabel(),
                 Localizer::text("addtaskView", "createRegularTaskView.createtaskButton.label.retry"));
        v->createtaskButton_clickHandler();
        QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
        // The relay counts the attempt it stopped as well as the retry, hence 2, although just one
        // booking reached the server.
        QCOMPARE(addTasksSent(), 2);
    }
    int booked = 0;
    // Each comparison adds 0 or 1. A sum of 1 rules out both a lost booking and a double one.
    for (const auto& entry : schedule())
        booked += entry->is_plus_object() == 1 && minutesOf(entry->task_startTime()) == start;
    QCOMPARE(booked, 1);
}

void BookingFlowTest::secondWorkplaceOfARoom()
{
    // Another doctor has the room's first workplace in the morning of the case's day.
    Setting::setDefaultroomid(u"1"_s);
    const QString patient = someRegisteredPatientId();
    chooseFreeSlot([&](const QDate& day) {
        // The colleague takes workplace 11 from 9:00 to 10:00. The sign-in as the demo doctor
        // stands before "&& booked" so that it runs even when the booking failed; the other way
        // round, short-circuiting would leave the colleague signed in.
        const bool booked = signInAs(testsupport::accounts::colleagueLogin, testsupport::accounts::staffPassword)
            && bookElsewhere(day, u"9:00"_s, u"10:00"_s, patient, u"11"_s);
        return signInAsDemo() && booked;
    });
    auto* v = openRegularWithPatient();
    QVERIFY(v && v->chosenPatient());
    QVERIFY(v->workplaceChoiceVisible());
    QCOMPARE(v->workplaceLabels().size(), 2);
    QCOMPARE(v->workplaceSelectedIndex(), 0);
    // 9:00 to 9:30 falls inside the colleague's hour, and index 0 is the workplace he holds, so
    // the server has to refuse.
    v->setStartTime(9, 0);
    v->setEndTime(9, 30);
    v->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(v->noticeText(), FaultMeaning::text("faults.refused.conflict"), kAnswerMs);

    // Same room and same time, with only the workplace changed from 11 to 12: success now shows
    // that the conflict lay in the workplace and not in the room.
    v->setWorkplaceSelectedIndex(1);
    v->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    QCOMPARE(sentTask(lastAddTaskRequest()).value(u"task_workplace_id"_s), u"12"_s);

    // A room of one workplace offers no choice; a new room starts on its first workplace.
    m_stack->push(Screen::addtaskView);
    auto* again = openRegularWithPatient();
    QVERIFY(again);
    // Index 1 is room 2, which has one workplace. Going back to index 0 brings up the room with
    // two again, and its choice must start at the first.
    again->setWorkRoomSelectedIndex(1);
    QVERIFY(!again->workplaceChoiceVisible());
    again->setWorkRoomSelectedIndex(0);
    QCOMPARE(again->workplaceSelectedIndex(), 0);
}

void BookingFlowTest::newPatientBookedWithTheDetailsAsTyped()
{
    Setting::setDefaultroomid(u"3"_s);
    chooseFreeSlot();
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    details->setPatient_lname_text(u"Гайдамака-Вовк"_s);
    details->setPatient_fname_text(u"Соломія"_s);
    details->setPatient_phone_text(u"+380 67 000 11 22"_s);
    // Enter in the phone field leads on to the booking form, as the next button does in the other
    // cases.
    details->textInput_enterHandler(u"patient_phone_textInput"_s);
    auto* v = top<createPrimaryTaskView>();
    QVERIFY(v);
    QCOMPARE(v->workRoomSelectedIndex(), 2);
    const int start = minutesOf(m_slot->task_startTime());
    v->setEndTime((start + 30) / 60, (start + 30) % 60);
    v->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    // The prepared details are shared static state. They must be dropped after a booking, or the
    // details screen opened at the end of this case would show them again.
    QVERIFY(!PrimaryTask::task());

    const auto sent = sentTask(lastAddTaskRequest());
    // A new patient has no id yet, so that member carries no text and the server gets the typed
    // name instead, the reverse of a booking for a registered patient.
    QCOMPARE(sent.value(u"patient_id"_s), u"<null>"_s);
    QCOMPARE(sent.value(u"patient_lname"_s), u"Гайдамака-Вовк"_s);
    QCOMPARE(sent.value(u"patient_fname"_s), u"Соломія"_s);
    QCOMPARE(sent.value(u"patient_sname"_s), QString());
    QCOMPARE(sent.value(u"patient_phone"_s), u"+380 67 000 11 22"_s);
    QCOMPARE(sent.value(u"task_room_id"_s), u"3"_s);
    QCOMPARE(sent.value(u"task_workplace_id"_s), u"31"_s);

    const auto booked = appointmentAt(start);
    QVERIFY(booked);
    QCOMPARE(booked->patient_lname().toString(), u"Гайдамака-Вовк"_s);
    QCOMPARE(booked->patient_primaryflag(), 0);

    // The details screen opened again from the choice is empty.
    m_stack->push(Screen::addtaskView);
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    QCOMPARE(top<addPrimaryPatientView>()->patient_lname_text(), QString());
}

void BookingFlowTest::homeFromNewPatientFormBringsTheDetailsBack()
{
    chooseFreeSlot();
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    details->setPatient_lname_text(u"Остапчук"_s);
    details->setPatient_fname_text(u"Богдана"_s);
    details->setPatient_sname_text(u"Ігорівна"_s);
    details->nextButton_clickHandler();
    // Home on this form leads back to the details and not to the schedule. The screen is a new
    // one, so its text has to come from the details kept when the form was opened.
    top<createPrimaryTaskView>()->homeButton_clickHandler();
    auto* back = top<addPrimaryPatientView>();
    QVERIFY(back);
    QCOMPARE(back->patient_lname_text(), u"Остапчук"_s);
    QCOMPARE(back->patient_sname_text(), u"Ігорівна"_s);
    QCOMPARE(back->patient_phone_text(), QString());
    QVERIFY(back->nextButtonEnabled());
    // mid(2) skips the login and the schedule that init() put there. The details appear twice
    // because going back adds a screen on top instead of removing the form's entry.
    QCOMPARE(m_stack->screens().mid(2),
             (QList<Screen>{Screen::addtaskView, Screen::addPrimaryPatientView, Screen::createPrimaryTaskView,
                            Screen::addPrimaryPatientView}));
    QCOMPARE(addTasksSent(), 0);
}

void BookingFlowTest::falseAnswerStillLeadsToTheSchedule()
{
    Setting::setDefaultroomid(u"1"_s);
    chooseFreeSlot();
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    details->setPatient_lname_text(u"Фальш"_s);
    details->setPatient_fname_text(u"Назар"_s);
    // The one answer the clinic server never gives to addTask.
    m_relay.spoil(u"addTask"_s, testsupport::Spoil::Value, amf::Value(false));
    details->nextButton_clickHandler();
    auto* v = top<createPrimaryTaskView>();
    v->createtaskButton_clickHandler();
    // Waits for the request first, so that reaching the schedule is known to follow from a booking
    // that was really sent.
    QTRY_COMPARE_WITH_TIMEOUT(addTasksSent(), 1, kAnswerMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    QVERIFY(!PrimaryTask::task());
    // The false came from the relay: the server never saw the booking.
    for (const auto& entry : scheduleOfShownDay())
        QVERIFY(entry->patient_lname() != u"Фальш"_s);
}

void BookingFlowTest::answerAfterHomeLeavesTheDoctorWhereHeIs_data()
{
    QTest::addColumn<bool>("newPatient");
    QTest::newRow("registered patient") << false;
    QTest::newRow("new patient") << true;
}

void BookingFlowTest::answerAfterHomeLeavesTheDoctorWhereHeIs()
{
    QFETCH(bool, newPatient);
    Setting::setDefaultroomid(u"4"_s);
    chooseFreeSlot();
    m_relay.holdWhen("addTask");
    // Becomes null by itself when the form is deleted, which lets the case wait for the deletion.
    // The base type serves both kinds of form.
    QPointer<BookingForm> form;
    if (newPatient) {
        top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
        auto* details = top<addPrimaryPatientView>();
        details->setPatient_lname_text(u"Поспіх"_s);
        details->setPatient_fname_text(u"Юліан"_s);
        details->nextButton_clickHandler();
        form = top<createPrimaryTaskView>();
    } else {
        form = openRegularWithPatient();
    }
    QVERIFY(form);
    const int start = minutesOf(m_slot->task_startTime());
    form->setEndTime((start + 30) / 60, (start + 30) % 60);
    // Remembered before the click to show at the end that the late answer left the prepared
    // details alone; a booking answered while its form is open clears them.
    const auto prepared = PrimaryTask::task();
    form->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_relay.heldCount(), 1, kAnswerMs);
    form->homeButton_clickHandler();
    // Taken after Home, since the point is where the doctor went by himself; the late answer must
    // not add to this list or shorten it.
    const QList<Screen> screens = m_stack->screens();
    // The deletion comes through the event loop, hence the wait. The answer is released only once
    // the form is gone, so it arrives with no form to receive it.
    QTRY_VERIFY(form.isNull());

    m_relay.release();
    QTest::qWait(200);
    QCOMPARE(m_stack->screens(), screens);
    // The server booked it all the same; the form that asked is gone with its answer.
    QVERIFY(appointmentAt(start));
    QCOMPARE(PrimaryTask::task(), prepared);
}

doctorsSheduleView* BookingFlowTest::goWide()
{
    // Must run with a booking screen already open above the schedule, since only then is there
    // something to show the schedule beside. The result is null when nothing stands beside or the
    // loading takes too long.
    registerScreens(*m_stack, {Screen::doctorsSheduleView});
    m_layout = std::make_unique<WideLayout>(*m_stack);
    m_layout->setWide(true);
    auto* beside = qobject_cast<doctorsSheduleView*>(m_layout->beside());
    if (!beside || !QTest::qWaitFor([beside] { return !beside->loading(); }, kAnswerMs))
        return nullptr;
    return beside;
}

// With the schedule beside a booking, no move of the schedule reaches the day the booking goes
// on: the swipe, the calendar and the today button are refused while the names typed are unsaved,
// and Save books the slot's own day.
void BookingFlowTest::besideMovesLeaveTheBookingOnItsDay()
{
    Setting::setDefaultroomid(u"3"_s);
    chooseFreeSlot();
    auto* beside = goWide();
    QVERIFY(beside);
    top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
    auto* details = top<addPrimaryPatientView>();
    details->setPatient_lname_text(u"Дністрян"_s);
    details->setPatient_fname_text(u"Зорян"_s);
    details->nextButton_clickHandler();
    auto* form = top<createPrimaryTaskView>();
    QVERIFY(form);
    // The same object as before: opening further screens must not rebuild the schedule, or the
    // pointer used by the moves below would be stale.
    QCOMPARE(m_layout->beside(), beside);

    const QString unsaved = Localizer::text("doctorsSheduleView", "besideMove.unsaved");
    // A swipe of -1 goes to the following day and 1 to the preceding one. The calendar asks for
    // three days ahead, so an accepted move would show as a changed date.
    const std::function<void()> moves[] = {
        [&] { beside->swipe_eventHandler(-1); },
        [&] { beside->swipe_eventHandler(1); },
        [&] { beside->calendarDateSpinner_changeHandler(TimeOfDay::local(m_day.addDays(3), QTime(0, 0))); },
        [&] { beside->todayButton_clickHandler(); },
        // Another entry, the settings or signing out from the side list would replace the form
        // as well.
        [&] { beside->tasksList_changeHandler(0); },
        [&] { beside->settingsButton_clickHandler(); },
        [&] { beside->logoutButton_clickHandler(); },
    };
    for (const auto& move : moves) {
        move();
        QCOMPARE(top<createPrimaryTaskView>(), form);
        // Catches the sign-out in the list: had it gone through, the user id would be gone even if
        // the form were still on top.
        QVERIFY(LoggedUser::user_id().isValid());
        QCOMPARE(ShowDate::date().date(), m_day);
        QCOMPARE(beside->showDate().date(), m_day);
        QCOMPARE(beside->besideNotice(), unsaved);
        QVERIFY(beside->besideDiscardOffered());
        // Keeping the input clears the notice, so the next move has to raise it afresh and cannot
        // pass on the one left by the move before.
        beside->besideKeep_clickHandler();
        QCOMPARE(beside->besideNotice(), QString());
    }

    form->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    QCOMPARE(sentTask(lastAddTaskRequest()).value(u"task_date"_s), m_day.toString(Qt::ISODate));
    QCOMPARE(ShowDate::date().date(), m_day);
    QVERIFY(appointmentAt(minutesOf(m_slot->task_startTime())));
}

void BookingFlowTest::besideMoveClosesOnlyWhatHoldsNoInput_data()
{
    // A row with empty input expects the move to go through at once; a row with input expects it
    // to be refused until the doctor discards what he entered.
    QTest::addColumn<int>("screen");  // 0 the choice, 1 the new patient's details, 2 the registered form
    QTest::addColumn<QString>("input");  // what the doctor enters there: "", "name", "comment", "end"
    QTest::newRow("booking choice") << 0 << "";
    QTest::newRow("new patient's details, empty") << 1 << "";
    QTest::newRow("new patient's details, a name typed") << 1 << "name";
    QTest::newRow("registered form, untouched") << 2 << "";
    QTest::newRow("registered form, a patient typed") << 2 << "name";
    QTest::newRow("registered form, a comment") << 2 << "comment";
    QTest::newRow("registered form, the end moved") << 2 << "end";
}

// An opened screen holding nothing of the doctor's closes for the day the schedule beside moves
// to; one holding input stays until he drops it.
void BookingFlowTest::besideMoveClosesOnlyWhatHoldsNoInput()
{
    QFETCH(int, screen);
    QFETCH(QString, input);
    chooseFreeSlot();
    auto* beside = goWide();
    QVERIFY(beside);
    // The side list marks the slot that is open.
    const auto marked = beside->tasksModel()->entryAt(beside->openedRowIndex());
    QVERIFY(marked);
    QCOMPARE(marked->task_startTime(), m_slot->task_startTime());
    QVERIFY(marked->is_plus_object() != 1);

    if (screen == 1) {
        top<addtaskView>()->primaryPatientCreateTaskButton_clickHandler();
        if (input == u"name")
            top<addPrimaryPatientView>()->setPatient_lname_text(u"Яворська"_s);
    } else if (screen == 2) {
        top<addtaskView>()->regularPatientCreateTaskButton_clickHandler();
        // Adding 55 and taking the rest by 60 moves the minutes back by 5 with the hour unchanged:
        // 10:30 becomes 10:25, and 10:00 becomes 10:55. The result differs from the old end for
        // any minute and keeps to steps of five.
        auto* form = top<createRegularTaskView>();
        if (input == u"name")
            typeInto(form, u"Кор"_s);
        else if (input == u"comment")
            form->setCommentText(u"контроль"_s);
        else if (input == u"end")
            form->setEndTime(form->endHours(), (form->endMinutes() + 55) % 60);
    }
    // Both are noted before the move: the pointer shows that a refused move leaves the very same
    // screen, the Screen value what lay on top once that screen is closed.
    ScreenController* opened = m_stack->top();
    const Screen openedScreen = m_stack->topScreenOrStart();
    beside->swipe_eventHandler(-1);
    if (!input.isEmpty()) {
        QCOMPARE(m_stack->top(), opened);
        QCOMPARE(ShowDate::date().date(), m_day);
        QCOMPARE(beside->besideNotice(), Localizer::text("doctorsSheduleView", "besideMove.unsaved"));
        QVERIFY(beside->besideDiscardOffered());
        // Discarding also carries out the move that was refused: there is no second swipe, yet the
        // day checked below is the next one.
        beside->besideDiscard_clickHandler();
    }
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
    // The schedule is put above the old screen's entry instead of uncovering the earlier schedule,
    // so the entry just below the top still names the screen that was open.
    QCOMPARE(m_stack->screens().at(m_stack->depth() - 2), openedScreen);
    QCOMPARE(ShowDate::date().date(), m_day.addDays(1));
    // The schedule is now the top screen itself, so there is nothing left for it to stand beside.
    QVERIFY(!m_layout->beside());
    QVERIFY(!PrimaryTask::task());
    QCOMPARE(addTasksSent(), 0);
}

// A booking out is never left half-way: the schedule beside says why it waits, and moves nowhere.
void BookingFlowTest::besideMoveWaitsForTheBookingsAnswer()
{
    Setting::setDefaultroomid(u"1"_s);
    chooseFreeSlot();
    auto* beside = goWide();
    QVERIFY(beside);
    auto* form = openRegularWithPatient();
    QVERIFY(form);
    // Set after the patient was found and before the click, so the booking is surely on its way
    // and unanswered when the swipe comes.
    m_relay.holdWhen("addTask");
    form->createtaskButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_relay.heldCount(), 1, kAnswerMs);
    beside->swipe_eventHandler(-1);
    QCOMPARE(beside->besideNotice(), Localizer::text("doctorsSheduleView", "besideMove.waiting"));
    QVERIFY(!beside->besideDiscardOffered());
    // Called although it is not offered: even then it must neither close the form nor change the
    // day while the answer is out.
    beside->besideDiscard_clickHandler();
    QCOMPARE(m_stack->top(), form);
    QCOMPARE(ShowDate::date().date(), m_day);

    // Once the answer is in, the form leads to the schedule as usual, still on the booked day: the
    // refused swipe is not made up for afterwards.
    m_relay.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    QCOMPARE(ShowDate::date().date(), m_day);
    QCOMPARE(sentTask(lastAddTaskRequest()).value(u"task_date"_s), m_day.toString(Qt::ISODate));
}

// Runs on a QCoreApplication without a GUI, which is enough because the cases drive the views
// through their handlers and read their state. The moc file is included below since the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(BookingFlowTest)
#include "tst_booking_flow.moc"
