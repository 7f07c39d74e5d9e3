/*
 * Fills in and sends the patient card held in Patient::newpatient. The show handler has to run
 * first: it takes the held record, listens to its field changes and reads birth date and sex from
 * it. Text edits go straight into the record, and the record's change signal then refreshes the
 * form, reruns the name validators and guesses the sex from the middle name. The sex is kept in
 * the form and written only on save. A successful save empties the holder and moves on to the
 * schedule, while a fault leaves the card ready for another try.
 */
#include "createPatientCardView.h"

#include "Clock.h"
#include "components/date/OrvantaDate.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "statics/ShowDate.h"
#include "views/FaultMeaning.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/createpatientcardview/Patient.h"

#include <QHash>
#include <QLocale>

#include <optional>

namespace orvanta {

namespace {
const char* const kSexBundle = "SexToggleSwitchSkin";

using P = OrvantaMobileDoctorService_Patient;

// The enter key's way through the form, from the input it was pressed in; the second name leads
// nowhere.
std::optional<createPatientCardView::Control> nextControl(const QString& input)
{
    using C = createPatientCardView::Control;
    static const QHash<QString, C> next{
        {QStringLiteral("patient_lname_textInput"), C::FnameInput},
        {QStringLiteral("patient_fname_textInput"), C::SnameInput},
        {QStringLiteral("patient_mphone_textInput"), C::PhoneInput},
        {QStringLiteral("patient_phone_textInput"), C::CommentArea},
    };
    // A control without an entry gives nullopt, and changeField then leaves the focus where it is.
    const auto it = next.constFind(input);
    return it == next.cend() ? std::nullopt : std::optional(*it);
}
}  // namespace

createPatientCardView::createPatientCardView(ScreenStack& stack)
    : ScreenController(stack, Screen::createPatientCardView),
      orvantaMobileDoctorService(new OrvantaMobileDoctorService(this)),
      createPatientCardResult(new Responder<bool>(this))
{
    // After a fault the card stays prepared, the reason is shown, and the doctor may save again
    // or leave.
    createPatientCardResult->onResult(this, &createPatientCardView::createPatientCardResult_resultHandler);
    createPatientCardResult->onFault(this, &createPatientCardView::createPatientCardResult_faultHandler);
    // The validator errors and the birth date text are translated inside their getters but
    // announced by signals of their own, so a change of language has to raise those signals here.
    connect(Localizer::instance(), &Localizer::localeChanged, this, [this] {
        emit validationChanged();
        emit dobTextChanged();
    });
    // A first-visit patient is an adult more often than not: the spinner starts on 1 January,
    // DOB_START_AGE years before the shown year, so a few turns reach most birth dates.
    m_dob = QDate(ShowDate::date().date().year() - DOB_START_AGE, 1, 1);
    // A shown year far ahead could put the start in the future: with 2070 shown and today in 2025,
    // 2035 is replaced by 1 January 2025.
    if (m_dob > Clock::today())
        m_dob = QDate(Clock::today().year(), 1, 1);
}

createPatientCardView::~createPatientCardView() = default;

QString createPatientCardView::field(int index) const
{
    return m_card ? m_card->value(index).toString() : QString();
}

void createPatientCardView::setField(int index, const QString& v)
{
    // Leaves an absent field absent while the doctor has typed nothing into it.
    if (!m_card || v == field(index))
        return;
    // Reached only when the text differs, so a control writing back what it has just read does not
    // count as unsaved input. A null and an empty QString compare equal, which is why an absent
    // field passes the test above unchanged.
    m_edited = true;
    // A field the doctor has cleared is stored as an empty string, not as a null one.
    m_card->setValue(index, v.isNull() ? QStringLiteral("") : v);
}

void createPatientCardView::setPatient_lname_text(const QString& v)
{
    setField(P::F_patient_lname, v);
}

void createPatientCardView::setPatient_fname_text(const QString& v)
{
    setField(P::F_patient_fname, v);
}

void createPatientCardView::setPatient_sname_text(const QString& v)
{
    setField(P::F_patient_sname, v);
}

void createPatientCardView::setPatient_mphone_text(const QString& v)
{
    setField(P::F_patient_mobile, v);
}

void createPatientCardView::setPatient_phone_text(const QString& v)
{
    setField(P::F_patient_phone, v);
}

void createPatientCardView::setPatient_comment_text(const QString& v)
{
    setField(P::F_patient_comment, v);
}

QString createPatientCardView::lnameValidatorError() const
{
    // Both flags start as false, so without m_validated an error would show before the first
    // check.
    return m_validated && !m_lnameValid ? text(Texts::lnameValidatorError) : QString();
}

QString createPatientCardView::fnameValidatorError() const
{
    return m_validated && !m_fnameValid ? text(Texts::fnameValidatorError) : QString();
}

int createPatientCardView::dobMaximumYear() const
{
    return Clock::today().year();
}

QString createPatientCardView::dobText() const
{
    // The spinner's starting date is never worded as a birth date.
    if (!m_dobChosen)
        return text(Texts::dobNotChosen);
    return OrvantaDate::dateToOrvantaDateString(TimeOfDay::local(m_dob, QTime(0, 0)));
}

QStringList createPatientCardView::monthNames() const
{
    const QLocale locale(Localizer::instance()->locale());
    QStringList names;
    // QLocale counts months from 1, so January lands at index 0 of the list.
    for (int m = 1; m <= 12; ++m)
        names << locale.standaloneMonthName(m, QLocale::LongFormat);
    return names;
}

QString createPatientCardView::sexToggleSwitchSelectedLabel() const
{
    return Localizer::text(kSexBundle, QT_TRANSLATE_NOOP("SexToggleSwitchSkin", "female"));
}

QString createPatientCardView::sexToggleSwitchUnselectedLabel() const
{
    return Localizer::text(kSexBundle, QT_TRANSLATE_NOOP("SexToggleSwitchSkin", "male"));
}

void createPatientCardView::setSexSelected(bool v)
{
    if (v == m_sexSelected)
        return;
    // Does not touch m_sexTouched or m_edited, so a position taken from the card or the middle
    // name is neither the doctor's choice nor unsaved input.
    m_sexSelected = v;
    emit sexToggleSwitchSelectedChanged();
}

void createPatientCardView::setSexToggleSwitchSelected(bool v)
{
    // Set even when the position stays the same: confirming it is a choice too, and ends the
    // guessing. Only a real change counts as an edit.
    m_sexTouched = true;
    m_edited = m_edited || v != m_sexSelected;
    setSexSelected(v);
}

int createPatientCardView::sexFromMiddleName(const QString& middleName)
{
    // Patronymics end by sex (Cyrillic and the usual Latin spellings); anything else, a foreign
    // middle name included, tells nothing.
    const QString n = middleName.trimmed().toLower();
    // The shortest endings have two or three letters; a text under four letters is too little to
    // be read as a patronymic.
    if (n.size() < 4)
        return -1;
    static const QStringList female{QStringLiteral("вна"), QStringLiteral("ична"),  QStringLiteral("ічна"),
                                    QStringLiteral("vna"), QStringLiteral("ichna"), QStringLiteral("ychna")};
    static const QStringList male{QStringLiteral("ич"),   QStringLiteral("іч"),  QStringLiteral("vich"),
                                  QStringLiteral("vych"), QStringLiteral("ich"), QStringLiteral("ych")};
    // "Ivanovna" ends in "vna" and gives 1, "Петрович" ends in "ич" and gives 0. No text can match
    // both lists, since the female endings close with a vowel and the male ones with a consonant.
    for (const QString& e : female) {
        if (n.endsWith(e))
            return 1;
    }
    for (const QString& e : male) {
        if (n.endsWith(e))
            return 0;
    }
    return -1;
}

void createPatientCardView::followMiddleName()
{
    if (m_sexTouched)
        return;
    // A result of -1 leaves the switch as it stands, so erasing the middle name does not undo an
    // earlier guess.
    const int guess = sexFromMiddleName(patient_sname_text());
    if (guess >= 0)
        setSexSelected(guess == 1);
}

void createPatientCardView::createPatientCardView_showHandler()
{
    const auto card = Patient::newpatient();
    // Showing the screen again with the same record keeps the existing connection and does not
    // read the birth date anew.
    if (card != m_card) {
        // Without this the previous record would go on driving the form.
        disconnect(m_cardConnection);
        m_card = card;
        if (m_card) {
            // The record may change under the form too; the form follows, and a name change
            // re-runs the validators whoever made it.
            m_cardConnection = connect(m_card.data(), &Record::fieldChanged, this,
                                       [this](Record*, const QString& name, const QVariant&, const QVariant&) {
                                           emit formChanged();
                                           if (name == u"patient_lname" || name == u"patient_fname")
                                               formValidator_validHandler();
                                           else if (name == u"patient_sname")
                                               followMiddleName();
                                       });
        }
        emit formChanged();
        // The patient's birth date the appointment holds is the card's until the doctor turns
        // the spinner: it shows, and goes as it was read.
        const QDate born = m_card ? QDate::fromString(m_card->patient_birthday().toString(), Qt::ISODate) : QDate();
        // A birth date equal to the spinner's start still has to pass, because it turns
        // m_dobChosen on. A missing or unreadable date is invalid and leaves the start in place.
        if (born.isValid() && (born != m_dob || !m_dobChosen)) {
            m_dob = born;
            m_dobChosen = true;
            emit dobChanged();
            emit dobTextChanged();
        }
    }
    if (m_card && !m_sexTouched)
        setSexSelected(m_card->patient_sex() == 1);
    // Runs after the card's sex is read, so a recognised ending wins: a card with sex 0 and the
    // middle name "Ivanovna" shows female.
    followMiddleName();
    formValidator_validHandler();
}

void createPatientCardView::formValidator_validHandler()
{
    const bool lname = !patient_lname_text().isEmpty();
    const bool fname = !patient_fname_text().isEmpty();
    // The first run gets past this even with both names empty, so the errors are announced once.
    if (m_validated && lname == m_lnameValid && fname == m_fnameValid)
        return;
    m_validated = true;
    m_lnameValid = lname;
    m_fnameValid = fname;
    emit validationChanged();
}

void createPatientCardView::changeField(const QString& control)
{
    // The second name leads nowhere: the focus goes, and with it the keyboard, so the date and
    // sex controls under it come into view.
    if (control == u"patient_sname_textInput") {
        moveFocus(Control::None);
        return;
    }
    if (const auto next = nextControl(control))
        moveFocus(*next);
}

void createPatientCardView::dobDateSpinner_changeHandler(int year, int month, int day)
{
    // Year and month are bounded before the day, whose limit depends on them: 31 February 2023
    // becomes 28 February.
    year = qBound(DOB_MINIMUM_YEAR, year, dobMaximumYear());
    month = qBound(1, month, 12);
    day = qBound(1, day, QDate(year, month, 1).daysInMonth());
    const QDate chosen = qMin(QDate(year, month, day), Clock::today());
    // Stopping on the starting date also counts as choosing it.
    if (chosen != m_dob || !m_dobChosen) {
        m_edited = true;
        m_dob = chosen;
        m_dobChosen = true;
        emit dobChanged();
    }
    emit dobTextChanged();
    // The form writes the birth date into the card only here, so an untouched starting date is not
    // sent.
    if (m_card)
        m_card->set_patient_birthday(ToolsForFirebird::dateToFirebirdDateString(TimeOfDay::local(m_dob, QTime(0, 0))));
}

void createPatientCardView::saveButton_clickHandler()
{
    if (!m_card || !saveButtonEnabled() || m_saving)
        return;
    // Set before the call goes out, so a second tap cannot send the card twice.
    m_saving = true;
    m_saveFaultText.clear();
    emit savingChanged();
    m_card->set_patient_sex(m_sexSelected ? 1 : 0);
    createPatientCardResult->handle(
        orvantaMobileDoctorService->createPatientCard(QVariant::fromValue(RecordPtr(Patient::newpatient()))));
}

void createPatientCardView::createPatientCardResult_resultHandler(bool /*result*/)
{
    // An answer arriving when another screen is on top must neither empty the holder nor push the
    // schedule over that screen.
    if (!isTop())
        return;
    Patient::set_newpatient({});
    stack().push(Screen::doctorsSheduleView);
}

void createPatientCardView::createPatientCardResult_faultHandler(const Fault& fault)
{
    m_saving = false;
    // Stored before the signal, which announces the busy state and the fault text together.
    m_saveFaultText = FaultMeaning::of(fault).reason;
    emit savingChanged();
}

void createPatientCardView::discardInput()
{
    Patient::set_newpatient({});
}

void createPatientCardView::homeButton_clickHandler()
{
    Patient::set_newpatient({});
    stack().push(Screen::detailedSheduleView);
}

}  // namespace orvanta
