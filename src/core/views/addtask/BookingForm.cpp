#include "BookingForm.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/ScreenStack.h"

namespace orvanta {

namespace {
constexpr int MINUTE_STEP = 5;

// A spinner the slot does not preset starts at the current time on the spinners' minute step.
QDateTime initialSpinnerTime()
{
    const QDateTime now = Clock::now();
    const QTime t = now.time();
    return TimeOfDay::local(now.date(), QTime(t.hour(), t.minute() - t.minute() % MINUTE_STEP));
}

QDateTime withTimeOfDay(const QDateTime& value, int hours, int minutes)
{
    const QDate day = value.isValid() ? value.date() : Clock::today();
    return TimeOfDay::local(day, QTime(qBound(0, hours, 23), qBound(0, minutes, 59)));
}
}  // namespace

BookingForm::BookingForm(ScreenStack& stack, const QString& screenName)
    : BookingScreen(stack, screenName),
      orvantaMobileDoctorService(new OrvantaMobileDoctorService(this)),
      addTaskResult(new CallResponder(this)),
      m_serverMessanger(new ServerMessanger(this)),
      m_rooms(LoggedUser::rooms()),
      m_startTaskTime(initialSpinnerTime()),
      m_endTaskTime(initialSpinnerTime())
{
    connect(addTaskResult, &CallResponder::result, this, &BookingForm::addTaskResult_resultHandler);
    connect(addTaskResult, &CallResponder::fault, this, &BookingForm::addTaskResult_faultHandler);
    connect(this, &BookingScreen::textsChanged, this, &BookingForm::createtaskButtonLabelChanged);
    connect(this, &BookingScreen::textsChanged, this, &BookingForm::noticeChanged);
}

BookingForm::~BookingForm() = default;

QString BookingForm::homeButtonLabel() const { return text("bookingForm.homeButton.label"); }
QString BookingForm::roomCaption() const { return text("bookingForm.room.caption"); }
QString BookingForm::timeCaption() const { return text("bookingForm.time.caption"); }
QString BookingForm::startCaption() const { return text("bookingForm.start.caption"); }
QString BookingForm::endCaption() const { return text("bookingForm.end.caption"); }
QString BookingForm::commentCaption() const { return text("bookingForm.comment.caption"); }
QString BookingForm::workdescriptionCaption() const { return text("bookingForm.workdescription.caption"); }

QString BookingForm::createtaskButtonLabel() const
{
    return m_retryLabel ? text("createRegularTaskView.createtaskButton.label.retry")
                        : text("createRegularTaskView.createtaskButton.label.add");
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
    setStartTaskTime(withTimeOfDay(m_startTaskTime, hours, minutes));
}

void BookingForm::setEndTime(int hours, int minutes)
{
    setEndTaskTime(withTimeOfDay(m_endTaskTime, hours, minutes));
}

QStringList BookingForm::roomLabels() const
{
    QStringList labels;
    labels.reserve(m_rooms.size());
    for (const auto& room : m_rooms)
        labels << roomLabel(room.data());
    return labels;
}

void BookingForm::setWorkRoomSelectedIndex(int index)
{
    if (index != CUSTOM_SELECTED_ITEM && (index < 0 || index >= m_rooms.size()))
        index = NOTHING_SELECTED;
    if (index == m_roomIndex)
        return;
    m_roomIndex = index;
    emit workRoomSelectedIndexChanged();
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
    if (auto* o = dynamic_cast<Record*>(room.value<QObject*>()); o && &o->kind() == &OrvantaMobileDoctorService_Room::staticKind())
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

QString BookingForm::noticeText() const
{
    switch (m_notice) {
    case Notice::NoWorkplace:
        return text("bookingForm.notice.noWorkplace");
    case Notice::NoPreparedTask:
        return text("bookingForm.notice.noPreparedTask");
    case Notice::None:
        break;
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

void BookingForm::presetTimesAndRoom()
{
    if (const auto slot = Task::selectedItem()) {
        const QString end = slot->task_endTime().toString();
        if (!end.isEmpty())
            setEndTaskTime(TimeOfDay::fromText(end));
        const QString start = slot->task_startTime().toString();
        if (!start.isEmpty())
            setStartTaskTime(TimeOfDay::fromText(start));
    }
    const QVariant defaultRoom = Setting::defaultroomid();
    if (defaultRoom.isValid() && !defaultRoom.isNull()) {
        const QString id = defaultRoom.toString();
        for (int i = 0; i < m_rooms.size(); ++i) {
            if (m_rooms[i] && m_rooms[i]->room_id().isValid() && m_rooms[i]->room_id().toString() == id) {
                setWorkRoomSelectedIndex(i);
                break;
            }
        }
    }
}

bool BookingForm::testRoom()
{
    if (m_roomIndex == NOTHING_SELECTED || m_roomIndex == CUSTOM_SELECTED_ITEM) {
        emit scrollToTopRequested();
        moveFocus(QStringLiteral("workRoomDropDownList"));
        return false;
    }
    return true;
}

QVariant BookingForm::chosenWorkplaceId()
{
    const auto room = selectedRoom();
    const ListPtr places = room ? room->workplaces() : ListPtr();
    if (places && !places->items.isEmpty()) {
        const auto first = recordCast<OrvantaMobileDoctorService_WPlace>(places->items.first().value<RecordPtr>());
        if (first && first->workplace_id().isValid() && !first->workplace_id().toString().isEmpty())
            return first->workplace_id();
    }
    setNotice(Notice::NoWorkplace);
    moveFocus(QStringLiteral("workRoomDropDownList"));
    return {};
}

void BookingForm::fillTask(const OrvantaMobileDoctorService_TaskPtr& task, const std::optional<QVariant>& patientId,
                           const QVariant& workplaceId) const
{
    task->set_doctor_id(LoggedUser::user_id());
    if (patientId)
        task->set_patient_id(*patientId);
    task->set_task_date(ToolsForFirebird::dateToFirebirdDateString(ShowDate::date()));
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
    callAddTask(task);
    setSending(true);
}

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

void BookingForm::addTaskResult_resultHandler(const QVariant& /*result*/)
{
    setRetryLabel(false);
    setSending(false);
    if (isTop())
        stack().push(QStringLiteral("doctorsSheduleView"));
}

void BookingForm::addTaskResult_faultHandler(const Fault& /*fault*/)
{
    setSending(false);
    m_serverMessanger->showFaultServer(this);
    setRetryLabel(true);
    moveFocus(QStringLiteral("createtaskButton"));
}

void BookingForm::callAddTask(const OrvantaMobileDoctorService_TaskPtr& task)
{
    addTaskResult->handle(orvantaMobileDoctorService->addTask(QVariant::fromValue(RecordPtr(task))));
}

}  // namespace orvanta
