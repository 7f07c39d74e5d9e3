/*
 * Turns the selected appointment into display texts, dials its patient, deletes it after a
 * confirmation and prepares a patient card. detailedView_showHandler takes the entry and derives
 * the flags that the button handlers and visibility getters go by, while the text getters compute
 * from m_task on each read, with detailsChanged telling the view to read again. Server calls are
 * asynchronous: a click handler starts one on a responder, and a result or fault handler finishes
 * it. A deletion whose outcome is unknown leads to a second call that reads the day again, and
 * m_deleting stays set across both.
 */
#include "detailedSheduleView.h"

#include "LoggedUser.h"
#include "components/date/OrvantaDate.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "statics/KeptDays.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/FaultMeaning.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"
#include "views/createpatientcardview/Patient.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvanta {

namespace {
// Shown for a blank name, birthday, phone, mobile or card number; range and duration give an empty
// string instead.
const QString kNothing = QStringLiteral("—");

QString orNothing(const QVariant& v)
{
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? kNothing : s;
}

bool hasText(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}
}  // namespace

// The text getters use m_task without a null check, so it starts as an empty entry that can be
// read before the first show().
detailedSheduleView::detailedSheduleView(ScreenStack& stack)
    : ScreenController(stack, Screen::detailedSheduleView),
      orvantaMobileDoctorService(new OrvantaMobileDoctorService(this)), deletePatientsResult(new Responder<bool>(this)),
      getNextPatientCardNumberResult(new Responder<QString>(this)),
      checkResult(new Responder<OrvantaMobileDoctorService::TaskPatients>(this)),
      m_task(OrvantaMobileDoctorService_TaskPatient::create()),
      m_day(TimeOfDay::local(ShowDate::date().date(), QTime(0, 0)))
{
    // A fault of the card number leaves the screen as it is; a deletion says what became of it.
    deletePatientsResult->onResult(this, &detailedSheduleView::deletePatientsResult_resultHandler);
    deletePatientsResult->onFault(this, &detailedSheduleView::deletePatientsResult_faultHandler);
    checkResult->onResult(this, &detailedSheduleView::checkResult_resultHandler);
    checkResult->onFault(this, &detailedSheduleView::checkResult_faultHandler);
    getNextPatientCardNumberResult->onResult(this, &detailedSheduleView::getNextPatientCardNumberResult_resultHandler);
    // Captions, dates and plural forms are built when read, so one detailsChanged is enough to
    // have them shown in the new language.
    connect(Localizer::instance(), &Localizer::localeChanged, this, &detailedSheduleView::detailsChanged);
}

detailedSheduleView::~detailedSheduleView() = default;

QString detailedSheduleView::rangeLabelColorName() const
{
    // Padding to six hex digits keeps leading zeros: 0x0DB600 gives "#0db600", where an unpadded
    // "#db600" would be no valid colour.
    return QStringLiteral("#%1").arg(m_rangeLabelColor, 6, 16, QLatin1Char('0'));
}

void detailedSheduleView::setState(const QString& state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit currentStateChanged();
}

// The task must not be null, as the getters rely on m_task. Setting the same entry again returns
// early, which also keeps valuesChanged from being connected twice.
void detailedSheduleView::setTask(const OrvantaMobileDoctorService_TaskPatientPtr& task)
{
    if (task == m_task)
        return;
    // Without this, a later change in the entry shown before would still refresh this screen.
    if (m_task)
        disconnect(m_task.data(), nullptr, this, nullptr);
    m_task = task;
    connect(m_task.data(), &Record::valuesChanged, this, &detailedSheduleView::detailsChanged);
    emit taskObjectChanged();
    emit detailsChanged();
}

void detailedSheduleView::detailedView_showHandler()
{
    const auto selected = Task::selectedItem();
    // With nothing selected the screen keeps the entry it already has.
    if (!selected)
        return;
    setTask(selected);

    const bool callable = hasText(m_task->patient_mobile());
    if (callable != m_callButtonEnabled) {
        m_callButtonEnabled = callable;
        emit callButtonEnabledChanged();
    }

    // A flag of 0 means a first-visit patient, so the test is inverted on purpose.
    const bool primary = m_task->patient_primaryflag() == 0;
    const bool kept = KeptDays::isKeptCopy(m_task.data());
    if (primary != m_isPrimaryPatient || kept != m_fromKeptCopy) {
        m_isPrimaryPatient = primary;
        m_fromKeptCopy = kept;
        emit isPrimaryPatientChanged();
        // deleteGroupVisible depends on the kept-copy flag but is announced by
        // currentStateChanged, so that signal is needed here though m_state has not moved.
        emit currentStateChanged();
    }
    const uint colour = primary ? PRIMARY_RANGE_COLOR : REGULAR_RANGE_COLOR;
    if (colour != m_rangeLabelColor) {
        m_rangeLabelColor = colour;
        emit rangeLabelColorChanged();
    }
    // Sent last, after the flags are set: callButtonLabel and callPointsToLandline are announced
    // by detailsChanged but also read m_callButtonEnabled. setTask is silent when the same entry
    // is shown again, so its own signal would not do.
    emit detailsChanged();
}

QVariantList detailedSheduleView::patientContainerSections() const
{
    QVariantList sections;
    const auto add = [&sections](const char* name, const QString& caption, const QVariant& body) {
        // A blank field adds no section at all, so the view gets between zero and three of them,
        // in the order of the calls below.
        if (hasText(body))
            sections << QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                                    {QStringLiteral("caption"), caption},
                                    {QStringLiteral("text"), body.toString()}};
    };
    add("workdescriptionGroup", text(Texts::workdescriptionCaption), m_task->task_workdescription());
    add("commentsGroup", text(Texts::commentCaption), m_task->task_comment());
    add("patientnotesGroup", text(Texts::notesCaption), m_task->patient_notes());
    return sections;
}

// The range text sent with the entry wins; otherwise it is put together from the times, so "09:00"
// and "09:30" give "09:00 - 09:30", and a blank end leaves just the start.
QString detailedSheduleView::rangeText() const
{
    const QString range = m_task->task_range().toString();
    if (!range.isEmpty())
        return range;
    const QString start = m_task->task_startTime().toString();
    const QString end = m_task->task_endTime().toString();
    return end.isEmpty() ? start : start + QStringLiteral(" - ") + end;
}

QString detailedSheduleView::dateText() const
{
    return OrvantaDate::dateToOrvantaDateStringWithDayName(m_day);
}

// Falls back to the separate name fields when the full name is blank. Blank parts are left out
// before joining, so no double spaces appear.
QString detailedSheduleView::patientNameText() const
{
    QString name = m_task->patient_fio().toString().trimmed();
    if (name.isEmpty()) {
        QStringList parts;
        for (const QVariant& p : {m_task->patient_lname(), m_task->patient_fname(), m_task->patient_sname()}) {
            if (hasText(p))
                parts << p.toString();
        }
        name = parts.join(u' ');
    }
    return name.isEmpty() ? kNothing : name;
}

QString detailedSheduleView::birthdayText() const
{
    // The server sends the birthday as a date text "YYYY-MM-DD" and the age in whole years.
    const QString raw = m_task->patient_birthday().toString().trimmed();
    // Only the first ten characters are parsed, so "1980-05-12 00:00:00" still gives a date. Text
    // that is no date is shown as it came.
    const QDate born = QDate::fromString(raw.left(10), QStringLiteral("yyyy-MM-dd"));
    QString shown = born.isValid() ? OrvantaDate::dateToOrvantaDateString(TimeOfDay::local(born, QTime(0, 0))) : raw;
    bool numeric = false;
    const int years = m_task->patient_ages().toString().trimmed().toInt(&numeric);
    // A blank or non-numeric age fails the conversion and is left out, as is a negative one. With
    // both values known the result reads as the date followed by the age in brackets; with no
    // birthday the age stands alone.
    if (numeric && years >= 0) {
        const QString age = text(Texts::ageYears, years);
        shown = shown.isEmpty() ? age : shown + QStringLiteral(" (") + age + u')';
    }
    return shown.isEmpty() ? kNothing : shown;
}

QString detailedSheduleView::phoneText() const
{
    return orNothing(m_task->patient_phone());
}

QString detailedSheduleView::mobileText() const
{
    return orNothing(m_task->patient_mobile());
}

QString detailedSheduleView::cardNumberText() const
{
    return orNothing(m_task->patient_fullcardnumber());
}

QString detailedSheduleView::durationText() const
{
    const int minutes = m_task->task_interval_minutes();
    if (minutes <= 0)
        return {};
    return text(Texts::durationMinutes, minutes);
}

QString detailedSheduleView::callButtonLabel() const
{
    if (!m_callButtonEnabled)
        return callPointsToLandline() ? text(Texts::callButtonLabelLandline)
                                      : text(Texts::callButtonLabelNomobile);
    // The "+" is added here and in callButton_clickHandler, so the entry is expected to hold the
    // mobile without one: 380441234567 is dialled as "tel:+380441234567".
    return text(Texts::callButtonLabel) + QStringLiteral(" +") + m_task->patient_mobile().toString();
}

void detailedSheduleView::setMenuCalloutOpen(bool open)
{
    if (open == m_menuCalloutOpen)
        return;
    m_menuCalloutOpen = open;
    emit menuCalloutOpenChanged();
}

void detailedSheduleView::menuCalloutButton_clickHandler()
{
    setMenuCalloutOpen(!m_menuCalloutOpen);
}

void detailedSheduleView::callButton_clickHandler()
{
    setMenuCalloutOpen(false);
    if (!m_callButtonEnabled)
        return;
    // The number goes to the dialer as the entry holds it; the dialer knows its own formats.
    dial(QUrl(QStringLiteral("tel:+") + m_task->patient_mobile().toString()));
}

// Collects ASCII digits and one "+" ahead of them, and gives up at the first character that is
// neither these nor a separator. "+38 (044) 123" gives "tel:+38044123"; "123 ext 4" gives an empty
// string at the "e".
QString detailedSheduleView::dialable(const QString& number)
{
    QString digits;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        const bool leadingPlus = c == u'+' && digits.isEmpty() && !number.left(i).contains(u'+');
        // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
        if ((c.isDigit() && c.unicode() < 128) || leadingPlus)
            digits += c;
        else if (!(c == u' ' || c == u'-' || c == u'(' || c == u')' || c == u'.'))
            return {};
    }
    // True when no digit was collected: an empty text compares 0 with 0, a lone "+" compares 1
    // with 1.
    if (digits.count(u'+') == int(digits.size()))
        return {};
    return QStringLiteral("tel:") + digits;
}

QString detailedSheduleView::phoneHeld() const
{
    return m_task ? m_task->patient_phone().toString() : QString();
}

QString detailedSheduleView::phoneLinkName() const
{
    return text(Texts::phoneLinkAccessible).arg(phoneHeld());
}

QString detailedSheduleView::mobileLinkName() const
{
    return text(Texts::mobileLinkAccessible)
        .arg(m_task ? m_task->patient_mobile().toString() : QString());
}

void detailedSheduleView::phoneLabel_clickHandler()
{
    const QString link = dialable(phoneHeld());
    if (!link.isEmpty())
        dial(QUrl(link));
}

void detailedSheduleView::dial(const QUrl& link)
{
    // A successful call yields an empty text and so clears the message of an earlier failed one.
    const QString fault = QDesktopServices::openUrl(link) ? QString() : text(Texts::callNoDialer);
    if (fault == m_callFaultText)
        return;
    m_callFaultText = fault;
    emit callFaultTextChanged();
}

QString detailedSheduleView::keptCopyReason() const
{
    return m_fromKeptCopy ? doctorsSheduleView::scheduleText(doctorsSheduleView::Texts::keptCopyReason) : QString();
}

void detailedSheduleView::deleteButton_clickHandler()
{
    // Checked here as well as in deleteGroupVisible, because the view can invoke this handler
    // whatever it shows.
    if (m_fromKeptCopy)
        return;
    setMenuCalloutOpen(false);
    setState(STATE_CONFIRM_DELETE);
}

void detailedSheduleView::cancelDeletButton_clickHandler()
{
    setState(STATE_WORK);
}

void detailedSheduleView::confirmDeleteButton_clickHandler()
{
    if (m_deleting)
        return;
    setDeleteFaultText(QString());
    // Set before the call goes out, so a second tap finds m_deleting and sends no second request.
    setDeleting(true);
    deletePatientsResult->handle(
        orvantaMobileDoctorService->deletePatients(QStringLiteral(""), LoggedUser::user_id(), m_task->task_id()));
}

void detailedSheduleView::setDeleting(bool deleting)
{
    if (deleting == m_deleting)
        return;
    m_deleting = deleting;
    emit deletingChanged();
}

void detailedSheduleView::setDeleteFaultText(const QString& text)
{
    if (text == m_deleteFaultText)
        return;
    m_deleteFaultText = text;
    emit deleteFaultTextChanged();
}

void detailedSheduleView::deletePatientsResult_resultHandler(bool /*result*/)
{
    // The answer may come when another screen is on top; pushing then would pull the user away
    // from it.
    if (isTop())
        stack().push(Screen::doctorsSheduleView);
}

// A definite failure returns to the work state with its reason shown. With an unknown outcome the
// screen stays busy in the confirm state until one of the checkResult handlers decides.
void detailedSheduleView::deletePatientsResult_faultHandler(const Fault& fault)
{
    const FaultMeaning meaning = FaultMeaning::of(fault);
    setDeleteFaultText(meaning.reason);
    if (meaning.outcomeUnknown) {
        // It may be gone all the same: the day read again tells, never a blind second deletion.
        checkResult->handle(orvantaMobileDoctorService->getPatientsShedule(
            LoggedUser::user_id(), ToolsForFirebird::dateToFirebirdDateString(m_day), QStringLiteral("0:00"),
            QStringLiteral("23:59")));
        return;
    }
    setDeleting(false);
    setState(STATE_WORK);
}

void detailedSheduleView::checkResult_resultHandler(const RecordList<OrvantaMobileDoctorService_TaskPatient>& day)
{
    bool stillThere = false;
    for (qsizetype i = 0; i < day.size(); ++i) {
        const auto e = day.at(i);
        // The ids are compared as text, and null entries are passed over. An empty day therefore
        // counts as the appointment being gone.
        stillThere = stillThere || (e && e->task_id().toString() == m_task->task_id().toString());
    }
    if (!stillThere) {
        deletePatientsResult_resultHandler(true);  // it is gone: the deletion counts as done
        return;
    }
    setDeleting(false);
    setDeleteFaultText(text(Texts::inDoubtNotDeleted));
    setState(STATE_WORK);
}

// The check failed too, so the text says that the outcome is unknown, and the user can try again.
void detailedSheduleView::checkResult_faultHandler(const Fault& /*fault*/)
{
    setDeleting(false);
    setDeleteFaultText(text(Texts::inDoubtUnknown));
    setState(STATE_WORK);
}

void detailedSheduleView::createPatientCardButton_clickHandler()
{
    if (m_fromKeptCopy)
        return;
    setMenuCalloutOpen(false);
    // The year is that of the appointment's day, not of today: an appointment in January opened in
    // December asks for a number of the new year.
    getNextPatientCardNumberResult->handle(
        orvantaMobileDoctorService->getNextPatientCardNumber(m_day.date().year()));
}

// Fills a new card from the entry and opens the card screen with it. Nothing happens if the user
// has moved to another screen before the number arrives.
void detailedSheduleView::getNextPatientCardNumberResult_resultHandler(const QString& number)
{
    if (!isTop())
        return;
    auto card = OrvantaMobileDoctorService_Patient::create();
    card->set_patient_id(m_task->patient_id());
    // A null number is passed on as an empty QVariant rather than as a null string wrapped in one.
    card->set_patient_cardnumber(number.isNull() ? QVariant() : QVariant(number));
    card->set_patient_fname(m_task->patient_fname());
    card->set_patient_lname(m_task->patient_lname());
    card->set_patient_sname(m_task->patient_sname());
    card->set_patient_comment(m_task->patient_notes());
    card->set_patient_phone(m_task->patient_phone());
    // The mobile and the birth date the clinic holds go on the card too: a card sent without
    // them would read to the server as a patient who has neither.
    if (hasText(m_task->patient_mobile()))
        card->set_patient_mobile(m_task->patient_mobile());
    // A birthday that does not parse is left off the card instead of being sent on as raw text.
    const QDate born = QDate::fromString(m_task->patient_birthday().toString().trimmed().left(10), Qt::ISODate);
    if (born.isValid())
        card->set_patient_birthday(born.toString(Qt::ISODate));
    // Stored before the push, so the card is in place when the next screen opens.
    Patient::set_newpatient(card);
    stack().push(Screen::createPatientCardView);
}

// Undoes one layer per press: with the callout open, the first press only closes it. Returning
// true in each case reports the request as handled here.
bool detailedSheduleView::backRequested()
{
    if (m_menuCalloutOpen)
        setMenuCalloutOpen(false);
    else if (m_state == STATE_CONFIRM_DELETE)
        cancelDeletButton_clickHandler();
    else
        homeButton_clickHandler();
    return true;
}

void detailedSheduleView::homeButton_clickHandler()
{
    // Drops a pending confirmation first, so the screen is not left in the confirm state behind
    // the schedule.
    setState(STATE_WORK);
    stack().push(Screen::doctorsSheduleView);
}

}  // namespace orvanta
