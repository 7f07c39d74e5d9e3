#pragma once
// The first-visit patient's names and phone, kept in PrimaryTask for the new-patient booking form.

#include "views/addtask/BookingScreen.h"

// clang-format off
#define ORVANTA_ADDPRIMARYPATIENTVIEW_TEXTS(P, K)                                                          \
    P(title, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.title"))                              \
    P(homeButtonLabel, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.homeButton.label"))         \
    P(lnameCaption, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.lname.caption"))               \
    P(fnameCaption, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.fname.caption"))               \
    P(snameCaption, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.sname.caption"))               \
    P(phoneCaption, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.phone.caption"))               \
    P(nextButtonLabel, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.nextButton.label"))         \
    K(lnameValidatorError, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.lnameValidator.error")) \
    K(fnameValidatorError, QT_TRANSLATE_NOOP("addtaskView", "addPrimaryPatientView.fnameValidator.error"))
// clang-format on

namespace orvanta {

class addPrimaryPatientView : public orvanta::BookingScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(AddPrimaryPatientViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::BookingScreen, ORVANTA_ADDPRIMARYPATIENTVIEW_TEXTS)
    Q_PROPERTY(Control focusedControl READ focusedControl WRITE setFocusedControl NOTIFY focusedControlChanged)

    // The four inputs. A change of either name by the doctor runs the validation batch.
    Q_PROPERTY(QString patient_lname_text READ patient_lname_text WRITE setPatient_lname_text NOTIFY inputsChanged)
    Q_PROPERTY(QString patient_fname_text READ patient_fname_text WRITE setPatient_fname_text NOTIFY inputsChanged)
    Q_PROPERTY(QString patient_sname_text READ patient_sname_text WRITE setPatient_sname_text NOTIFY inputsChanged)
    Q_PROPERTY(QString patient_phone_text READ patient_phone_text WRITE setPatient_phone_text NOTIFY inputsChanged)

    // Verdicts of the last batch; "" while the input passes, the failure text otherwise.
    Q_PROPERTY(QString lnameValidatorError READ lnameValidatorError NOTIFY validationChanged)
    Q_PROPERTY(QString fnameValidatorError READ fnameValidatorError NOTIFY validationChanged)
    Q_PROPERTY(bool nextButtonEnabled READ nextButtonEnabled NOTIFY validationChanged)

public:
    // The controls a focus request names.
    enum class Control { None, LnameInput, FnameInput, SnameInput, PhoneInput };
    Q_ENUM(Control)
    Control focusedControl() const { return focused<Control>(); }
    void setFocusedControl(Control control) { setFocused(control); }

    explicit addPrimaryPatientView(ScreenStack& stack);

    QString patient_lname_text() const { return m_lname; }
    QString patient_fname_text() const { return m_fname; }
    QString patient_sname_text() const { return m_sname; }
    QString patient_phone_text() const { return m_phone; }
    void setPatient_lname_text(const QString& v);
    void setPatient_fname_text(const QString& v);
    void setPatient_sname_text(const QString& v);
    void setPatient_phone_text(const QString& v);

    QString lnameValidatorError() const;
    QString fnameValidatorError() const;
    bool nextButtonEnabled() const { return m_nextButtonEnabled; }

    void show() override { primaryPatientView_showHandler(); }
    bool hasUnsavedInput() const override;
    void discardInput() override;

    Q_INVOKABLE void primaryPatientView_showHandler();
    Q_INVOKABLE void formValidator_validHandler();
    Q_INVOKABLE void nextButton_clickHandler();
    // A tap on nextButton while it is disabled: the focus goes to the first name that is missing,
    // where its validator already says so.
    Q_INVOKABLE void nextButton_refusedHandler();
    Q_INVOKABLE void homeButton_clickHandler() override;
    Q_INVOKABLE void changeField(orvanta::addPrimaryPatientView::Control target);
    // The enter key in one of the four inputs, named by its objectName: on to the next input,
    // and from the phone on to Next.
    Q_INVOKABLE void textInput_enterHandler(const QString& input);

signals:
    void inputsChanged();
    void validationChanged();

private:
    QString m_lname, m_fname, m_sname, m_phone;
    bool m_lnameValid = false;
    bool m_fnameValid = false;
    bool m_nextButtonEnabled = false;
};

}  // namespace orvanta
