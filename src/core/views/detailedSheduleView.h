#pragma once
// The appointment detail screen: one appointment of the day with its patient; call the patient,
// delete the appointment after a confirmation, or start the patient card of a first-visit patient.

#include "services/remoting/CallResponder.h"
#include "services/remoting/Fault.h"
#include "valueObjects/Records.h"
#include "views/ScreenController.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// clang-format off
#define ORVANTA_DETAILEDSHEDULEVIEW_TEXTS(P, K)                                                                                    \
    P(title, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.title"))                                                \
    P(homeButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.homeButton.label"))                           \
    P(menuCalloutButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.menuCalloutButton.label"))             \
    P(createPatientCardButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.createPatientCardButton.label")) \
    P(deleteButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.deleteButton.label"))                       \
    P(confirmDeleteButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.confirmDeleteButton.label"))         \
    P(cancelDeletButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.cancelDeletButton.label"))             \
    P(confirmDeleteQuestion, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.confirmDelete.question"))               \
    P(primaryPatientNotice, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.primaryPatient.notice"))                 \
    P(birthdayCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.birthday.caption"))                           \
    P(phoneCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.phone.caption"))                                 \
    P(mobileCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.mobile.caption"))                               \
    P(cardNumberCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.cardNumber.caption"))                       \
    K(workdescriptionCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.workdescription.caption"))             \
    K(commentCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.comment.caption"))                             \
    K(notesCaption, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.notes.caption"))                                 \
    K(ageYears, QT_TRANSLATE_N_NOOP("detailedSheduleView", "detailedSheduleView.age.years"))                                       \
    K(durationMinutes, QT_TRANSLATE_N_NOOP("detailedSheduleView", "detailedSheduleView.duration.minutes"))                         \
    K(callButtonLabelLandline, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.callButton.label.landline"))          \
    K(callButtonLabelNomobile, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.callButton.label.nomobile"))          \
    K(callButtonLabel, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.callButton.label"))                           \
    K(phoneLinkAccessible, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.phoneLink.accessible"))                   \
    K(mobileLinkAccessible, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.mobileLink.accessible"))                 \
    K(callNoDialer, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedSheduleView.call.noDialer"))                                 \
    K(inDoubtNotDeleted, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedView.inDoubt.notDeleted"))                              \
    K(inDoubtUnknown, QT_TRANSLATE_NOOP("detailedSheduleView", "detailedView.inDoubt.unknown"))
// clang-format on

namespace orvanta {

class OrvantaMobileDoctorService;

class detailedSheduleView : public orvanta::ScreenController {
    Q_OBJECT
    QML_NAMED_ELEMENT(DetailedSheduleViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::ScreenController, ORVANTA_DETAILEDSHEDULEVIEW_TEXTS)
    // The shown entry (never null: an empty entry until a selected one is shown).
    Q_PROPERTY(QObject* taskObject READ taskObjectPtr NOTIFY taskObjectChanged)
    Q_PROPERTY(bool isPrimaryPatient READ isPrimaryPatient NOTIFY isPrimaryPatientChanged)
    Q_PROPERTY(uint rangeLabelColor READ rangeLabelColor NOTIFY rangeLabelColorChanged)
    Q_PROPERTY(QString rangeLabelColorName READ rangeLabelColorName NOTIFY rangeLabelColorChanged)

    // "workstate" or "confirmdeletstate", and what each enables and shows.
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    Q_PROPERTY(bool patientContainerEnabled READ patientContainerEnabled NOTIFY currentStateChanged)
    // Not on an entry of a kept copy: deleting it needs the server's word (see keptCopyReason).
    Q_PROPERTY(bool deleteGroupVisible READ deleteGroupVisible NOTIFY currentStateChanged)
    Q_PROPERTY(bool confirmDeleteGroupVisible READ confirmDeleteGroupVisible NOTIFY currentStateChanged)
    // While deletePatients (or the check after its lost answer) is out: busy, further taps ignored.
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    // Why the last deletion failed, or what became of it; "" for none.
    Q_PROPERTY(QString deleteFaultText READ deleteFaultText NOTIFY deleteFaultTextChanged)
    // Said when a call could not be handed to a dialer (a tablet without telephony).
    Q_PROPERTY(QString callFaultText READ callFaultText NOTIFY callFaultTextChanged)

    Q_PROPERTY(bool callButtonEnabled READ callButtonEnabled NOTIFY callButtonEnabledChanged)
    // The callout of menuCalloutButton, which holds callButton and createPatientCardButton.
    Q_PROPERTY(bool menuCalloutOpen READ menuCalloutOpen WRITE setMenuCalloutOpen NOTIFY menuCalloutOpenChanged)
    Q_PROPERTY(bool patientCardGroupVisible READ patientCardGroupVisible NOTIFY isPrimaryPatientChanged)
    // The card action serves first-visit patients only; a registered patient has his card.
    Q_PROPERTY(bool createPatientCardButtonVisible READ createPatientCardButtonVisible NOTIFY isPrimaryPatientChanged)
    // Why deletion and the card are not offered: the entry is of the day's kept copy. "" otherwise.
    Q_PROPERTY(QString keptCopyReason READ keptCopyReason NOTIFY isPrimaryPatientChanged)

    // The optional sections appended to patientContainer, in order: each {name, caption, text}
    // with name one of workdescriptionGroup, commentsGroup, patientnotesGroup.
    Q_PROPERTY(QVariantList patientContainerSections READ patientContainerSections NOTIFY detailsChanged)

    // The fixed details, as displayed ("—" where the entry has nothing).
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY detailsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY detailsChanged)
    Q_PROPERTY(QString patientNameText READ patientNameText NOTIFY detailsChanged)
    Q_PROPERTY(QString birthdayText READ birthdayText NOTIFY detailsChanged)
    Q_PROPERTY(QString phoneText READ phoneText NOTIFY detailsChanged)
    Q_PROPERTY(QString mobileText READ mobileText NOTIFY detailsChanged)
    // The landline can be dialled: it holds a number and nothing but a number.
    Q_PROPERTY(bool phoneCallable READ phoneCallable NOTIFY detailsChanged)
    // No mobile to call but a landline that can be dialled: the disabled call button says so and
    // the landline's link is marked.
    Q_PROPERTY(bool callPointsToLandline READ callPointsToLandline NOTIFY detailsChanged)
    Q_PROPERTY(QString phoneLinkName READ phoneLinkName NOTIFY detailsChanged)
    Q_PROPERTY(QString mobileLinkName READ mobileLinkName NOTIFY detailsChanged)
    Q_PROPERTY(QString cardNumberText READ cardNumberText NOTIFY detailsChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY detailsChanged)

    Q_PROPERTY(QString callButtonLabel READ callButtonLabel NOTIFY detailsChanged)

public:
    static inline const QString STATE_WORK = QStringLiteral("workstate");
    static inline const QString STATE_CONFIRM_DELETE = QStringLiteral("confirmdeletstate");
    static constexpr uint REGULAR_RANGE_COLOR = 0x0DB600;
    static constexpr uint PRIMARY_RANGE_COLOR = 0x74C9FF;

    explicit detailedSheduleView(ScreenStack& stack);
    ~detailedSheduleView() override;

    OrvantaMobileDoctorService_TaskPatientPtr taskObject() const { return m_task; }
    QObject* taskObjectPtr() const { return m_task.data(); }
    bool isPrimaryPatient() const { return m_isPrimaryPatient; }
    uint rangeLabelColor() const { return m_rangeLabelColor; }
    QString rangeLabelColorName() const;
    QString currentState() const { return m_state; }
    bool patientContainerEnabled() const { return m_state == STATE_WORK; }
    bool deleteGroupVisible() const { return m_state == STATE_WORK && !m_fromKeptCopy; }
    bool createPatientCardButtonVisible() const { return m_isPrimaryPatient && !m_fromKeptCopy; }
    QString keptCopyReason() const;
    bool confirmDeleteGroupVisible() const { return m_state == STATE_CONFIRM_DELETE; }
    bool deleting() const { return m_deleting; }
    QString deleteFaultText() const { return m_deleteFaultText; }
    QString callFaultText() const { return m_callFaultText; }
    bool callButtonEnabled() const { return m_callButtonEnabled; }
    bool patientCardGroupVisible() const { return !m_isPrimaryPatient; }
    bool menuCalloutOpen() const { return m_menuCalloutOpen; }
    void setMenuCalloutOpen(bool open);
    QVariantList patientContainerSections() const;

    QString rangeText() const;
    QString dateText() const;
    QString patientNameText() const;
    QString birthdayText() const;
    QString phoneText() const;
    QString mobileText() const;
    bool phoneCallable() const { return !dialable(phoneHeld()).isEmpty(); }
    bool callPointsToLandline() const { return !m_callButtonEnabled && phoneCallable(); }
    QString phoneLinkName() const;
    QString mobileLinkName() const;
    // The link that dials a landline as written ("044 123-45-67" gives "tel:0441234567"): digits
    // with an optional leading "+", separators dropped; empty for anything else, which no dialer
    // should be handed.
    static QString dialable(const QString& number);
    QString cardNumberText() const;
    QString durationText() const;

    QString callButtonLabel() const;

    void show() override { detailedView_showHandler(); }

    Q_INVOKABLE void detailedView_showHandler();
    Q_INVOKABLE void menuCalloutButton_clickHandler();
    Q_INVOKABLE void callButton_clickHandler();
    // The landline shown as a link.
    Q_INVOKABLE void phoneLabel_clickHandler();
    Q_INVOKABLE void deleteButton_clickHandler();
    Q_INVOKABLE void cancelDeletButton_clickHandler();
    Q_INVOKABLE void confirmDeleteButton_clickHandler();
    // The answer's value is not looked at: any answer means the appointment is gone.
    void deletePatientsResult_resultHandler(bool result);
    Q_INVOKABLE void deletePatientsResult_faultHandler(const orvanta::Fault& fault);
    // The day read again after a deletion whose answer was lost: is the appointment still there?
    void checkResult_resultHandler(const orvanta::RecordList<orvanta::OrvantaMobileDoctorService_TaskPatient>& day);
    Q_INVOKABLE void checkResult_faultHandler(const orvanta::Fault& fault);
    Q_INVOKABLE void createPatientCardButton_clickHandler();
    void getNextPatientCardNumberResult_resultHandler(const QString& number);
    Q_INVOKABLE void homeButton_clickHandler();
    // Back closes the menu callout, then cancels an asked deletion, then acts as homeButton.
    bool backRequested() override;
    // A deletion out is not left half-way: its answer, or the check after a lost one, decides.
    bool awaitingServer() const override { return m_deleting; }
    QDateTime day() const { return m_day; }

    // Built with the screen, at the gateway address of that moment; the open calls go with it.
    OrvantaMobileDoctorService* orvantaMobileDoctorService;
    Responder<bool>* deletePatientsResult;
    Responder<QString>* getNextPatientCardNumberResult;
    Responder<RecordList<OrvantaMobileDoctorService_TaskPatient>>* checkResult;

signals:
    void taskObjectChanged();
    void isPrimaryPatientChanged();
    void rangeLabelColorChanged();
    void currentStateChanged();
    void callButtonEnabledChanged();
    void menuCalloutOpenChanged();
    void detailsChanged();
    void deletingChanged();
    void deleteFaultTextChanged();
    void callFaultTextChanged();

private:
    QString phoneHeld() const;
    void setDeleting(bool deleting);
    void setDeleteFaultText(const QString& text);
    // Hands the number to the dialer; says so on the screen where the device has none.
    void dial(const QUrl& link);
    void setState(const QString& state);
    void setTask(const OrvantaMobileDoctorService_TaskPatientPtr& task);

    OrvantaMobileDoctorService_TaskPatientPtr m_task;
    // The day the appointment was opened on, as the schedule showed it: the check of a lost
    // deletion and the card number's year go by it, wherever the schedule beside has moved.
    const QDateTime m_day;
    QString m_state = STATE_WORK;
    bool m_isPrimaryPatient = false;
    bool m_fromKeptCopy = false;
    bool m_callButtonEnabled = false;
    bool m_menuCalloutOpen = false;
    bool m_deleting = false;
    QString m_deleteFaultText;
    QString m_callFaultText;
    uint m_rangeLabelColor = REGULAR_RANGE_COLOR;
};

}  // namespace orvanta
