#include "orvantamobile.h"

#include "services/ipClass.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"
#include "views/Localizer.h"
#include "views/ScreenController.h"
#include "views/Screens.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The controllers' QML types, for the pages that declare them.
Q_IMPORT_QML_PLUGIN(OrvantaScreensPlugin)

namespace {
const QString qmlRoot = QStringLiteral("qrc:/qt/qml/Orvanta/qml/");
}

orvantamobile::orvantamobile(int splashMs, QObject* parent) : QObject(parent), m_splashMs(splashMs)
{
    m_sinceStart.start();
    orvanta::registerAllScreens(m_stack);
    m_splashTimer.setSingleShot(true);
    connect(&m_splashTimer, &QTimer::timeout, this, &orvantamobile::updateSplash);
    connect(&m_stack, &orvanta::ScreenStack::shown, this, &orvantamobile::updateSplash);
    updateSplash();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    updateTheme();
}

bool orvantamobile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        updateTheme();
    return QObject::eventFilter(watched, event);
}

void orvantamobile::updateTheme()
{
    const QString forced = qEnvironmentVariable("ORVANTA_THEME");
    bool dark = false;
    if (forced == QLatin1String("dark") || forced == QLatin1String("light"))
        dark = forced == QLatin1String("dark");
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        // What the system's theme gives the application: a dark window colour means a dark setting.
        dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark == m_darkTheme)
        return;
    m_darkTheme = dark;
    emit darkThemeChanged();
}

orvantamobile::~orvantamobile() = default;

bool orvantamobile::load(QQmlApplicationEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue<QObject*>(this)}});
    connect(orvanta::Localizer::instance(), &orvanta::Localizer::localeChanged, &engine, &QQmlEngine::retranslate);
    engine.load(QUrl(qmlRoot + QStringLiteral("Main.qml")));
    const auto roots = engine.rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constFirst());
    return m_window != nullptr;
}

void orvantamobile::orvantamobile_initializeHandler()
{
    const QString locale = orvanta::Setting::initSettings();
    // When the start did not need it, find out now, while the splash shows, whether protected
    // storage answers: a sign-in that would remember a password then never waits on a silent one.
    orvanta::ProtectedStore::probe();
    orvanta::Localizer::instance()->setLocaleChain(locale);
    orvanta::ipClass::initEndPoints();
    m_stack.start(orvanta::Screen::loginView);
}

bool orvantamobile::backKey()
{
    if (m_stack.backRequested())
        return true;
    if (m_stack.depth() <= 1)
        return false;
    // A screen whose group this build lacks has no controller to ask; it must not be a dead end.
    if (!m_stack.top())
        m_stack.returnToFirst();
    // Deeper screens that ignore the key keep the doctor where he is rather than closing the app.
    return true;
}

void orvantamobile::retirePage(QObject* page, QObject* controller)
{
    if (!page)
        return;
    if (controller)
        connect(controller, &QObject::destroyed, page, [page] { delete page; });
    page->deleteLater();
}

void orvantamobile::updateSplash()
{
    if (!m_splashVisible)
        return;
    const qint64 left = m_splashMs - m_sinceStart.elapsed();
    if (left > 0) {
        m_splashTimer.start(int(left));
        return;
    }
    if (m_stack.depth() == 0)
        return;  // the first screen is not there yet; its shown() comes back here
    m_splashVisible = false;
    emit splashVisibleChanged();
}
