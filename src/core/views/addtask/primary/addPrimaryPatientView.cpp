#include "addPrimaryPatientView.h"

#include "views/ScreenStack.h"
#include "views/addtask/primary/PrimaryTask.h"

namespace orvanta {

namespace {
// The required-text rule of both name validators.
bool requiredTextPasses(const QString& s)
{
    // Blanks alone fail, while " Li " passes. Only the test trims; the typed text stays as it is.
    return !s.trimmed().isEmpty();
}
}  // namespace

addPrimaryPatientView::addPrimaryPatientView(ScreenStack& stack) : BookingScreen(stack, Screen::addPrimaryPatientView)
{
    // The validator errors are translated texts too, so a language change has to announce them as
    // well.
    connect(this, &BookingScreen::textsChanged, this, &addPrimaryPatientView::validationChanged);
}

QString addPrimaryPatientView::lnameValidatorError() const
{
    return m_lnameValid ? QString() : text(Texts::lnameValidatorError);
}

QString addPrimaryPatientView::fnameValidatorError() const
{
    return m_fnameValid ? QString() : text(Texts::fnameValidatorError);
}

void addPrimaryPatientView::setPatient_lname_text(const QString& v)
{
    // An unchanged value stops here, so an input writing back what it was just given sets off no
    // further signals.
    if (v == m_lname)
        return;
    m_lname = v;
    emit inputsChanged();
    formValidator_validHandler();
}

void addPrimaryPatientView::setPatient_fname_text(const QString& v)
{
    if (v == m_fname)
        return;
    m_fname = v;
    emit inputsChanged();
    formValidator_validHandler();
}

// Neither this field nor the phone is required, so their setters skip the validation.
void addPrimaryPatientView::setPatient_sname_text(const QString& v)
{
    if (v == m_sname)
        return;
    m_sname = v;
    emit inputsChanged();
}

void addPrimaryPatientView::setPatient_phone_text(const QString& v)
{
    if (v == m_phone)
        return;
    m_phone = v;
    emit inputsChanged();
}

void addPrimaryPatientView::primaryPatientView_showHandler()
{
    // Without a held record the inputs keep what they have. The fields are set directly rather
    // than through the setters, so one inputsChanged covers all four.
    if (const auto task = PrimaryTask::task()) {
        m_lname = task->patient_lname().toString();
        m_fname = task->patient_fname().toString();
        m_sname = task->patient_sname().toString();
        m_phone = task->patient_phone().toString();
        emit inputsChanged();
    }
    // Runs in both cases, so the button and the error texts match the inputs from the first
    // showing, even when these are empty.
    formValidator_validHandler();
}

void addPrimaryPatientView::formValidator_validHandler()
{
    // Both run, last name first, so each input shows its own verdict.
    m_lnameValid = requiredTextPasses(m_lname);
    m_fnameValid = requiredTextPasses(m_fname);
    m_nextButtonEnabled = m_lnameValid && m_fnameValid;
    emit validationChanged();
}

void addPrimaryPatientView::nextButton_clickHandler()
{
    // Enter in the phone input calls this handler directly, past the disabled button, so the check
    // is needed here too.
    if (!m_nextButtonEnabled)
        return;
    // A new record each time: nothing set on an earlier one carries over.
    const auto task = OrvantaMobileDoctorService_Task::create();
    task->set_patient_lname(typedText(m_lname));
    task->set_patient_fname(typedText(m_fname));
    task->set_patient_sname(typedText(m_sname));
    task->set_patient_phone(typedText(m_phone));
    // Stored before the push, so the record is already in place when the next screen is built.
    PrimaryTask::set_task(task);
    stack().push(Screen::createPrimaryTaskView);
}

void addPrimaryPatientView::nextButton_refusedHandler()
{
    if (m_nextButtonEnabled)
        return;
    changeField(m_lnameValid ? Control::FnameInput : Control::LnameInput);
}

bool addPrimaryPatientView::hasUnsavedInput() const
{
    return !(m_lname.isEmpty() && m_fname.isEmpty() && m_sname.isEmpty() && m_phone.isEmpty());
}

void addPrimaryPatientView::discardInput()
{
    PrimaryTask::set_task({});
}

void addPrimaryPatientView::homeButton_clickHandler()
{
    stack().push(Screen::addtaskView);
    // Drops the prepared patient, so a later showing does not refill the inputs from this one.
    PrimaryTask::set_task({});
}

void addPrimaryPatientView::changeField(Control target)
{
    moveFocus(target);
}

void addPrimaryPatientView::textInput_enterHandler(const QString& input)
{
    if (input == QLatin1String("patient_lname_textInput"))
        changeField(Control::FnameInput);
    else if (input == QLatin1String("patient_fname_textInput"))
        changeField(Control::SnameInput);
    else if (input == QLatin1String("patient_sname_textInput"))
        changeField(Control::PhoneInput);
    else if (input == QLatin1String("patient_phone_textInput"))
        nextButton_clickHandler();
}

}  // namespace orvanta
