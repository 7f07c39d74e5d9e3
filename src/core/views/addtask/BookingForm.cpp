/*
 * Holds the state of a booking form and carries a booking from the preset slot to the server's
 * answer. The expected order is presetTimesAndRoom(), then on a create tap continueAfterDoubt(),
 * testRoom(), chosenWorkplaceId(), fillTask() and send(). A plain answer leads to the schedule and
 * a plain fault to a notice. A fault that leaves the outcome unknown makes the form read the day
 * again and look for the sent record. m_doubt remembers what that check found and, with
 * m_retryLabel, decides the button's label and what the next tap does.
 */
#include "BookingForm.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/OrvantaDate.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "statics/Setting.h"
#include "statics/Task.h"
#include "views/FaultMeaning.h"
#include "views/ScreenStack.h"

namespace orvanta {

namespace {
constexpr int MINUTE_STEP = 5;
// 23:59, or 1439: the latest end a booking can be given here, so that an end computed from a
// length never runs into the next day.
constexpr int LAST_MINUTE = 23 * 60 + 59;

int minutesOfDay(const QDateTime& d)
{
    return d.time().hour() * 60 + d.time().minute();
}

// A spinner the slot does not preset starts at the current time on the spinners' minute step.
QDateTime initialSpinnerTime()
{
    // The clock is read once so that date and time belong to the same moment. Minutes round down
    // to the step: 14:38 becomes 14:35.
    const QDateTime now = Clock::now();
    const QTime t = now.time();
    return TimeOfDay::local(now.date(), QTime(t.hour(), t.minute() - t.minute() % MINUTE_STEP));
}
}  // namespace

BookingForm::BookingForm(ScreenStack& stack, Screen screen)
    : BookingScreen(stack, screen), orvantaMobileDoctorService(new OrvantaMobileDoctorService(this)),
      addTaskResult(new Responder<bool>(this)),
      checkResult(new Responder<OrvantaMobileDoctorService::TaskPatients>(this)),
      m_serverMessanger(new ServerMessanger(this)), m_rooms(LoggedUser::rooms()), m_startTaskTime(initialSpinnerTime()),
      m_endTaskTime(initialSpinnerTime())
{
    addTaskResult->onResult(this, &BookingForm::addTaskResult_resultHandler);
    addTaskResult->onFault(this, &BookingForm::addTaskResult_faultHandler);
    checkResult->onResult(this, &BookingForm::checkResult_resultHandler);
    checkResult->onFault(this, &BookingForm::checkResult_faultHandler);
    // The button label, the notice and the room message are translated when read, so a change of
    // texts has to announce them as well.
    connect(this, &BookingScreen::textsChanged, this, &BookingForm::createtaskButtonLabelChanged);
    connect(this, &BookingScreen::textsChanged, this, &BookingForm::noticeChanged);
    connect(this, &BookingScreen::textsChanged, this, &BookingForm::roomMissingChanged);
    connect(this, &BookingForm::timesChanged, this, &BookingForm::dropStaleNotice);
    connect(this, &BookingForm::workRoomSelectedIndexChanged, this, &BookingForm::dropStaleNotice);
    connect(this, &BookingForm::workplaceSelectedIndexChanged, this, &BookingForm::dropStaleNotice);
    // Taken here too, so that hasUnsavedInput() has a valid base even before presetTimesAndRoom()
    // runs.
    m_preset = {m_startTaskTime, m_endTaskTime, m_roomIndex, m_workplaceIndex};
}

BookingForm::~BookingForm() = default;

// A doubt about the last booking outranks the retry flag. While checking, or once the booking is
// known not to be there, the label falls through to retry or add.
QString BookingForm::createtaskButtonLabel() const
{
    if (m_doubt == Doubt::Booked)
        return text(Texts::createtaskButtonLabelToSchedule);
    if (m_doubt == Doubt::Unknown)
        return text(Texts::createtaskButtonLabelCheck);
    return m_retryLabel ? text(Texts::createtaskButtonLabelRetry)
                        : text(Texts::createtaskButtonLabelAdd);
}

void BookingForm::setStartTaskTime(const QDateTime& v)
{
    if (v == m_startTaskTime)
        return;
    m_startTaskTime = v;
    emit timesChanged();
}

void BookingForm::setEndTaskTime(const QDateTime& v)
{
    if (v == m_endTaskTime)
        return;
    m_endTaskTime = v;
    emit timesChanged();
}

void BookingForm::setStartTime(int hours, int minutes)
{
    setStartTaskTime(TimeOfDay::withTime(m_startTaskTime, hours, minutes));
}

void BookingForm::setEndTime(int hours, int minutes)
{
    setEndTaskTime(TimeOfDay::withTime(m_endTaskTime, hours, minutes));
}

QStringList BookingForm::roomLabels() const
{
    QStringList labels;
    labels.reserve(m_rooms.size());
    for (const auto& room : m_rooms)
        labels << roomLabel(room.data());
    return labels;
}

// An index outside the list becomes NOTHING_SELECTED (3 with three rooms gives -1), while
// CUSTOM_SELECTED_ITEM is kept; both count as no room. Only a real room clears the missing-room
// message.
void BookingForm::setWorkRoomSelectedIndex(int index)
{
    if (index != CUSTOM_SELECTED_ITEM && (index < 0 || index >= m_rooms.size()))
        index = NOTHING_SELECTED;
    if (index == m_roomIndex)
        return;
    m_roomIndex = index;
    if (m_roomMissing && m_roomIndex >= 0) {
        m_roomMissing = false;
        emit roomMissingChanged();
    }
    // The room is announced before the workplace is reset, so the page has the new room's
    // workplace labels when index 0 arrives.
    emit workRoomSelectedIndexChanged();
    setWorkplaceSelectedIndex(0);
}

namespace {
// A null room, a null list and items of another record kind all yield nothing. Labels and
// chosenWorkplaceId() both index this filtered list, so a label's position is its workplace's
// position.
QList<OrvantaMobileDoctorService_WPlacePtr> workplacesOf(const OrvantaMobileDoctorService_RoomPtr& room)
{
    QList<OrvantaMobileDoctorService_WPlacePtr> out;
    const ListPtr places = room ? room->workplaces() : ListPtr();
    for (const QVariant& v : places ? places->items : QVariantList()) {
        if (auto place = recordCast<OrvantaMobileDoctorService_WPlace>(v.value<RecordPtr>()))
            out << place;
    }
    return out;
}
}  // namespace

QStringList BookingForm::workplaceLabels() const
{
    QStringList labels;
    for (const auto& place : workplacesOf(selectedRoom())) {
        const QString name = place->workplace_name().toString();
        // A nameless workplace shows its number; skipping it would shift the indexes of those
        // after it.
        labels << (name.isEmpty() ? place->workplace_number().toString() : name);
    }
    return labels;
}

// Negative values become 0. There is no upper check here, because chosenWorkplaceId() falls back
// to the first workplace when the index is too large.
void BookingForm::setWorkplaceSelectedIndex(int index)
{
    if (index < 0)
        index = 0;
    if (index == m_workplaceIndex)
        return;
    m_workplaceIndex = index;
    emit workplaceSelectedIndexChanged();
}

OrvantaMobileDoctorService_RoomPtr BookingForm::selectedRoom() const
{
    return m_roomIndex >= 0 ? m_rooms.value(m_roomIndex) : OrvantaMobileDoctorService_RoomPtr();
}

QString BookingForm::roomsLabelFunction(const QVariant& room)
{
    const auto r = recordCast<OrvantaMobileDoctorService_Room>(room.value<RecordPtr>());
    if (r)
        return roomLabel(r.data());
    // From QML a room arrives as the record object itself.
    if (auto* o = dynamic_cast<Record*>(room.value<QObject*>());
        o && &o->kind() == &OrvantaMobileDoctorService_Room::staticKind())
        return roomLabel(static_cast<OrvantaMobileDoctorService_Room*>(o));
    return roomLabel(nullptr);
}

void BookingForm::setCommentText(const QString& v)
{
    if (v == m_comment)
        return;
    m_comment = v;
    emit commentTextChanged();
}

void BookingForm::setWorkdescriptionText(const QString& v)
{
    if (v == m_workdescription)
        return;
    m_workdescription = v;
    emit workdescriptionTextChanged();
}

// The reason of the last attempt hides the notice when both are set; the two share noticeChanged.
QString BookingForm::noticeText() const
{
    if (!m_faultReason.isEmpty())
        return m_faultReason;
    switch (m_notice) {
    case Notice::NoWorkplace: return text(Texts::noticeNoWorkplace);
    case Notice::NoPreparedTask: return text(Texts::noticeNoPreparedTask);
    case Notice::None: break;
    }
    return {};
}

void BookingForm::setNotice(Notice n)
{
    if (n == m_notice)
        return;
    m_notice = n;
    emit noticeChanged();
}

void BookingForm::setFaultReason(const QString& reason)
{
    if (reason == m_faultReason)
        return;
    m_faultReason = reason;
    emit noticeChanged();
}

// After Checking, Booked or Unknown the text still describes a booking that may exist, so edits
// leave it. After NotBooked the text goes but the retry label stays.
void BookingForm::dropStaleNotice()
{
    if (m_doubt != Doubt::None && m_doubt != Doubt::NotBooked)
        return;
    setNotice(Notice::None);
    setFaultReason(QString());
}

QString BookingForm::dayText() const
{
    return OrvantaDate::dateToOrvantaDateStringWithDayName(m_day);
}

const QList<int>& BookingForm::quickLengthMinutes()
{
    static const QList<int> lengths{15, 30, 45, 60, 90};
    return lengths;
}

QVariantList BookingForm::quickLengths() const
{
    QVariantList out;
    for (int m : quickLengthMinutes())
        out << m;
    return out;
}

QStringList BookingForm::quickLengthLabels() const
{
    QStringList out;
    for (int m : quickLengthMinutes())
        out << QString::number(m) + u' ' + text(Texts::quickLengthUnit);
    return out;
}

int BookingForm::checkedQuickLength() const
{
    // 10:00 to 10:45 gives 45, which is checked; 10:00 to 10:20 gives 20, which is no quick
    // length, so 0. An end before the start is negative and also gives 0.
    const int length = minutesOfDay(m_endTaskTime) - minutesOfDay(m_startTaskTime);
    return quickLengthMinutes().contains(length) ? length : 0;
}

void BookingForm::quickLength_clickHandler(int minutes)
{
    if (minutes <= 0)
        return;
    const int start = minutesOfDay(m_startTaskTime);
    int end = start + minutes;
    // With a start of 10:00 (600) and a slot end of 10:40 (640), a length of 60 gives 660 and is
    // cut to 640. A start at or past the slot's end is free of this cap and meets only
    // LAST_MINUTE: 23:30 plus 60 gives 23:59.
    if (m_slotEndMinutes >= 0 && start < m_slotEndMinutes)
        end = qMin(end, m_slotEndMinutes);
    end = qMin(end, LAST_MINUTE);
    setEndTime(end / 60, end % 60);
}

QString BookingForm::roomMissingText() const
{
    return m_roomMissing ? text(Texts::roomMissing) : QString();
}

void BookingForm::presetTimesAndRoom()
{
    if (const auto slot = Task::selectedItem()) {
        const QString end = slot->task_endTime().toString();
        if (!end.isEmpty()) {
            setEndTaskTime(TimeOfDay::fromText(end));
            const QStringList parts = end.split(u':');
            // "10:30" gives 630. A missing minutes part counts as 0, and "24:00" is held at 1439.
            m_slotEndMinutes = qBound(0, parts.value(0).toInt() * 60 + parts.value(1).toInt(), LAST_MINUTE);
        }
        const QString start = slot->task_startTime().toString();
        if (!start.isEmpty())
            setStartTaskTime(TimeOfDay::fromText(start));
    }
    const int room = defaultRoomIndex(m_rooms);
    if (room != NOTHING_SELECTED)
        setWorkRoomSelectedIndex(room);
    // Must come last: whatever is set after this counts as the doctor's own input in
    // hasUnsavedInput().
    m_preset = {m_startTaskTime, m_endTaskTime, m_roomIndex, m_workplaceIndex};
}

bool BookingForm::hasUnsavedInput() const
{
    // Only times of day are compared, so a differing date part in a spinner's value is no edit. A
    // value put back to its preset no longer counts as input.
    return m_startTaskTime.time() != m_preset.start.time() || m_endTaskTime.time() != m_preset.end.time()
        || m_roomIndex != m_preset.room || m_workplaceIndex != m_preset.workplace || !m_comment.isEmpty()
        || !m_workdescription.isEmpty();
}

// The message is announced once, but the scroll and the focus request are repeated on each failed
// tap, since the doctor may have scrolled away in between.
bool BookingForm::testRoom()
{
    if (m_roomIndex == NOTHING_SELECTED || m_roomIndex == CUSTOM_SELECTED_ITEM) {
        if (!m_roomMissing) {
            m_roomMissing = true;
            emit roomMissingChanged();
        }
        emit scrollToTopRequested();
        moveFocus(Control::WorkRoomList);
        return false;
    }
    return true;
}

// The result is an invalid QVariant when the room has no workplace or the chosen one has no usable
// id, so a caller has to test it before filling the task.
QVariant BookingForm::chosenWorkplaceId()
{
    const auto places = workplacesOf(selectedRoom());
    if (!places.isEmpty()) {
        const auto& place = places.value(m_workplaceIndex, places.first());
        if (place->workplace_id().isValid() && !place->workplace_id().toString().isEmpty())
            return place->workplace_id();
    }
    setNotice(Notice::NoWorkplace);
    moveFocus(Control::WorkRoomList);
    return {};
}

// Call it only after testRoom() has passed, because the selected room is dereferenced. Without a
// patientId the record's own patient_id is left as it was.
void BookingForm::fillTask(const OrvantaMobileDoctorService_TaskPtr& task, const std::optional<QVariant>& patientId,
                           const QVariant& workplaceId) const
{
    task->set_doctor_id(LoggedUser::user_id());
    if (patientId)
        task->set_patient_id(*patientId);
    task->set_task_date(ToolsForFirebird::dateToFirebirdDateString(m_day));
    task->set_task_begin(TimeOfDay::toText(m_startTaskTime));
    task->set_task_end(TimeOfDay::toText(m_endTaskTime));
    task->set_task_cm(typedText(m_comment));
    task->set_task_wd(typedText(m_workdescription));
    task->set_task_room_id(selectedRoom()->room_id());
    task->set_task_workplace_id(workplaceId);
}

void BookingForm::send(const OrvantaMobileDoctorService_TaskPtr& task)
{
    setNotice(Notice::None);
    setFaultReason(QString());
    setDoubt(Doubt::None);
    // Kept before the call goes out: if the answer is lost, checkSentTask() compares the day with
    // this very record, not with the form, which may have been edited since.
    m_sentTask = task;
    callAddTask(task);
    setSending(true);
}

void BookingForm::setDoubt(Doubt d)
{
    if (d == m_doubt)
        return;
    m_doubt = d;
    emit createtaskButtonLabelChanged();
}

// False means the tap is an ordinary create, which includes sending again after NotBooked. While
// checking, the tap is swallowed; a booking already found runs the success handler, including a
// subclass's override, without a second addTask.
bool BookingForm::continueAfterDoubt()
{
    switch (m_doubt) {
    case Doubt::Checking: return true;
    case Doubt::Booked: addTaskResult_resultHandler(true); return true;
    case Doubt::Unknown: checkSentTask(); return true;
    case Doubt::None:
    case Doubt::NotBooked: break;
    }
    return false;
}

// Needs m_sentTask. It is reached only from a fault that found one set or from Unknown, which
// follows such a check.
void BookingForm::checkSentTask()
{
    setDoubt(Doubt::Checking);
    setSending(true);
    // The whole day, whatever the working hours: the booking may lie outside them.
    checkResult->handle(orvantaMobileDoctorService->getPatientsShedule(
        m_sentTask->doctor_id(), m_sentTask->task_date(), QStringLiteral("0:00"), QStringLiteral("23:59")));
}

void BookingForm::checkResult_resultHandler(const RecordList<OrvantaMobileDoctorService_TaskPatient>& day)
{
    setSending(false);
    // Times are compared as minutes because their texts may differ: "9:05" and "09:05:00" both
    // give 545. Text without a colon gives -1.
    const auto minutes = [](const QVariant& t) {
        const QStringList parts = t.toString().split(u':');
        return parts.size() < 2 ? -1 : parts[0].toInt() * 60 + parts[1].toInt();
    };
    const auto& sent = *m_sentTask;
    // A sent record with a patient_id is matched by that id; one without it has only patient_lname
    // to compare, on top of equal start and end.
    const bool registered = sent.patient_id().isValid() && !sent.patient_id().toString().isEmpty();
    bool found = false;
    for (qsizetype i = 0; i < day.size() && !found; ++i) {
        const auto e = day.at(i);
        if (!e || e->is_plus_object() != 1 || minutes(e->task_startTime()) != minutes(sent.task_begin())
            || minutes(e->task_endTime()) != minutes(sent.task_end()))
            continue;
        found = registered ? e->patient_id().toString() == sent.patient_id().toString()
                           : e->patient_lname().toString() == sent.patient_lname().toString();
    }
    if (found) {
        // The form stays open with the finding on show; the next tap goes on to the schedule
        // through continueAfterDoubt().
        setDoubt(Doubt::Booked);
        setFaultReason(text(Texts::inDoubtBooked));
    } else {
        // Not there: nothing was booked, so the same booking can safely go again.
        setDoubt(Doubt::NotBooked);
        setFaultReason(text(Texts::inDoubtNotBooked));
        setRetryLabel(true);
    }
    moveFocus(Control::CreatetaskButton);
}

// A failed check proves nothing either way, so the retry label is not offered. Unknown turns the
// button into a check, and each tap reads the day again.
void BookingForm::checkResult_faultHandler(const Fault& /*fault*/)
{
    setSending(false);
    setDoubt(Doubt::Unknown);
    setFaultReason(text(Texts::inDoubtUnknown));
    moveFocus(Control::CreatetaskButton);
}

// One flag drives the busy indicator, the enabled state of the form and awaitingServer().
void BookingForm::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void BookingForm::setRetryLabel(bool retry)
{
    if (retry == m_retryLabel)
        return;
    m_retryLabel = retry;
    emit createtaskButtonLabelChanged();
}

void BookingForm::addTaskResult_resultHandler(bool /*result*/)
{
    setRetryLabel(false);
    setSending(false);
    // If another screen has come on top meanwhile, the answer must not move the doctor away from
    // it.
    if (isTop())
        stack().push(Screen::doctorsSheduleView);
}

void BookingForm::addTaskResult_faultHandler(const Fault& fault)
{
    setSending(false);
    m_serverMessanger->showFaultServer(this);
    const FaultMeaning meaning = FaultMeaning::of(fault);
    // The answer was lost after the booking went out: it may have been made. Never book blindly
    // again; read the day and tell the doctor which it is.
    if (meaning.outcomeUnknown && m_sentTask) {
        // Retry must not be offered while the booking may exist. The fault's reason stays on show
        // until the check replaces it with its finding.
        setRetryLabel(false);
        setFaultReason(meaning.reason);
        checkSentTask();
        return;
    }
    setFaultReason(meaning.reason);
    // The label offers a retry only for faults where sending the same booking again can help;
    // otherwise it reads add.
    setRetryLabel(meaning.retryHelps);
    moveFocus(Control::CreatetaskButton);
}

void BookingForm::callAddTask(const OrvantaMobileDoctorService_TaskPtr& task)
{
    // Wrapped as the base RecordPtr, because a QVariant remembers the exact pointer type and
    // records are read back from variants as RecordPtr.
    addTaskResult->handle(orvantaMobileDoctorService->addTask(QVariant::fromValue(RecordPtr(task))));
}

}  // namespace orvanta
