#pragma once
// Test support: the real app window (Main.qml, the pages, the real controllers and stack) for
// tests that click and type through it and save screenshots.
//
//   testsupport::QmlHarness ui;                 // after useScratchStore()/resetAll()/pointAt()
//   QVERIFY(ui.start());                        // start-up as the app runs it, without the splash
//   QVERIFY(ui.click("loginButton"));           // items are found by objectName, visible ones first
//   QTRY_VERIFY(ui.shows(orvanta::Screen::doctorsSheduleView));
//   ui.screenshot("main/schedule_en_US");       // <build>/screenshots/main/schedule_en_US.png
//
// Material draws correctly only on a real display server (xvfb-run); offscreen draws it plainly.

#include "orvantamobile.h"
#include "views/Screens.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <memory>

namespace testsupport {

// How long a page test waits for a state it expects (a page shown, a popup opened, focus taken):
// long, for a slow or loaded machine; a state that comes costs none of it.
inline constexpr int kStateMs = 10000;

class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    // Loads the window and runs the initialize handler; true once the first page is shown.
    bool start();

    orvantamobile& app() { return *m_app; }
    orvanta::ScreenStack& stack() { return m_app->stack(); }
    QQuickWindow* window() const { return m_app->window(); }
    QQmlApplicationEngine& engine() { return *m_engine; }
    // The page of the top screen.
    QQuickItem* page() const;
    // `screen` is on top with its own page shown (see ShownScreen.h).
    bool shows(orvanta::Screen screen) const;
    bool waitShown(orvanta::Screen screen, int timeoutMs = kStateMs) const;

    // The item with this objectName, preferring one that is visible (popups included).
    QQuickItem* item(const QString& objectName) const;
    // Any object of the window by objectName, e.g. a Popup (which is no item).
    QObject* object(const QString& objectName) const;
    // Waits until the Popup of that name has finished opening (its enter transition ran), or
    // closing: a closing popup still takes taps until it has gone.
    bool waitOpened(const QString& popupName, int timeoutMs = kStateMs) const;
    bool waitClosed(const QString& popupName, int timeoutMs = kStateMs) const;
    // A left click in the middle of the item; false when it is missing, hidden or disabled.
    bool click(const QString& objectName);
    bool clickAt(QQuickItem* item, QPointF local);
    // Clicks into the field, selects all it holds and types text over it.
    bool typeInto(const QString& objectName, const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A horizontal drag across the item, dx > 0 towards the right.
    bool swipe(const QString& objectName, qreal dx);
    // A drag down from near the item's top by dy (a pull of a list past its top).
    bool pull(const QString& objectName, qreal dy);

    // Lets pending bindings, layout and painting settle, then saves the window as PNG under
    // <build>/screenshots/<name>.png (dark/<name>.png in the dark look); returns the file, or ""
    // when it could not be saved.
    QString screenshot(const QString& name);

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<orvantamobile> m_app;
};

}  // namespace testsupport
