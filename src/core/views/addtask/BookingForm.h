#pragma once
// What the two booking forms share: the time spinners preset from the tapped free slot, the room
// list preset to the doctor's default room, comment and work description, the create button with
// its busy state, and the "ERROR" notice with the retry label after a failed addTask.

#include "components/net/ServerMessanger.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/Fault.h"
#include "valueObjects/Records.h"
#include "views/addtask/BookingScreen.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <optional>

// clang-format off
#define ORVANTA_BOOKINGFORM_TEXTS(P, K)                                                                                   \
    P(homeButtonLabel, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.homeButton.label"))                                  \
    P(roomCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.room.caption"))                                          \
    P(roomPrompt, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.room.prompt"))                                            \
    P(timeCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.time.caption"))                                          \
    P(startCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.start.caption"))                                        \
    P(endCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.end.caption"))                                            \
    P(commentCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.comment.caption"))                                    \
    P(workdescriptionCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.workdescription.caption"))                    \
    P(workplaceCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.workplace.caption"))                                \
    P(quickLengthCaption, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.quickLength.caption"))                            \
    K(createtaskButtonLabelToSchedule, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.createtaskButton.label.toSchedule")) \
    K(createtaskButtonLabelCheck, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.createtaskButton.label.check"))           \
    K(createtaskButtonLabelRetry, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.createtaskButton.label.retry")) \
    K(createtaskButtonLabelAdd, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.createtaskButton.label.add"))     \
    K(noticeNoWorkplace, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.notice.noWorkplace"))                              \
    K(noticeNoPreparedTask, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.notice.noPreparedTask"))                        \
    K(quickLengthUnit, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.quickLength.unit"))                                  \
    K(roomMissing, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.room.missing"))                                          \
    K(inDoubtBooked, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.inDoubt.booked"))                                      \
    K(inDoubtNotBooked, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.inDoubt.notBooked"))                                \
    K(inDoubtUnknown, QT_TRANSLATE_NOOP("addtaskView", "bookingForm.inDoubt.unknown"))
// clang-format on

namespace orvanta {

class OrvantaMobileDoctorService;

class BookingForm : public orvanta::BookingScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::BookingScreen, ORVANTA_BOOKINGFORM_TEXTS)
    Q_PROPERTY(Control focusedControl READ focusedControl WRITE setFocusedControl NOTIFY focusedControlChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString createtaskButtonLabel READ createtaskButtonLabel NOTIFY createtaskButtonLabelChanged)

    Q_PROPERTY(bool busyIndicatorVisible READ busyIndicatorVisible NOTIFY sendingChanged)
    Q_PROPERTY(bool taskCreateGroupEnabled READ taskCreateGroupEnabled NOTIFY sendingChanged)

    // The spinners: each holds a date-time value of its own (only its time of day is used).
    Q_PROPERTY(QDateTime startTaskTime READ startTaskTime WRITE setStartTaskTime NOTIFY timesChanged)
    Q_PROPERTY(QDateTime endTaskTime READ endTaskTime WRITE setEndTaskTime NOTIFY timesChanged)
    Q_PROPERTY(int startHours READ startHours NOTIFY timesChanged)
    Q_PROPERTY(int startMinutes READ startMinutes NOTIFY timesChanged)
    Q_PROPERTY(int endHours READ endHours NOTIFY timesChanged)
    Q_PROPERTY(int endMinutes READ endMinutes NOTIFY timesChanged)

    // The room list: LoggedUser.cabinets as the screen found them when built, labelled by
    // roomsLabelFunction; -1 / -3 mean none chosen.
    Q_PROPERTY(QStringList roomLabels READ roomLabels CONSTANT)
    Q_PROPERTY(int workRoomSelectedIndex READ workRoomSelectedIndex WRITE setWorkRoomSelectedIndex NOTIFY
                   workRoomSelectedIndexChanged)
    // The chosen room's workplaces, offered only where it has more than one; a new room starts on
    // its first, as a room with one workplace always has it.
    Q_PROPERTY(QStringList workplaceLabels READ workplaceLabels NOTIFY workRoomSelectedIndexChanged)
    Q_PROPERTY(bool workplaceChoiceVisible READ workplaceChoiceVisible NOTIFY workRoomSelectedIndexChanged)
    Q_PROPERTY(int workplaceSelectedIndex READ workplaceSelectedIndex WRITE setWorkplaceSelectedIndex NOTIFY
                   workplaceSelectedIndexChanged)

    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
    Q_PROPERTY(QString workdescriptionText READ workdescriptionText WRITE setWorkdescriptionText NOTIFY
                   workdescriptionTextChanged)

    // Why the last create sent nothing, when the form cannot show it by focus alone; "" otherwise.
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)

    Q_PROPERTY(orvanta::ServerMessanger* serverMessanger READ serverMessanger CONSTANT)

    // The day the form books on, with its weekday, in the interface language.
    Q_PROPERTY(QString dayText READ dayText NOTIFY textsChanged)

    // Usual lengths in minutes, each setting the end from the start (never past the slot's end);
    // a length is checked while the times already give it.
    Q_PROPERTY(QVariantList quickLengths READ quickLengths CONSTANT)
    Q_PROPERTY(QStringList quickLengthLabels READ quickLengthLabels NOTIFY textsChanged)
    Q_PROPERTY(int checkedQuickLength READ checkedQuickLength NOTIFY timesChanged)

    // Said at the room list after a create that had no room to book in; "" otherwise.
    Q_PROPERTY(QString roomMissingText READ roomMissingText NOTIFY roomMissingChanged)

public:
    // The controls a focus request names.
    enum class Control { None, CreatetaskButton, WorkRoomList, PatientsBox };
    Q_ENUM(Control)
    Control focusedControl() const { return focused<Control>(); }
    void setFocusedControl(Control control) { setFocused(control); }

    static constexpr int NOTHING_SELECTED = -1;
    static constexpr int CUSTOM_SELECTED_ITEM = -3;  // typed text that matches no item

    BookingForm(ScreenStack& stack, Screen screen);
    ~BookingForm() override;

    virtual QString title() const = 0;
    QString createtaskButtonLabel() const;

    bool busyIndicatorVisible() const { return m_sending; }
    bool taskCreateGroupEnabled() const { return !m_sending; }
    bool isSending() const { return m_sending; }

    QDateTime startTaskTime() const { return m_startTaskTime; }
    QDateTime endTaskTime() const { return m_endTaskTime; }
    void setStartTaskTime(const QDateTime& v);
    void setEndTaskTime(const QDateTime& v);
    int startHours() const { return m_startTaskTime.time().hour(); }
    int startMinutes() const { return m_startTaskTime.time().minute(); }
    int endHours() const { return m_endTaskTime.time().hour(); }
    int endMinutes() const { return m_endTaskTime.time().minute(); }
    // The spinners' own edits: the time of day changes, the value's date stays.
    Q_INVOKABLE void setStartTime(int hours, int minutes);
    Q_INVOKABLE void setEndTime(int hours, int minutes);

    QStringList roomLabels() const;
    int workRoomSelectedIndex() const { return m_roomIndex; }
    QStringList workplaceLabels() const;
    bool workplaceChoiceVisible() const { return workplaceLabels().size() > 1; }
    int workplaceSelectedIndex() const { return m_workplaceIndex; }
    void setWorkplaceSelectedIndex(int index);
    void setWorkRoomSelectedIndex(int index);
    OrvantaMobileDoctorService_RoomPtr selectedRoom() const;
    Q_INVOKABLE static QString roomsLabelFunction(const QVariant& room);

    QString commentText() const { return m_comment; }
    QString workdescriptionText() const { return m_workdescription; }
    void setCommentText(const QString& v);
    void setWorkdescriptionText(const QString& v);

    QString noticeText() const;
    ServerMessanger* serverMessanger() const { return m_serverMessanger; }

    QString dayText() const;

    static const QList<int>& quickLengthMinutes();
    QVariantList quickLengths() const;
    QStringList quickLengthLabels() const;
    // The quick length the times give now; 0 when none does.
    int checkedQuickLength() const;
    // The end becomes the start plus `minutes`, but no later than the slot's end while the start
    // lies inside the slot.
    Q_INVOKABLE void quickLength_clickHandler(int minutes);

    QString roomMissingText() const;
    // Anything the doctor changed from what the form was preset to.
    bool hasUnsavedInput() const override;
    bool awaitingServer() const override { return m_sending; }

    Q_INVOKABLE virtual void createtaskButton_clickHandler() = 0;
    // Any answer is success; the Boolean is not looked at.
    virtual void addTaskResult_resultHandler(bool result);
    Q_INVOKABLE void addTaskResult_faultHandler(const orvanta::Fault& fault);
    // The day read again after an addTask whose answer was lost: is the booking there?
    void checkResult_resultHandler(const orvanta::RecordList<orvanta::OrvantaMobileDoctorService_TaskPatient>& day);
    Q_INVOKABLE void checkResult_faultHandler(const orvanta::Fault& fault);

signals:
    void createtaskButtonLabelChanged();
    void sendingChanged();
    void timesChanged();
    void workRoomSelectedIndexChanged();
    void workplaceSelectedIndexChanged();
    void commentTextChanged();
    void workdescriptionTextChanged();
    void noticeChanged();
    void roomMissingChanged();
    // The page scrolls the form to its top, when it can scroll at all.
    void scrollToTopRequested();

protected:
    enum class Notice { None, NoWorkplace, NoPreparedTask };
    // What is known of the last addTask after its answer was lost.
    enum class Doubt { None, Checking, Booked, NotBooked, Unknown };

    // A tap on the create button while a lost answer is in question: the booking found goes on
    // as booked, an unknown outcome is checked again; true when the tap was taken so.
    bool continueAfterDoubt();

    // End spinner first, then start, each from its own reading of the slot's text; then the
    // default room.
    void presetTimesAndRoom();
    // The room test: with none chosen the form scrolls to its top, the list takes the focus,
    // and false comes back.
    bool testRoom();
    // The chosen workplace of the room (its first unless the doctor chose another); none, with the
    // doctor told, when the room has none.
    QVariant chosenWorkplaceId();
    void setNotice(Notice n);
    // A sentence on the last attempt (why it failed, what became of it), shown until the next.
    void setFaultReason(const QString& reason);
    // The times or the room changed: a refusal or a missing workplace said of the earlier ones no
    // longer holds. What is known of a booking whose answer was lost stays.
    void dropStaleNotice();

    // Fills the record field by field: doctor_id, patient_id (when given), task_date, task_begin,
    // task_end, task_cm, task_wd, task_room_id, task_workplace_id.
    void fillTask(const OrvantaMobileDoctorService_TaskPtr& task, const std::optional<QVariant>& patientId,
                  const QVariant& workplaceId) const;
    // Sends the record with addTask and holds the form while the answer is out.
    void send(const OrvantaMobileDoctorService_TaskPtr& task);
    // Label, busy state, form: the first steps of every answer, success or fault.
    void setSending(bool sending);
    void setRetryLabel(bool retry);
    void setDoubt(Doubt d);
    void checkSentTask();

    // The remote call; a test can stand in for the server here.
    virtual void callAddTask(const OrvantaMobileDoctorService_TaskPtr& task);

    // Built with the screen, at the gateway address of that moment. The open calls go with the
    // screen: an answer to a form the doctor has left is never delivered.
    OrvantaMobileDoctorService* orvantaMobileDoctorService;
    Responder<bool>* addTaskResult;
    Responder<RecordList<OrvantaMobileDoctorService_TaskPatient>>* checkResult;

private:
    ServerMessanger* m_serverMessanger;
    QList<OrvantaMobileDoctorService_RoomPtr> m_rooms;
    QDateTime m_startTaskTime;
    QDateTime m_endTaskTime;
    int m_slotEndMinutes = -1;  // the tapped slot's end in minutes of the day; -1 when it has none
    bool m_roomMissing = false;
    int m_roomIndex = NOTHING_SELECTED;
    int m_workplaceIndex = 0;
    QString m_comment;
    QString m_workdescription;
    bool m_sending = false;
    Doubt m_doubt = Doubt::None;
    QString m_faultReason;
    OrvantaMobileDoctorService_TaskPtr m_sentTask;  // the record of the last addTask
    bool m_retryLabel = false;
    Notice m_notice = Notice::None;
    // What the form was preset to, to tell the doctor's own input from it.
    struct Preset {
        QDateTime start, end;
        int room = NOTHING_SELECTED;
        int workplace = 0;
    } m_preset;
};

}  // namespace orvanta
