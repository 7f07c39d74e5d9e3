// Whole-app figures: the real application object, controllers and QML pages in a real window,
// against a stand-in gateway process on loopback. Every figure ends at the first frame swapped
// whose scene already held the awaited state, so it is what the doctor would see.
//
//   app_bench [--quick] [--repeat N] [--moves N] [--only NAME,...]
//
// Beside each figure, its floor: what Qt itself takes on the same display and cores for the bare
// form of the same work (a bare Material window started, a bare list of the same rows drawn with
// the schedule's own row delegate), printed with the ratio in the closing summary.
//
// Measured and printed, never asserted: the exit status only tells whether every scenario ran.
#include "DelayLink.h"
#include "DemoServerProcess.h"
#include "ScheduleResponder.h"
#include "ShownScreen.h"
#include "TestPki.h"

#include "orvantamobile.h"

#include "services/remoting/RemotingChannel.h"
#include "services/remoting/TlsTrust.h"
#include "statics/Setting.h"
#include "views/ScreenStack.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"
#include "views/loginView.h"
#include "views/settingsView.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

Q_IMPORT_QML_PLUGIN(OrvantaPlugin)

using namespace orvanta;

namespace {

// CLOCK_MONOTONIC is one clock for every process, so a child's moments compare with ours.
qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Memory {
    qint64 rssKb = 0;
    qint64 peakKb = 0;
};

Memory memoryNow()
{
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            m.rssKb = parts[1].toLongLong();
        else if (parts.size() >= 2 && parts[0] == "VmHWM:")
            m.peakKb = parts[1].toLongLong();
    }
    return m;
}

// The medians of this run by name, for the summary against the floors.
std::map<QString, double>& medians()
{
    static std::map<QString, double> m;
    return m;
}

void printRow(const QString& name, QList<double> ms, const QString& key = {})
{
    // Padded as text, not as bytes: names hold Cyrillic letters.
    const QByteArray label = name.leftJustified(58).toUtf8();
    if (ms.isEmpty()) {
        std::printf("%s  (no sample)\n", label.constData());
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min<qsizetype>(ms.size() - 1, qsizetype(q * (ms.size() - 1) + 0.5))]; };
    if (!key.isEmpty())
        medians()[key] = at(0.5);
    std::printf("%s %4lld %9.1f %9.1f %9.1f %9.1f\n", label.constData(), qlonglong(ms.size()), ms.first(), at(0.5),
                at(0.9), ms.last());
    std::fflush(stdout);
}

void printHeader(const char* title)
{
    std::printf("\n%-58s %4s %9s %9s %9s %9s\n", title, "n", "min ms", "median", "p90", "max");
}

// The first swapped frame whose synchronisation saw the condition hold. The condition is read
// while the GUI thread is blocked in the scene graph's sync, so it sees a settled state.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QQuickWindow* window) : m_window(window)
    {
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                if (m_armed && !m_seen && m_condition())
                    m_seen = true;
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_seen && m_doneAt == 0) {
                    m_doneAt = nowNs();
                    // Only this wait's loop: a late quit must not end the next wait.
                    const int wait = m_wait;
                    QMetaObject::invokeMethod(
                        this,
                        [this, wait] {
                            if (wait == m_wait)
                                m_loop.quit();
                        },
                        Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
    }

    // Nanoseconds on the monotonic clock, or 0 when the condition was not drawn in time.
    qint64 waitFor(std::function<bool()> condition, int timeoutMs = 30000)
    {
        m_condition = std::move(condition);
        m_seen = false;
        m_doneAt = 0;
        m_armed = true;
        // Asks for a frame once the condition holds, in case nothing else would draw one.
        QTimer nudge;
        bool nudged = false;
        connect(&nudge, &QTimer::timeout, this, [&] {
            if (!nudged && m_condition()) {
                nudged = true;
                m_window->update();
            }
        });
        nudge.start(2);
        // Its own timer, so that an earlier wait's deadline cannot end this one.
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        if (m_doneAt == 0)
            m_loop.exec();
        m_armed = false;
        ++m_wait;
        return m_doneAt;
    }

private:
    QQuickWindow* m_window;
    QEventLoop m_loop;
    std::function<bool()> m_condition;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_seen{false};
    std::atomic<qint64> m_doneAt{0};
    std::atomic<int> m_wait{0};
};

void useMaterial()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
}

// ---------------------------------------------------------------------------------------------
// Cold start: a child process runs main()'s start-up and reports its first frame and the first
// frame that shows the login page.

int runColdStartChild(int argc, char** argv)
{
    QGuiApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvantamobile"));
    QCoreApplication::setOrganizationName(QStringLiteral("orvanta"));
    useMaterial();
    orvantamobile app(0);
    QQmlApplicationEngine engine;
    std::atomic<qint64> firstFrame{0};
    std::atomic<qint64> loginFrame{0};
    std::atomic<bool> loginInScene{false};
    if (!app.load(engine))
        return 1;
    QQuickWindow* window = app.window();
    QObject* root = engine.rootObjects().constFirst();
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            const auto* page = qvariant_cast<QQuickItem*>(root->property("page"));
            if (page && page->objectName() == screenName(Screen::loginView) && !app.splashVisible())
                loginInScene = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const qint64 now = nowNs();
            if (firstFrame == 0)
                firstFrame = now;
            if (loginInScene && loginFrame == 0) {
                loginFrame = now;
                QMetaObject::invokeMethod(&qapp, &QCoreApplication::quit, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    QTimer::singleShot(0, &app, &orvantamobile::orvantamobile_initializeHandler);
    QTimer::singleShot(30000, &qapp, &QCoreApplication::quit);
    qapp.exec();
    std::printf("first_frame=%lld login_ready=%lld rss_kb=%lld\n", qlonglong(firstFrame.load()),
                qlonglong(loginFrame.load()), qlonglong(memoryNow().rssKb));
    std::fflush(stdout);
    return loginFrame ? 0 : 2;
}

// The floor of the start: a bare Material window of the app's size with a tool bar and two text
// fields, as the login screen has, and nothing of ours.
int runBareStartChild(int argc, char** argv)
{
    QGuiApplication qapp(argc, argv);
    useMaterial();
    QQmlApplicationEngine engine;
    std::atomic<qint64> firstFrame{0};
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &qapp, [&](QObject* object) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window)
            return;
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (firstFrame == 0) {
                    firstFrame = nowNs();
                    QMetaObject::invokeMethod(&qapp, &QCoreApplication::quit, Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
    });
    engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true
    width: 412
    height: 800
    header: ToolBar { Label { anchors.centerIn: parent; text: "Orvanta" } }
    Column {
        anchors.centerIn: parent
        spacing: 12
        TextField { width: 300; placeholderText: "login" }
        TextField { width: 300; placeholderText: "password"; echoMode: TextInput.Password }
    }
}
)"));
    QTimer::singleShot(30000, &qapp, &QCoreApplication::quit);
    qapp.exec();
    std::printf("first_frame=%lld login_ready=%lld rss_kb=%lld\n", qlonglong(firstFrame.load()),
                qlonglong(firstFrame.load()), qlonglong(memoryNow().rssKb));
    std::fflush(stdout);
    return firstFrame ? 0 : 2;
}

// The number a child printed after `key` ("key=123").
qint64 numberAfter(const QByteArray& out, const char* key)
{
    const qsizetype a = out.indexOf(key) + qsizetype(qstrlen(key));
    qsizetype e = a;
    while (e < out.size() && out[e] >= '0' && out[e] <= '9')
        ++e;
    return out.mid(a, e - a).toLongLong();
}

// One start of this program as `mode`: from process start to its first frame and to its login
// screen drawn (ms), and what it then holds resident (MiB); false when it failed.
bool startChild(const QString& mode, const QProcessEnvironment& env, double* first, double* login, double* rssMiB)
{
    QProcess child;
    child.setProcessEnvironment(env);
    const qint64 t0 = nowNs();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::printf("%s failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
        return false;
    }
    const QByteArray out = child.readAllStandardOutput();
    auto number = [&out](const char* key) { return numberAfter(out, key); };
    *first = (number("first_frame=") - t0) / 1e6;
    *login = (number("login_ready=") - t0) / 1e6;
    *rssMiB = number("rss_kb=") / 1024.0;
    return true;
}

bool coldStart(int repeat, const QString& configHome)
{
    printHeader("cold start (splash hold 0)");
    QList<double> first, login, rss, bareFirst, bareRss;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Ours and the bare window in turns, so that both meet the same state of the machine.
    for (int i = 0; i <= repeat; ++i) {
        double f = 0, l = 0, r = 0, bf = 0, bl = 0, br = 0;
        if (!startChild(QStringLiteral("--cold-start-child"), env, &f, &l, &r)
            || !startChild(QStringLiteral("--bare-start-child"), env, &bf, &bl, &br))
            return false;
        if (i == 0)
            continue;  // the first run warms the page cache
        first << f;
        login << l;
        rss << r;
        bareFirst << bf;
        bareRss << br;
    }
    printRow(QStringLiteral("process start -> first frame"), first);
    printRow(QStringLiteral("process start -> login screen drawn"), login, QStringLiteral("start"));
    printRow(QStringLiteral("floor: bare Material window -> first frame"), bareFirst, QStringLiteral("start floor"));
    std::printf("%-58s %10s\n", "resident memory at the first screen", "MiB");
    printRow(QStringLiteral("login screen drawn (MiB)"), rss, QStringLiteral("rss"));
    printRow(QStringLiteral("floor: bare Material window (MiB)"), bareRss, QStringLiteral("rss floor"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// In-process scenarios: one window for all, as the app runs.

class AppUnderTest {
public:
    bool start(quint16 responderPort) { return start(QStringLiteral("127.0.0.1:%1").arg(responderPort)); }
    bool start(const QString& serverAddress)
    {
        useMaterial();
        Setting::writeStore(QStringLiteral("serverip"), serverAddress);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app = std::make_unique<orvantamobile>(0);
        if (!m_app->load(*m_engine))
            return false;
        m_root = m_engine->rootObjects().constFirst();
        m_watch = std::make_unique<FrameWatch>(window());
        m_app->orvantamobile_initializeHandler();
        return QTest::qWaitForWindowExposed(window())
            && m_watch->waitFor([this] { return shows(Screen::loginView) && !m_app->splashVisible(); });
    }
    ~AppUnderTest()
    {
        m_watch.reset();
        m_engine.reset();
        m_app.reset();
    }

    QQuickWindow* window() const { return m_app->window(); }
    ScreenStack& stack() { return m_app->stack(); }
    FrameWatch& watch() { return *m_watch; }
    QQuickItem* page() const { return qvariant_cast<QQuickItem*>(m_root->property("page")); }
    QString pageName() const
    {
        const QQuickItem* p = page();
        return p ? p->objectName() : QString();
    }
    bool shows(Screen screen) const { return testsupport::showsScreen(page(), m_app->stack(), screen); }
    template <typename T> T* top() { return dynamic_cast<T*>(stack().top()); }
    QQuickItem* item(const QString& objectName) const
    {
        QQuickItem* p = page();
        if (!p)
            return nullptr;
        const auto all = p->findChildren<QQuickItem*>(objectName);
        for (QQuickItem* i : all) {
            if (i->isVisible())
                return i;
        }
        // Popups hang under the window's overlay.
        const auto everywhere = window()->findChildren<QQuickItem*>(objectName);
        for (QQuickItem* i : everywhere) {
            if (i->isVisible())
                return i;
        }
        return all.isEmpty() ? nullptr : all.first();
    }
    QPoint centre(QQuickItem* i) const { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
    void tap(QQuickItem* i) { QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre(i)); }

    // The schedule of the signed-in doctor on screen with every row of the day in its list (-1:
    // however many the day has).
    bool scheduleDrawn(int entries) const
    {
        auto* v = dynamic_cast<doctorsSheduleView*>(m_app->stack().top());
        if (!v || !shows(Screen::doctorsSheduleView) || v->viewState() != doctorsSheduleView::STATE_SHOWN)
            return false;
        const QQuickItem* list = item(QStringLiteral("tasksList"));
        const int shown = v->tasksModel()->count();
        return list && list->property("count").toInt() == shown && (entries < 0 || shown == entries);
    }

    // Swipes to the next day; from the release to its rows drawn, 0 when they were not.
    qint64 swipeToNextDay(int entries)
    {
        auto* v = top<doctorsSheduleView>();
        QQuickItem* list = item(QStringLiteral("tasksList"));
        if (!v || !list)
            return 0;
        const QDate before = v->showDate().date();
        // Towards the left: the next day.
        const QPoint from = centre(list) + QPoint(int(list->width() / 3), 0);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int s = 1; s <= 10; ++s)
            QTest::mouseMove(window(), from - QPoint(s * int(list->width() / 15), 0), 5);
        const QPoint to = from - QPoint(int(list->width() * 2 / 3), 0);
        const qint64 t0 = nowNs();
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
        const qint64 t1 = watch().waitFor([this, v, before, entries] {
            return top<doctorsSheduleView>() == v && v->showDate().date() == before.addDays(1)
                && scheduleDrawn(entries);
        });
        return t1 ? t1 - t0 : 0;
    }

    // From the login screen to the loaded schedule of a doctor with `entries` per day; the time
    // from the tap on the sign-in button to the rows drawn, 0 when they were not.
    // `answered`, when given, receives how many calls the sign-in made and when the last answer
    // came (ns after the tap).
    qint64 signIn(int entries, std::pair<int, qint64>* answered = nullptr)
    {
        auto* login = dynamic_cast<loginView*>(stack().first());
        login->setLoginText(QStringLiteral("n%1").arg(entries));
        login->setPasswordText(QStringLiteral("secret"));
        QQuickItem* button = item(QStringLiteral("loginButton"));
        if (!button)
            return 0;
        QTest::qWait(20);  // the fields' text is drawn; not part of the figure
        std::pair<int, qint64> calls{0, 0};
        const qint64 t0 = nowNs();
        const QMetaObject::Connection c =
            QObject::connect(&RemotingChannel::instance(), &RemotingChannel::exchangeFinished, [&calls, t0] {
                ++calls.first;
                calls.second = nowNs() - t0;
            });
        tap(button);
        const qint64 t1 = watch().waitFor([this, entries] { return scheduleDrawn(entries); });
        QObject::disconnect(c);
        if (answered)
            *answered = calls;
        return t1 ? t1 - t0 : 0;
    }

    // Signs out from the schedule; from anywhere else straight back to the first screen.
    bool signOut()
    {
        if (auto* v = top<doctorsSheduleView>())
            v->logoutButton_clickHandler();
        else
            stack().returnToFirst();
        return watch().waitFor([this] { return shows(Screen::loginView) && stack().depth() == 1; }) != 0;
    }

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<orvantamobile> m_app;
    std::unique_ptr<FrameWatch> m_watch;
    QObject* m_root = nullptr;
};

bool signInFigures(AppUnderTest& app, int repeat)
{
    printHeader("sign-in tap -> schedule rows drawn");
    for (int entries : {10, 100, 1000}) {
        QList<double> ms, answers;
        int calls = 0;
        for (int i = 0; i <= repeat; ++i) {
            std::pair<int, qint64> answered;
            const qint64 t = app.signIn(entries, &answered);
            if (!t || !app.signOut()) {
                std::printf("sign-in with %d entries did not draw the schedule\n", entries);
                return false;
            }
            if (i > 0) {  // the first round builds the page components
                ms << t / 1e6;
                answers << answered.second / 1e6;
                calls = answered.first;
            }
        }
        printRow(QStringLiteral("%1 entries").arg(entries), ms, QStringLiteral("signin %1").arg(entries));
        printRow(QStringLiteral("  of which: tap -> last of its %1 answers in").arg(calls), answers);
    }
    return true;
}

bool swipeFigures(AppUnderTest& app, int repeat)
{
    printHeader("day swipe -> new day's rows drawn");
    for (int entries : {10, 100, 1000}) {
        if (!app.signIn(entries))
            return false;
        QList<double> ms;
        for (int i = 0; i <= repeat; ++i) {
            const qint64 t = app.swipeToNextDay(entries);
            if (!t) {
                std::printf("the swipe did not bring the next day (%d entries)\n", entries);
                return false;
            }
            if (i > 0)
                ms << t / 1e6;
        }
        printRow(QStringLiteral("%1 entries").arg(entries), ms, QStringLiteral("swipe %1").arg(entries));
        if (!app.signOut())
            return false;
    }
    return true;
}

// The registered-patient form, reached as the doctor does: a free slot, then the choice.
createRegularTaskView* openPatientForm(AppUnderTest& app)
{
    auto* v = app.top<doctorsSheduleView>();
    if (!v)
        return nullptr;
    int slot = -1;
    for (int row = 0; row < v->tasksModel()->count() && slot < 0; ++row) {
        if (v->tasksModel()->entryAt(row)->is_plus_object() != 1)
            slot = row;
    }
    if (slot < 0)
        return nullptr;
    v->tasksList_changeHandler(slot);
    if (!app.watch().waitFor([&app] { return app.shows(Screen::addtaskView); }))
        return nullptr;
    app.top<addtaskView>()->regularPatientCreateTaskButton_clickHandler();
    if (!app.watch().waitFor([&app] { return app.shows(Screen::createRegularTaskView); }))
        return nullptr;
    return app.top<createRegularTaskView>();
}

bool typingFigures(AppUnderTest& app, int repeat)
{
    printHeader("patient box: keystroke -> hits drawn");
    if (!app.signIn(100))
        return false;
    createRegularTaskView* form = openPatientForm(app);
    QQuickItem* box = form ? app.item(QStringLiteral("patientsComboBoxText")) : nullptr;
    if (!box) {
        std::printf("the registered-patient form did not open\n");
        return false;
    }
    const QString name = QStringLiteral("коваленко");
    QList<QList<double>> perKey(name.size());
    for (int i = 0; i <= repeat; ++i) {
        app.tap(box);
        QTest::keyClick(app.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(app.window(), Qt::Key_Delete);
        if (!app.watch().waitFor([form] { return form->patientsComboBoxText().isEmpty(); }))
            return false;
        for (int k = 0; k < name.size(); ++k) {
            const QString typed = name.left(k + 1);
            const qint64 t0 = nowNs();
            QTest::sendKeyEvent(QTest::Click, app.window(), Qt::Key_unknown, QString(name[k]), Qt::NoModifier);
            // Below three letters no search goes out: the figure is the letter drawn.
            const qint64 t1 = app.watch().waitFor([&app, form, typed] {
                if (form->patientsComboBoxText() != typed)
                    return false;
                if (typed.size() < 3)
                    return true;
                const QVariantList hits = form->patientsShownItems();
                if (hits.isEmpty()
                    || !hits.first().toMap().value(QStringLiteral("label")).toString().toLower().contains(typed))
                    return false;
                const QQuickItem* list = app.item(QStringLiteral("patientsList"));
                return list && list->isVisible() && list->property("count").toInt() == hits.size();
            });
            if (!t1) {
                std::printf("no hits drawn for \"%s\"\n", qPrintable(typed));
                return false;
            }
            if (i > 0)
                perKey[k] << (t1 - t0) / 1e6;
        }
    }
    for (int k = 0; k < name.size(); ++k)
        printRow(QStringLiteral("key %1 \"%2\"%3")
                     .arg(k + 1)
                     .arg(name.left(k + 1), k < 2 ? QStringLiteral(" (no search)") : QString()),
                 perKey[k]);
    return app.signOut();
}

// One move of the doctor's round: the schedule opens an appointment, a free slot or the settings;
// every other screen goes home. Every move pushes, so the stack grows by one each time.
bool move(AppUnderTest& app, int n)
{
    const QString name = app.stack().topName();
    if (auto* v = app.top<doctorsSheduleView>()) {
        const int choice = (n / 2) % 3;
        if (choice == 2) {
            v->settingsButton_clickHandler();
        } else {
            int row = -1;
            for (int r = 0; r < v->tasksModel()->count() && row < 0; ++r) {
                if ((v->tasksModel()->entryAt(r)->is_plus_object() == 1) == (choice == 0))
                    row = r;
            }
            v->tasksList_changeHandler(row);
        }
    } else if (auto* d = app.top<detailedSheduleView>()) {
        d->homeButton_clickHandler();
    } else if (auto* c = app.top<addtaskView>()) {
        if (n % 4 == 1)
            c->regularPatientCreateTaskButton_clickHandler();
        else
            c->homeButton_clickHandler();
    } else if (auto* s = app.top<settingsView>()) {
        s->toHomeView();
    } else if (auto* r = app.top<createRegularTaskView>()) {
        r->homeButton_clickHandler();
    } else {
        std::printf("no move known from %s\n", qPrintable(name));
        return false;
    }
    const int depth = app.stack().depth();
    return app.watch().waitFor([&app, depth] {
        if (app.stack().depth() != depth || !app.shows(app.stack().topScreenOrStart()))
            return false;
        auto* v = app.top<doctorsSheduleView>();
        return !v || app.scheduleDrawn(100);
    }) != 0;
}

bool memoryFigures(AppUnderTest& app, int moves)
{
    std::printf("\n%-58s %10s %10s %8s\n", "screen moves (schedule of 100 entries)", "RSS MiB", "peak MiB", "depth");
    if (!app.signIn(100))
        return false;
    Memory at10;
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= moves; ++n) {
        const QString from = app.stack().topName();
        if (!move(app, n)) {
            auto* v = app.top<doctorsSheduleView>();
            std::printf(
                "move %d from %s did not finish: top %s, page %s, depth %d%s\n", n, qPrintable(from),
                qPrintable(app.stack().topName()), qPrintable(app.pageName()), app.stack().depth(),
                v ? qPrintable(
                    QStringLiteral(", schedule %1 with %2 rows").arg(v->viewState()).arg(v->tasksModel()->count()))
                  : "");
            return false;
        }
        if (n == 10 || n == moves || n % 250 == 0) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const Memory m = memoryNow();
            if (n == 10)
                at10 = m;
            std::printf("%-58s %10.1f %10.1f %8d\n", qPrintable(QStringLiteral("after %1 moves").arg(n)),
                        m.rssKb / 1024.0, m.peakKb / 1024.0, app.stack().depth());
            std::fflush(stdout);
        }
    }
    const Memory end = memoryNow();
    std::printf("%-58s %+10.1f %+10.1f\n", qPrintable(QStringLiteral("growth from 10 to %1 moves").arg(moves)),
                (end.rssKb - at10.rssKb) / 1024.0, (end.peakKb - at10.peakKb) / 1024.0);
    std::printf("%-58s %10.1f\n", "mean time per move, ms", double(timer.elapsed()) / moves);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Floors in this process: a bare list of the same rows, a loopback round trip, a frame.

// The rows of a day of `entries` as the schedule's model holds them, copied into a plain model.
std::unique_ptr<QStandardItemModel> rowsOf(AppUnderTest& app, int entries)
{
    if (!app.signIn(entries))
        return {};
    const TasksListModel* model = app.top<doctorsSheduleView>()->tasksModel();
    auto rows = std::make_unique<QStandardItemModel>();
    const QHash<int, QByteArray> roles = model->roleNames();
    rows->setItemRoleNames(roles);
    for (int r = 0; r < model->rowCount(); ++r) {
        auto* item = new QStandardItem;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            item->setData(model->data(model->index(r, 0), it.key()), it.key());
        rows->appendRow(item);
    }
    return app.signOut() ? std::move(rows) : nullptr;
}

bool listFloor(AppUnderTest& app, int repeat)
{
    printHeader("floor: bare ListView page, schedule row delegate -> rows drawn");
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent page(&engine);
    // The app's own row delegate, so that the floor follows whatever the row becomes.
    page.setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Orvanta
Page {
    required property var rows
    ListView {
        objectName: "list"
        anchors.fill: parent
        model: rows
        reuseItems: true
        delegate: ScheduleRow {}
    }
}
)"),
                 QUrl());
    if (page.isError()) {
        std::printf("the bare page did not build: %s\n", qPrintable(page.errorString()));
        return false;
    }
    QQuickWindow window;
    window.resize(app.window()->size());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    FrameWatch watch(&window);
    for (int entries : {10, 100, 1000}) {
        const std::unique_ptr<QStandardItemModel> rows = rowsOf(app, entries);
        if (!rows)
            return false;
        QList<double> ms;
        for (int i = 0; i <= repeat; ++i) {
            const qint64 t0 = nowNs();
            std::unique_ptr<QObject> o(page.createWithInitialProperties(
                {{QStringLiteral("rows"), QVariant::fromValue<QObject*>(rows.get())}}));
            auto* item = qobject_cast<QQuickItem*>(o.get());
            if (!item)
                return false;
            item->setSize(window.size());
            item->setParentItem(window.contentItem());
            const auto* list = item->findChild<QQuickItem*>(QStringLiteral("list"));
            const qint64 t1 = watch.waitFor([list, entries] { return list->property("count").toInt() == entries; });
            if (!t1)
                return false;
            if (i > 0)
                ms << (t1 - t0) / 1e6;
            o.reset();
            watch.waitFor([] { return true; });
        }
        printRow(QStringLiteral("%1 rows").arg(entries), ms, QStringLiteral("list floor %1").arg(entries));
    }

    // One frame: the mean time between frames drawn one after the other.
    QList<double> frames;
    qint64 last = 0;
    for (int i = 0; i <= 30; ++i) {
        const qint64 t = watch.waitFor([] { return true; });
        if (last)
            frames << (t - last) / 1e6;
        last = t;
    }
    printRow(QStringLiteral("one frame"), frames, QStringLiteral("frame"));
    return true;
}

// A call's journey without the app: a POST to the stand-in gateway on loopback and its answer.
bool roundTripFloor(quint16 port, int repeat)
{
    QNetworkAccessManager nam;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/orvanta/gateway.php").arg(port));
    QList<double> ms;
    for (int i = 0; i <= repeat; ++i) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
        const qint64 t0 = nowNs();
        QNetworkReply* reply = nam.post(request, QByteArray(1, '\0'));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        if (i > 0)
            ms << (nowNs() - t0) / 1e6;
    }
    printRow(QStringLiteral("floor: loopback round trip"), ms, QStringLiteral("round trip"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Round trips on the critical paths, through a link that holds every chunk a fixed time each way.
// Each sample is a fresh process, as a doctor's start is: the first TLS connection of a process
// pays for setting TLS up, which a second one in the same process would not show.

// The child: signs in (remembered: at start; typed: a tap on the login screen), then swipes to the
// next day; prints the moments in ns: from before the app's start-up to the rows drawn, from the
// tap to the rows drawn (typed), from the swipe's release to the next day's rows drawn.
int runRoundTripChild(int argc, char** argv)
{
    QGuiApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvantamobile"));
    QCoreApplication::setOrganizationName(QStringLiteral("orvanta"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6)
        return 64;
    const QString address = args[2];
    const bool remembered = args[3] == u"remembered";
    Setting::setRememberflag(remembered);
    if (remembered) {
        Setting::setRememberlogin(args[4]);
        if (!Setting::setRememberpassword(args[5])) {
            std::printf("no protected storage\n");
            return 3;
        }
    }
    // From here on as main() starts the app: the clinic's CA first, then the app object.
    const qint64 t0 = nowNs();
    QString why;
    trustClinicCaFile(&why);
    AppUnderTest app;
    if (!app.start(address))
        return 2;
    qint64 tap = 0;
    if (!remembered) {
        auto* login = dynamic_cast<loginView*>(app.stack().first());
        login->setLoginText(args[4]);
        login->setPasswordText(args[5]);
        QQuickItem* button = app.item(QStringLiteral("loginButton"));
        if (!button)
            return 2;
        QTest::qWait(20);
        tap = nowNs();
        app.tap(button);
    }
    const qint64 rows = app.watch().waitFor([&app] { return app.scheduleDrawn(-1); });
    if (!rows) {
        auto* login = dynamic_cast<loginView*>(app.stack().first());
        std::printf("no rows drawn: on %s (%s), login says \"%s\" %s\n", qPrintable(app.pageName()),
                    qPrintable(login->property("viewState").toString()), qPrintable(login->messageLabelText()),
                    qPrintable(login->messageCauseText()));
        return 4;
    }
    QTest::qWait(50);
    const qint64 swipe = app.swipeToNextDay(-1);
    std::printf("rows=%lld tap_rows=%lld swipe=%lld\n", qlonglong(rows - t0), qlonglong(tap ? rows - tap : 0),
                qlonglong(swipe));
    std::fflush(stdout);
    return swipe ? 0 : 5;
}

struct PathSamples {
    QList<double> start;  // app start -> rows drawn (remembered)
    QList<double> tap;  // tap -> rows drawn (typed)
    QList<double> swipe;
};

double medianOf(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool roundTripChild(const QProcessEnvironment& env, const QString& address, bool remembered, PathSamples* into)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--roundtrip-child"), address,
                 remembered ? QStringLiteral("remembered") : QStringLiteral("typed"), testsupport::accounts::demoLogin,
                 testsupport::accounts::demoPassword});
    // The link lives in this process's event loop: it must run while the child works.
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (child.state() != QProcess::NotRunning)
        loop.exec();
    if (remembered && child.state() == QProcess::NotRunning && child.exitCode() == 3) {
        // Nothing to remember a sign-in with (no keyring): that path has no figure.
        return true;
    }
    if (child.state() != QProcess::NotRunning || child.exitCode() != 0) {
        std::printf("round-trip child (%s, %s) failed (%d): %s%s\n", qPrintable(address),
                    remembered ? "remembered" : "typed", child.exitCode(), child.readAllStandardOutput().constData(),
                    child.readAllStandardError().constData());
        return false;
    }
    const QByteArray out = child.readAllStandardOutput();
    auto number = [&out](const char* key) { return numberAfter(out, key) / 1e6; };
    if (remembered)
        into->start << number("rows=");
    else
        into->tap << number("tap_rows=");
    into->swipe << number("swipe=");
    return true;
}

bool roundTripFigures(int repeat, const QString& configHome)
{
    testsupport::TestPki pki(QStringLiteral("Bench Clinic CA"));
    const testsupport::TestPki::Pair cert = pki.issue(QStringLiteral("bench"), {QStringLiteral("IP:127.0.0.1")});
    testsupport::DemoServerProcess plain;
    testsupport::DemoServerProcess secure;
    if (!pki.isValid() || !plain.start()
        || !secure.start({QStringLiteral("--tls-cert"), cert.certFile, QStringLiteral("--tls-key"), cert.keyFile})) {
        std::printf("round trips: the demo servers did not start: %s %s %s\n", qPrintable(pki.errorText()),
                    qPrintable(plain.errorText()), qPrintable(secure.errorText()));
        return false;
    }
    const QList<int> delays{50, 150};
    struct Scheme {
        const char* name;
        quint16 serverPort;
        QString prefix;
        QProcessEnvironment env;
        std::vector<std::unique_ptr<appbench::DelayLink>> links;  // one per delay
        std::vector<PathSamples> samples;
    };
    Scheme schemes[2] = {{"http", plain.port(), QString(), {}, {}, {}},
                         {"https", secure.port(), QStringLiteral("https://"), {}, {}, {}}};
    for (Scheme& s : schemes) {
        // Each scheme its own store; the https one with the clinic's CA where the app looks for it.
        const QString home = QDir(configHome).filePath(QStringLiteral("roundtrips-%1").arg(QLatin1String(s.name)));
        s.env = QProcessEnvironment::systemEnvironment();
        s.env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        const QString appConfig = QDir(home).filePath(QStringLiteral("orvanta/orvantamobile"));
        QDir().mkpath(appConfig);
        if (s.prefix == u"https://")
            QFile::copy(pki.caFile(), QDir(appConfig).filePath(QStringLiteral("clinic-ca.pem")));
        for (int delay : delays) {
            s.links.push_back(std::make_unique<appbench::DelayLink>(s.serverPort));
            s.links.back()->setDelay(delay);
            if (!s.links.back()->listen())
                return false;
        }
        s.samples.resize(size_t(delays.size()));
    }
    // In turns, so that every combination meets the same state of the machine.
    for (int i = 0; i <= repeat; ++i) {
        for (Scheme& s : schemes) {
            for (qsizetype d = 0; d < delays.size(); ++d) {
                const QString address = s.prefix + QStringLiteral("127.0.0.1:%1").arg(s.links[size_t(d)]->port());
                PathSamples warm;
                PathSamples& into = i == 0 ? warm : s.samples[size_t(d)];
                if (!roundTripChild(s.env, address, true, &into) || !roundTripChild(s.env, address, false, &into))
                    return false;
            }
        }
    }
    std::printf("\n%-44s %10s %10s %12s\n", "round trips (medians, ms; delay each way)", "50 ms", "150 ms",
                "round trips");
    std::printf("%s\n",
                qPrintable(QStringLiteral("(%1 fresh processes a figure; a round trip grows by %2 ms)")
                               .arg(repeat)
                               .arg(2 * (delays[1] - delays[0]))));
    for (const Scheme& s : schemes) {
        const auto row = [&](const char* path, QList<double> PathSamples::*which) {
            if ((s.samples[0].*which).isEmpty() || (s.samples[1].*which).isEmpty()) {
                std::printf("%-44s %s\n",
                            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(s.name), QLatin1String(path))),
                            "no samples (no protected storage to remember a sign-in in)");
                return;
            }
            const double a = medianOf(s.samples[0].*which);
            const double b = medianOf(s.samples[1].*which);
            const double trips = (b - a) / (2.0 * (delays[1] - delays[0]));
            std::printf("%-44s %10.0f %10.0f %12.2f\n",
                        qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(s.name), QLatin1String(path))), a, b,
                        trips);
            medians()[QStringLiteral("rt %1 %2").arg(QLatin1String(s.name), QLatin1String(path))] = trips;
        };
        row("remembered sign-in, start -> rows", &PathSamples::start);
        row("typed sign-in, tap -> rows", &PathSamples::tap);
        row("swipe -> next day's rows", &PathSamples::swipe);
    }
    // What https costs beyond its handshake's round trip, at each delay: not the network.
    for (qsizetype d = 0; d < delays.size() && !schemes[0].samples[size_t(d)].start.isEmpty(); ++d) {
        const double extra = medianOf(schemes[1].samples[size_t(d)].start)
            - medianOf(schemes[0].samples[size_t(d)].start) - 2.0 * delays[d];
        std::printf("%-44s %10.0f\n",
                    qPrintable(QStringLiteral("https start cost beyond its handshake, %1 ms").arg(delays[d])), extra);
    }
    std::fflush(stdout);
    return true;
}

// Each figure beside its floor, with the ratio (or, for memory, the difference).
void printSummary()
{
    const std::map<QString, double>& m = medians();
    auto has = [&m](const QString& k) { return m.count(k) != 0; };
    std::printf("\n%-44s %10s %10s %8s  %s\n", "summary (medians)", "ours", "floor", "ratio", "aim");
    if (has(QStringLiteral("start")) && has(QStringLiteral("start floor")))
        std::printf("%-44s %10.1f %10.1f %8.2f  <= 1.30\n", "cold start to login screen drawn, ms",
                    m.at(QStringLiteral("start")), m.at(QStringLiteral("start floor")),
                    m.at(QStringLiteral("start")) / m.at(QStringLiteral("start floor")));
    if (has(QStringLiteral("rss")) && has(QStringLiteral("rss floor")))
        std::printf("%-44s %10.1f %10.1f %+8.1f  <= +15 MiB\n", "resident memory at the first screen, MiB",
                    m.at(QStringLiteral("rss")), m.at(QStringLiteral("rss floor")),
                    m.at(QStringLiteral("rss")) - m.at(QStringLiteral("rss floor")));
    const double budget = (has(QStringLiteral("round trip")) ? m.at(QStringLiteral("round trip")) : 0)
        + (has(QStringLiteral("frame")) ? m.at(QStringLiteral("frame")) : 0);
    for (int entries : {10, 100, 1000}) {
        const QString ours = QStringLiteral("signin %1").arg(entries);
        const QString floor = QStringLiteral("list floor %1").arg(entries);
        if (!has(ours) || !has(floor))
            continue;
        std::printf("%-44s %10.1f %10.1f %8.2f  <= floor + round trip + frame = %.1f\n",
                    qPrintable(QStringLiteral("sign-in to %1 rows drawn, ms").arg(entries)), m.at(ours), m.at(floor),
                    m.at(ours) / m.at(floor), m.at(floor) + budget);
    }
    for (int entries : {10, 100, 1000}) {
        const QString ours = QStringLiteral("swipe %1").arg(entries);
        const QString floor = QStringLiteral("list floor %1").arg(entries);
        if (has(ours) && has(floor))
            std::printf("%-44s %10.1f %10.1f %8.2f\n",
                        qPrintable(QStringLiteral("swipe to %1 rows drawn, ms").arg(entries)), m.at(ours), m.at(floor),
                        m.at(ours) / m.at(floor));
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--responder") == 0) {
        QCoreApplication app(argc, argv);
        return appbench::runResponder();
    }
    if (argc >= 2 && qstrcmp(argv[1], "--cold-start-child") == 0)
        return runColdStartChild(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--bare-start-child") == 0)
        return runBareStartChild(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--roundtrip-child") == 0)
        return runRoundTripChild(argc, argv);

    QGuiApplication qapp(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quickOption(QStringLiteral("quick"),
                                         QStringLiteral("One short round of each (for CTest)."));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("Samples per figure."),
                                          QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption movesOption(QStringLiteral("moves"), QStringLiteral("Screen moves for the memory figure."),
                                         QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Comma-separated: start, signin, swipe, typing, memory, floor, roundtrips."),
        QStringLiteral("names"));
    parser.addOptions({quickOption, repeatOption, movesOption, onlyOption});
    parser.process(qapp);
    const bool quick = parser.isSet(quickOption);
    const int repeat = quick ? 2 : std::max(1, parser.value(repeatOption).toInt());
    const int moves = quick ? 30 : std::max(10, parser.value(movesOption).toInt());
    const QStringList only = parser.value(onlyOption).split(u',', Qt::SkipEmptyParts);
    auto wanted = [&](const char* name) { return only.isEmpty() || only.contains(QString::fromLatin1(name)); };

    // A store of this run alone; the path is fixed at the first settings access.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));

    QProcess responder;
    responder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--responder")});
    if (!responder.waitForReadyRead(10000)) {
        std::printf("the responder did not start\n");
        return 1;
    }
    const quint16 port = quint16(responder.readLine().trimmed().split(' ').value(1).toUInt());

    std::printf("platform %s, Qt Quick backend %s; samples per figure %d (after one warm-up)\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(QQuickWindow::sceneGraphBackend()), repeat);
    bool ok = true;
    if (wanted("start"))
        ok = coldStart(repeat, configHome.path()) && ok;
    if (ok && wanted("roundtrips"))
        ok = roundTripFigures(quick ? 1 : std::max(3, repeat / 3), configHome.path());
    const bool inProcess =
        wanted("memory") || wanted("signin") || wanted("swipe") || wanted("typing") || wanted("floor");
    if (ok && inProcess) {
        AppUnderTest app;
        if (!app.start(port)) {
            std::printf("the app did not show its login screen\n");
            return 1;
        }
        // Memory first: its peak must not be the larger schedules' of the other figures.
        if (ok && wanted("memory"))
            ok = memoryFigures(app, moves) && app.signOut();
        if (ok && wanted("signin"))
            ok = signInFigures(app, repeat);
        if (ok && wanted("swipe"))
            ok = swipeFigures(app, repeat);
        if (ok && wanted("typing"))
            ok = typingFigures(app, repeat);
        if (ok && wanted("floor"))
            ok = listFloor(app, repeat) && roundTripFloor(port, repeat);
    }
    printSummary();
    responder.kill();
    responder.waitForFinished();
    return ok ? 0 : 1;
}
