// The real login and schedule pages, clicked and typed through against the demo server, with a
// screenshot of every state in each interface language.
#include "AppFixture.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"
#include "QmlHarness.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "services/ipClass.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/WideLayout.h"
#include "views/doctorsSheduleView.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"
#include "views/loginView.h"

#include "BookingServerSteps.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QPalette>
#include <QPointingDevice>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using namespace testsupport;
using orvanta::doctorsSheduleView;
using orvanta::loginView;
using orvanta::TasksListModel;

namespace {

// A working day near today, where the demonstration data has appointments and free slots.
QDateTime busyDay()
{
    // Counting starts from tomorrow, so the result lies 1 to 7 days ahead and is never today: on a
    // Tuesday it is the next day, on a Wednesday the Wednesday a week later. scheduleStates relies
    // on this when it expects the service callout to offer a way back to today.
    QDate d = Clock::today().addDays(1);
    while (d.dayOfWeek() != Qt::Wednesday)
        d = d.addDays(1);
    return QDateTime(d, QTime(10, 0));
}

}  // namespace

class MainPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInThroughTheLoginPage_data();
    void signInThroughTheLoginPage();
    void demonstrationPrefill_data();
    void demonstrationPrefill();
    void scheduleStates_data();
    void scheduleStates();
    void scheduleFaults_data() { signInThroughTheLoginPage_data(); }
    void scheduleFaults();
    void openingEntriesByKind();
    void backKey();
    void signInAskedForAgain_data() { signInThroughTheLoginPage_data(); }
    void signInAskedForAgain();
    void startUpLocale_data();
    void startUpLocale();
    void dayAtAGlance_data() { signInThroughTheLoginPage_data(); }
    void dayAtAGlance();
    void pullToRefreshAndComingBack();
    void layoutsAndThemes_data();
    void layoutsAndThemes();
    void scheduleBarAfterAMoveBeside_data();
    void scheduleBarAfterAMoveBeside();
    void signInFailureSaysWhyAndLeadsToTheAddress_data() { signInThroughTheLoginPage_data(); }
    void signInFailureSaysWhyAndLeadsToTheAddress();
    void textsFitOnAPhone_data();
    void textsFitOnAPhone();
    void menusHaveNoTwinEntries();
    void nowLineBesideTheTexts();
    void homeButtonKeepsItsPlace();
    void calendarByTouch();
    void calendarInALeapFebruary();
    void touchTargets();
    void longPressNamesAnIcon();
    void callWithoutADialer();

private:
    void startIn(const QString& locale);
    doctorsSheduleView* signInToSchedule();
    loginView* login() { return qobject_cast<loginView*>(m_ui->stack().first()); }
    doctorsSheduleView* schedule() { return qobject_cast<doctorsSheduleView*>(m_ui->stack().top()); }
    QString shot(const QString& state);
    // Opens a row of the shown day from a new schedule of that day, as a tap on it would.
    void openFromSchedule(int row);

    DemoServerProcess m_server;
    std::unique_ptr<GatewayRelay> m_relay;
    std::unique_ptr<QmlHarness> m_ui;
    // Set by startIn() and read by shot(), which ends each file name with it so that the languages
    // do not overwrite one another's pictures.
    QString m_locale;
};

void MainPagesTest::initTestCase()
{
    useScratchStore();
    // A failure here makes Qt Test skip all the test functions, so none of them has to check that
    // the server is running.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void MainPagesTest::init()
{
    resetAll();
    m_relay = std::make_unique<GatewayRelay>();
    // The relay has to be listening before the application is pointed at it, since the address
    // handed to pointAt() is asked of the relay.
    QVERIFY(m_relay->listen(m_server.port()));
    pointAt(m_relay->serverIp());
}

void MainPagesTest::cleanup()
{
    // The pages go before the relay they send their requests to. Qt Test calls cleanup() after a
    // failed test too, so the next init() does not meet the old pages.
    m_ui.reset();
    m_relay.reset();
}

void MainPagesTest::startIn(const QString& locale)
{
    m_locale = locale;
    orvanta::Setting::writeStore(QStringLiteral("locale"), locale);
    m_ui = std::make_unique<QmlHarness>();
    QVERIFY(m_ui->start());
    QCOMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::loginView);
}

namespace {

// The first row of each kind on the shown day (-1 where the day has none).
struct DayRows {
    int slot = -1;
    int appointment = -1;
    int firstVisit = -1;
    int registered = -1;
    int registeredWithMobile = -1;
};

DayRows rowsOf(const TasksListModel* model)
{
    DayRows rows;
    const auto first = [](int& at, int r) { at = at < 0 ? r : at; };
    for (int r = 0; r < model->rowCount(); ++r) {
        const auto entry = model->entryAt(r);
        if (entry->is_plus_object() != 1) {
            first(rows.slot, r);
            continue;
        }
        first(rows.appointment, r);
        if (entry->patient_primaryflag() == 0) {
            first(rows.firstVisit, r);
        } else {
            first(rows.registered, r);
            if (!entry->patient_mobile().toString().isEmpty())
                first(rows.registeredWithMobile, r);
        }
    }
    return rows;
}

// The clock and the shown day at noon of a working day, the clock put back afterwards.
struct NoonOnABusyDay {
    const QDateTime was = Clock::now();
    const QDateTime noon{busyDay().date(), QTime(12, 10)};
    NoonOnABusyDay()
    {
        Clock::setNow(noon);
        orvanta::ShowDate::setDate(noon);
    }
    ~NoonOnABusyDay() { Clock::setNow(was); }
    Q_DISABLE_COPY_MOVE(NoonOnABusyDay)
};

// Every shown item under root (itself included), depth first.
void shownItems(QQuickItem* root, QList<QQuickItem*>& out)
{
    if (!root || !root->isVisible() || root->opacity() == 0)
        return;
    out << root;
    for (QQuickItem* child : root->childItems())
        shownItems(child, out);
}

// The shown item of that name under root.
QQuickItem* shownUnder(QQuickItem* root, const QString& objectName)
{
    QList<QQuickItem*> all;
    shownItems(root, all);
    for (QQuickItem* i : std::as_const(all)) {
        if (i->objectName() == objectName)
            return i;
    }
    return nullptr;
}

// The opened popup of that name; the pages the stack has left may still hold theirs.
QObject* openedPopup(QmlHarness& ui, const QString& objectName)
{
    for (QObject* o : ui.window()->findChildren<QObject*>(objectName)) {
        if (o->property("opened").toBool())
            return o;
    }
    return nullptr;
}

// A text laid out whole: not elided, and no line wider than the room it has.
QString cutText(QQuickItem* label)
{
    if (!label)
        return QStringLiteral("missing");
    const QString text = label->property("text").toString();
    if (label->property("truncated").toBool())
        return QStringLiteral("\"%1\" is cut").arg(text);
    if (label->property("contentWidth").toReal() > label->width() + 0.5)
        return QStringLiteral("\"%1\" is %2 wide in %3")
            .arg(text)
            .arg(label->property("contentWidth").toReal())
            .arg(label->width());
    if (label->mapToScene(QPointF(label->width(), 0)).x() > label->window()->width() + 0.5)
        return QStringLiteral("\"%1\" runs past the window's edge").arg(text);
    return {};
}

// Where the label's lines break inside `part`, its last stretch of text: the two pieces, "" when
// it stands on one line. Laid out as the label lays it out; the line counts must agree.
QString brokenInside(QQuickItem* label, const QString& part)
{
    const QString text = label->property("text").toString();
    const qsizetype from = text.lastIndexOf(part);
    if (from < 0)
        return QStringLiteral("\"%1\" not in \"%2\"").arg(part, text);
    QTextLayout layout(text, label->property("font").value<QFont>());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width =
        label->width() - label->property("leftPadding").toReal() - label->property("rightPadding").toReal();
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    if (layout.lineCount() != label->property("lineCount").toInt())
        return QStringLiteral("\"%1\" laid out in %2 lines, shown in %3")
            .arg(text)
            .arg(layout.lineCount())
            .arg(label->property("lineCount").toInt());
    for (int i = 1; i < layout.lineCount(); ++i) {
        const qsizetype at = layout.lineAt(i).textStart();
        if (at > from && at < from + part.size())
            return text.mid(from, at - from) + QStringLiteral(" | ") + text.mid(at, from + part.size() - at);
    }
    return {};
}

// The time line of the row it crosses, where the list shows it; null when no row has one shown.
QQuickItem* shownNowLine(QmlHarness& ui, int row)
{
    // A list view builds items only for rows in or near the visible part, so a row can exist in
    // the model and have no item here. The pointer returned belongs to that row's item, so callers
    // fetch it again after they scroll the list.
    QQuickItem* r = ui.item(QStringLiteral("tasksListRow%1").arg(row));
    auto* line = r ? r->findChild<QQuickItem*>(QStringLiteral("nowLine")) : nullptr;
    return line && line->isVisible() ? line : nullptr;
}

}  // namespace

QString MainPagesTest::shot(const QString& state)
{
    // The state and the locale make up the name: "login_idle" in uk_UA becomes
    // main/login_idle_uk_UA. A picture that cannot be saved gives a warning only and does not fail
    // the test.
    const QString file = m_ui->screenshot(QStringLiteral("main/") + state + u'_' + m_locale);
    if (file.isEmpty())
        qWarning("screenshot %s not saved", qPrintable(state));
    return file;
}

void MainPagesTest::openFromSchedule(int row)
{
    m_ui->stack().returnToFirst();
    m_ui->stack().push(orvanta::Screen::doctorsSheduleView);
    QTRY_VERIFY(schedule() && !schedule()->loading());
    schedule()->tasksList_changeHandler(row);
    QTRY_VERIFY(m_ui->stack().topScreenOrStart() != orvanta::Screen::doctorsSheduleView);
    QTRY_VERIFY(m_ui->shows(m_ui->stack().topScreenOrStart()));
    QTest::qWait(50);  // the action bar has placed its buttons, the texts their lines
}

doctorsSheduleView* MainPagesTest::signInToSchedule()
{
    // The steps are joined with ||, so the first one that fails ends the sign-in with null.
    // Callers check the pointer before they use it.
    if (!m_ui->typeInto(QStringLiteral("loginTextInput"), accounts::demoLogin)
        || !m_ui->typeInto(QStringLiteral("passwordTextInput"), accounts::demoPassword)
        || !m_ui->click(QStringLiteral("loginButton")))
        return nullptr;
    // The login page is still on top at first, so schedule() is null until the server has accepted
    // the sign-in. What is waited for is the end of loading; whether the day was read successfully
    // is left to the caller's own checks.
    if (!QTest::qWaitFor([this] { return schedule() && !schedule()->loading(); }, 10000))
        return nullptr;
    return schedule();
}

void MainPagesTest::signInThroughTheLoginPage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("uk_UA") << QStringLiteral("uk_UA");
    QTest::newRow("en_US") << QStringLiteral("en_US");
    QTest::newRow("ru_RU") << QStringLiteral("ru_RU");
}

void MainPagesTest::signInThroughTheLoginPage()
{
    QFETCH(QString, locale);
    startIn(locale);
    QVERIFY(!m_ui->item(QStringLiteral("preLabel"))->isVisible());
    shot(QStringLiteral("login_idle"));

    // A wrong password, the answer held back so the running sign-in can be seen.
    m_relay->holdWhen("OrvantaMobileServiceModule");
    QVERIFY(m_ui->typeInto(QStringLiteral("loginTextInput"), accounts::demoLogin));
    QVERIFY(m_ui->typeInto(QStringLiteral("passwordTextInput"), QStringLiteral("не той пароль")));
    QCOMPARE(login()->passwordText(), QStringLiteral("не той пароль"));
    QVERIFY(m_ui->click(QStringLiteral("loginButton")));
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QVERIFY(!m_ui->item(QStringLiteral("loginGroup"))->isEnabled());
    QVERIFY(m_ui->item(QStringLiteral("loadingProgress"))->isVisible());
    QVERIFY(!m_ui->item(QStringLiteral("loginButton"))->isEnabled());
    QCOMPARE(m_ui->item(QStringLiteral("statusQuery"))->property("text").toString(),
             orvanta::Localizer::text("loginView", "autentification.checkuserLabel"));
    QVERIFY(m_ui->item(QStringLiteral("cancelButton"))->isVisible());
    shot(QStringLiteral("login_signing_in"));

    // The doctor gives up on it: the form is his again at once, and says so.
    QVERIFY(m_ui->click(QStringLiteral("cancelButton")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("loginGroup"))->isEnabled());
    QCOMPARE(m_ui->item(QStringLiteral("messageLabel"))->property("text").toString(),
             orvanta::Localizer::text("loginView", "autentification.cancelled.label"));
    QVERIFY(!m_ui->item(QStringLiteral("cancelButton"))->isVisible());
    shot(QStringLiteral("login_cancelled"));
    m_relay->release();

    QVERIFY(m_ui->click(QStringLiteral("loginButton")));
    QTRY_COMPARE(m_relay->heldCount(), 1);
    m_relay->clearRules();
    m_relay->release();
    QTRY_VERIFY(m_ui->item(QStringLiteral("messageLabel"))->isVisible());
    QCOMPARE(m_ui->item(QStringLiteral("messageLabel"))->property("text").toString(),
             orvanta::Localizer::text("loginView", "autentification.notvalid.label"));
    QVERIFY(m_ui->item(QStringLiteral("loginGroup"))->isEnabled());
    QTRY_VERIFY(m_ui->item(QStringLiteral("loginTextInput"))->hasActiveFocus());
    shot(QStringLiteral("login_refused"));

    // Enter in the login name only moves on to the password; enter there signs in.
    m_ui->key(Qt::Key_Return);
    QTRY_VERIFY(m_ui->item(QStringLiteral("passwordTextInput"))->hasActiveFocus());
    QCOMPARE(m_relay->count("OrvantaMobileServiceModule"), 2);  // the cancelled attempt and the refused one
    QVERIFY(m_ui->typeInto(QStringLiteral("passwordTextInput"), accounts::demoPassword));
    m_ui->key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView, 10000);
    QCOMPARE(m_ui->stack().screens(),
             (QList<orvanta::Screen>{orvanta::Screen::loginView, orvanta::Screen::doctorsSheduleView}));
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::doctorsSheduleView));
    // The login name went, the password stays for a quick sign-in after signing out.
    QCOMPARE(login()->loginText(), QString());
    QCOMPARE(login()->passwordText(), accounts::demoPassword);
}

void MainPagesTest::demonstrationPrefill_data()
{
    signInThroughTheLoginPage_data();
}

void MainPagesTest::demonstrationPrefill()
{
    QFETCH(QString, locale);
    // The relay answers at the fixed demonstration address.
    m_relay = std::make_unique<GatewayRelay>();
    // The demonstration address has a fixed port that another program may be using. That says
    // nothing about the page, so the test is skipped instead of failed.
    if (!m_relay->listenAtDemoAddress(m_server.port()))
        QSKIP("the demonstration address's port is taken");
    // This address is what brings up the filled-in form. With the relay's ordinary address, as set
    // by init(), signInThroughTheLoginPage finds preLabel hidden.
    pointAt(orvanta::ipClass::DEMO_IP);
    startIn(locale);
    QVERIFY(m_ui->item(QStringLiteral("preLabel"))->isVisible());
    QCOMPARE(m_ui->item(QStringLiteral("loginTextInput"))->property("text").toString(), accounts::demoLogin);
    QCOMPARE(m_ui->item(QStringLiteral("passwordTextInput"))->property("text").toString(), accounts::demoPassword);
    // Filling in the demo account must not sign anybody in: no request has gone out before the
    // button is tapped.
    QCOMPARE(m_relay->requests().size(), 0);
    shot(QStringLiteral("login_demo"));

    // One tap from here to a loaded schedule.
    QVERIFY(m_ui->click(QStringLiteral("loginButton")));
    QTRY_VERIFY_WITH_TIMEOUT(schedule() && !schedule()->loading(), 10000);
    QCOMPARE(schedule()->viewState(), doctorsSheduleView::STATE_SHOWN);
}

void MainPagesTest::scheduleStates_data()
{
    signInThroughTheLoginPage_data();
}

void MainPagesTest::scheduleStates()
{
    QFETCH(QString, locale);
    orvanta::ShowDate::setDate(busyDay());
    startIn(locale);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::doctorsSheduleView));
    shot(QStringLiteral("schedule"));
    // The callouts and the pull indicator are built when first wanted, not with the page.
    for (const char* part :
         {"calendarCallout", "calendarDateSpinner", "serviceCallout", "refreshButton", "pullIndicator"})
        QVERIFY2(!m_ui->object(QString::fromLatin1(part)), part);

    // Both row kinds, drawn with their colours.
    auto* model = view->tasksModel();
    QVERIFY(model->rowCount() > 0);
    QStringList kinds;
    for (int r = 0; r < model->rowCount(); ++r)
        kinds << model->data(model->index(r), TasksListModel::RendererRole).toString();
    QVERIFY(kinds.contains(QStringLiteral("taskpatient_itemrenderer")));
    QVERIFY(kinds.contains(QStringLiteral("addtask_itemrenderer")));
    const int slot = int(kinds.indexOf(QStringLiteral("addtask_itemrenderer")));
    auto* list = m_ui->item(QStringLiteral("tasksList"));
    QVERIFY(list);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, slot), Q_ARG(int, 1 /* Beginning */));
    QQuickItem* slotRow = nullptr;
    QTRY_VERIFY((slotRow = m_ui->item(QStringLiteral("tasksListRow%1").arg(slot))));
    // The free-slot green; darkened in the dark look.
    QCOMPARE(slotRow->property("color").value<QColor>(),
             m_ui->app().darkTheme() ? QColor(0x2A, 0x4A, 0x1C) : QColor(0xBA, 0xFE, 0x90));
    QVERIFY(slotRow->height() >= 65);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QCOMPARE(m_ui->item(QStringLiteral("titleLabel"))->property("text").toString(), view->showDateText());
    QVERIFY(
        m_ui->item(QStringLiteral("doctorName"))->property("text").toString().contains(QStringLiteral("Коваленко")));

    // A swipe towards the left is the next day, towards the right the day before.
    const QDate shown = view->showDate().date();
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -200));
    QTRY_COMPARE(view->showDate().date(), shown.addDays(1));
    QTRY_VERIFY(!view->loading());
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), 200));
    QTRY_COMPARE(view->showDate().date(), shown);
    QTRY_VERIFY(!view->loading());

    // The calendar: turning the month wheel shows that day of another month.
    QVERIFY(m_ui->click(QStringLiteral("calendarButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("calendarCallout")));
    shot(QStringLiteral("schedule_calendar"));
    auto* month = m_ui->item(QStringLiteral("monthTumbler"));
    QVERIFY(month);
    // Another month of the same year (the wheels turn on their own; the year stays).
    const int month0 = shown.month() == 12 ? 10 : shown.month();
    month->setProperty("currentIndex", month0);
    const QDate first(shown.year(), month0 + 1, 1);
    QTRY_COMPARE(view->showDate().date(), QDate(shown.year(), month0 + 1, std::min(shown.day(), first.daysInMonth())));
    QTRY_VERIFY(!view->loading());
    m_ui->key(Qt::Key_Escape);  // closes the callout, nothing else
    QTRY_VERIFY(!view->calendarCalloutOpen());
    QVERIFY(m_ui->waitClosed(QStringLiteral("calendarCallout")));
    QCOMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView);

    // The service callout: another day is shown, so its today button reads "today".
    QVERIFY(m_ui->click(QStringLiteral("serviceButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("serviceCallout")));
    QCOMPARE(m_ui->item(QStringLiteral("setNowDate"))->property("text").toString(),
             orvanta::Localizer::text("doctorsSheduleView", "setNowDate.label"));
    shot(QStringLiteral("schedule_service"));
    QVERIFY(m_ui->click(QStringLiteral("setNowDate")));
    QTRY_VERIFY(!view->serviceCalloutOpen());
    QVERIFY(m_ui->waitClosed(QStringLiteral("serviceCallout")));
    QCOMPARE(view->showDate().date(), Clock::today());
    QTRY_VERIFY(!view->loading());
    QVERIFY(m_ui->click(QStringLiteral("serviceButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("serviceCallout")));
    QCOMPARE(m_ui->item(QStringLiteral("setNowDate"))->property("text").toString(),
             orvanta::Localizer::text("doctorsSheduleView", "refreshButton.label"));

    // A failed refresh (on today the today entry) puts up the error panel; a reload that succeeds
    // takes it away.
    m_relay->failWhen("getPatientsShedule");
    QVERIFY(m_ui->click(QStringLiteral("setNowDate")));
    QVERIFY(m_ui->waitClosed(QStringLiteral("serviceCallout")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("errorContainer")));
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QVERIFY(m_ui->item(QStringLiteral("viewContent"))->isEnabled());
    QVERIFY(!m_ui->item(QStringLiteral("bi"))->isVisible());
    shot(QStringLiteral("schedule_error"));
    m_relay->clearRules();
    QVERIFY(m_ui->click(QStringLiteral("reloadButton")));
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
    QTRY_VERIFY(!m_ui->item(QStringLiteral("errorContainer")));
    QVERIFY(view->viewContentEnabled());

    // Sign-out from the service callout.
    QVERIFY(m_ui->click(QStringLiteral("serviceButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("serviceCallout")));
    QVERIFY(m_ui->click(QStringLiteral("logoutButton")));
    QTRY_COMPARE(m_ui->stack().screens(), QList<orvanta::Screen>{orvanta::Screen::loginView});
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::loginView));
    QVERIFY(!orvanta::LoggedUser::user_id().isValid());
}

// The server down and then silent: the panel above the rows, never over them; the rows of the
// day kept and marked, another day's never shown; swipes and the cancel of a silent load.
void MainPagesTest::scheduleFaults()
{
    QFETCH(QString, locale);
    orvanta::ShowDate::setDate(busyDay());
    startIn(locale);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    const QDate shown = view->showDate().date();
    const int rows = view->tasksModel()->rowCount();
    QVERIFY(rows > 0);

    m_relay->failWhen("getPatientsShedule");
    view->refreshButton_clickHandler();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QQuickItem* panel = nullptr;
    QTRY_VERIFY((panel = m_ui->item(QStringLiteral("errorContainer"))));
    auto* stale = m_ui->item(QStringLiteral("staleLabel"));
    QVERIFY(stale && stale->isVisible());
    QCOMPARE(stale->property("text").toString(), view->staleText());
    QVERIFY(!view->staleText().isEmpty());
    // Above the list, not over it: the first row starts below the panel.
    auto* list = m_ui->item(QStringLiteral("tasksList"));
    QQuickItem* first = nullptr;
    QTRY_VERIFY((first = m_ui->item(QStringLiteral("tasksListRow0"))));
    const auto panelBottom = [panel] { return panel->mapToScene(QPointF(0, panel->height())).y(); };
    QTRY_VERIFY(panel->height() > 0 && list->mapToScene(QPointF(0, 0)).y() >= panelBottom());
    QVERIFY(first->mapToScene(QPointF(0, 0)).y() >= panelBottom());
    shot(QStringLiteral("schedule_error_kept"));

    // The rows kept still open.
    int appointment = 0;
    while (view->tasksModel()->entryAt(appointment)->is_plus_object() != 1)
        ++appointment;
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, appointment), Q_ARG(int, 1 /* Beginning */));
    QTRY_VERIFY(m_ui->item(QStringLiteral("tasksListRow%1").arg(appointment)));
    QVERIFY(m_ui->click(QStringLiteral("tasksListRow%1").arg(appointment)));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::detailedSheduleView);
    QVERIFY(m_ui->click(QStringLiteral("homeButton")));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView);
    m_relay->clearRules();
    QTRY_VERIFY(schedule() && !schedule()->loading());
    view = schedule();
    QTRY_COMPARE(view->tasksModel()->rowCount(), rows);

    // A swipe to another day with the server down: its date, the panel, no rows.
    m_relay->failWhen("getPatientsShedule");
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -200));
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QCOMPARE(view->showDate().date(), shown.addDays(1));
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    QTRY_VERIFY(!m_ui->item(QStringLiteral("tasksListRow0")));
    QVERIFY(!m_ui->item(QStringLiteral("staleLabel"))->isVisible());
    shot(QStringLiteral("schedule_error_otherDay"));
    // The list still takes the swipe back.
    m_relay->clearRules();
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), 200));
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
    QCOMPARE(view->showDate().date(), shown);
    QTRY_VERIFY(!m_ui->item(QStringLiteral("errorContainer")));

    // A silent server: after a few seconds the load offers its cancel, which keeps the day shown.
    m_relay->holdWhen("getPatientsShedule");
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -200));
    QTRY_VERIFY(view->loading());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->item(QStringLiteral("cancelLoadButton"))
                                 && m_ui->item(QStringLiteral("cancelLoadButton"))->isVisible(),
                             doctorsSheduleView::CANCEL_LOAD_AFTER_MS + 3000);
    // Spinner and cancel on a card that hides the faded rows under them, so no name reads through.
    QQuickItem* card = m_ui->item(QStringLiteral("loadCard"));
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->property("color").value<QColor>().alphaF(), 1.0);
    const QRectF cardRect(card->mapToScene(QPointF(0, 0)), card->size());
    for (const char* name : {"bi", "cancelLoadButton"}) {
        QQuickItem* part = m_ui->item(QString::fromLatin1(name));
        QVERIFY2(cardRect.contains(QRectF(part->mapToScene(QPointF(0, 0)), part->size())), name);
    }
    shot(QStringLiteral("schedule_loading_cancel"));
    QVERIFY(m_ui->click(QStringLiteral("cancelLoadButton")));
    QVERIFY(!view->loading());
    QCOMPARE(view->showDate().date(), shown);
    QCOMPARE(view->tasksModel()->rowCount(), rows);
    QTRY_VERIFY(m_ui->item(QStringLiteral("tasksListRow0")));
    m_relay->clearRules();
    m_relay->release();
    QTest::qWait(200);
    QCOMPARE(view->showDate().date(), shown);
}

void MainPagesTest::openingEntriesByKind()
{
    orvanta::ShowDate::setDate(busyDay());
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    auto* model = view->tasksModel();
    int appointment = -1;
    int slot = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->entryAt(r)->is_plus_object() == 1 && appointment < 0)
            appointment = r;
        else if (model->entryAt(r)->is_plus_object() != 1 && slot < 0)
            slot = r;
    }
    QVERIFY(appointment >= 0 && slot >= 0);

    auto* list = m_ui->item(QStringLiteral("tasksList"));
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, slot), Q_ARG(int, 1));
    const auto chosenSlot = model->entryAt(slot);
    QTRY_VERIFY(m_ui->item(QStringLiteral("tasksListRow%1").arg(slot)));
    QVERIFY(m_ui->click(QStringLiteral("tasksListRow%1").arg(slot)));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::addtaskView);
    QCOMPARE(orvanta::Task::selectedItem(), chosenSlot);

    // A new schedule of the same day, then the appointment.
    m_ui->stack().push(orvanta::Screen::doctorsSheduleView);
    QTRY_VERIFY(schedule() && !schedule()->loading());
    list = nullptr;
    QTRY_VERIFY((list = m_ui->item(QStringLiteral("tasksList"))) && list->property("count").toInt() > appointment);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, appointment), Q_ARG(int, 1));
    const auto chosen = schedule()->tasksModel()->entryAt(appointment);
    QTRY_VERIFY(m_ui->item(QStringLiteral("tasksListRow%1").arg(appointment)));
    QVERIFY(m_ui->click(QStringLiteral("tasksListRow%1").arg(appointment)));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::detailedSheduleView);
    QCOMPARE(orvanta::Task::selectedItem(), chosen);
}

void MainPagesTest::backKey()
{
    startIn(QStringLiteral("uk_UA"));
    QVERIFY(signInToSchedule());
    // The schedule keeps the doctor signed in.
    m_ui->key(Qt::Key_Escape);
    QTest::qWait(50);
    QCOMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView);
    QVERIFY(orvanta::LoggedUser::user_id().isValid());
    // On the first screen it asks to leave the app.
    m_ui->stack().returnToFirst();
    QVERIFY(!m_ui->app().backKey());
}

// The server has lost the sign-in and nothing is remembered: back on the login page, told why.
void MainPagesTest::signInAskedForAgain()
{
    QFETCH(QString, locale);
    startIn(locale);
    QVERIFY(signInToSchedule());
    m_relay->forgetSignInOnce("getPatientsShedule");
    schedule()->refreshButton_clickHandler();
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), orvanta::Screen::loginView, 10000);
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::loginView));
    QTRY_VERIFY(m_ui->item(QStringLiteral("messageLabel"))->isVisible());
    QCOMPARE(m_ui->item(QStringLiteral("messageLabel"))->property("text").toString(),
             orvanta::Localizer::text("loginView", "autentification.sessionEnded.label"));
    shot(QStringLiteral("login_session_ended"));
}

void MainPagesTest::startUpLocale_data()
{
    // The column is a QVariant so that an invalid one can stand for a store without a locale, as
    // on a first start.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("chain");
    QTest::newRow("first start") << QVariant() << QStringLiteral("uk_UA");
    QTest::newRow("stored") << QVariant(QStringLiteral("ru_RU")) << QStringLiteral("ru_RU");
}

// The stored locale, or uk_UA on a first start, is the one locale of the text lookup.
void MainPagesTest::startUpLocale()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, chain);
    orvanta::Setting::writeStore(QStringLiteral("locale"), stored);
    orvanta::resetProcessState();
    // A locale that neither row expects is set first. If start-up left the lookup alone, en_US
    // would remain and the comparison below would fail.
    orvanta::Localizer::instance()->setLocaleChain(QStringLiteral("en_US"));
    m_ui = std::make_unique<QmlHarness>();
    QVERIFY(m_ui->start());
    QCOMPARE(orvanta::Localizer::instance()->locale(), chain);
    // On a first start the default is written back too: the store that began without a locale now
    // holds uk_UA.
    QCOMPARE(orvanta::Setting::readStore(QStringLiteral("locale")), QVariant(chain));
    QCOMPARE(m_ui->item(QStringLiteral("titleLabel"))->property("text").toString(),
             orvanta::Localizer::text("loginView", "loginView.title"));
}

// Today on a working day: the day's figures, the current time's line brought into view, the next
// appointment marked; the line moves on with the time, and today is one tap away from any day.
void MainPagesTest::dayAtAGlance()
{
    QFETCH(QString, locale);
    const QDateTime was = Clock::now();
    // busyDay() counts from Clock::today(), so it has to be called before the clock is moved.
    // Called afterwards, it would see a Wednesday as today and answer with the one a week later.
    const QDateTime noon(busyDay().date(), QTime(12, 10));
    Clock::setNow(noon);
    orvanta::ShowDate::setDate(noon);
    startIn(locale);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QVERIFY(view->todayShown());
    auto* model = view->tasksModel();
    int appointments = 0;
    int firstVisits = 0;
    int next = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->entryAt(r)->is_plus_object() == 1) {
            ++appointments;
            // A flag of 0 marks a first visit, and the comparison adds 1 or 0 to the sum. Both
            // totals are counted here from the rows so that the view's own figures are checked
            // against something independent.
            firstVisits += model->entryAt(r)->patient_primaryflag() == 0;
        }
        if (model->data(model->index(r), TasksListModel::IsNextRole).toBool())
            next = r;
    }
    QVERIFY(appointments > 0);
    QCOMPARE(view->appointmentCount(), appointments);
    QCOMPARE(view->firstVisitCount(), firstVisits);
    QTRY_COMPARE(m_ui->item(QStringLiteral("daySummaryLabel"))->property("text").toString(), view->daySummaryText());
    QVERIFY(!view->daySummaryText().isEmpty());

    const int nowRow = view->nowRowIndex();
    QVERIFY(nowRow >= 0);
    QQuickItem* line = nullptr;
    QTRY_VERIFY((line = shownNowLine(*m_ui, nowRow)));
    auto* list = m_ui->item(QStringLiteral("tasksList"));
    // The list is expected to have scrolled by itself, so the test does not position it before
    // this check. The lambda is run anew at each retry and asks whether the middle of the line
    // lies within the list's visible height.
    QTRY_VERIFY([&] {
        const qreal y = line->mapToItem(list, QPointF(0, line->height() / 2)).y();
        return y >= 0 && y <= list->height();
    }());
    // There may be no appointment left after 12:10, in which case next is still -1 and the mark is
    // not looked for.
    if (next >= 0) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, next), Q_ARG(int, 3 /* Center */));
        QQuickItem* nextRow = nullptr;
        QTRY_VERIFY((nextRow = m_ui->item(QStringLiteral("tasksListRow%1").arg(next))));
        QVERIFY(nextRow->findChild<QQuickItem*>(QStringLiteral("nextMark"))->isVisible());
        QVERIFY(nextRow->property("accessibleText")
                    .toString()
                    .endsWith(orvanta::Localizer::text("doctorsSheduleView", "row.accessible.next")));
    }
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, nowRow), Q_ARG(int, 3 /* Center */));
    QTRY_VERIFY((line = shownNowLine(*m_ui, nowRow)));
    shot(QStringLiteral("schedule_today"));

    // Time passes: the line is further down the list.
    const qreal before = line->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF()).y();
    Clock::setNow(noon.addSecs(3 * 3600));
    // Three hours later it is 15:10. The line may still cross the same long row, only lower down,
    // so an equal row number is accepted and the position decides.
    QTRY_VERIFY(view->nowRowIndex() >= nowRow);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, view->nowRowIndex()), Q_ARG(int, 3));
    QTRY_VERIFY((line = shownNowLine(*m_ui, view->nowRowIndex())));
    QVERIFY(line->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF()).y() > before);

    // Another day has no line; today is one tap away.
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -200));
    QTRY_COMPARE(view->showDate().date(), noon.date().addDays(1));
    QTRY_VERIFY(!view->loading());
    QCOMPARE(view->nowRowIndex(), -1);
    // Rows without an item count as having no line, so the loop can run over the whole model
    // without scrolling.
    for (int r = 0; r < view->tasksModel()->rowCount(); ++r)
        QVERIFY(!shownNowLine(*m_ui, r));
    QVERIFY(m_ui->click(QStringLiteral("todayButton")));
    QTRY_COMPARE(view->showDate().date(), noon.date());
    QTRY_VERIFY(!view->loading());
    QTRY_VERIFY(shownNowLine(*m_ui, view->nowRowIndex()));
    Clock::setNow(was);
}

// Bookings made at the reception desk appear with a pull of the list, or by themselves when the
// doctor comes back to the app after a while; a short pull or a short absence reads nothing.
void MainPagesTest::pullToRefreshAndComingBack()
{
    // The day must start without appointments, because the test later expects exactly 1 and then 2
    // of them.
    const QDate day = bookingtest::dayOfItsOwn();
    orvanta::ShowDate::setDate(QDateTime(day, QTime(10, 0)));
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QCOMPARE(view->appointmentCount(), 0);
    const QString patient = bookingtest::someRegisteredPatientId();
    QVERIFY(!patient.isEmpty());
    // Counting begins after the sign-in has loaded the day, so that first read is not included and
    // the totals below are 0, 1, 2 and 3.
    int reads = 0;
    connect(m_relay.get(), &GatewayRelay::requestSeen, this,
            [&](const QByteArray& body) { reads += body.contains("getPatientsShedule"); });

    QVERIFY(bookingtest::bookElsewhere(day, QStringLiteral("12:00"), QStringLiteral("12:45"), patient));
    QVERIFY(m_ui->pull(QStringLiteral("tasksList"), 40));
    // That no read happens cannot be waited for as a condition, so the test allows a fixed 200 ms
    // in which a wrong one would turn up.
    QTest::qWait(200);
    QCOMPARE(reads, 0);
    // Pulled far enough, the list says that letting go reads the day again.
    auto* list = m_ui->item(QStringLiteral("tasksList"));
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 24)).toPoint();
    QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from);
    // The drag is made by hand, since pull() would also let go and the state just before that has
    // to be seen. Ten steps of 30 bring the pointer 300 below the start, and the button stays down
    // until the checks are done.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_ui->window(), from + QPoint(0, 30 * step), 16);
    QTRY_VERIFY(list->property("pullArmed").toBool());
    QQuickItem* indicator = m_ui->item(QStringLiteral("pullIndicator"));
    QVERIFY(indicator && indicator->isVisible() && indicator->height() > 40);
    // Still no read with the list pulled far enough: letting go is what starts it.
    QCOMPARE(reads, 0);
    const QImage pulled = m_ui->window()->grabWindow();
    // Unlike in shot(), a picture that cannot be saved fails the test here.
    QVERIFY(pulled.save(QStringLiteral(ORVANTA_SCREENSHOT_DIR "/main/schedule_pulled_uk_UA.png")));
    QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 300), 16);
    QTRY_COMPARE(reads, 1);
    // The quick way there too.
    QTRY_VERIFY(!view->loading());
    QVERIFY(m_ui->pull(QStringLiteral("tasksList"), 300));
    QTRY_COMPARE(reads, 2);
    QTRY_COMPARE(view->appointmentCount(), 1);
    QTRY_VERIFY(!view->loading());

    QVERIFY(bookingtest::bookElsewhere(day, QStringLiteral("14:00"), QStringLiteral("14:30"), patient));
    const QDateTime was = Clock::now();
    // The signals are emitted by hand to play the app going to the background and returning, with
    // the clock moved in between. This first absence lasts 30 seconds, which is too short for a
    // new read.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
    Clock::setNow(was.addSecs(30));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(200);
    QCOMPARE(reads, 2);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // The second absence begins with the clock at 30 seconds and ends at 30 plus the limit, so it
    // lasts exactly the limit. That much must already be enough for a new read.
    Clock::setNow(was.addSecs(30 + doctorsSheduleView::RELOAD_AFTER_AWAY_SECONDS));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(reads, 3);
    QTRY_COMPARE(view->appointmentCount(), 2);
    Clock::setNow(was);
}

void MainPagesTest::layoutsAndThemes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Two languages, three sizes and two looks give 12 rows, named like "uk_UA 412x800 dark". The
    // width of 800 stays just under the limit for the side-by-side layout, and 1280 is well over
    // it.
    for (const char* locale : {"uk_UA", "en_US"}) {
        for (const QSize size : {QSize(412, 800), QSize(800, 412), QSize(1280, 800)}) {
            for (const bool dark : {false, true}) {
                QTest::addRow("%s %dx%d %s", locale, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(locale) << size << dark;
            }
        }
    }
}

// The schedule and an opened appointment (then a free slot's booking) on a phone, a phone held
// sideways and a tablet, in the system's light and dark looks: side by side from 840 wide.
void MainPagesTest::layoutsAndThemes()
{
    QFETCH(QString, locale);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The look comes from the palette here, whatever look the run forces on the other cases.
    const QByteArray forcedLook = qgetenv("ORVANTA_THEME");
    qunsetenv("ORVANTA_THEME");
    const auto unforce = qScopeGuard([&] {
        if (!forcedLook.isNull())
            qputenv("ORVANTA_THEME", forcedLook);
    });
    const QPalette systemPalette = QGuiApplication::palette();
    QPalette palette = systemPalette;
    if (dark) {
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::WindowText, Qt::white);
    }
    QGuiApplication::setPalette(palette);
    const auto restore = qScopeGuard([&] { QGuiApplication::setPalette(systemPalette); });
    const QDateTime was = Clock::now();
    const auto clockBack = qScopeGuard([&] { Clock::setNow(was); });
    const QDateTime noon(busyDay().date(), QTime(12, 10));
    Clock::setNow(noon);
    orvanta::ShowDate::setDate(noon);
    startIn(locale);
    QCOMPARE(m_ui->app().darkTheme(), dark);
    m_ui->window()->resize(size);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QTRY_COMPARE(m_ui->window()->width(), size.width());
    // The look follows the system: a dark window behind dark pages.
    QCOMPARE(m_ui->window()->color().lightness() < 128, dark);
    const QString tag = QStringLiteral("%1x%2_%3")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    shot(QStringLiteral("layout_schedule_") + tag);

    auto* model = view->tasksModel();
    int appointment = -1;
    int slot = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        const bool isAppointment = model->entryAt(r)->is_plus_object() == 1;
        if (isAppointment && appointment < 0 && model->entryAt(r)->patient_primaryflag() == 0)
            appointment = r;
        if (!isAppointment && slot < 0)
            slot = r;
    }
    QVERIFY(appointment >= 0 && slot >= 0);
    view->tasksList_changeHandler(appointment);
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::detailedSheduleView);
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::detailedSheduleView));
    const bool wide = size.width() >= orvanta::WideLayout::WIDE_FROM;
    auto* beside = m_ui->item(QStringLiteral("besideArea"));
    QVERIFY(beside);
    QTRY_COMPARE(beside->isVisible(), wide);
    QCOMPARE(m_ui->app().layout().beside() != nullptr, wide);
    auto* pageArea = m_ui->item(QStringLiteral("pageArea"));
    if (wide) {
        // The schedule on the left keeps its rows; the appointment fills the rest.
        QTRY_VERIFY(beside->findChild<QQuickItem*>(QStringLiteral("tasksList")));
        QTRY_VERIFY(beside->findChild<QQuickItem*>(QStringLiteral("tasksList"))->property("count").toInt() > 0);
        QVERIFY(pageArea->x() >= beside->width());
        QCOMPARE(m_ui->page()->width(), pageArea->width());
    } else {
        QCOMPARE(pageArea->width(), qreal(size.width()));
    }
    shot(QStringLiteral("layout_appointment_") + tag);

    if (wide) {
        // A free slot chosen beside the appointment opens its booking there; the schedule stays.
        auto* besideSchedule = qobject_cast<doctorsSheduleView*>(m_ui->app().layout().beside());
        QVERIFY(besideSchedule);
        besideSchedule->tasksList_changeHandler(slot);
        QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::addtaskView);
        QCOMPARE(m_ui->app().layout().beside(), besideSchedule);
        QTRY_VERIFY(m_ui->shows(orvanta::Screen::addtaskView));
        // The side list marks the slot that is open.
        QTRY_COMPARE(besideSchedule->openedRowIndex(), slot);
        QMetaObject::invokeMethod(m_ui->item(QStringLiteral("tasksList")), "positionViewAtIndex", Q_ARG(int, slot),
                                  Q_ARG(int, 1 /* Beginning */));
        QQuickItem* slotRow = nullptr;
        QTRY_VERIFY((slotRow = m_ui->item(QStringLiteral("tasksListRow%1").arg(slot))));
        QTRY_VERIFY(slotRow->findChild<QQuickItem*>(QStringLiteral("openedMark"))->isVisible());
        shot(QStringLiteral("layout_booking_") + tag);

        // The new patient's names typed, a swipe in the side list is refused and says why.
        QVERIFY(m_ui->click(QStringLiteral("primaryPatientCreateTaskButton")));
        QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::addPrimaryPatientView);
        QVERIFY(m_ui->typeInto(QStringLiteral("patient_lname_textInput"), QStringLiteral("Дністрян")));
        const QDate day = besideSchedule->showDate().date();
        QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -200));
        QTRY_VERIFY(m_ui->item(QStringLiteral("besideNotice")));
        QCOMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::addPrimaryPatientView);
        QCOMPARE(orvanta::ShowDate::date().date(), day);
        shot(QStringLiteral("layout_beside_refused_") + tag);
        QVERIFY(m_ui->click(QStringLiteral("besideKeepButton")));
        QTRY_VERIFY(!m_ui->item(QStringLiteral("besideNotice")));
        QVERIFY(m_ui->click(QStringLiteral("homeButton")));
        QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::addtaskView);
        // Home: the schedule alone again.
        QVERIFY(m_ui->click(QStringLiteral("homeButton")));
        QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView);
        QTRY_VERIFY(!beside->isVisible());
        QVERIFY(!m_ui->app().layout().beside());
    }
}

void MainPagesTest::scheduleBarAfterAMoveBeside_data()
{
    // What is open beside the schedule; whether its input is discarded when the schedule moves.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("discard");
    for (const char* opened : {"booking", "card"}) {
        for (const bool discard : {true, false})
            QTest::addRow("%s %s", opened, discard ? "discarded" : "kept") << QString::fromLatin1(opened) << discard;
    }
    // The delete question holds no input: the schedule moves without asking.
    QTest::addRow("appointment asking") << QStringLiteral("appointment") << true;
}

// A swipe in the side schedule over a form with input, answered in its panel (or over an
// appointment asking about its deletion); then the window turned to a phone's width and back: at
// every width the top screen's page is drawn whole, the schedule with all its action-bar buttons.
void MainPagesTest::scheduleBarAfterAMoveBeside()
{
    QFETCH(QString, opened);
    QFETCH(bool, discard);
    const NoonOnABusyDay clock;
    startIn(QStringLiteral("uk_UA"));
    m_ui->window()->resize(1280, 800);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QTRY_COMPARE(m_ui->window()->width(), 1280);
    auto* beside = m_ui->item(QStringLiteral("besideArea"));
    QVERIFY(beside);

    // The top page and nothing else, filling the window, its buttons in it.
    const auto drawnAlone = [this, beside](orvanta::Screen screen, const QStringList& buttons) -> bool {
        QQuickItem* page = m_ui->page();
        if (!m_ui->shows(screen) || beside->isVisible() || !page->isVisible()
            || page->width() != m_ui->window()->width())
            return false;
        for (const QString& name : buttons) {
            auto* b = page->findChild<QQuickItem*>(name);
            if (!b || !b->isVisible() || b->width() < 24 || b->height() < 24)
                return false;
            const QRectF r = b->mapRectToScene(QRectF(0, 0, b->width(), b->height()));
            if (r.left() < 0 || r.right() > m_ui->window()->width() + 0.5)
                return false;
        }
        return true;
    };
    const QStringList scheduleBar{QStringLiteral("todayButton"), QStringLiteral("calendarButton"),
                                  QStringLiteral("serviceButton")};

    // The day's last entry of its kind: an appointment still ahead may be deleted.
    const bool booking = opened == u"booking";
    auto* model = view->tasksModel();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        const auto& entry = model->entryAt(r);
        if ((entry->is_plus_object() == 1) != booking && (booking || entry->patient_primaryflag() == 0))
            row = r;
    }
    QVERIFY(row >= 0);
    QMetaObject::invokeMethod(m_ui->item(QStringLiteral("tasksList")), "positionViewAtIndex", Q_ARG(int, row),
                              Q_ARG(int, 1 /* Beginning */));
    QQuickItem* rowItem = nullptr;
    QTRY_VERIFY((rowItem = m_ui->item(QStringLiteral("tasksListRow%1").arg(row))));
    QVERIFY(m_ui->clickAt(rowItem, QPointF(rowItem->width() / 2, rowItem->height() / 2)));
    orvanta::Screen top = orvanta::Screen::detailedSheduleView;
    if (booking) {
        QVERIFY(m_ui->waitShown(orvanta::Screen::addtaskView));
        QVERIFY(m_ui->click(QStringLiteral("regularPatientCreateTaskButton")));
        top = orvanta::Screen::createRegularTaskView;
        QVERIFY(m_ui->waitShown(top));
        QVERIFY(m_ui->typeInto(QStringLiteral("patientsComboBoxText"), QStringLiteral("Дн")));
    } else {
        QVERIFY(m_ui->waitShown(top));
        if (opened == u"card") {
            QVERIFY(m_ui->click(QStringLiteral("menuCalloutButton")));
            QTRY_VERIFY(m_ui->item(QStringLiteral("createPatientCardButton"))->isVisible());
            QVERIFY(m_ui->click(QStringLiteral("createPatientCardButton")));
            top = orvanta::Screen::createPatientCardView;
            QVERIFY(m_ui->waitShown(top, 10000));
            QVERIFY(m_ui->typeInto(QStringLiteral("patient_sname_textInput"), QStringLiteral("Ол")));
        } else {
            QVERIFY(m_ui->click(QStringLiteral("deleteButton")));
            QTRY_VERIFY(m_ui->item(QStringLiteral("confirmDeleteGroup"))->isVisible());
        }
    }
    QTRY_VERIFY(beside->isVisible());
    const QDate day = orvanta::ShowDate::date().date();
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -200));
    if (opened != u"appointment") {
        QTRY_VERIFY(m_ui->item(QStringLiteral("besideNotice")));
        QCOMPARE(orvanta::ShowDate::date().date(), day);
        QVERIFY(m_ui->click(discard ? QStringLiteral("besideDiscardButton") : QStringLiteral("besideKeepButton")));
        QTRY_VERIFY(!m_ui->item(QStringLiteral("besideNotice")));
    }
    if (discard) {
        // The next day, the schedule alone.
        QTRY_VERIFY(drawnAlone(orvanta::Screen::doctorsSheduleView, scheduleBar));
        QCOMPARE(orvanta::ShowDate::date().date(), day.addDays(1));
        top = orvanta::Screen::doctorsSheduleView;
    } else {
        QVERIFY(m_ui->shows(top));
        QCOMPARE(orvanta::ShowDate::date().date(), day);
        QVERIFY(beside->isVisible());
    }
    const QString tag = opened + (discard ? QStringLiteral("_discarded") : QStringLiteral("_kept"));
    shot(QStringLiteral("layout_moved_wide_") + tag);

    m_ui->window()->resize(412, 800);
    QTRY_COMPARE(m_ui->window()->width(), 412);
    QTRY_VERIFY(drawnAlone(top, discard ? scheduleBar : QStringList{QStringLiteral("homeButton")}));
    shot(QStringLiteral("layout_moved_narrow_") + tag);

    m_ui->window()->resize(1280, 800);
    QTRY_COMPARE(m_ui->window()->width(), 1280);
    if (discard) {
        QTRY_VERIFY(drawnAlone(top, scheduleBar));
    } else {
        // The schedule comes back beside the form, whole too.
        QTRY_VERIFY(m_ui->shows(top) && beside->isVisible());
        QTRY_VERIFY(beside->findChild<QQuickItem*>(QStringLiteral("serviceButton")));
        auto* b = beside->findChild<QQuickItem*>(QStringLiteral("serviceButton"));
        QTRY_VERIFY(b->isVisible() && b->width() >= 24
                    && b->mapToItem(beside, QPointF(b->width(), 0)).x() <= beside->width() + 0.5);
    }
    shot(QStringLiteral("layout_moved_wide_again_") + tag);
}

// A closed port: the message, under it the cause with the address, and the way to the settings,
// which refuse a port out of range at the field and take "HTTP://" in capitals.
void MainPagesTest::signInFailureSaysWhyAndLeadsToTheAddress()
{
    QFETCH(QString, locale);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("127.0.0.1:%1/srv").arg(closed.serverPort());
    closed.close();
    pointAt(address);
    startIn(locale);
    QVERIFY(m_ui->typeInto(QStringLiteral("loginTextInput"), accounts::demoLogin));
    QVERIFY(m_ui->typeInto(QStringLiteral("passwordTextInput"), accounts::demoPassword));
    QVERIFY(m_ui->click(QStringLiteral("loginButton")));
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->item(QStringLiteral("messageCause"))->isVisible(), 10000);
    QCOMPARE(m_ui->item(QStringLiteral("messageLabel"))->property("text").toString(),
             orvanta::Localizer::text("loginView", "autentification.servicenotavaible.label"));
    QCOMPARE(m_ui->item(QStringLiteral("messageCause"))->property("text").toString(),
             orvanta::Localizer::text("faults", "faults.cause.unreachable").arg(address));
    shot(QStringLiteral("login_unreachable"));

    QVERIFY(m_ui->click(QStringLiteral("settingsLink")));
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::settingsView));
    QVERIFY(m_ui->typeInto(QStringLiteral("serverAddressTextInput"), QStringLiteral("127.0.0.1:85310/demo")));
    QVERIFY(m_ui->click(QStringLiteral("saveSettingsButton")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("serverAddressError"))->isVisible());
    QCOMPARE(m_ui->item(QStringLiteral("serverAddressError"))->property("text").toString(),
             orvanta::Localizer::text("serverAddress", "serverAddress.port"));
    QTRY_VERIFY(m_ui->item(QStringLiteral("serverAddressTextInput"))->hasActiveFocus());
    QCOMPARE(orvanta::ipClass::serverIp(), address);
    shot(QStringLiteral("settings_address_refused"));

    QVERIFY(m_ui->typeInto(QStringLiteral("serverAddressTextInput"), QStringLiteral("HTTP://") + m_relay->serverIp()));
    QVERIFY(!m_ui->item(QStringLiteral("serverAddressError"))->isVisible());
    QVERIFY(m_ui->click(QStringLiteral("saveSettingsButton")));
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::loginView));
    QCOMPARE(orvanta::ipClass::serverIp(), m_relay->serverIp());
}

void MainPagesTest::textsFitOnAPhone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QSize>("size");
    for (const char* locale : {"uk_UA", "ru_RU", "en_US"}) {
        for (const QSize size : {QSize(360, 640), QSize(412, 800)})
            QTest::addRow("%s %dx%d", locale, size.width(), size.height()) << QString::fromLatin1(locale) << size;
    }
}

// The schedule's title and header on a narrow phone, every weekday, and the titles of the screens
// it opens: each text is shown whole, on a second line where one is too short.
void MainPagesTest::textsFitOnAPhone()
{
    QFETCH(QString, locale);
    QFETCH(QSize, size);
    const NoonOnABusyDay clock;
    const QDateTime noon = clock.noon;
    startIn(locale);
    m_ui->window()->resize(size);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QTRY_COMPARE(m_ui->window()->width(), size.width());
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());

    // Monday to Sunday: the weekdays' names differ in length.
    const QDate monday = noon.date().addDays(1 - noon.date().dayOfWeek());
    for (int d = 0; d < 7; ++d) {
        view->setShowDate(QDateTime(monday.addDays(d), QTime(10, 0)));
        QTRY_VERIFY(!view->loading());
        QTRY_VERIFY(!view->daySummaryText().isEmpty());
        QQuickItem* page = m_ui->page();
        QTRY_COMPARE(shownUnder(page, QStringLiteral("daySummaryLabel"))->property("text").toString(),
                     view->daySummaryText());
        QTest::qWait(20);  // the wrapped lines are laid out
        for (const char* name : {"titleLabel", "doctorName", "daySummaryLabel"}) {
            const QString cut = cutText(shownUnder(page, QString::fromLatin1(name)));
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 on %2: %3").arg(QLatin1String(name),
                                                                               monday.addDays(d).toString(Qt::ISODate), cut)));
        }
        // The free time's duration ("4 h 30 min") is read at a glance: never split over two lines.
        const QString summary = view->daySummaryText();
        const QString free = summary.mid(summary.lastIndexOf(u'\u00B7') + 2);
        const QRegularExpression digit(QStringLiteral("\\d"));
        qsizetype end = free.lastIndexOf(digit) + 1;
        while (++end < free.size() && free.at(end).isLetter()) { }
        const qsizetype begin = free.indexOf(digit);
        const QString duration = free.mid(begin, end - begin);
        const QString split = brokenInside(shownUnder(page, QStringLiteral("daySummaryLabel")), duration);
        QVERIFY2(split.isEmpty(), qPrintable(split));
        if (monday.addDays(d) == noon.date())
            shot(QStringLiteral("phone_schedule_") + tag);
    }

    // The screens the schedule opens: an appointment and a free slot's booking.
    view->setShowDate(noon);
    QTRY_VERIFY(!view->loading());
    const DayRows rows = rowsOf(view->tasksModel());
    QVERIFY(rows.appointment >= 0 && rows.slot >= 0);
    for (const int row : {rows.appointment, rows.slot}) {
        openFromSchedule(row);
        for (const char* name : {"titleLabel", "subtitleLabel"}) {
            QQuickItem* label = shownUnder(m_ui->page(), QString::fromLatin1(name));
            if (!label && qstrcmp(name, "subtitleLabel") == 0)
                continue;
            const QString cut = cutText(label);
            QVERIFY2(cut.isEmpty(), qPrintable(m_ui->stack().topName() + u' ' + QLatin1String(name) + u' ' + cut));
        }
        shot(QStringLiteral("phone_") + m_ui->stack().topName() + u'_' + tag);
    }
}

// Each menu's shown entries read differently, on today (where the today entry reads as the
// reload) and on another day, and the appointment screen's menu of a first-visit patient.
void MainPagesTest::menusHaveNoTwinEntries()
{
    const NoonOnABusyDay clock;
    const QDateTime noon = clock.noon;
    for (const QString& locale : {QStringLiteral("uk_UA"), QStringLiteral("ru_RU"), QStringLiteral("en_US")}) {
        startIn(locale);
        doctorsSheduleView* view = signInToSchedule();
        QVERIFY(view);
        const auto entriesOf = [this](const QString& callout) {
            QStringList texts;
            QList<QQuickItem*> all;
            QObject* popup = openedPopup(*m_ui, callout);
            shownItems(popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr, all);
            for (QQuickItem* i : std::as_const(all)) {
                if (i->inherits("QQuickAbstractButton"))
                    texts << i->property("text").toString();
            }
            return texts;
        };
        for (const QDate day : {noon.date(), noon.date().addDays(1)}) {
            view->setShowDate(QDateTime(day, QTime(10, 0)));
            QTRY_VERIFY(!view->loading());
            QVERIFY(m_ui->click(QStringLiteral("serviceButton")));
            QVERIFY(m_ui->waitOpened(QStringLiteral("serviceCallout")));
            const QStringList texts = entriesOf(QStringLiteral("serviceCallout"));
            QVERIFY(texts.size() >= 3);
            QVERIFY2(QSet<QString>(texts.begin(), texts.end()).size() == texts.size(),
                     qPrintable(QStringLiteral("%1 %2: %3").arg(locale, day.toString(Qt::ISODate), texts.join(u" | "))));
            // What the reload did stays one tap away.
            QVERIFY(texts.contains(view->refreshButtonLabel()));
            if (day == noon.date())
                shot(QStringLiteral("schedule_service_today"));
            m_ui->key(Qt::Key_Escape);
            QVERIFY(m_ui->waitClosed(QStringLiteral("serviceCallout")));
        }
        view->setShowDate(noon);
        QTRY_VERIFY(!view->loading());
        const int firstVisit = rowsOf(view->tasksModel()).firstVisit;
        QVERIFY(firstVisit >= 0);
        view->tasksList_changeHandler(firstVisit);
        QTRY_VERIFY(m_ui->shows(orvanta::Screen::detailedSheduleView));
        QTest::qWait(50);  // the action bar has placed its buttons
        QVERIFY(m_ui->click(QStringLiteral("menuCalloutButton")));
        QTRY_VERIFY(openedPopup(*m_ui, QStringLiteral("menuCallout")));
        const QStringList texts = entriesOf(QStringLiteral("menuCallout"));
        QVERIFY(!texts.isEmpty());
        QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
        m_ui.reset();
        resetAll();
        pointAt(m_relay->serverIp());
        Clock::setNow(noon);
        orvanta::ShowDate::setDate(noon);
    }
}

// The current time's line in the middle of an appointment, where it meets the texts: it stops
// short of the name and the second line instead of striking them through.
void MainPagesTest::nowLineBesideTheTexts()
{
    const QDateTime was = Clock::now();
    const auto clockBack = qScopeGuard([&] { Clock::setNow(was); });
    const QDate day = busyDay().date();
    Clock::setNow(QDateTime(day, QTime(8, 0)));
    orvanta::ShowDate::setDate(QDateTime(day, QTime(8, 0)));
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    auto* model = view->tasksModel();
    const int appointment = rowsOf(model).appointment;
    QVERIFY(appointment >= 0);
    const QTime start = QTime::fromString(model->entryAt(appointment)->task_startTime().toString(), QStringLiteral("H:mm"));
    const QTime end = QTime::fromString(model->entryAt(appointment)->task_endTime().toString(), QStringLiteral("H:mm"));
    QVERIFY(start.isValid() && end.isValid());
    // Half-way through, the line is across the middle of the row, where its texts are.
    Clock::setNow(QDateTime(day, start.addSecs(start.secsTo(end) / 2)));
    QTRY_COMPARE(view->nowRowIndex(), appointment);
    auto* list = m_ui->item(QStringLiteral("tasksList"));
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, appointment), Q_ARG(int, 3 /* Center */));
    QQuickItem* line = nullptr;
    QTRY_VERIFY((line = shownNowLine(*m_ui, appointment)));
    QQuickItem* row = m_ui->item(QStringLiteral("tasksListRow%1").arg(appointment));
    QTest::qWait(20);
    QList<QQuickItem*> strokes;
    shownItems(line, strokes);
    strokes.removeOne(line);
    QVERIFY(!strokes.isEmpty());
    QList<QQuickItem*> texts;
    shownItems(row, texts);
    for (const char* name : {"label", "message"}) {
        const auto isIt = [&](QQuickItem* i) {
            return i->inherits("QQuickText") && i->property("text") == row->property(name);
        };
        const auto found = std::find_if(texts.cbegin(), texts.cend(), isIt);
        QVERIFY2(found != texts.cend(), name);
        QQuickItem* text = *found;
        const QRectF drawn = text->mapRectToScene(
            QRectF(0, 0, text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
        for (QQuickItem* stroke : std::as_const(strokes)) {
            const QRectF s = stroke->mapRectToScene(QRectF(0, 0, stroke->width(), stroke->height()));
            QVERIFY2(!s.intersects(drawn), qPrintable(QStringLiteral("%1 crosses %2 \"%3\"")
                                                          .arg(stroke->objectName(), QLatin1String(name),
                                                               text->property("text").toString())));
        }
    }
    // The line still runs from the row's leading edge and on after the texts.
    const QRectF whole = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    QVERIFY(whole.width() >= row->width() - 1);
    shot(QStringLiteral("schedule_now_line"));
}

// Home sits in the same place of the action bar on each screen that has it, whether or not the
// screen has a menu beside it.
void MainPagesTest::homeButtonKeepsItsPlace()
{
    orvanta::ShowDate::setDate(busyDay());
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    const DayRows rows = rowsOf(view->tasksModel());
    QVERIFY(rows.firstVisit >= 0 && rows.registered >= 0 && rows.slot >= 0);
    QHash<QString, QPointF> places;
    const auto homeAt = [&](const QString& where) {
        QTRY_VERIFY(m_ui->shows(m_ui->stack().topScreenOrStart()));
        QQuickItem* home = shownUnder(m_ui->page(), QStringLiteral("homeButton"));
        QVERIFY2(home, qPrintable(where));
        places.insert(where, home->mapToScene(QPointF(home->width() / 2, home->height() / 2)));
    };
    openFromSchedule(rows.firstVisit);
    QVERIFY(m_ui->item(QStringLiteral("menuCalloutButton"))->isVisible());
    homeAt(QStringLiteral("first visit"));
    openFromSchedule(rows.registered);
    QVERIFY(!m_ui->item(QStringLiteral("menuCalloutButton"))->isVisible());
    homeAt(QStringLiteral("registered patient"));
    openFromSchedule(rows.slot);
    homeAt(QStringLiteral("free slot"));
    m_ui->stack().returnToFirst();
    m_ui->stack().push(orvanta::Screen::doctorsSheduleView);
    QTRY_VERIFY(schedule() && !schedule()->loading());
    schedule()->settingsButton_clickHandler();
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::settingsView);
    QTest::qWait(50);
    homeAt(QStringLiteral("settings"));
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        QVERIFY2(qAbs(it.value().x() - places.value(QStringLiteral("first visit")).x()) < 0.5
                     && qAbs(it.value().y() - places.value(QStringLiteral("first visit")).y()) < 0.5,
                 qPrintable(QStringLiteral("%1: %2,%3").arg(it.key()).arg(it.value().x()).arg(it.value().y())));
    }
}

// The calendar by touch: rows a finger can pick, a tap on a day it shows takes that day, a short
// drag moves a few days, not a week; the shown day is named with its weekday.
void MainPagesTest::calendarByTouch()
{
    // Mid-month, with days on both sides on the wheel.
    const QDate day(busyDay().date().year(), busyDay().date().month(), 15);
    orvanta::ShowDate::setDate(QDateTime(day, QTime(10, 0)));
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QVERIFY(m_ui->click(QStringLiteral("calendarButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("calendarCallout")));
    QQuickItem* wheel = m_ui->item(QStringLiteral("dayTumbler"));
    QVERIFY(wheel);
    for (const char* name : {"dayTumbler", "monthTumbler", "yearTumbler"}) {
        QQuickItem* w = m_ui->item(QString::fromLatin1(name));
        QVERIFY2(w->height() / w->property("visibleItemCount").toInt() >= 48, name);
    }
    QTRY_COMPARE(m_ui->item(QStringLiteral("calendarShownDate"))->property("text").toString(), view->showDateText());
    QVERIFY(view->showDateText().contains(QLocale(QStringLiteral("uk_UA")).dayName(day.dayOfWeek())));
    shot(QStringLiteral("schedule_calendar_touch"));

    // The row above the middle is the day before.
    const qreal rowHeight = wheel->height() / wheel->property("visibleItemCount").toInt();
    QVERIFY(m_ui->clickAt(wheel, QPointF(wheel->width() / 2, wheel->height() / 2 - rowHeight)));
    QTRY_COMPARE(view->showDate().date(), day.addDays(-1));
    QTRY_VERIFY(!view->loading());
    QTRY_COMPARE(m_ui->item(QStringLiteral("calendarShownDate"))->property("text").toString(), view->showDateText());

    // A quick drag of 120 px towards the top: later days, about as many rows as it covers.
    const QDate before = view->showDate().date();
    const QPointF from = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + 60));
    QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(m_ui->window(), (from - QPointF(0, 20 * step)).toPoint(), 16);
    QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, (from - QPointF(0, 120)).toPoint(), 16);
    QTRY_VERIFY(!wheel->property("moving").toBool());
    QTRY_VERIFY(view->showDate().date() != before);
    QTRY_VERIFY(!view->loading());
    const qint64 moved = before.daysTo(view->showDate().date());
    QVERIFY2(moved >= 1 && moved <= qint64(120 / rowHeight) + 1, qPrintable(QString::number(moved)));

    // A tap beside the callout, on a row, only closes the callout: the doctor meant to put it away,
    // not to open the appointment or the free slot under his finger.
    m_ui->key(Qt::Key_Escape);
    QVERIFY(m_ui->waitClosed(QStringLiteral("calendarCallout")));
    QVERIFY(m_ui->click(QStringLiteral("calendarButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("calendarCallout")));
    QQuickItem* row = nullptr;
    for (int r = 0; !row && r < view->tasksModel()->rowCount(); ++r) {
        QQuickItem* candidate = m_ui->item(QStringLiteral("tasksListRow%1").arg(r));
        const QRectF callout(wheel->window()->contentItem()->mapFromItem(wheel, QPointF(0, 0)), wheel->size());
        if (candidate && candidate->mapToScene(QPointF(0, candidate->height() / 2)).y() > callout.bottom() + 80)
            row = candidate;
    }
    QVERIFY(row);
    QVERIFY(m_ui->clickAt(row, QPointF(row->width() / 2, row->height() / 2)));
    QVERIFY(m_ui->waitClosed(QStringLiteral("calendarCallout")));
    QTest::qWait(300);
    QCOMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView);
    QVERIFY(!view->calendarCalloutOpen());
}

// On 29 February the day wheel, which keeps its 31 rows, shows no 30th or 31st: a tap where they
// would stand, a screen reader's press on them or a turn past the 29th leaves the wheel on the day
// shown; the days it shows take their day, and a month of 31 days shows them again.
void MainPagesTest::calendarInALeapFebruary()
{
    const QDateTime was = Clock::now();
    const auto clockBack = qScopeGuard([&] { Clock::setNow(was); });
    const QDate leapDay(2028, 2, 29);
    Clock::setNow(QDateTime(leapDay, QTime(12, 0)));
    orvanta::ShowDate::setDate(QDateTime(leapDay, QTime(0, 0)));
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QCOMPARE(view->showDate().date(), leapDay);
    QVERIFY(m_ui->click(QStringLiteral("calendarButton")));
    QVERIFY(m_ui->waitOpened(QStringLiteral("calendarCallout")));
    QQuickItem* wheel = m_ui->item(QStringLiteral("dayTumbler"));
    QVERIFY(wheel);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), 28);
    const auto row = [&](int index) -> QQuickItem* {
        QList<QQuickItem*> all;
        shownItems(wheel, all);
        for (QQuickItem* i : std::as_const(all)) {
            if (i->inherits("QQuickText") && i->property("index").toInt() == index)
                return i;
        }
        return nullptr;
    };
    const auto restsOnTheLeapDay = [&] {
        return !wheel->property("moving").toBool() && wheel->property("currentIndex").toInt() == 28
            && view->showDate().date() == leapDay;
    };
    shot(QStringLiteral("schedule_calendar_leap_day"));
    QVERIFY(row(27) && row(28));
    QVERIFY(!row(29) && !row(30));
    const qreal rowHeight = wheel->height() / wheel->property("visibleItemCount").toInt();

    // Where the 30th and the 31st would stand.
    for (int below = 1; below <= 2; ++below) {
        QVERIFY(m_ui->clickAt(wheel, QPointF(wheel->width() / 2, wheel->height() / 2 + below * rowHeight)));
        QTest::qWait(300);
        QVERIFY2(restsOnTheLeapDay(), qPrintable(QString::number(wheel->property("currentIndex").toInt())));
    }
    // A screen reader that reached those rows before they were hidden.
    for (QQuickItem* text : wheel->findChildren<QQuickItem*>()) {
        const int index = text->property("index").toInt();
        if (!text->inherits("QQuickText") || index < 29)
            continue;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(text);
        QVERIFY(element && element->actionInterface());
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(100);
        QVERIFY2(restsOnTheLeapDay(), qPrintable(QString::number(index)));
    }
    // A drag of two rows towards the top, past the end: back on the 29th.
    const QPointF from = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + rowHeight));
    QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(m_ui->window(), (from - QPointF(0, rowHeight / 3 * step)).toPoint(), 16);
    QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, (from - QPointF(0, 2 * rowHeight)).toPoint(),
                        16);
    QTRY_VERIFY(restsOnTheLeapDay());
    QTest::qWait(300);
    QVERIFY(restsOnTheLeapDay());

    // The day above is taken; March brings its last two days back.
    QVERIFY(m_ui->clickAt(wheel, QPointF(wheel->width() / 2, wheel->height() / 2 - rowHeight)));
    QTRY_COMPARE(view->showDate().date(), QDate(2028, 2, 28));
    QTRY_VERIFY(!view->loading());
    QQuickItem* month = m_ui->item(QStringLiteral("monthTumbler"));
    QVERIFY(m_ui->clickAt(month, QPointF(month->width() / 2, month->height() / 2 + rowHeight)));
    QTRY_COMPARE(view->showDate().date(), QDate(2028, 3, 28));
    QTRY_VERIFY(row(29));
    QVERIFY(m_ui->clickAt(wheel, QPointF(wheel->width() / 2, wheel->height() / 2 + 2 * rowHeight)));
    QTRY_COMPARE(view->showDate().date(), QDate(2028, 3, 30));
}

namespace {

// The items a finger acts on: buttons, tap areas and text fields.
bool takesTouch(QQuickItem* i)
{
    if (!i->isEnabled())
        return false;
    if (i->inherits("QQuickAbstractButton") || i->inherits("QQuickTextInput") || i->inherits("QQuickTextEdit"))
        return true;
    return i->inherits("QQuickMouseArea") && i->property("enabled").toBool();
}

QStringList smallTargets(QQuickItem* root)
{
    QStringList small;
    QList<QQuickItem*> all;
    shownItems(root, all);
    for (QQuickItem* i : std::as_const(all)) {
        if (takesTouch(i) && (i->width() < 48 - 0.5 || i->height() < 48 - 0.5)) {
            QString name = i->objectName();
            for (QQuickItem* p = i->parentItem(); name.isEmpty() && p; p = p->parentItem())
                name = p->objectName().isEmpty() ? QString() : QStringLiteral("in ") + p->objectName();
            small << QStringLiteral("%1 %2 (%3x%4)")
                         .arg(QString::fromLatin1(i->metaObject()->className()), name)
                         .arg(i->width())
                         .arg(i->height());
        }
    }
    return small;
}

}  // namespace

// Every item a finger acts on is at least 48 by 48: the schedule, its callouts, and the screens of
// an appointment, its links to call included.
void MainPagesTest::touchTargets()
{
    const NoonOnABusyDay clock;
    startIn(QStringLiteral("en_US"));
    m_ui->window()->resize(360, 640);
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QTRY_COMPARE(m_ui->window()->width(), 360);
    QStringList small = smallTargets(m_ui->page());
    for (const char* button : {"calendarButton", "serviceButton"}) {
        const QString callout = QString::fromLatin1(button) == QStringLiteral("calendarButton")
            ? QStringLiteral("calendarCallout")
            : QStringLiteral("serviceCallout");
        QVERIFY(m_ui->click(QString::fromLatin1(button)));
        QVERIFY(m_ui->waitOpened(callout));
        small += smallTargets(m_ui->object(callout)->property("contentItem").value<QQuickItem*>());
        m_ui->key(Qt::Key_Escape);
        QVERIFY(m_ui->waitClosed(callout));
    }
    // A registered patient with a mobile to call, and a first visit.
    const DayRows rows = rowsOf(view->tasksModel());
    for (const int primary : {0, 1}) {
        const int row = primary ? rows.firstVisit : rows.registeredWithMobile;
        QVERIFY(row >= 0);
        openFromSchedule(row);
        QVERIFY(m_ui->shows(orvanta::Screen::detailedSheduleView));
        QTRY_VERIFY(shownUnder(m_ui->page(), QStringLiteral("mobileLabel")));
        small += smallTargets(m_ui->page());
        shot(primary ? QStringLiteral("detail_first_visit_360x640") : QStringLiteral("detail_registered_360x640"));
    }
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral("; "))));
}

// A long press of a finger on an icon of the action bar shows its name, and does not act; a tap
// acts. A finger never hovers, so the name comes from the press alone.
void MainPagesTest::longPressNamesAnIcon()
{
    orvanta::ShowDate::setDate(busyDay());
    startIn(QStringLiteral("uk_UA"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    QQuickItem* button = m_ui->item(QStringLiteral("calendarButton"));
    QVERIFY(button);
    // The one tool tip the engine shows for attached ones, with the button's name.
    const auto shownTip = [this, button]() -> QObject* {
        auto* tip = m_ui->engine().property("_q_QQuickToolTip").value<QObject*>();
        return tip && tip->property("visible").toBool()
                && tip->property("text").toString() == button->property("text").toString()
            ? tip
            : nullptr;
    };
    static QPointingDevice* finger = QTest::createTouchDevice();
    const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::touchEvent(m_ui->window(), finger).press(0, at, m_ui->window());
    QTRY_VERIFY(shownTip());
    QTRY_VERIFY(button->property("named").toBool());
    shot(QStringLiteral("schedule_icon_named"));
    QTest::touchEvent(m_ui->window(), finger).release(0, at, m_ui->window());
    QTest::qWait(100);
    QVERIFY(!view->calendarCalloutOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!shownTip(), 5000);
    QTest::touchEvent(m_ui->window(), finger).press(0, at, m_ui->window());
    QTest::touchEvent(m_ui->window(), finger).release(0, at, m_ui->window());
    QTRY_VERIFY(view->calendarCalloutOpen());
}

namespace {

// Stands in for the device's dialer.
class Dialer : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

}  // namespace

// A device with nothing to dial with (a tablet without telephony) says so where the call was
// tapped; with a dialer the call goes to it and the note goes.
void MainPagesTest::callWithoutADialer()
{
    orvanta::ShowDate::setDate(busyDay());
    startIn(QStringLiteral("en_US"));
    doctorsSheduleView* view = signInToSchedule();
    QVERIFY(view);
    const int row = rowsOf(view->tasksModel()).registeredWithMobile;
    QVERIFY(row >= 0);
    openFromSchedule(row);
    QVERIFY(m_ui->shows(orvanta::Screen::detailedSheduleView));

    // Nothing on this machine takes a link to call: no handler, and no program to hand it to.
    const QTemporaryDir nothing;
    QVERIFY(nothing.isValid());
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    const auto environmentBack = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        if (!defaultBrowser.isNull())
            qputenv("DEFAULT_BROWSER", defaultBrowser);
    });
    qputenv("PATH", QFile::encodeName(nothing.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    QVERIFY(m_ui->click(QStringLiteral("callButton")));
    QQuickItem* note = nullptr;
    QTRY_VERIFY((note = shownUnder(m_ui->page(), QStringLiteral("callFaultLabel"))));
    QCOMPARE(note->property("text").toString(),
             orvanta::Localizer::text("detailedSheduleView", "detailedSheduleView.call.noDialer"));
    QTRY_COMPARE(cutText(note), QString());
    shot(QStringLiteral("detail_no_dialer"));

    Dialer dialer;
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &dialer, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("tel")); });
    QVERIFY(m_ui->click(QStringLiteral("callButton")));
    QTRY_COMPARE(dialer.opened.size(), 1);
    QTRY_VERIFY(!shownUnder(m_ui->page(), QStringLiteral("callFaultLabel")));
}

QTEST_MAIN(MainPagesTest)
#include "tst_main_pages.moc"
