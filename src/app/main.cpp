// orvantamobile: the doctor's phone client of the clinic.

#include "orvantamobile.h"

#include "services/ServerAddress.h"
#include "services/ipClass.h"
#include "services/remoting/TlsTrust.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

// A statically linked QML plugin has to be imported by name, or the linker may drop it and its
// types.
Q_IMPORT_QML_PLUGIN(OrvantaPlugin)

namespace {

// --screenshot: waits until the schedule has loaded after the sign-in, saves the window, quits.
void screenshotAfterSignIn(orvantamobile& app, const QString& file)
{
    auto* poll = new QTimer(&app);
    // On the heap because the lambda outlives this function. It is deleted on the one pass that
    // gets beyond the return below; the timer is stopped first, so no later tick reads it.
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(poll, &QTimer::timeout, &app, [&app, poll, since, file] {
        // Null while another screen, such as the login, is on top, which counts as not loaded.
        const auto* schedule = qobject_cast<orvanta::doctorsSheduleView*>(app.stack().top());
        const bool loaded = schedule && !schedule->loading();
        // After 30 seconds the wait ends anyway: the window is still saved as it stands, but the
        // exit code is then 1.
        if (!loaded && since->elapsed() < 30000)
            return;
        poll->stop();
        delete since;
        // A moment for the list to be drawn with its rows.
        QTimer::singleShot(600, &app, [&app, file, loaded] {
            // With no window the grab is skipped and the result counts as not saved.
            const bool saved = app.window() && app.window()->grabWindow().save(file);
            std::fprintf(stderr, "orvantamobile: %s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            QCoreApplication::exit(saved && loaded ? 0 : 1);
        });
    });
    poll->start(100);
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvantamobile"));
    QCoreApplication::setOrganizationName(QStringLiteral("orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION_TEXT));
    // The desktop entry's name: the window's app id on Wayland, so that docks show its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvanta.Mobile"));
    // A clinic with its own CA puts it there; without it only the system's CAs are trusted, and a
    // server they do not vouch for is refused with a certificate fault.
    QString caProblem;
    if (!orvanta::trustClinicCaFile(&caProblem))
        std::fprintf(stderr, "orvantamobile: %s; only the system's CAs are trusted\n", qPrintable(caProblem));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvanta Mobile, the doctor's client of the clinic."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption splashOption(QStringLiteral("splash-ms"),
                                          QStringLiteral("Minimum time of the splash picture, for tests."),
                                          QStringLiteral("ms"), QString::number(ORVANTA_SPLASH_MS));
    const QCommandLineOption demoOption(
        QStringLiteral("default-to-demo"),
        QStringLiteral("When no server address is stored yet, store the demonstration server's."));
    const QCommandLineOption signInOption(
        QStringLiteral("sign-in"),
        QStringLiteral("Sign in with what the login screen shows filled in, once it is up."));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Sign in, save the loaded schedule to FILE and quit."),
                                        QStringLiteral("file"));
    const QCommandLineOption addressOption(
        QStringLiteral("server-address"),
        QStringLiteral("Store ADDRESS as the server address, as the settings screen's save does."),
        QStringLiteral("address"));
    parser.addOptions({splashOption, demoOption, signInOption, shotOption, addressOption});
    // Ends the process itself for --help, --version or an unknown option, so nothing has been
    // stored by then.
    parser.process(qapp);

    // The style must be chosen before the engine loads QML that uses Controls; one set in the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Material"));

    // An address that can't be parsed ends the start with code 64 and leaves the stored one as it
    // was.
    if (parser.isSet(addressOption)) {
        const orvanta::ServerAddress address = orvanta::ServerAddress::parse(parser.value(addressOption));
        if (!address.ok()) {
            std::fprintf(stderr, "orvantamobile: --server-address: %s\n",
                         qPrintable(orvanta::ServerAddress::reasonText(address.problem)));
            return 64;
        }
        orvanta::ipClass::storeServerIpDirect(address.stored);
    }
    // Comes after --server-address, so an address just stored there is not replaced by the
    // demonstration server's.
    if (parser.isSet(demoOption) && !orvanta::ipClass::storedServerIp().isValid())
        orvanta::ipClass::storeServerIpDirect(orvanta::ipClass::DEMO_IP);

    // Text that is no number becomes 0, which means no minimum time for the splash.
    orvantamobile app(parser.value(splashOption).toInt());
    // Declared after the application object and so destroyed before it: the pages' bindings never
    // outlive the object they read.
    QQmlApplicationEngine engine;
    if (!app.load(engine))
        return 1;

    // A screenshot needs the loaded schedule, so that option signs in too.
    const bool signIn = parser.isSet(signInOption) || parser.isSet(shotOption);
    if (signIn) {
        // Connected before the first screen is started, or its shown() would be missed. The
        // connection ends after one signal, so coming back to the login screen later doesn't sign
        // in again.
        QObject::connect(
            &app.stack(), &orvanta::ScreenStack::shown, &app,
            [&app](orvanta::Screen screen) {
                auto* login = qobject_cast<orvanta::loginView*>(app.stack().top());
                // The click waits for the next event loop turn, so the other receivers of shown()
                // finish first. With the login controller as context, it is dropped if that object
                // is gone by then.
                if (screen == orvanta::Screen::loginView && login && app.stack().depth() == 1)
                    QTimer::singleShot(0, login, &orvanta::loginView::loginButton_clickHandler);
            },
            Qt::SingleShotConnection);
    }
    if (parser.isSet(shotOption))
        screenshotAfterSignIn(app, parser.value(shotOption));

    // The initialize event comes once the event loop runs, with the splash already up.
    QTimer::singleShot(0, &app, &orvantamobile::orvantamobile_initializeHandler);
    return qapp.exec();
}
