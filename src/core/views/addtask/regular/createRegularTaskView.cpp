#include "createRegularTaskView.h"

#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "views/ScreenStack.h"
#include "views/addtask/primary/PrimaryTask.h"

namespace orvanta {

namespace {
// The server's folding of names for its search, so the box never hides a hit the server found.
QString foldForMatch(const QString& text)
{
    // Case folding makes capitals equal to small letters, four apostrophe look-alikes become the
    // plain one, and simplified() trims the ends and reduces inner runs of whitespace to one
    // space.
    QString folded = text.toCaseFolded();
    for (QChar& c : folded) {
        if (c == u'\u2019' || c == u'\u02BC' || c == u'`' || c == u'\u2018')
            c = u'\'';
    }
    return folded.simplified();
}

// A pure deletion leaves `now` as `before` with one stretch cut out; anything else entered text.
bool isPureDeletion(const QString& before, const QString& now)
{
    if (now.size() >= before.size())
        return false;
    qsizetype prefix = 0;
    while (prefix < now.size() && now[prefix] == before[prefix])
        ++prefix;
    // The suffix may use only what the prefix left over, or a repeated letter would count twice.
    // "Ivanov" to "Ivov" gives prefix 2 and suffix 2, the whole of the new text, so it is a
    // deletion. "Ivanov" to "Ivx" gives 2 and 0 against a length of 3, so text was entered
    // although the result is shorter.
    qsizetype suffix = 0;
    while (suffix < now.size() - prefix && now[now.size() - 1 - suffix] == before[before.size() - 1 - suffix])
        ++suffix;
    return prefix + suffix == now.size();
}

}  // namespace

createRegularTaskView::createRegularTaskView(ScreenStack& stack) : BookingForm(stack, Screen::createRegularTaskView)
{
    for (auto signal : {&createRegularTaskView::patientsComboBoxTextChanged,
                        &createRegularTaskView::patientsSelectedIndexChanged,
                        &createRegularTaskView::patientsShownItemsChanged})
        connect(this, signal, this, &createRegularTaskView::patientHintChanged);
    connect(this, &BookingScreen::textsChanged, this, &createRegularTaskView::patientHintChanged);
}

createRegularTaskView::~createRegularTaskView() = default;

QString createRegularTaskView::title() const
{
    return text(Texts::title);
}
QVariantList createRegularTaskView::patientCollectionValues() const
{
    QVariantList out;
    out.reserve(m_patients.size());
    for (const auto& p : m_patients)
        out << QVariant::fromValue(static_cast<QObject*>(p.data()));
    return out;
}

bool createRegularTaskView::hitMatches(const QString& fio, const QString& typed)
{
    const QString name = foldForMatch(fio);
    const QStringList words = foldForMatch(typed).split(u' ', Qt::SkipEmptyParts);
    // Words match anywhere in the name and in any order: "iv pet" finds "Petrov Ivan". Empty text
    // has no words and so matches every name.
    for (const QString& w : words) {
        if (!name.contains(w))
            return false;
    }
    return true;
}

QVariantList createRegularTaskView::patientsShownItems() const
{
    QVariantList out;
    // Each row carries its position in m_patients, because rows and positions differ once a hit is
    // filtered out: if only the third hit matches, row 0 has index 2.
    for (int i = 0; i < m_patients.size(); ++i) {
        const QString fio = m_patients[i]->patient_fio().toString();
        if (hitMatches(fio, m_typedText))
            out << QVariantMap{{QStringLiteral("index"), i}, {QStringLiteral("label"), fio}};
    }
    return out;
}

bool createRegularTaskView::patientsListVisible() const
{
    return !m_listDismissed && m_patientIndex < 0 && !m_typedText.isEmpty() && !patientsShownItems().isEmpty();
}

bool createRegularTaskView::backRequested()
{
    if (!patientsListVisible())
        return BookingForm::backRequested();
    m_listDismissed = true;
    emit patientsListVisibleChanged();
    return true;
}

OrvantaMobileDoctorService_LazyPatientPtr createRegularTaskView::chosenPatient() const
{
    return m_patientIndex >= 0 ? m_patients.value(m_patientIndex) : OrvantaMobileDoctorService_LazyPatientPtr();
}

QString createRegularTaskView::patientHintText() const
{
    if (chosenPatient())
        return {};
    const QString typed = m_typedText.trimmed();
    if (!typed.isEmpty() && m_typedText.size() < SEARCH_MIN_LENGTH)
        return text(Texts::searchTooShort);
    if (!typed.isEmpty() && m_answeredSerial == m_searchSerial && m_searchSerial > 0 && patientsShownItems().isEmpty())
        return text(Texts::searchNothingFound);
    if (m_patientMissing)
        return text(Texts::patientMissing);
    return {};
}

bool createRegularTaskView::newPatientOfferVisible() const
{
    if (chosenPatient() || m_typedText.trimmed().isEmpty())
        return false;
    return m_typedText.size() < SEARCH_MIN_LENGTH
        || (m_answeredSerial == m_searchSerial && m_searchSerial > 0 && patientsShownItems().isEmpty());
}

QString createRegularTaskView::newPatientOfferLabel() const
{
    return text(Texts::newPatientOfferLabel) + u' ' + m_typedText.simplified();
}

void createRegularTaskView::newPatientOffer_clickHandler()
{
    const QStringList words = m_typedText.simplified().split(u' ', Qt::SkipEmptyParts);
    const auto task = OrvantaMobileDoctorService_Task::create();
    task->set_patient_lname(words.value(0));
    task->set_patient_fname(words.value(1));
    task->set_patient_sname(words.mid(2).join(u' '));
    task->set_patient_phone(QString());
    PrimaryTask::set_task(task);
    stack().push(Screen::addPrimaryPatientView);
}

void createRegularTaskView::createRegularTaskView_showHandler()
{
    presetTimesAndRoom();
}

void createRegularTaskView::setTypedText(const QString& text)
{
    if (text == m_typedText)
        return;
    m_typedText = text;
    // An edit reopens a list that Back had closed; this must be set before the visibility signal
    // below, whose listeners read it.
    m_listDismissed = false;
    emit patientsComboBoxTextChanged();
    emit patientsShownItemsChanged();
    emit patientsListVisibleChanged();
}

void createRegularTaskView::setColor(int color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit patientsComboBoxColorChanged();
}

void createRegularTaskView::setPatientsSelectedIndex(int index)
{
    if (index == m_patientIndex)
        return;
    m_patientIndex = index;
    emit patientsSelectedIndexChanged();
    emit patientsListVisibleChanged();
    patientsComboBox_changeHandler();
}

void createRegularTaskView::patientsComboBox_textEdited(const QString& text)
{
    // Taken before setTypedText overwrites it, since the deletion test needs both texts.
    const QString before = m_typedText;
    setTypedText(text);
    if (!isPureDeletion(before, text))
        patientsComboBox_textInputHandler();
    // The choice survives only while the text is exactly the chosen name; one changed letter drops
    // it, and an emptied box goes back to nothing selected.
    const auto chosen = chosenPatient();
    if (chosen && chosen->patient_fio().toString() == text)
        return;
    setPatientsSelectedIndex(text.isEmpty() ? NOTHING_SELECTED : CUSTOM_SELECTED_ITEM);
}

void createRegularTaskView::patientsComboBox_textInputHandler()
{
    setColor(COLOR_NOT_CHOSEN);
    // Each search raises the serial, which makes the answers to all earlier ones stale.
    if (m_typedText.size() >= SEARCH_MIN_LENGTH)
        callGetLazyPatients(m_typedText.toLower(), ++m_searchSerial);
}

void createRegularTaskView::patientsComboBox_pickShownItem(int row)
{
    const QVariantList shown = patientsShownItems();
    if (row < 0 || row >= shown.size())
        return;
    // Read from the copy made above, because setTypedText changes which rows patientsShownItems
    // would return.
    const int index = shown[row].toMap().value(QStringLiteral("index")).toInt();
    setTypedText(m_patients[index]->patient_fio().toString());
    setPatientsSelectedIndex(index);
}

void createRegularTaskView::patientsComboBox_changeHandler()
{
    const bool none = m_patientIndex == NOTHING_SELECTED || m_patientIndex == CUSTOM_SELECTED_ITEM;
    setColor(none ? COLOR_NOT_CHOSEN : COLOR_CHOSEN);
}

void createRegularTaskView::searchAnswered(quint64 serial,
                                           const RecordList<OrvantaMobileDoctorService_LazyPatient>& result)
{
    if (serial != m_searchSerial)
        return;
    m_answeredSerial = serial;
    getLazyPatientsResult_resultHandler(result);
}

void createRegularTaskView::getLazyPatientsResult_resultHandler(
    const RecordList<OrvantaMobileDoctorService_LazyPatient>& result)
{
    const auto chosen = chosenPatient();
    QList<OrvantaMobileDoctorService_LazyPatientPtr> hits;
    hits.reserve(result.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (auto hit = result.at(i))
            hits << hit;
    }
    m_patients = hits;
    emit patientCollectionChanged();
    emit patientsShownItemsChanged();
    emit patientsListVisibleChanged();

    // A hit chosen from the earlier list stays chosen when the new list still has that patient.
    int index = m_patientIndex;
    if (chosen) {
        index = CUSTOM_SELECTED_ITEM;
        for (int i = 0; i < m_patients.size(); ++i) {
            if (m_patients[i]->patient_id() == chosen->patient_id()) {
                index = i;
                break;
            }
        }
    }
    setPatientsSelectedIndex(index);
}

void createRegularTaskView::createtaskButton_clickHandler()
{
    if (isSending() || continueAfterDoubt())
        return;
    setNotice(Notice::None);
    const auto patient = chosenPatient();
    if (!patient) {
        if (!m_patientMissing) {
            m_patientMissing = true;
            emit patientHintChanged();
        }
        emit scrollToTopRequested();
        moveFocus(Control::PatientsBox);
        setColor(COLOR_NOT_CHOSEN);
        return;
    }
    if (!testRoom())
        return;
    const QVariant workplace = chosenWorkplaceId();
    if (!workplace.isValid())
        return;
    const auto task = newTaskRecord();
    fillTask(task, patient->patient_id(), workplace);
    send(task);
}

void createRegularTaskView::homeButton_clickHandler()
{
    stack().push(Screen::addtaskView);
}

OrvantaMobileDoctorService_TaskPtr createRegularTaskView::newTaskRecord()
{
    return OrvantaMobileDoctorService_Task::create();
}

void createRegularTaskView::callGetLazyPatients(const QString& searchText, quint64 serial)
{
    auto* responder = new Responder<OrvantaMobileDoctorService::LazyPatients>(this);
    responder->onResult(this, [this, responder, serial](const OrvantaMobileDoctorService::LazyPatients& hits) {
        responder->deleteLater();
        searchAnswered(serial, hits);
    });
    // A failed search changes nothing: the hits stay, the next character searches again.
    connect(responder, &CallResponder::fault, responder, &QObject::deleteLater);
    getLazyPatientsResult = responder;
    responder->handle(orvantaMobileDoctorService->getLazyPatients(searchText));
}

}  // namespace orvanta
