// The kept days in the real pages, against the demo server: a remembered start with the server
// gone, and a swipe to a day whose load cannot get through, both draw the kept rows, marked.
#include "AppFixture.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"
#include "QmlHarness.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "statics/KeptDays.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"

#include <QTest>

using namespace testsupport;
using orvanta::doctorsSheduleView;
using orvanta::KeptDays;

// Drives the real pages against one demo server shared by the tests, through a relay made anew for
// each test that can drop the answer to one kind of request while the server keeps running. Each
// test first signs in and loads with every answer getting through, which leaves a kept copy, then
// sets the relay's rule and compares the row count drawn offline with the one read online. The
// harness in m_ui holds the running pages, so page pointers are good only until it is reset.
class KeptPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void offlineStartDrawsTheKeptToday();
    void offlineSwipeDrawsTheKeptDay();

private:
    // Null without a harness or while another screen is on top, so signIn can poll it until the
    // schedule appears.
    doctorsSheduleView* schedulePage() const
    {
        return qobject_cast<doctorsSheduleView*>(m_ui ? m_ui->stack().top() : nullptr);
    }
    bool signIn(bool remember);
    // False for a missing item as well as a hidden one, so a negated check also passes when the
    // page never built the item. Needs a harness in m_ui.
    bool shown(const char* name) const
    {
        QQuickItem* i = m_ui->item(QString::fromLatin1(name));
        return i && i->isVisible();
    }

    DemoServerProcess m_server;
    std::unique_ptr<GatewayRelay> m_relay;
    std::unique_ptr<QmlHarness> m_ui;
};

void KeptPagesTest::initTestCase()
{
    if (!hasScratchKeyring())
        QFAIL("needs a scratch keyring: run under scripts/with-keyring (or exclude the label keyring)");
    useScratchStore();
    // A Wednesday morning, so that the doctor has appointments in the pictures.
    QDate wednesday = QDate::currentDate();
    // Stays on today if it is a Wednesday, otherwise goes forward at most six days, as from a
    // Thursday.
    while (wednesday.dayOfWeek() != Qt::Wednesday)
        wednesday = wednesday.addDays(1);
    orvanta::Clock::setNow(QDateTime(wednesday, QTime(8, 12)));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void KeptPagesTest::init()
{
    resetAll();
    doctorsSheduleView::setSupportedGesturesForTests({QStringLiteral("swipe")});
    m_relay = std::make_unique<GatewayRelay>();
    QVERIFY(m_relay->listen(m_server.port()));
    pointAt(m_relay->serverIp());
}

void KeptPagesTest::cleanup()
{
    // The pages go first, while the relay they talk through still exists.
    m_ui.reset();
    KeptDays::forget();
    m_relay.reset();
}

bool KeptPagesTest::signIn(bool remember)
{
    m_ui = std::make_unique<QmlHarness>();
    if (!m_ui->start() || !m_ui->typeInto(QStringLiteral("loginTextInput"), accounts::demoLogin)
        || !m_ui->typeInto(QStringLiteral("passwordTextInput"), accounts::demoPassword))
        return false;
    if (remember && !m_ui->click(QStringLiteral("autoLogin")))
        return false;
    // Waits for the load to end too, so callers can read the row count at once; after 10 seconds
    // the result is false.
    return m_ui->click(QStringLiteral("loginButton"))
        && QTest::qWaitFor([this] { return schedulePage() && !schedulePage()->loading(); }, 10000);
}

void KeptPagesTest::offlineStartDrawsTheKeptToday()
{
    QVERIFY(signIn(true));
    // Copied now, because the page and its model go with the harness below.
    const int rows = schedulePage()->tasksModel()->rowCount();
    QVERIFY(rows > 0);

    // The next start: the sign-in's answer is lost on the way.
    m_ui.reset();
    m_relay->loseAnswerWhen("check");
    orvanta::resetProcessState();
    // Set again after the reset, before the new harness starts and sends its sign-in.
    pointAt(m_relay->serverIp());
    m_ui = std::make_unique<QmlHarness>();
    QVERIFY(m_ui->start());
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), orvanta::Screen::doctorsSheduleView);
    QTRY_VERIFY(m_ui->shows(orvanta::Screen::doctorsSheduleView));
    doctorsSheduleView* v = schedulePage();
    QVERIFY(v->signInPending());
    QCOMPARE(v->tasksModel()->rowCount(), rows);
    // No user is signed in yet, so the rows counted above cannot come from a completed sign-in.
    QVERIFY(!LoggedUser::user_id().isValid());
    QTRY_VERIFY(shown("keptCopyBar"));
    QVERIFY(shown("keptCopyLabel") && shown("signInText") && shown("signInRetryButton"));
    QVERIFY(!shown("errorContainer"));
    QCOMPARE(m_ui->item(QStringLiteral("keptCopyLabel"))->property("text").toString(), v->keptCopyText());
    QVERIFY(!m_ui->screenshot(QStringLiteral("kept/offline_start")).isEmpty());

    // Its retry, through the page, once the server answers again.
    m_relay->clearRules();
    QVERIFY(m_ui->click(QStringLiteral("signInRetryButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!v->signInPending(), 15000);
    QTRY_VERIFY(!shown("keptCopyBar"));
    QCOMPARE(v->tasksModel()->rowCount(), rows);
}

void KeptPagesTest::offlineSwipeDrawsTheKeptDay()
{
    QVERIFY(signIn(false));
    doctorsSheduleView* v = schedulePage();
    // Tomorrow read once, then back on today.
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -300));
    // Both conditions are needed: loading is also false before the swipe takes effect, and the
    // date alone does not show that the rows have arrived.
    QTRY_VERIFY(v->showDate().date() == orvanta::Clock::today().addDays(1) && !v->loading());
    const int rows = v->tasksModel()->rowCount();
    QVERIFY(KeptDays::day(orvanta::Clock::today().addDays(1)));
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), 300));
    QTRY_VERIFY(v->showDate().date() == orvanta::Clock::today() && !v->loading());

    // The network gone, the swipe still draws tomorrow, from its copy.
    m_relay->loseAnswerWhen("getPatientsShedule");
    QVERIFY(m_ui->swipe(QStringLiteral("tasksList"), -300));
    QTRY_VERIFY(v->showDate().date() == orvanta::Clock::today().addDays(1));
    // Checked without waiting once the date has changed, then again after the load ends, so the
    // copy must appear early and also outlast the failed load.
    QVERIFY(v->keptCopyShown());
    QTRY_VERIFY(!v->loading());
    QVERIFY(v->keptCopyShown());
    QCOMPARE(v->tasksModel()->rowCount(), rows);
    QTRY_VERIFY(shown("keptCopyBar"));
    QVERIFY(shown("keptCopyReason") && !shown("signInRetryButton") && !shown("errorContainer"));
    QVERIFY(!m_ui->screenshot(QStringLiteral("kept/offline_swipe")).isEmpty());
}

QTEST_MAIN(KeptPagesTest)
#include "tst_kept_pages.moc"
