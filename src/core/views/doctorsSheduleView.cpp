/*
 * Drives the day schedule screen: it asks the server for one date's entries, shows them through
 * the list model, and leads on to other days, an entry, the settings or the login screen. The
 * shown date is held in ShowDate, so a move to another day writes it there first and getData()
 * reads it back. A load runs from getData() to the result or the fault handler; a fault without an
 * answer falls back on the copy in KeptDays and plans a retry. While signInPending() holds,
 * loadWithoutSignIn() takes the place of the server call. Beside an opened screen, moves go
 * through leaveOpened(), which may refuse them or hold them back until the doctor decides.
 */
#include "doctorsSheduleView.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/OrvantaDate.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "configurations/ConstantSettings.h"
#include "services/ipClass.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/RemotingChannel.h"
#include "statics/KeptDays.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/FaultMeaning.h"
#include "views/ScreenStack.h"
#include "views/doctorssheduleview/DayAhead.h"
#include "views/loginView.h"

#include <QGuiApplication>
#include <QLocale>
#include <QNetworkInformation>

namespace orvanta {

namespace {

// Returned by reference so that setReadAheadForTests() writes the same flag that startReadAhead()
// reads; it is shared by all schedules of the process.
bool& readAheadOn()
{
    static bool on = true;
    return on;
}

QStringList& deviceGestures()
{
    // A desktop has no gesture list of its own; its mouse drag stands in for the swipe.
    static QStringList gestures{QStringLiteral("swipe")};
    return gestures;
}

// Keeps the date and drops the time: 3 May 14:20 becomes 3 May 00:00.
QDateTime atMidnight(const QDateTime& d)
{
    return TimeOfDay::local(d.date(), QTime(0, 0));
}

// With no language set, QLocale() gives the application's default locale.
QLocale interfaceLocale()
{
    const QVariant code = Setting::locale();
    return code.isValid() ? QLocale(code.toString()) : QLocale();
}

}  // namespace

doctorsSheduleView::doctorsSheduleView(ScreenStack& stack) : ScreenController(stack, Screen::doctorsSheduleView)
{
    orvantaMobileDoctorService = new OrvantaMobileDoctorService(this);
    connect(Localizer::instance(), &Localizer::localeChanged, this, [this] {
        emit showDateTextChanged();
        emit daySummaryChanged();
        m_model.retranslate();
        updateNow();
    });
    connect(ConstantSettings::notifier(), &HolderNotifier::changed, this, &doctorsSheduleView::showDateTextChanged);
    connect(LoggedUser::notifier(), &HolderNotifier::changed, this, &doctorsSheduleView::doctorNameChanged);
    // The time line moves on by the minute; a clock set by hand moves it at once.
    m_nowTimer.setInterval(30 * 1000);
    // The timer is not started here: updateNow() starts it when today is shown and stops it
    // otherwise. With a tick every 30 seconds the line trails the clock by about half a minute at
    // most.
    connect(&m_nowTimer, &QTimer::timeout, this, &doctorsSheduleView::updateNow);
    connect(Clock::notifier(), &ClockNotifier::moved, this, &doctorsSheduleView::updateNow);
    m_cancelTimer.setSingleShot(true);
    m_cancelTimer.setInterval(CANCEL_LOAD_AFTER_MS);
    connect(&m_cancelTimer, &QTimer::timeout, this, [this] { offerCancel(true); });
    // The entry held in Task decides which row counts as opened, so a change there moves the mark
    // in a side list.
    connect(Task::notifier(), &HolderNotifier::changed, this, &doctorsSheduleView::updateOpenedRow);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { application_stateHandler(state); });
    m_retryTimer.setSingleShot(true);
    // A schedule under another screen waits: the one on top reads the day.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (isTop())
            getData();
    });
    // Without a backend that reports reachability there is no instance to connect to, and the
    // retry timer alone brings the schedule back.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability r) {
                    if (r == QNetworkInformation::Reachability::Online)
                        network_backHandler();
                });
    // This already starts the first load, so the timers and connections above have to be set up
    // before it.
    doctorSheduleView_creationCompleteHandler();
}

doctorsSheduleView::~doctorsSheduleView() = default;

QDateTime doctorsSheduleView::showDate() const
{
    return ShowDate::date();
}

void doctorsSheduleView::setShowDate(const QDateTime& date)
{
    if (m_beside && date.date() != ShowDate::date().date()) {
        // The opened screen goes, and the schedule alone shows the new day.
        const QDateTime day = atMidnight(date);
        // The day is captured by value because leaveOpened() may keep this move in m_refusedMove
        // and run it long after this call has returned.
        const bool moved = leaveOpened([this, day] {
            ShowDate::setDate(day);
            stack().push(Screen::doctorsSheduleView);
        });
        if (!moved) {
            // The calendar's wheels go back to the day that stays, and the reason is in view.
            setCallouts(false, false);
            emit showDateChanged();
        }
        return;
    }
    // Both this comparison and rememberShown() need the old date, so they come before setDate().
    // getData() calls rememberShown() again, which then finds the state already kept and leaves
    // it.
    if (date.date() != ShowDate::date().date())
        m_scrollOnLoad = true;
    rememberShown();
    ShowDate::setDate(atMidnight(date));
    getData();
    emit showDateChanged();
    emit showDateTextChanged();
}

QString doctorsSheduleView::showDateText() const
{
    return OrvantaDate::dateToOrvantaDateStringWithDayName(ShowDate::date());
}

// Empty parts are left out before joining, so a missing one leaves no doubled space.
QString doctorsSheduleView::doctorName() const
{
    QStringList parts;
    for (const QVariant& v : {LoggedUser::user_lname(), LoggedUser::user_fname(), LoggedUser::user_sname()}) {
        if (!v.toString().isEmpty())
            parts << v.toString();
    }
    return parts.join(u' ');
}

// Loading wins over failed: a reload after a failure can have both flags set, because
// showLoading() carries the error flag over.
QString doctorsSheduleView::viewState() const
{
    if (m_biVisible)
        return STATE_LOADING;
    return m_errorContainerVisible ? STATE_FAILED : STATE_SHOWN;
}

QString doctorsSheduleView::scheduleText(const char* key)
{
    return Localizer::text(screenTextBundle(Screen::doctorsSheduleView), key);
}

// Pressing the button sets the date to now, which amounts to a reload when today is already shown;
// the label follows that.
QString doctorsSheduleView::setNowDateLabel() const
{
    return text(m_todayShown ? Texts::refreshButtonLabel : Texts::setNowDateLabel);
}

// Some locales write month names in lower case, so the first letter is raised for use as a
// heading. The check for an empty name guards at(0), which needs at least one character.
QStringList doctorsSheduleView::monthNames() const
{
    const QLocale locale = interfaceLocale();
    QStringList names;
    for (int m = 1; m <= 12; ++m) {
        QString name = locale.standaloneMonthName(m, QLocale::LongFormat);
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        names << name;
    }
    return names;
}

// Five years either way of today, stretched to reach the shown year: with today in 2025 and 2031
// shown, the list runs from 2020 to 2031.
QList<int> doctorsSheduleView::spinnerYears() const
{
    const int today = Clock::today().year();
    const int shown = ShowDate::date().date().year();
    QList<int> years;
    for (int y = std::min(today - 5, shown); y <= std::max(today + 5, shown); ++y)
        years << y;
    return years;
}

// The first of the month is built to check year and month and to learn the month's length: day 31
// in February 2023 becomes 28, and day 0 becomes 1. A month such as 13 gives an invalid date,
// which calendarDateSpinner_changeHandler() ignores.
QDateTime doctorsSheduleView::spinnerDate(int year, int month, int day) const
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    return TimeOfDay::local(QDate(year, month, std::clamp(day, 1, first.daysInMonth())), QTime(0, 0));
}

QStringList doctorsSheduleView::supportedGestures()
{
    return deviceGestures();
}

void doctorsSheduleView::setSupportedGesturesForTests(const QStringList& gestures)
{
    deviceGestures() = gestures;
}

// The three flags change together before their one signal goes out, so a binding never reads a
// half-changed state.
void doctorsSheduleView::setDisplay(bool bi, bool contentEnabled, bool error)
{
    if (bi == m_biVisible && contentEnabled == m_viewContentEnabled && error == m_errorContainerVisible)
        return;
    m_biVisible = bi;
    m_viewContentEnabled = contentEnabled;
    m_errorContainerVisible = error;
    emit displayChanged();
}

void doctorsSheduleView::setCallouts(bool calendar, bool service)
{
    if (calendar == m_calendarOpen && service == m_serviceOpen)
        return;
    m_calendarOpen = calendar;
    m_serviceOpen = service;
    emit calloutsChanged();
}

// Runs only when a load begins or is given up, so m_todayShown stays true past midnight.
// application_stateHandler() relies on that to see that today was left open, while updateNow()
// compares the date again for itself.
void doctorsSheduleView::updateToday()
{
    const bool todayShown = ShowDate::date().date() == Clock::today();
    if (todayShown != m_todayShown) {
        m_todayShown = todayShown;
        emit textsChanged();
    }
}

// An empty list with an invalid day stands for "no rows". The day is stored before
// updateOpenedRow() runs, because that compares it with the shown date.
void doctorsSheduleView::setList(const ListPtr& list, const QDate& day)
{
    m_listDay = day;
    m_model.setList(list);
    updateOpenedRow();
    emit staleTextChanged();
}

// Keeps the state before the first of several overlapping loads: after three quick swipes,
// cancelling goes back to the day shown before the first one, not to a day that never arrived.
// offerCancel(false) empties the record again.
void doctorsSheduleView::rememberShown()
{
    if (m_biVisible || m_beforeLoad.day.isValid())
        return;
    m_beforeLoad = {ShowDate::date(), m_model.list(), m_listDay, m_errorContainerVisible, m_summary, m_summaryKnown,
                    m_keptReadAt};
}

// Starts a load of the day in ShowDate and replaces one still under way. The answer arrives in one
// of the two getPatientsSheduleResult handlers, which end the loading state.
void doctorsSheduleView::getData()
{
    if (signInPending()) {
        loadWithoutSignIn();
        return;
    }
    ShowDate::setMidnightInPlace();
    updateToday();
    rememberShown();
    // Checked before showLoading() sets the flag: only a load begun while none is showing starts
    // the wait, so quick moves from day to day do not keep putting off the offer to cancel.
    if (!m_biVisible)
        m_cancelTimer.start();
    // Another day's rows never stand under this day's date, not even while it loads.
    if (m_listDay != ShowDate::date().date() && (m_model.list() || m_listDay.isValid()))
        setList({}, {});
    showLoading();
    // The old day's figures are not this day's.
    if (m_scrollOnLoad && m_summaryKnown) {
        // After a day has been read m_scrollOnLoad is false, so reloading that same day leaves its
        // figures in place until the new ones arrive.
        m_summaryKnown = false;
        m_summary = {};
        emit daySummaryChanged();
    }
    // A day with no rows shown that is kept is drawn at once while its call is out; a kept copy
    // shown stays readable while it is asked for again.
    if (!m_listDay.isValid()) {
        // The list day is invalid when there are no rows, which includes rows just removed above.
        // If the new day has no copy, the mark left by the former day's copy is taken away, or the
        // empty list would still be labelled as kept.
        if (const auto kept = KeptDays::day(ShowDate::date().date()))
            showKept(*kept);
        else if (std::exchange(m_keptReadAt, {}).isValid())
            emit keptCopyChanged();
    }
    // Takes back part of showLoading(), which has just disabled the content: the copy's rows can
    // be read and opened while the call is out, and an earlier error panel goes.
    if (keptCopyShown())
        setDisplay(true, true, false);

    // The doctor's own call goes first: what is read ahead for the day left is dropped.
    stopReadAhead();
    // The disconnect works at once, whereas deleteLater() waits for the event loop; without it a
    // late answer for the former day could still reach the handlers and be stored under the new
    // date.
    if (getPatientsSheduleResult) {
        getPatientsSheduleResult->disconnect(this);
        getPatientsSheduleResult->deleteLater();
    }
    getPatientsSheduleResult = new Responder<OrvantaMobileDoctorService::TaskPatients>(this);
    getPatientsSheduleResult->onResult(this, &doctorsSheduleView::getPatientsSheduleResult_resultHandler);
    getPatientsSheduleResult->onFault(this, &doctorsSheduleView::getPatientsSheduleResult_faultHandler);
    // The sign-in may have sent this very call already, with the rooms.
    const QVariantList day = DayAhead::arguments();
    // A new request is sent only if take() returns false. The responder has its handlers by then,
    // so an early call and a new one end in the same place.
    if (!DayAhead::take(orvantaMobileDoctorService->gatewayUrl(), day, getPatientsSheduleResult))
        getPatientsSheduleResult->handle(
            orvantaMobileDoctorService->getPatientsShedule(day[0], day[1], day[2], day[3]));
}

// The error flag is carried over, so after a failure the panel stays until the answer decides,
// unless getData() clears it for a kept copy.
void doctorsSheduleView::showLoading()
{
    setDisplay(true, false, m_errorContainerVisible);
}

void doctorsSheduleView::hideLoading()
{
    setDisplay(false, true, m_errorContainerVisible);
}

void doctorsSheduleView::showError()
{
    // The rows of this day that stay are read and opened as before; swipes go on working.
    setDisplay(false, true, true);
}

void doctorsSheduleView::hideError()
{
    setDisplay(m_biVisible, m_viewContentEnabled, false);
}

bool doctorsSheduleView::backRequested()
{
    setCallouts(false, false);
    return true;
}

void doctorsSheduleView::doctorSheduleView_creationCompleteHandler()
{
    getData();
    const bool swipe = supportedGestures().contains(QStringLiteral("swipe"));
    if (swipe != m_swipeEnabled) {
        m_swipeEnabled = swipe;
        emit swipeEnabledChanged();
    }
}

void doctorsSheduleView::swipe_eventHandler(int offsetX, int offsetY)
{
    Q_UNUSED(offsetY);
    if (!m_swipeEnabled)
        return;
    // Any other offset, such as 0 for a vertical swipe, changes nothing.
    if (offsetX == 1)
        setShowDate(ShowDate::date().addDays(-1));
    else if (offsetX == -1)
        setShowDate(ShowDate::date().addDays(1));
}

void doctorsSheduleView::tasksList_changeHandler(int index)
{
    if (index != m_selectedIndex) {
        m_selectedIndex = index;
        emit selectedIndexChanged();
    }
    // The selection above is announced even where the index has no entry; nothing is opened then.
    const auto entry = m_model.entryAt(index);
    if (!entry)
        return;
    // Booking needs the server's word that the slot is still free; the bar says so.
    if (keptCopyShown() && entry->is_plus_object() != 1)
        return;
    // The entry goes into Task before the push, so that the new screen finds it there. Both steps
    // sit inside the move: if it is refused, the selected entry, and with it the marked row, stays
    // that of the screen still open.
    const auto open = [this, entry] {
        Task::set_selectedItem(entry);
        stack().push(entry->is_plus_object() == 1 ? Screen::detailedSheduleView : Screen::addtaskView);
    };
    if (m_beside)
        leaveOpened(open);
    else
        open();
}

void doctorsSheduleView::calendarDateSpinner_changeHandler(const QDateTime& date)
{
    // Wheels that come back to the day shown change nothing: loading it again would only flicker.
    if (date.isValid() && date.date() != ShowDate::date().date())
        setShowDate(date);
}

void doctorsSheduleView::setNowDate_clickHandler()
{
    setCallouts(m_calendarOpen, false);
    setShowDate(Clock::now());
}

void doctorsSheduleView::refreshButton_clickHandler()
{
    getData();
    setCallouts(m_calendarOpen, false);
}

// A pull during a load is ignored, since getData() would drop the request under way and send
// another.
void doctorsSheduleView::tasksList_pullHandler()
{
    if (!m_biVisible)
        getData();
}

void doctorsSheduleView::todayButton_clickHandler()
{
    setCallouts(false, false);
    // With today already shown, setShowDate() does not ask for a scroll after the load, so it is
    // requested here. Coming from another day, the result handler does it once the rows are in.
    if (m_todayShown)
        emit scrollToNowRequested();
    setShowDate(Clock::now());
}

void doctorsSheduleView::application_stateHandler(int state)
{
    if (state != Qt::ApplicationActive) {
        // Going to the background may pass through several states; only the first sets the time,
        // so the whole absence is measured.
        if (!m_wentAway.isValid())
            m_wentAway = Clock::now();
        return;
    }
    const QDateTime away = std::exchange(m_wentAway, QDateTime());
    // After 119 seconds away nothing is read; from 120 on the day is loaded again. An activation
    // with no departure before it has an invalid time and ends here too.
    if (!away.isValid() || away.secsTo(Clock::now()) < RELOAD_AFTER_AWAY_SECONDS)
        return;
    // Today, left open over midnight, is the new today when the doctor comes back; beside an
    // opened screen the day stays that screen's.
    if (m_todayShown && !m_beside && ShowDate::date().date() != Clock::today())
        setShowDate(Clock::now());
    else
        getData();
}

void doctorsSheduleView::reloadButton_clickHandler()
{
    getData();
}

void doctorsSheduleView::settingsButton_clickHandler()
{
    const auto open = [this] {
        const QVariant state = QStringLiteral("inloginState");
        if (SettingState::currentState() != state)
            SettingState::set_currentState(state);
        stack().push(Screen::settingsView);
    };
    // The move may be refused and the schedule stay, so its callouts are closed first and do not
    // cover the notice.
    if (m_beside) {
        setCallouts(false, false);
        leaveOpened(open);
    } else {
        open();
    }
}

void doctorsSheduleView::logoutButton_clickHandler()
{
    const auto signOut = [this] {
        // The server ends the installation's sign-in at once, instead of letting it run its 12
        // hours.
        RemotingChannel::instance().sendLogout(ipClass::endpointhost());
        LoggedUser::logOut();
        // ShowDate outlives this screen, so the day last viewed would otherwise remain set after
        // signing out.
        ShowDate::setDate(Clock::now());
        stack().returnToFirst();
    };
    if (m_beside) {
        setCallouts(false, false);
        leaveOpened(signOut);
    } else {
        signOut();
    }
}

// The two callouts exclude each other: opening one closes the other, and a second press closes its
// own.
void doctorsSheduleView::calendarButton_clickHandler()
{
    setCallouts(!m_calendarOpen, false);
}

void doctorsSheduleView::serviceButton_clickHandler()
{
    setCallouts(false, !m_serviceOpen);
}

void doctorsSheduleView::callout_closeHandler()
{
    setCallouts(false, false);
}

void doctorsSheduleView::getPatientsSheduleResult_resultHandler(
    const RecordList<OrvantaMobileDoctorService_TaskPatient>& result)
{
    // This also empties m_beforeLoad. Left filled, it would stop the next load from remembering
    // what the screen shows now.
    offerCancel(false);
    hideLoading();
    hideError();
    const ListPtr& list = result.list();
    // Only the current load has a responder connected: the answer is of the shown day.
    KeptDays::keepDay(ShowDate::date().date(), list);
    m_retryTimer.stop();
    // With the delay back at zero, the next unanswered load starts again from the shortest wait.
    m_retryDelayMs = 0;
    if (std::exchange(m_keptReadAt, {}).isValid())
        emit keptCopyChanged();
    m_readAt = Clock::now();
    setList(list, ShowDate::date().date());
    m_summary = DayAtAGlance::summarize(list, dayEndMinutes());
    m_summaryKnown = true;
    emit daySummaryChanged();
    // Needs the new list in the model, since the line's place is worked out from it, and comes
    // before the scroll request, which is about that line.
    updateNow();
    // exchange() runs first, so the flag is cleared whichever day is shown, and later reloads of
    // this day leave the scroll position alone.
    if (std::exchange(m_scrollOnLoad, false) && m_todayShown)
        emit scrollToNowRequested();
    startReadAhead();
}

void doctorsSheduleView::setReadAheadForTests(bool on)
{
    readAheadOn() = on;
}

// Queues the neighbours of the shown day, the next one first. Each successful load builds the
// queue anew, so days left over from the former one are dropped.
void doctorsSheduleView::startReadAhead()
{
    stopReadAhead();
    if (!readAheadOn() || !KeptDays::isOpen())
        return;
    const QDate shown = ShowDate::date().date();
    const QDate today = Clock::today();
    for (const QDate& day : {shown.addDays(1), shown.addDays(-1)}) {
        // The range of days worth keeping is counted from today, not from the shown day, so at its
        // edge only one neighbour may qualify, and far outside it none.
        if (day < today.addDays(-KeptDays::DAYS_BACK) || day > today.addDays(KeptDays::DAYS_AHEAD))
            continue;
        // Read a moment ago (the day just left, say): nothing new to learn.
        const auto kept = KeptDays::day(day);
        if (kept && kept->readAt.secsTo(Clock::now()) < RELOAD_AFTER_AWAY_SECONDS)
            continue;
        m_aheadDays << day;
    }
    // The zero timer lets the result handler return before another call is made, and having this
    // screen as its context drops it if the screen is deleted first.
    if (!m_aheadDays.isEmpty())
        QTimer::singleShot(0, this, &doctorsSheduleView::readAheadNext);
}

void doctorsSheduleView::readAheadNext()
{
    // A token means a call is still out; its result handler comes back here for the next day,
    // which keeps the reads one at a time.
    if (m_aheadToken)
        return;
    // Under another screen, or with a load of the doctor's out, nothing more is read ahead.
    if (m_aheadDays.isEmpty() || !isTop() || m_biVisible || signInPending()) {
        m_aheadDays.clear();
        return;
    }
    const QDate day = m_aheadDays.takeFirst();
    if (!m_aheadResult) {
        m_aheadResult = new Responder<OrvantaMobileDoctorService::TaskPatients>(this);
        m_aheadResult->onResult(this, [this](const OrvantaMobileDoctorService::TaskPatients& result) {
            if (const QDate day = m_aheadToken ? m_aheadToken->property("day").toDate() : QDate(); day.isValid())
                KeptDays::keepDay(day, result.list());
            // Cleared before the next round, or the check at the top of readAheadNext() would stop
            // it.
            m_aheadToken = nullptr;
            readAheadNext();
        });
        m_aheadResult->onFault(this, [this] {
            // One failed read ends the batch; neighbours are queued again after the next
            // successful load.
            m_aheadToken = nullptr;
            m_aheadDays.clear();
        });
    }
    const auto call = orvantaMobileDoctorService->getPatientsShedule(
        LoggedUser::user_id(), ToolsForFirebird::dateToFirebirdDateString(QDateTime(day, QTime(0, 0))),
        Setting::startworktime(), Setting::endworktime());
    // One responder serves all these calls, so the day travels on the token instead. Both are set
    // before handle(), because the result handler reads them to know which day to store.
    m_aheadToken = call.token();
    m_aheadToken->setProperty("day", day);
    m_aheadResult->handle(call);
}

// The QPointer turns null when its token is deleted, so readAheadNext() can send again. With no
// call out this deletes a null pointer, which does nothing.
void doctorsSheduleView::stopReadAhead()
{
    m_aheadDays.clear();
    // Deleting the token aborts its call: it does not hold up the doctor's own.
    delete m_aheadToken.data();
}

std::optional<int> doctorsSheduleView::dayEndMinutes() const
{
    return DayAtAGlance::minutesOf(Setting::endworktime());
}

void doctorsSheduleView::updateNow()
{
    const int before = m_model.nowMark().row;
    const QDateTime now = Clock::now();
    const bool today = m_todayShown && ShowDate::date().date() == now.date();
    // The time is passed as minutes since midnight: 10:42 gives 10 * 60 + 42 = 642. On any other
    // day an empty mark removes the line.
    if (today)
        m_model.setNowMark(
            DayAtAGlance::nowMark(m_model.list(), now.time().hour() * 60 + now.time().minute(), dayEndMinutes()));
    else
        m_model.setNowMark({});
    // The timer is touched only when its state has to change; calling start() at every tick or
    // clock move would begin its interval afresh.
    if (today != m_nowTimer.isActive())
        today ? m_nowTimer.start() : m_nowTimer.stop();
    const QString nowText = m_model.nowMark().row < 0
        ? QString()
        : text(Texts::nowLineAccessible).arg(interfaceLocale().toString(now.time(), QStringLiteral("H:mm")));
    // The text holds hours and minutes only, so of the two ticks in a minute usually just one
    // leads to a signal.
    if (m_model.nowMark().row != before || nowText != m_nowText) {
        m_nowText = nowText;
        emit nowChanged();
    }
}

QString doctorsSheduleView::daySummaryText() const
{
    if (!m_summaryKnown)
        return {};
    QStringList parts{text(Texts::daySummaryAppointments, m_summary.appointments)};
    if (m_summary.firstVisits > 0)
        parts << text(Texts::daySummaryFirstVisits, m_summary.firstVisits);
    // 195 free minutes become 3 h 15 min and 120 become 2 h; 45 and also 0 take the last branch
    // and are given in minutes alone.
    const int h = m_summary.freeMinutes / 60;
    const int m = m_summary.freeMinutes % 60;
    QString free;
    if (h > 0 && m > 0)
        free = text(Texts::daySummaryFreeHoursMinutes).arg(h).arg(m);
    else if (h > 0)
        free = text(Texts::daySummaryFreeHours).arg(h);
    else
        free = text(Texts::daySummaryFreeMinutes).arg(m);
    parts << free;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Ends a load that failed. Without an answer it plans a retry and prefers the kept copy to the
// error panel; when the server did reply, the panel is shown and no retry is planned.
void doctorsSheduleView::getPatientsSheduleResult_faultHandler(const Fault& fault)
{
    offerCancel(false);
    // A refusal or an answer of its own is the server speaking, and is shown as such.
    if (FaultMeaning::noAnswer(fault)) {
        scheduleRetry();
        // The day's copy stands in, marked: also for rows of this day read earlier in this run,
        // which the copy holds as they were read.
        const auto kept = keptCopyShown() ? std::nullopt : KeptDays::day(ShowDate::date().date());
        // If a copy is on view already, kept is empty and the rows are not set again; the check
        // below then covers both the copy just shown and the earlier one.
        if (kept)
            showKept(*kept);
        if (keptCopyShown()) {
            hideLoading();
            hideError();
            return;
        }
    } else {
        // The server answered: no point asking again by itself, and its word stands, not a copy
        // of what it said before.
        m_retryTimer.stop();
        m_retryDelayMs = 0;
        // Only rows marked as a copy are removed. Rows that came from the server earlier stay
        // under the error panel, with staleText() giving their time.
        if (std::exchange(m_keptReadAt, {}).isValid()) {
            setList({}, {});
            emit keptCopyChanged();
        }
    }
    showError();
    // staleText() depends on the error flag, whose own signal is displayChanged(), so this one has
    // to be sent as well.
    emit staleTextChanged();
}

void doctorsSheduleView::offerCancel(bool offered)
{
    // The clean-up comes before the early return because a load often ends before its cancel was
    // ever offered; the timer and the remembered state must go then too.
    if (!offered) {
        m_cancelTimer.stop();
        m_beforeLoad = {};
    }
    if (offered == m_cancelOffered)
        return;
    m_cancelOffered = offered;
    emit displayChanged();
}

QString doctorsSheduleView::staleText() const
{
    if (!m_errorContainerVisible || !m_listDay.isValid() || m_listDay != ShowDate::date().date() || !m_readAt.isValid())
        return {};
    return text(Texts::tasksListReadAt).arg(interfaceLocale().toString(m_readAt.time(), QStringLiteral("H:mm")));
}

void doctorsSheduleView::cancelLoadButton_clickHandler()
{
    if (!m_biVisible)
        return;
    // A copy is needed, since offerCancel(false) empties m_beforeLoad on the next line.
    const Shown before = m_beforeLoad;
    offerCancel(false);
    if (getPatientsSheduleResult) {
        getPatientsSheduleResult->disconnect(this);
        getPatientsSheduleResult->deleteLater();
        getPatientsSheduleResult = nullptr;
    }
    const bool dayBack = before.day.isValid() && before.day.date() != ShowDate::date().date();
    if (dayBack)
        ShowDate::setDate(before.day);
    // Rows that are still the remembered ones are left alone, so giving up a plain reload does not
    // reset the model.
    if (before.list != m_model.list() || before.listDay != m_listDay)
        setList(before.list, before.listDay);
    if (before.keptReadAt != m_keptReadAt) {
        m_keptReadAt = before.keptReadAt;
        emit keptCopyChanged();
    }
    m_summary = before.summary;
    m_summaryKnown = before.summaryKnown;
    m_scrollOnLoad = false;
    emit daySummaryChanged();
    updateToday();
    // Given up before the day was ever read, the screen says so and offers the reload.
    setDisplay(false, true, before.failed || !before.listDay.isValid());
    emit staleTextChanged();
    updateNow();
    // The date is announced last, when rows, figures and display are back, so whoever reads them
    // on this signal finds them all of the restored day.
    if (dayBack) {
        emit showDateChanged();
        emit showDateTextChanged();
    }
}

void doctorsSheduleView::setBeside(bool beside)
{
    m_beside = beside;
    if (beside)
        connect(&stack(), &ScreenStack::changed, this, [this] {
            // Once the stack has changed, the screen that the notice and the held move were about
            // may be gone, so both are dropped.
            m_refusedMove = {};
            setBesideNotice(BesideNotice::None);
            updateOpenedRow();
        });
    updateOpenedRow();
}

bool doctorsSheduleView::leaveOpened(std::function<void()> move)
{
    ScreenController* opened = stack().top();
    if (opened && opened != this) {
        // Waiting is tested before unsaved input because dropping the input would not end the
        // call. No move is kept in that case, whereas for unsaved input it is stored for
        // besideDiscard_clickHandler() to run.
        if (opened->awaitingServer()) {
            m_refusedMove = {};
            setBesideNotice(BesideNotice::Waiting);
            return false;
        }
        if (opened->hasUnsavedInput()) {
            m_refusedMove = std::move(move);
            setBesideNotice(BesideNotice::Unsaved);
            return false;
        }
    }
    setBesideNotice(BesideNotice::None);
    move();  // retires this schedule, which is deleted only once back in the event loop
    return true;
}

void doctorsSheduleView::besideDiscard_clickHandler()
{
    // Moved into a local first: a stack change during move() empties m_refusedMove, and a function
    // must not be destroyed while it runs.
    auto move = std::exchange(m_refusedMove, {});
    if (!move)
        return;
    ScreenController* opened = stack().top();
    if (opened && opened != this) {
        // The opened screen may have sent a call since the move was refused, so this is asked
        // again. The move has been taken out by now and is given up; the doctor has to ask for it
        // anew.
        if (opened->awaitingServer()) {
            setBesideNotice(BesideNotice::Waiting);
            return;
        }
        opened->discardInput();
    }
    setBesideNotice(BesideNotice::None);
    move();
}

void doctorsSheduleView::besideKeep_clickHandler()
{
    m_refusedMove = {};
    setBesideNotice(BesideNotice::None);
}

void doctorsSheduleView::setBesideNotice(BesideNotice notice)
{
    if (notice == m_besideNotice)
        return;
    m_besideNotice = notice;
    emit besideNoticeChanged();
}

QString doctorsSheduleView::besideNotice() const
{
    switch (m_besideNotice) {
    case BesideNotice::Waiting: return text(Texts::besideMoveWaiting);
    case BesideNotice::Unsaved: return text(Texts::besideMoveUnsaved);
    case BesideNotice::None: break;
    }
    return {};
}

void doctorsSheduleView::updateOpenedRow()
{
    int row = -1;
    const auto opened = m_beside ? Task::selectedItem() : OrvantaMobileDoctorService_TaskPatientPtr();
    if (opened && m_listDay == ShowDate::date().date()) {
        // Compared as text, so an id held as the number 5 in one record and as "5" in the other
        // still matches. The kind of entry is compared as well, so a free slot is not taken for an
        // appointment with equal fields. The search stops at the first match.
        const auto same = [](const QVariant& a, const QVariant& b) { return a.toString() == b.toString(); };
        for (int r = 0; r < m_model.rowCount() && row < 0; ++r) {
            const auto e = m_model.entryAt(r);
            // The side list reads the day itself: the opened entry is its own record, found by
            // what tells the entries of a day apart.
            if (e
                && (e == opened
                    || ((e->is_plus_object() == 1) == (opened->is_plus_object() == 1)
                        && same(e->task_id(), opened->task_id()) && same(e->task_startTime(), opened->task_startTime())
                        && same(e->task_endTime(), opened->task_endTime()))))
                row = r;
        }
    }
    if (row != m_openedRow) {
        m_openedRow = row;
        emit openedRowIndexChanged();
    }
}

void doctorsSheduleView::showKept(const KeptDays::Kept& kept)
{
    // This time doubles as the mark: keptCopyShown() is nothing but its validity. It is set before
    // the list, whose signals may lead readers to ask for it.
    m_keptReadAt = kept.readAt;
    m_readAt = kept.readAt;
    setList(kept.items, ShowDate::date().date());
    m_summary = DayAtAGlance::summarize(kept.items, dayEndMinutes());
    m_summaryKnown = true;
    emit daySummaryChanged();
    emit keptCopyChanged();
    updateNow();
}

// Stands in for a load while nobody is signed in: it shows the day's copy or an empty list and,
// from its second call on, has the login screen try the remembered sign-in again. m_signInAsked is
// not reset, so just the first call on this screen stops at showing.
void doctorsSheduleView::loadWithoutSignIn()
{
    ShowDate::setMidnightInPlace();
    updateToday();
    if (const auto kept = KeptDays::day(ShowDate::date().date())) {
        showKept(*kept);
    } else {
        setList({}, {});
        m_summary = {};
        m_summaryKnown = false;
        emit daySummaryChanged();
        if (std::exchange(m_keptReadAt, {}).isValid())
            emit keptCopyChanged();
    }
    // Opened because the sign-in just failed: the login screen says so, and the next try waits
    // its turn.
    if (!std::exchange(m_signInAsked, true)) {
        setDisplay(false, true, !keptCopyShown());
        return;
    }
    // Shown as loading but with the content enabled, so a kept day can be read during the sign-in.
    // The outcome comes back through signIn_faultHandler() or signIn_resultHandler(), not through
    // the service's responder.
    setDisplay(true, true, m_errorContainerVisible && !keptCopyShown());
    if (auto* login = qobject_cast<loginView*>(stack().first()))
        login->retryRememberedSignIn();
}

bool doctorsSheduleView::signInPending() const
{
    return KeptDays::isOpenToRead() && !LoggedUser::user_id().isValid();
}

// Keeps the attempts going: the retry timer runs getData(), which leads through
// loadWithoutSignIn() back to the login screen. The error panel appears only when there is no copy
// to show.
void doctorsSheduleView::signIn_faultHandler(const QString& reason)
{
    if (reason != m_signInText) {
        m_signInText = reason;
        emit signInChanged();
    }
    setDisplay(false, true, !keptCopyShown());
    scheduleRetry();
}

void doctorsSheduleView::signIn_resultHandler()
{
    m_retryTimer.stop();
    m_retryDelayMs = 0;
    m_signInText.clear();
    // Sent even if the text was empty before, because signInPending is announced through this
    // signal too.
    emit signInChanged();
    getData();
}

void doctorsSheduleView::signInRetryButton_clickHandler()
{
    // The delay itself is kept: if the wait was 10 seconds and this try fails as well, the next
    // one is 20.
    m_retryTimer.stop();
    getData();
}

// Doubles the wait up to the limit: 5, 10, 20, 40 and 80 seconds, then 120 each time, since 160 is
// over it.
void doctorsSheduleView::scheduleRetry()
{
    m_retryDelayMs = m_retryDelayMs == 0 ? RETRY_FIRST_MS : std::min(m_retryDelayMs * 2, RETRY_LONGEST_MS);
    m_retryTimer.start(m_retryDelayMs);
}

void doctorsSheduleView::network_backHandler()
{
    // A running timer means the last try got no answer; without one there is nothing to make up
    // for. Under another screen the timer is left running.
    if (!m_retryTimer.isActive() || !isTop())
        return;
    m_retryTimer.stop();
    getData();
}

QString doctorsSheduleView::keptCopyText() const
{
    if (!keptCopyShown())
        return {};
    const QLocale locale = interfaceLocale();
    const QString time = locale.toString(m_keptReadAt.time(), QStringLiteral("HH:mm"));
    // What counts is the day the copy was read, not the day it is about: read today, the time is
    // enough; read earlier, day and month are added.
    if (m_keptReadAt.date() == Clock::today())
        return text(Texts::keptCopyReadAt).arg(time);
    return text(Texts::keptCopyReadOn).arg(locale.toString(m_keptReadAt.date(), QStringLiteral("d MMMM")), time);
}

QString doctorsSheduleView::keptCopyReason() const
{
    return keptCopyShown() ? text(Texts::keptCopyReason) : QString();
}

}  // namespace orvanta
