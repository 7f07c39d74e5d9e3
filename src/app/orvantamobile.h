#pragma once
// The application object: owns the screen stack, runs the start-up step and keeps the splash
// picture up for its minimum time. Main.qml draws the stack's top page and this splash.

#include "views/ScreenStack.h"
#include "views/WideLayout.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQmlIntegration>

class QQmlApplicationEngine;
class QQuickWindow;

class orvantamobile : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OrvantaMobile)
    QML_UNCREATABLE("The application object is made by main()")
    Q_PROPERTY(orvanta::ScreenStack* stack READ stackPointer CONSTANT)
    Q_PROPERTY(bool splashVisible READ splashVisible NOTIFY splashVisibleChanged)
    Q_PROPERTY(orvanta::WideLayout* layout READ layoutPointer CONSTANT)
    // The system's dark setting (its palette), or ORVANTA_THEME=dark|light.
    Q_PROPERTY(bool darkTheme READ darkTheme NOTIFY darkThemeChanged)

public:
    // The splash's minimum time counts from here, the nearest we get to the process start.
    explicit orvantamobile(int splashMs = ORVANTA_SPLASH_MS, QObject* parent = nullptr);
    ~orvantamobile() override;

    orvanta::ScreenStack& stack() { return m_stack; }
    orvanta::ScreenStack* stackPointer() { return &m_stack; }
    bool splashVisible() const { return m_splashVisible; }
    orvanta::WideLayout& layout() { return m_layout; }
    orvanta::WideLayout* layoutPointer() { return &m_layout; }
    bool darkTheme() const { return m_darkTheme; }

    // Loads Main.qml into the engine and follows language switches with retranslate().
    bool load(QQmlApplicationEngine& engine);
    QQuickWindow* window() const { return m_window; }

    // The initialize event: the stored locale becomes the only one, the server address is set,
    // then the first screen is built and shown.
    Q_INVOKABLE void orvantamobile_initializeHandler();

    // The device's back key, once open callouts have had their chance. False means: leave the app.
    Q_INVOKABLE bool backKey();

    // Takes away a page the stack has left: with the next event loop turn (the handler that moved
    // may still run on it), and at the latest when its controller goes, so that no binding of the
    // page ever reads a controller that is gone.
    Q_INVOKABLE void retirePage(QObject* page, QObject* controller);

signals:
    void splashVisibleChanged();
    void darkThemeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateSplash();
    void updateTheme();

    orvanta::ScreenStack m_stack;
    orvanta::WideLayout m_layout{m_stack};
    bool m_darkTheme = false;
    QElapsedTimer m_sinceStart;
    QTimer m_splashTimer;
    int m_splashMs;
    bool m_splashVisible = true;
    QQuickWindow* m_window = nullptr;
};
