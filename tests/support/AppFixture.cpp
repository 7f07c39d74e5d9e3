/*
 * Gives each test case a clean store, language and server address, then drives the app from
 * start-up to a signed-in state. The store file is the shared state: resetAll() empties it,
 * pointAt() and useLocale() write to it, and startAtLogin() builds the stack from those settings.
 * So useScratchStore() must run first, and pointAt() after resetAll(), which would wipe the
 * address.
 */
#include "AppFixture.h"

#include "Clock.h"
#include "ProcessState.h"
#include "services/ipClass.h"
#include "statics/Setting.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace testsupport {

namespace {
QTemporaryDir& configHome()
{
    // Created on first use and kept until the process exits, when its destructor removes the
    // folder.
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

void useScratchStore()
{
    // One today for the whole run, even when it crosses midnight: the app and the demo server
    // (seeded around this day) then agree on it throughout.
    orvanta::Clock::setNow(QDateTime::currentDateTime());
    QVERIFY(configHome().isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome().path()));
    // resetAll() clears whatever file this names, so it must lie inside the scratch folder.
    QVERIFY2(orvanta::Setting::storeFileName().startsWith(configHome().path()),
             qPrintable(orvanta::Setting::storeFileName()));
}

void resetAll()
{
    QSettings s(orvanta::Setting::storeFileName(), QSettings::IniFormat);
    s.clear();
    s.sync();
    orvanta::resetProcessState();
    // Comes after the clear, which would otherwise drop the stored locale.
    useLocale(QStringLiteral("uk_UA"));
}

void pointAt(const QString& serverIp)
{
    orvanta::Setting::writeStore(QStringLiteral("serverip"), serverIp);
    orvanta::ipClass::initEndPoints();
}

void useLocale(const QString& locale)
{
    orvanta::Setting::setLocale(locale);
    orvanta::Localizer::instance()->setLocaleChain(locale);
}

bool hasScratchKeyring()
{
    return qEnvironmentVariableIsSet("ORVANTA_SCRATCH_KEYRING");
}

std::unique_ptr<orvanta::ScreenStack> startAtLogin(std::initializer_list<orvanta::Screen> screens)
{
    auto stack = std::make_unique<orvanta::ScreenStack>();
    orvanta::registerScreens(*stack, screens);
    orvanta::Localizer::instance()->setLocaleChain(orvanta::Setting::initSettings());
    orvanta::ipClass::initEndPoints();
    stack->start(orvanta::Screen::loginView);
    return stack;
}

bool signInThroughLogin(orvanta::ScreenStack& stack, const QString& login, const QString& password, bool remember)
{
    auto* v = qobject_cast<orvanta::loginView*>(stack.first());
    if (!v)
        return false;
    v->setLoginText(login);
    v->setPasswordText(password);
    v->setAutoLoginSelected(remember);
    v->loginButton_clickHandler();
    const auto scheduleOnTop = [&stack] { return qobject_cast<orvanta::doctorsSheduleView*>(stack.top()) != nullptr; };
    // Either outcome ends the wait, so the second check tells success from a refused login. The
    // click must already have left STATE_IDLE, or the wait ends at once with false.
    return QTest::qWaitFor([&] { return scheduleOnTop() || v->viewState() == orvanta::loginView::STATE_IDLE; }, 10000)
        && scheduleOnTop();
}

}  // namespace testsupport
