#pragma once
// The day schedule: the signed-in doctor's appointments and free slots of the shown date, moving
// from day to day, and the way into an entry, the settings and out.

#include "modules/IOrvantaModule.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/Fault.h"
#include "statics/KeptDays.h"
#include "valueObjects/Records.h"
#include "views/ScreenController.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

// clang-format off
#define ORVANTA_DOCTORSSHEDULEVIEW_TEXTS(P, K)                                                            \
    P(refreshButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "refreshButton.label"))                 \
    P(calendarButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "calendarButton.label"))               \
    P(serviceButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "serviceButton.label"))                 \
    P(settingsButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "settingsButton.label"))               \
    P(logoutButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "logoutButton.label"))                   \
    P(reloadButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "reloadButton.label"))                   \
    P(errorMessage, QT_TRANSLATE_NOOP("doctorsSheduleView", "errorContainer.message"))                    \
    P(emptyListText, QT_TRANSLATE_NOOP("doctorsSheduleView", "tasksList.empty"))                          \
    P(calendarTitle, QT_TRANSLATE_NOOP("doctorsSheduleView", "calendarDateSpinner.title"))                \
    P(todayButtonLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "todayButton.label"))                     \
    P(pullHintText, QT_TRANSLATE_NOOP("doctorsSheduleView", "tasksList.pullHint"))                        \
    P(releaseHintText, QT_TRANSLATE_NOOP("doctorsSheduleView", "tasksList.releaseHint"))                  \
    P(cancelLoadLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "cancelLoadButton.label"))                 \
    /* Why the rows take no press while the day loads, for a screen reader. */                            \
    P(loadingText, QT_TRANSLATE_NOOP("doctorsSheduleView", "tasksList.loading"))                          \
    P(besideDiscardLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "besideMove.discard"))                  \
    P(besideKeepLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "besideMove.keep"))                        \
    K(setNowDateLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "setNowDate.label"))                       \
    K(nowLineAccessible, QT_TRANSLATE_NOOP("doctorsSheduleView", "nowLine.accessible"))                   \
    K(daySummaryAppointments, QT_TRANSLATE_N_NOOP("doctorsSheduleView", "daySummary.appointments"))       \
    K(daySummaryFirstVisits, QT_TRANSLATE_N_NOOP("doctorsSheduleView", "daySummary.firstVisits"))         \
    K(daySummaryFreeHoursMinutes, QT_TRANSLATE_NOOP("doctorsSheduleView", "daySummary.freeHoursMinutes")) \
    K(daySummaryFreeHours, QT_TRANSLATE_NOOP("doctorsSheduleView", "daySummary.freeHours"))               \
    K(daySummaryFreeMinutes, QT_TRANSLATE_NOOP("doctorsSheduleView", "daySummary.freeMinutes"))           \
    K(tasksListReadAt, QT_TRANSLATE_NOOP("doctorsSheduleView", "tasksList.readAt"))                       \
    K(besideMoveWaiting, QT_TRANSLATE_NOOP("doctorsSheduleView", "besideMove.waiting"))                   \
    K(besideMoveUnsaved, QT_TRANSLATE_NOOP("doctorsSheduleView", "besideMove.unsaved"))                   \
    K(keptCopyReadAt, QT_TRANSLATE_NOOP("doctorsSheduleView", "keptCopy.readAt"))                         \
    K(keptCopyReadOn, QT_TRANSLATE_NOOP("doctorsSheduleView", "keptCopy.readOn"))                         \
    K(keptCopyReason, QT_TRANSLATE_NOOP("doctorsSheduleView", "keptCopy.reason"))                         \
    K(rowAccessibleNext, QT_TRANSLATE_NOOP("doctorsSheduleView", "row.accessible.next"))                  \
    K(rowAccessibleFrom, QT_TRANSLATE_NOOP("doctorsSheduleView", "row.accessible.from"))                  \
    K(rowAccessibleFree, QT_TRANSLATE_NOOP("doctorsSheduleView", "row.accessible.free"))                  \
    K(rowAccessibleFirstVisit, QT_TRANSLATE_NOOP("doctorsSheduleView", "row.accessible.firstVisit"))      \
    K(intervalMinutesLabel,                                                                               \
      QT_TRANSLATE_NOOP("doctorsSheduleView", "taskpatient_itemrenderer.task_interval_minutesLabel"))     \
    K(freeSlotLabel, QT_TRANSLATE_NOOP("doctorsSheduleView", "addtask_itemrenderer.getLabelString"))
// clang-format on

namespace orvanta {

class AsyncToken;
class OrvantaMobileDoctorService;

class doctorsSheduleView : public orvanta::ScreenController, public IOrvantaModule {
    Q_OBJECT
    QML_NAMED_ELEMENT(DoctorsSheduleViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::ScreenController, ORVANTA_DOCTORSSHEDULEVIEW_TEXTS)
    Q_PROPERTY(QDateTime showDate READ showDate WRITE setShowDate NOTIFY showDateChanged)
    // The shown date in the display form with its weekday, in the interface language.
    Q_PROPERTY(QString showDateText READ showDateText NOTIFY showDateTextChanged)
    Q_PROPERTY(QString doctorName READ doctorName NOTIFY doctorNameChanged)
    Q_PROPERTY(QObject* tasksModel READ tasksModel CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

    Q_PROPERTY(bool biVisible READ biVisible NOTIFY displayChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY displayChanged)
    Q_PROPERTY(bool viewContentEnabled READ viewContentEnabled NOTIFY displayChanged)
    // The error panel is part of the screen only while this holds.
    Q_PROPERTY(bool errorContainerVisible READ errorContainerVisible NOTIFY displayChanged)
    // "loading", "shown" or "failed".
    Q_PROPERTY(QString viewState READ viewState NOTIFY displayChanged)
    Q_PROPERTY(bool calendarCalloutOpen READ calendarCalloutOpen NOTIFY calloutsChanged)
    Q_PROPERTY(bool serviceCalloutOpen READ serviceCalloutOpen NOTIFY calloutsChanged)
    // Whether the list listens for swipes (the device reports the swipe gesture).
    Q_PROPERTY(bool swipeEnabled READ swipeEnabled NOTIFY swipeEnabledChanged)

    Q_PROPERTY(QString setNowDateLabel READ setNowDateLabel NOTIFY textsChanged)
    Q_PROPERTY(QStringList monthNames READ monthNames NOTIFY textsChanged)
    // The day at a glance: "7 appointments · 2 first visits · 3 h 15 min free"; empty until loaded.
    Q_PROPERTY(QString daySummaryText READ daySummaryText NOTIFY daySummaryChanged)
    Q_PROPERTY(int appointmentCount READ appointmentCount NOTIFY daySummaryChanged)
    Q_PROPERTY(int firstVisitCount READ firstVisitCount NOTIFY daySummaryChanged)
    Q_PROPERTY(int freeMinutes READ freeMinutes NOTIFY daySummaryChanged)
    Q_PROPERTY(bool todayShown READ todayShown NOTIFY textsChanged)
    // The row the current time line crosses while today is shown; -1 otherwise.
    Q_PROPERTY(int nowRowIndex READ nowRowIndex NOTIFY nowChanged)
    // "Now 10:42", read out with the row the line crosses; empty without a line.
    Q_PROPERTY(QString nowText READ nowText NOTIFY nowChanged)
    // Years the date spinner offers: around today, and always the shown one.
    Q_PROPERTY(QList<int> spinnerYears READ spinnerYears NOTIFY showDateChanged)
    // The rows are the day's kept copy (the server could not be reached, or its answer is still
    // on the way), marked "Offline · as read at 08:12"; booking, deletion and the card wait.
    Q_PROPERTY(bool keptCopyShown READ keptCopyShown NOTIFY keptCopyChanged)
    Q_PROPERTY(QString keptCopyText READ keptCopyText NOTIFY keptCopyChanged)
    Q_PROPERTY(QString keptCopyReason READ keptCopyReason NOTIFY keptCopyChanged)
    // Started with a remembered sign-in the server did not answer: the kept day is shown, nobody
    // is signed in, and the bar says why, with its retry (reloadButtonLabel).
    Q_PROPERTY(bool signInPending READ signInPending NOTIFY signInChanged)
    Q_PROPERTY(QString signInText READ signInText NOTIFY signInChanged)

    // A load that has gone unanswered for a while can be given up.
    Q_PROPERTY(bool cancelLoadVisible READ cancelLoadVisible NOTIFY displayChanged)
    // The rows a failed reload left in place, with the time they were read ("as read at 8:12");
    // "" while the rows are fresh or there are none.
    Q_PROPERTY(QString staleText READ staleText NOTIFY staleTextChanged)

    // Beside an opened screen: why a move asked here did not happen, "" for none; and whether
    // the doctor may drop his input there and go on.
    Q_PROPERTY(QString besideNotice READ besideNotice NOTIFY besideNoticeChanged)
    Q_PROPERTY(bool besideDiscardOffered READ besideDiscardOffered NOTIFY besideNoticeChanged)
    // The row of the entry opened beside, -1 for none (or when this is no side list).
    Q_PROPERTY(int openedRowIndex READ openedRowIndex NOTIFY openedRowIndexChanged)

public:
    static inline const QString STATE_LOADING = QStringLiteral("loading");
    static inline const QString STATE_SHOWN = QStringLiteral("shown");
    static inline const QString STATE_FAILED = QStringLiteral("failed");

    explicit doctorsSheduleView(ScreenStack& stack);
    ~doctorsSheduleView() override;

    QDateTime showDate() const;
    // Shows another day: midnight of it, held, loaded, then announced.
    void setShowDate(const QDateTime& date);
    QString showDateText() const;
    QString doctorName() const;
    TasksListModel* tasksModel() { return &m_model; }
    ListPtr tasks_dataprovider() const { return m_model.list(); }
    int selectedIndex() const { return m_selectedIndex; }

    bool biVisible() const { return m_biVisible; }
    bool loading() const { return m_biVisible; }
    bool viewContentEnabled() const { return m_viewContentEnabled; }
    bool errorContainerVisible() const { return m_errorContainerVisible; }
    QString viewState() const;
    bool calendarCalloutOpen() const { return m_calendarOpen; }
    bool serviceCalloutOpen() const { return m_serviceOpen; }
    bool swipeEnabled() const { return m_swipeEnabled; }

    QString setNowDateLabel() const;
    QStringList monthNames() const;
    QList<int> spinnerYears() const;
    QString daySummaryText() const;
    int appointmentCount() const { return m_summary.appointments; }
    int firstVisitCount() const { return m_summary.firstVisits; }
    int freeMinutes() const { return m_summary.freeMinutes; }
    bool todayShown() const { return m_todayShown; }
    int nowRowIndex() const { return m_model.nowMark().row; }
    QString nowText() const { return m_nowText; }
    bool keptCopyShown() const { return m_keptReadAt.isValid(); }
    QString keptCopyText() const;
    QString keptCopyReason() const;
    // While the server cannot be reached the day is asked for again by itself, waiting longer each
    // time, and at once when the system reports the network back.
    static constexpr int RETRY_FIRST_MS = 5 * 1000;
    static constexpr int RETRY_LONGEST_MS = 2 * 60 * 1000;
    // The wait before the next try; 0 while none is planned.
    int retryDelayMs() const { return m_retryTimer.isActive() ? m_retryDelayMs : 0; }
    // The system reports the network reachable again.
    void network_backHandler();

    bool signInPending() const;
    QString signInText() const { return signInPending() ? m_signInText : QString(); }
    // The login screen's word on the remembered sign-in tried again: the reason it failed; or
    // signed in (the day is then read as after any sign-in).
    void signIn_faultHandler(const QString& reason);
    void signIn_resultHandler();
    Q_INVOKABLE void signInRetryButton_clickHandler();

    // Once the shown day is in, the next day and the day before are read into the kept copy in
    // the background, one at a time, and only while the doctor has no call out here.
    static constexpr int READ_AHEAD_DAYS = 2;
    // Tests whose request counts stand for the doctor's own calls leave it out.
    static void setReadAheadForTests(bool on);

    // A load still unanswered after this long offers its cancel.
    static constexpr int CANCEL_LOAD_AFTER_MS = 3000;
    bool cancelLoadVisible() const { return m_cancelOffered; }
    QString staleText() const;

    // Set by the wide layout on the schedule it draws beside an opened screen: moving that
    // schedule to another day, or leaving for another entry, the settings or the login screen
    // from it, closes the opened screen first, and never while it holds unsaved input or waits
    // for a call that changes data.
    void setBeside(bool beside);
    bool beside() const { return m_beside; }
    QString besideNotice() const;
    bool besideDiscardOffered() const { return m_besideNotice == BesideNotice::Unsaved; }
    int openedRowIndex() const { return m_openedRow; }

    // Away for this long, the app reads the shown day again when it comes back to the foreground.
    static constexpr int RELOAD_AFTER_AWAY_SECONDS = 120;

    // The spinner's wheels as one date: the day is kept within the month (31 in April is 30).
    Q_INVOKABLE QDateTime spinnerDate(int year, int month, int day) const;

    // The gestures the device reports; tests stand in for a device without swipe.
    static QStringList supportedGestures();
    // A text of the schedule's bundle, for its rows and for a screen that shows what it kept.
    static QString scheduleText(const char* key);
    static void setSupportedGesturesForTests(const QStringList& gestures);

    // IOrvantaModule
    void getData() override;
    void clearData() override { }
    void showLoading() override;
    void hideLoading() override;
    void showError() override;
    void hideError() override;

    // Back does nothing here but close an open callout: signing out takes its own button.
    bool backRequested() override;

    Q_INVOKABLE void doctorSheduleView_creationCompleteHandler();
    // offsetX 1: a swipe towards the right (previous day); -1: towards the left (next day).
    Q_INVOKABLE void swipe_eventHandler(int offsetX, int offsetY = 0);
    Q_INVOKABLE void tasksList_changeHandler(int index);
    Q_INVOKABLE void calendarDateSpinner_changeHandler(const QDateTime& date);
    Q_INVOKABLE void setNowDate_clickHandler();
    Q_INVOKABLE void refreshButton_clickHandler();
    // The list pulled down past its top and let go.
    Q_INVOKABLE void tasksList_pullHandler();
    Q_INVOKABLE void todayButton_clickHandler();
    // The app going to the background and coming back (Qt::ApplicationState).
    Q_INVOKABLE void application_stateHandler(int state);
    Q_INVOKABLE void reloadButton_clickHandler();
    Q_INVOKABLE void settingsButton_clickHandler();
    Q_INVOKABLE void logoutButton_clickHandler();
    Q_INVOKABLE void calendarButton_clickHandler();
    Q_INVOKABLE void serviceButton_clickHandler();
    // The page reports a callout closed by a tap outside or the back key.
    Q_INVOKABLE void callout_closeHandler();
    // Gives up the load under way: its answer no longer reaches the screen, which shows again
    // the day and rows it showed before.
    Q_INVOKABLE void cancelLoadButton_clickHandler();
    // The refused move after all: the opened screen's input is dropped, the screen closed.
    Q_INVOKABLE void besideDiscard_clickHandler();
    Q_INVOKABLE void besideKeep_clickHandler();
    void getPatientsSheduleResult_resultHandler(
        const orvanta::RecordList<orvanta::OrvantaMobileDoctorService_TaskPatient>& result);
    Q_INVOKABLE void getPatientsSheduleResult_faultHandler(const orvanta::Fault& fault);

    OrvantaMobileDoctorService* orvantaMobileDoctorService = nullptr;
    // The responder of the current request; each load has its own, so that an earlier day's
    // answer arriving after a later load started cannot replace the list.
    Responder<RecordList<OrvantaMobileDoctorService_TaskPatient>>* getPatientsSheduleResult = nullptr;

signals:
    void showDateChanged();
    void showDateTextChanged();
    void doctorNameChanged();
    void selectedIndexChanged();
    void displayChanged();
    void calloutsChanged();
    void swipeEnabledChanged();
    void daySummaryChanged();
    void nowChanged();
    void keptCopyChanged();
    void signInChanged();
    void staleTextChanged();
    void besideNoticeChanged();
    void openedRowIndexChanged();
    // The list should bring the current time into view: today has just been opened.
    void scrollToNowRequested();

private:
    void setDisplay(bool bi, bool contentEnabled, bool error);
    void setCallouts(bool calendar, bool service);
    void updateNow();
    std::optional<int> dayEndMinutes() const;
    // The day's kept copy in place of the rows, marked.
    void showKept(const KeptDays::Kept& kept);
    void scheduleRetry();
    void loadWithoutSignIn();
    void startReadAhead();
    void readAheadNext();
    void stopReadAhead();
    void setList(const ListPtr& list, const QDate& day);
    // Keeps what the screen shows as a load begins, for its cancel.
    void rememberShown();
    void updateToday();
    void offerCancel(bool offered);
    // Runs `move` once the screen opened beside may close, or says why it may not.
    bool leaveOpened(std::function<void()> move);
    enum class BesideNotice { None, Waiting, Unsaved };
    void setBesideNotice(BesideNotice notice);
    void updateOpenedRow();

    TasksListModel m_model;
    int m_selectedIndex = -1;
    bool m_biVisible = false;
    bool m_viewContentEnabled = true;
    bool m_errorContainerVisible = false;
    bool m_calendarOpen = false;
    bool m_serviceOpen = false;
    bool m_swipeEnabled = false;
    bool m_todayShown = true;
    DaySummary m_summary;
    bool m_summaryKnown = false;
    // Set when a load is of a day other than the one shown before: its answer scrolls to now.
    bool m_scrollOnLoad = true;
    QTimer m_nowTimer;
    QDateTime m_wentAway;
    QString m_nowText;
    QDateTime m_keptReadAt;  // valid while the rows shown are a kept copy
    QTimer m_retryTimer;
    int m_retryDelayMs = 0;
    bool m_signInAsked = false;
    QList<QDate> m_aheadDays;  // still to be read ahead for the shown day
    QPointer<AsyncToken> m_aheadToken;
    Responder<RecordList<OrvantaMobileDoctorService_TaskPatient>>* m_aheadResult = nullptr;
    QString m_signInText;
    // The day the rows are of (none: no rows), and when they were read.
    QDate m_listDay;
    QDateTime m_readAt;
    // What the screen showed when the loads under way began, for their cancel; no day while
    // none is under way.
    struct Shown {
        QDateTime day;
        ListPtr list;
        QDate listDay;
        bool failed = false;
        DaySummary summary;
        bool summaryKnown = false;
        QDateTime keptReadAt;
    } m_beforeLoad;
    QTimer m_cancelTimer;
    bool m_cancelOffered = false;
    bool m_beside = false;
    BesideNotice m_besideNotice = BesideNotice::None;
    std::function<void()> m_refusedMove;
    int m_openedRow = -1;
};

}  // namespace orvanta
