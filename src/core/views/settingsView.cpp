/*
 * Fills the settings form from stored values each time the screen is shown, and writes most of it
 * back only on save. Showing reads the state first, because it decides whether rooms and working
 * hours are loaded at all; the room list then arrives later through the responder. Edits in
 * between change members only, and the setters signal only on a real change. The language, the
 * demonstration address and the kept-days switch are the exceptions, stored as soon as they are
 * used. Save, home and back leave by the same path, which also depends on that state.
 */
#include "settingsView.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/TimeOfDay.h"
#include "services/ipClass.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "statics/KeptDays.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "views/FaultMeaning.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"

namespace orvanta {

namespace {
struct Language {
    QString locale;
    QString label;  // the language's own name, readable whatever language is on
};

// A position in this list is the index that localeArray, localeLabels and the change handler
// share. Only the locale code is stored, so reordering the entries does not disturb a saved
// choice.
const QList<Language>& languages()
{
    static const QList<Language> list{
        {QStringLiteral("uk_UA"), QStringLiteral("Українська")},
        {QStringLiteral("ru_RU"), QStringLiteral("Русский")},
        {QStringLiteral("en_US"), QStringLiteral("English")},
    };
    return list;
}
}  // namespace

// The rooms already known to LoggedUser fill the list before any answer comes, though none is
// selected yet. The handlers are attached once here and serve both the request made on show and
// each retry.
settingsView::settingsView(ScreenStack& stack)
    : ScreenController(stack, Screen::settingsView), orvantaMobileDoctorService(new OrvantaMobileDoctorService(this)),
      getRoomsResult(new Responder<OrvantaMobileDoctorService::Rooms>(this)), m_rooms(LoggedUser::rooms())
{
    getRoomsResult->onResult(this, &settingsView::getRoomsResult_resultHandler);
    getRoomsResult->onFault(this, &settingsView::getRoomsResult_faultHandler);
}

settingsView::~settingsView() = default;

// The refusal is dropped only when the text really changes; setting the same text again leaves the
// error standing.
void settingsView::setServerAddressText(const QString& v)
{
    if (v == m_serverAddressText)
        return;
    m_serverAddressText = v;
    emit serverAddressTextChanged();
    setAddressProblem(ServerAddress::Problem::None);
}

void settingsView::setAddressProblem(ServerAddress::Problem problem)
{
    if (problem == m_addressProblem)
        return;
    m_addressProblem = problem;
    emit textsChanged();
}

// The problem is kept as a code and turned into text on each read, so the message follows the
// current language.
QString settingsView::serverAddressError() const
{
    if (m_addressProblem == ServerAddress::Problem::None)
        return QString();
    return Localizer::text("serverAddress", ServerAddress::reasonKey(m_addressProblem));
}

void settingsView::setIpConfigString(const QString& v)
{
    if (v != m_ipConfigString) {
        m_ipConfigString = v;
        emit ipConfigStringChanged();
    }
    // Outside the check on purpose: with "a" stored and "b" typed but not saved, showing the
    // screen again finds "a" unchanged, yet the field must still go back to "a".
    setServerAddressText(v);
}

QVariantList settingsView::localeArray()
{
    QVariantList items;
    for (const Language& l : languages())
        items << QVariantMap{{QStringLiteral("locale"), l.locale}, {QStringLiteral("label"), l.label}};
    return items;
}

QStringList settingsView::localeLabels()
{
    QStringList labels;
    for (const Language& l : languages())
        labels << l.label;
    return labels;
}

// Moves the selection only. Applying and storing the language is left to the change handler, so
// showing the screen can call this without side effects.
void settingsView::setLocaleIndex(int index)
{
    if (index == m_localeIndex)
        return;
    m_localeIndex = index;
    emit localeSelectedIndexChanged();
}

QStringList settingsView::roomLabels() const
{
    QStringList labels;
    labels.reserve(m_rooms.size());
    for (const auto& room : m_rooms)
        labels << roomLabel(room.data());
    return labels;
}

void settingsView::setRooms(const QList<OrvantaMobileDoctorService_RoomPtr>& rooms)
{
    m_rooms = rooms;
    emit roomsChanged();
    // A new list is new records: nothing in it is chosen until matched again.
    m_roomIndex = NOTHING_SELECTED;
    // Sent even if the index was already -1, unlike in setWorkRoomSelectedIndex.
    emit workRoomSelectedIndexChanged();
}

void settingsView::setWorkRoomSelectedIndex(int index)
{
    // With three rooms, 3 and -5 both become -1, so a stored index always fits the list.
    if (index < 0 || index >= m_rooms.size())
        index = NOTHING_SELECTED;
    if (index == m_roomIndex)
        return;
    m_roomIndex = index;
    emit workRoomSelectedIndexChanged();
}

QString settingsView::workRoomLabel() const
{
    return roomLabel(m_roomIndex >= 0 ? m_rooms.value(m_roomIndex).data() : nullptr);
}

QString settingsView::roomsLabelFunction(const QVariant& room)
{
    if (const auto r = recordCast<OrvantaMobileDoctorService_Room>(room.value<RecordPtr>()))
        return roomLabel(r.data());
    // From QML a room arrives as the record object itself.
    if (auto* o = dynamic_cast<Record*>(room.value<QObject*>());
        o && &o->kind() == &OrvantaMobileDoctorService_Room::staticKind())
        return roomLabel(static_cast<OrvantaMobileDoctorService_Room*>(o));
    return roomLabel(nullptr);
}

// Setting 8:30 over 8:30 returns before the edited flag is raised, so a spinner repeating its own
// value does not count as an edit when saving.
void settingsView::setStartWorkTime(int hours, int minutes)
{
    const QDateTime v = TimeOfDay::withTime(m_startWorkTime, hours, minutes);
    if (v == m_startWorkTime)
        return;
    m_startWorkTime = v;
    m_startWorkTimeEdited = true;
    emit workTimesChanged();
}

void settingsView::setEndWorkTime(int hours, int minutes)
{
    const QDateTime v = TimeOfDay::withTime(m_endWorkTime, hours, minutes);
    if (v == m_endWorkTime)
        return;
    m_endWorkTime = v;
    m_endWorkTimeEdited = true;
    emit workTimesChanged();
}

// The form is disabled while this is set, so both the result and the fault handler must clear it.
void settingsView::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void settingsView::settingsview_showHandler()
{
    const QString state = SettingState::currentState().toString();
    if (state != m_state) {
        m_state = state;
        emit currentStateChanged();
    }

    setIpConfigString(ipClass::serverIp());

    const QString locale = Setting::locale().toString();
    const auto& langs = languages();
    // A stored locale that is not in the list leaves the selection as it was, which is -1 on the
    // first show.
    for (int i = 0; i < langs.size(); ++i) {
        if (langs[i].locale == locale) {
            setLocaleIndex(i);
            break;
        }
    }

    if (m_state != STATE_LOGIN)
        return;
    setBusy(true);
    getRoomsResult->handle(orvantaMobileDoctorService->getRooms());
    // Each spinner gets its own reading, so the two never share one value.
    m_startWorkTime = TimeOfDay::fromText(Setting::startworktime().toString());
    m_endWorkTime = TimeOfDay::fromText(Setting::endworktime().toString());
    // Values just loaded are not edits; a flag left from an earlier visit would make save write
    // the spinner's value instead of the stored one.
    m_startWorkTimeEdited = false;
    m_endWorkTimeEdited = false;
    emit workTimesChanged();
}

// The list is left alone, so rooms known from before can still be chosen.
void settingsView::getRoomsResult_faultHandler(const Fault& fault)
{
    setBusy(false);
    m_roomsFaultText = FaultMeaning::of(fault).reason;
    emit roomsFaultChanged();
}

void settingsView::roomsRetryButton_clickHandler()
{
    if (m_busy)
        return;
    m_roomsFaultText.clear();
    emit roomsFaultChanged();
    setBusy(true);
    getRoomsResult->handle(orvantaMobileDoctorService->getRooms());
}

void settingsView::getRoomsResult_resultHandler(const RecordList<OrvantaMobileDoctorService_Room>& rooms)
{
    // Comes before the null check, so an empty answer also frees the form.
    setBusy(false);
    if (rooms.isNull())
        return;
    LoggedUser::setCabinets(rooms.list());
    KeptDays::keepRooms(rooms.list());
    setRooms(LoggedUser::rooms());

    // Must follow setRooms, which resets the selection and supplies the list this index is checked
    // against.
    setWorkRoomSelectedIndex(defaultRoomIndex(m_rooms));
}

void settingsView::localeDropDownList_changeHandler(int index)
{
    const auto& langs = languages();
    // A drop-down may report -1 for no choice, which would read outside the list.
    if (index < 0 || index >= langs.size())
        return;
    setLocaleIndex(index);
    Localizer::instance()->setLocaleChain(langs[index].locale);
    Setting::setLocale(langs[index].locale);
}

void settingsView::saveSettingsButton_clickHandler()
{
    // Parsed before anything is stored, so a refused address leaves every setting untouched.
    const ServerAddress address = ServerAddress::parse(m_serverAddressText);
    if (!address.ok()) {
        // Nothing is stored: the doctor stays to mend the address, the rest of the form as it is.
        setAddressProblem(address.problem);
        moveFocus(Control::ServerAddressInput);
        return;
    }
    ipClass::storeServerIpDirect(address.stored);
    if (m_state == STATE_LOGIN) {
        // No room chosen (the list has not come, failed, or lacks the stored room): the default
        // room the doctor had stays, rather than holding him on this screen.
        if (const auto room = m_roomIndex >= 0 ? m_rooms.value(m_roomIndex) : OrvantaMobileDoctorService_RoomPtr())
            Setting::setDefaultroomid(room->room_id());
        // A time the doctor did not touch keeps its value (in the J:NN form): read onto today it
        // may have moved past a clock change that skips it.
        const auto untouched = [](const QVariant& stored) {
            // Read onto a fixed day at noon instead of today. The text is written back rather than
            // skipped, so untouched times are also stored in toText's form.
            return TimeOfDay::toText(
                TimeOfDay::fromText(stored.toString(), QDateTime(QDate(2001, 1, 1), QTime(12, 0))));
        };
        // Each time follows its own flag: changing only the start still takes the end from the
        // store.
        Setting::setStartworktime(m_startWorkTimeEdited ? TimeOfDay::toText(m_startWorkTime)
                                                        : untouched(Setting::startworktime()));
        Setting::setEndworktime(m_endWorkTimeEdited ? TimeOfDay::toText(m_endWorkTime)
                                                    : untouched(Setting::endworktime()));
    }
    toHomeView();
}

void settingsView::toHomeView()
{
    if (m_state == STATE_LOGIN)
        stack().push(Screen::doctorsSheduleView);
    else
        stack().returnToFirst();
}

void settingsView::quellonModeButton_clickHandler()
{
    ipClass::setServerIp(ipClass::DEMO_IP);
    ipClass::storeServerIpDirect(ipClass::DEMO_IP);
    // Needed separately, since the setter below returns early when the field already holds this
    // text.
    setAddressProblem(ServerAddress::Problem::None);
    // Read back from the store, so the field shows what was kept.
    setIpConfigString(ipClass::storedServerIp().toString());
}

bool settingsView::keepDaysSwitchSelected() const
{
    return KeptDays::enabled();
}

void settingsView::setKeepDaysSwitchSelected(bool on)
{
    if (on == KeptDays::enabled())
        return;
    // Not held back for the save button: turning it off is the doctor asking for his days to go.
    KeptDays::setEnabled(on);
    // Without a signed-in user there are no days to open, and only the switch itself is stored.
    if (on && LoggedUser::user_id().isValid())
        KeptDays::open(LoggedUser::user_id());
    emit keepDaysSwitchSelectedChanged();
}

}  // namespace orvanta
