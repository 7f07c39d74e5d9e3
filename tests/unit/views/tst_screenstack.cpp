// The screen stack: fresh screens per push, return to the first screen, and what stays alive.
#include "views/ScreenController.h"
#include "views/ScreenStack.h"
#include "views/WideLayout.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace orvanta;

namespace {
// Tests the screen stack and the wide layout with controllers that do nothing but count. init()
// gives each test a new stack whose factories record how often a screen was built, while the
// controllers record how often they were shown and how many exist. The tests then push, return and
// widen, and compare those counts with the stack's history. Screens left behind are deleted later
// through the event loop, so a test has to let those deletions run before it expects a screen to
// be gone.
struct Counting : ScreenController {
    Counting(ScreenStack& s, Screen screen, int& shows) : ScreenController(s, screen), m_shows(shows) { ++alive; }
    ~Counting() override { --alive; }
    void show() override { ++m_shows; }
    // Refers to a counter held by the test, so two instances of the same screen add to one number
    // and it remains after they are deleted.
    int& m_shows;
    // Shared by all instances whatever their stack, so a screen left over from an earlier test
    // would be counted too.
    static inline int alive = 0;
};
}  // namespace

class ScreenStackTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pushBuildsAFreshScreenEveryTime();
    void returnToFirstShowsTheFirstScreenAgain();
    void onlyTopAndFirstStayAlive();
    void screenWithoutFactoryIsStillRecorded();
    void wideLayoutKeepsAScheduleBeside();

private:
    std::unique_ptr<ScreenStack> m_stack;
    QHash<Screen, int> m_shows;
    QHash<Screen, int> m_built;
};

void ScreenStackTest::init()
{
    m_stack = std::make_unique<ScreenStack>();
    m_shows.clear();
    m_built.clear();
    // settingsView is left out on purpose: the tests use it as the screen without a factory.
    for (const Screen screen : {Screen::loginView, Screen::doctorsSheduleView, Screen::detailedSheduleView}) {
        // The factory runs later, at each push, so it takes its own copy of the loop variable. The
        // stack receives ownership of what it returns.
        m_stack->registerScreen(screen, [this, screen](ScreenStack& s) {
            ++m_built[screen];
            return std::make_unique<Counting>(s, screen, m_shows[screen]);
        });
    }
    // Must follow the registration, since the first screen is built and shown right here. Each
    // test therefore begins with one login screen shown once.
    m_stack->start(Screen::loginView);
}

void ScreenStackTest::pushBuildsAFreshScreenEveryTime()
{
    m_stack->push(Screen::doctorsSheduleView);
    // A QPointer turns null when its object dies, so the comparison below cannot be misled by a
    // new screen placed at the same address.
    QPointer<ScreenController> firstSchedule = m_stack->top();
    m_stack->push(Screen::detailedSheduleView);
    m_stack->push(Screen::doctorsSheduleView);
    QCOMPARE(m_stack->screens(),
             (QList<Screen>{Screen::loginView, Screen::doctorsSheduleView, Screen::detailedSheduleView,
                            Screen::doctorsSheduleView}));
    QCOMPARE(m_built.value(Screen::doctorsSheduleView), 2);
    QCOMPARE(m_shows.value(Screen::doctorsSheduleView), 2);
    QVERIFY(m_stack->top() != firstSchedule.data());
    QCOMPARE(m_stack->top()->screen(), Screen::doctorsSheduleView);
}

void ScreenStackTest::returnToFirstShowsTheFirstScreenAgain()
{
    ScreenController* login = m_stack->top();
    QCOMPARE(m_shows.value(Screen::loginView), 1);
    m_stack->push(Screen::doctorsSheduleView);
    m_stack->push(Screen::detailedSheduleView);
    // Created after the pushes, so it counts only what returnToFirst() emits: one signal, although
    // two screens are dropped.
    QSignalSpy shown(m_stack.get(), &ScreenStack::shown);
    m_stack->returnToFirst();
    QCOMPARE(m_stack->screens(), QList<Screen>{Screen::loginView});
    QCOMPARE(m_stack->top(), login);  // the first screen is the same instance, shown again
    // One show from start() and one from the return, with a single build.
    QCOMPARE(m_shows.value(Screen::loginView), 2);
    QCOMPARE(m_built.value(Screen::loginView), 1);
    QCOMPARE(shown.size(), 1);
    // The next push lands directly above the first screen, which proves the history was cut and
    // not merely hidden.
    m_stack->push(Screen::doctorsSheduleView);
    QCOMPARE(m_stack->screens(), (QList<Screen>{Screen::loginView, Screen::doctorsSheduleView}));
}

void ScreenStackTest::onlyTopAndFirstStayAlive()
{
    m_stack->push(Screen::doctorsSheduleView);
    QPointer<ScreenController> left = m_stack->top();
    m_stack->push(Screen::detailedSheduleView);
    // The screen left behind survives the handler that pushed, then goes with the event loop.
    QVERIFY(left);
    QTRY_VERIFY(!left);
    // The first of these pushes puts the detailed screen on top of another one, so repeats in a
    // row are covered as well.
    for (int i = 0; i < 500; ++i)
        m_stack->push(i % 2 ? Screen::doctorsSheduleView : Screen::detailedSheduleView);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One login screen, two pushes above and 500 from the loop. The history keeps them all, while
    // only the first and the top still have a controller.
    QCOMPARE(m_stack->depth(), 503);
    QCOMPARE(Counting::alive, 2);
    QVERIFY(m_stack->first());
    QVERIFY(m_stack->top());
}

void ScreenStackTest::screenWithoutFactoryIsStillRecorded()
{
    m_stack->push(Screen::settingsView);
    // The history knows which screen is on top even though top() has no controller to give.
    QCOMPARE(m_stack->topScreenOrStart(), orvanta::Screen::settingsView);
    QVERIFY(!m_stack->top());
    QVERIFY(!m_stack->backRequested());
}

// A wide window keeps a schedule of its own beside what was opened from it, one for as long as
// such screens follow each other, and none beside the schedule itself or the settings.
void ScreenStackTest::wideLayoutKeepsAScheduleBeside()
{
    // The layout holds on to the stack; being local, it is gone before init() replaces that stack.
    WideLayout layout(*m_stack);
    QSignalSpy changed(&layout, &WideLayout::besideChanged);
    m_stack->push(Screen::doctorsSheduleView);
    m_stack->push(Screen::detailedSheduleView);
    QVERIFY(!layout.beside());
    layout.setWide(true);
    // Widening acts on the screen already on top, without waiting for another push.
    QVERIFY(layout.beside());
    QPointer<ScreenController> beside = layout.beside();
    QCOMPARE(beside->screen(), Screen::doctorsSheduleView);
    QVERIFY(!beside->isTop());
    QCOMPARE(m_stack->screens().size(), 3);  // not on the stack
    m_stack->push(Screen::detailedSheduleView);
    QCOMPARE(layout.beside(), beside.data());
    // The second detailed screen keeps the same schedule, so the only change so far is the one
    // from none to a schedule.
    QCOMPARE(changed.size(), 1);
    // Each round first opens a detailed screen to bring a schedule back, then a screen that must
    // stand alone. The settings have no controller here, so the choice cannot depend on one.
    for (const Screen alone : {Screen::settingsView, Screen::doctorsSheduleView}) {
        m_stack->push(Screen::detailedSheduleView);
        QVERIFY(layout.beside());
        m_stack->push(alone);
        QVERIFY(!layout.beside());
    }
    m_stack->push(Screen::detailedSheduleView);
    QVERIFY(layout.beside());
    // The pointer named beside still refers to the schedule from the first widening, not to the
    // one dropped here. No event loop has run since, so it is still alive.
    layout.setWide(false);
    QVERIFY(!layout.beside());
    // Dropped ones go once the event loop runs, as the stack's own screens do.
    QVERIFY(beside);
    QTRY_VERIFY(!beside);
}

QTEST_GUILESS_MAIN(ScreenStackTest)
#include "tst_screenstack.moc"
