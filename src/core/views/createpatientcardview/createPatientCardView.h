#pragma once
// The patient card screen: the doctor completes the card prepared from a first-visit patient's
// appointment (Patient.newpatient) and sends it. The form edits that record in place.

#include "services/remoting/CallResponder.h"
#include "services/remoting/Fault.h"
#include "valueObjects/Records.h"
#include "views/ScreenController.h"

#include <QDate>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// clang-format off
#define ORVANTA_CREATEPATIENTCARDVIEW_TEXTS(P, K)                                                                    \
    P(title, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.title"))                              \
    P(homeButtonLabel, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.homeButton.label"))         \
    P(saveButtonLabel, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.saveButton.label"))         \
    P(lnameCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.lname.caption"))               \
    P(fnameCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.fname.caption"))               \
    P(snameCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.sname.caption"))               \
    P(dobCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.dob.caption"))                   \
    P(sexCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.sex.caption"))                   \
    P(mphoneCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.mphone.caption"))             \
    P(phoneCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.phone.caption"))               \
    P(commentCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.comment.caption"))           \
    P(cardNumberCaption, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.cardNumber.caption"))     \
    K(lnameValidatorError, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.lnameValidator.error")) \
    K(fnameValidatorError, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.fnameValidator.error")) \
    K(dobNotChosen, QT_TRANSLATE_NOOP("createPatientCardView", "createPatientCardView.dob.notChosen"))
// clang-format on

namespace orvanta {

class OrvantaMobileDoctorService;

class createPatientCardView : public orvanta::ScreenController {
    Q_OBJECT
    QML_NAMED_ELEMENT(CreatePatientCardViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::ScreenController, ORVANTA_CREATEPATIENTCARDVIEW_TEXTS)
    Q_PROPERTY(Control focusedControl READ focusedControl WRITE setFocusedControl NOTIFY focusedControlChanged)
    // The six text controls, read from and written into the prepared card.
    Q_PROPERTY(QString patient_lname_text READ patient_lname_text WRITE setPatient_lname_text NOTIFY formChanged)
    Q_PROPERTY(QString patient_fname_text READ patient_fname_text WRITE setPatient_fname_text NOTIFY formChanged)
    Q_PROPERTY(QString patient_sname_text READ patient_sname_text WRITE setPatient_sname_text NOTIFY formChanged)
    Q_PROPERTY(QString patient_mphone_text READ patient_mphone_text WRITE setPatient_mphone_text NOTIFY formChanged)
    Q_PROPERTY(QString patient_phone_text READ patient_phone_text WRITE setPatient_phone_text NOTIFY formChanged)
    Q_PROPERTY(QString patient_comment_text READ patient_comment_text WRITE setPatient_comment_text NOTIFY formChanged)
    Q_PROPERTY(QString cardNumberText READ cardNumberText NOTIFY formChanged)

    // The two required-name validators and the save button they decide.
    Q_PROPERTY(QString lnameValidatorError READ lnameValidatorError NOTIFY validationChanged)
    Q_PROPERTY(QString fnameValidatorError READ fnameValidatorError NOTIFY validationChanged)
    Q_PROPERTY(bool saveButtonEnabled READ saveButtonEnabled NOTIFY validationChanged)
    // While createPatientCard is out: busy, further taps on save ignored.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // Why the last save failed; "" for none.
    Q_PROPERTY(QString saveFaultText READ saveFaultText NOTIFY savingChanged)

    // The date-of-birth spinner: day, month (1-12), year. It shows the birth date the card came
    // with; on a card without one, what it shows before the doctor turns it is only a starting
    // point, not a birth date.
    Q_PROPERTY(int dobYear READ dobYear NOTIFY dobChanged)
    Q_PROPERTY(int dobMonth READ dobMonth NOTIFY dobChanged)
    Q_PROPERTY(int dobDay READ dobDay NOTIFY dobChanged)
    Q_PROPERTY(int dobDaysInMonth READ dobDaysInMonth NOTIFY dobChanged)
    Q_PROPERTY(int dobMinimumYear READ dobMinimumYear CONSTANT)
    Q_PROPERTY(int dobMaximumYear READ dobMaximumYear CONSTANT)
    Q_PROPERTY(bool dobChosen READ dobChosen NOTIFY dobChanged)
    Q_PROPERTY(QString dobText READ dobText NOTIFY dobTextChanged)
    Q_PROPERTY(QStringList monthNames READ monthNames NOTIFY textsChanged)

    // Selected = female (patient_sex 1), not selected = male (0).
    Q_PROPERTY(bool sexToggleSwitchSelected READ sexToggleSwitchSelected WRITE setSexToggleSwitchSelected NOTIFY
                   sexToggleSwitchSelectedChanged)
    Q_PROPERTY(QString sexToggleSwitchSelectedLabel READ sexToggleSwitchSelectedLabel NOTIFY textsChanged)
    Q_PROPERTY(QString sexToggleSwitchUnselectedLabel READ sexToggleSwitchUnselectedLabel NOTIFY textsChanged)

public:
    // The controls a focus request names.
    enum class Control { None, LnameInput, FnameInput, SnameInput, MphoneInput, PhoneInput, CommentArea };
    Q_ENUM(Control)
    Control focusedControl() const { return focused<Control>(); }
    void setFocusedControl(Control control) { setFocused(control); }

    static constexpr int DOB_START_AGE = 35;
    static constexpr int DOB_MINIMUM_YEAR = 1900;

    explicit createPatientCardView(ScreenStack& stack);
    ~createPatientCardView() override;

    QString patient_lname_text() const { return field(OrvantaMobileDoctorService_Patient::F_patient_lname); }
    QString patient_fname_text() const { return field(OrvantaMobileDoctorService_Patient::F_patient_fname); }
    QString patient_sname_text() const { return field(OrvantaMobileDoctorService_Patient::F_patient_sname); }
    QString patient_mphone_text() const { return field(OrvantaMobileDoctorService_Patient::F_patient_mobile); }
    QString patient_phone_text() const { return field(OrvantaMobileDoctorService_Patient::F_patient_phone); }
    QString patient_comment_text() const { return field(OrvantaMobileDoctorService_Patient::F_patient_comment); }
    void setPatient_lname_text(const QString& v);
    void setPatient_fname_text(const QString& v);
    void setPatient_sname_text(const QString& v);
    void setPatient_mphone_text(const QString& v);
    void setPatient_phone_text(const QString& v);
    void setPatient_comment_text(const QString& v);
    QString cardNumberText() const { return field(OrvantaMobileDoctorService_Patient::F_patient_cardnumber); }

    QString lnameValidatorError() const;
    QString fnameValidatorError() const;
    bool saveButtonEnabled() const { return m_lnameValid && m_fnameValid; }
    bool saving() const { return m_saving; }
    QString saveFaultText() const { return m_saveFaultText; }

    int dobYear() const { return m_dob.year(); }
    int dobMonth() const { return m_dob.month(); }
    int dobDay() const { return m_dob.day(); }
    int dobDaysInMonth() const { return m_dob.daysInMonth(); }
    int dobMinimumYear() const { return DOB_MINIMUM_YEAR; }
    int dobMaximumYear() const;
    bool dobChosen() const { return m_dobChosen; }
    QDate dobDate() const { return m_dob; }
    QString dobText() const;
    QStringList monthNames() const;

    bool sexToggleSwitchSelected() const { return m_sexSelected; }
    // The doctor's own choice; from then on the position no longer follows the middle name.
    void setSexToggleSwitchSelected(bool v);
    QString sexToggleSwitchSelectedLabel() const;
    QString sexToggleSwitchUnselectedLabel() const;

    void show() override { createPatientCardView_showHandler(); }

    Q_INVOKABLE void createPatientCardView_showHandler();
    // Both validators as one batch; decides saveButton.
    Q_INVOKABLE void formValidator_validHandler();
    // The enter key in the text input named `control`.
    Q_INVOKABLE void changeField(const QString& control);
    // The doctor turned the spinner; a day beyond the month's end or a day after today is
    // brought back into range.
    Q_INVOKABLE void dobDateSpinner_changeHandler(int year, int month, int day);
    Q_INVOKABLE void saveButton_clickHandler();
    // The answer's value is not looked at: a refusal comes as a fault.
    void createPatientCardResult_resultHandler(bool result);
    Q_INVOKABLE void createPatientCardResult_faultHandler(const orvanta::Fault& fault);
    Q_INVOKABLE void homeButton_clickHandler();
    bool backRequested() override
    {
        homeButton_clickHandler();
        return true;
    }
    bool awaitingServer() const override { return m_saving; }
    // A field the doctor changed, the birth date or the sex he chose.
    bool hasUnsavedInput() const override { return m_edited; }
    void discardInput() override;

    // The position a middle name suggests: 1 female, 0 male, -1 when it tells nothing.
    static int sexFromMiddleName(const QString& middleName);

    OrvantaMobileDoctorService* orvantaMobileDoctorService;
    Responder<bool>* createPatientCardResult;

signals:
    void formChanged();
    void validationChanged();
    void dobChanged();
    void dobTextChanged();
    void sexToggleSwitchSelectedChanged();
    void savingChanged();

private:
    QString field(int index) const;
    void setField(int index, const QString& v);
    void followMiddleName();
    void setSexSelected(bool v);

    OrvantaMobileDoctorService_PatientPtr m_card;
    QMetaObject::Connection m_cardConnection;
    bool m_lnameValid = false;
    bool m_fnameValid = false;
    bool m_validated = false;
    bool m_saving = false;
    QString m_saveFaultText;
    QDate m_dob;
    bool m_dobChosen = false;
    bool m_sexSelected = false;
    bool m_sexTouched = false;
    bool m_edited = false;
};

}  // namespace orvanta
