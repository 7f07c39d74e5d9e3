#pragma once
// Test support: a clean process state for each test case, without a window.
//
//   void initTestCase() { testsupport::useScratchStore(); ...start a DemoServerProcess... }
//   void init()         { testsupport::resetAll(); testsupport::pointAt(server.serverIp()); }
//
// The store "orvanta" lives in a folder of this test process alone, so tests run in parallel.
// Remembering a password needs protected storage: such cases call requireScratchKeyring(), which
// skips them unless the test runs under scripts/with-keyring (as scripts/test runs the suite).

#include "views/ScreenStack.h"
#include "views/Screens.h"

#include <QString>
#include <QTest>

#include <initializer_list>
#include <memory>

namespace orvanta {
class ScreenStack;
}

namespace testsupport {

// Call first in initTestCase(), before anything reads the store. It also stops the app's clock
// (Clock) at this moment for the whole run.
void useScratchStore();
// Empties the store, resets every holder and held setting, and puts the uk_UA texts in place.
void resetAll();
// The server address the next screens are built against: stored, then initEndPoints().
void pointAt(const QString& serverIp);
// The interface language, stored and installed as the app does at start-up.
void useLocale(const QString& locale);

// The app as it starts, without a window: the stored language and server address taken, then a
// stack of the given screens shown on the login screen.
std::unique_ptr<orvanta::ScreenStack> startAtLogin(std::initializer_list<orvanta::Screen> screens);
// The login screen, first on the stack, filled in and sent as the doctor does; true once the
// schedule is on top, false when the screen went back to waiting (or 10 s passed).
bool signInThroughLogin(orvanta::ScreenStack& stack, const QString& login, const QString& password,
                        bool remember = false);

// The screen on top when it is a T, else null.
template <typename T> T* topAs(const orvanta::ScreenStack& stack)
{
    return dynamic_cast<T*>(stack.top());
}
// The same for a test that counts on a T there: when it is not, the log says what is on top.
template <typename T> T* expectedOnTop(const orvanta::ScreenStack& stack)
{
    T* screen = topAs<T>(stack);
    if (!screen)
        qWarning("top is %s", qPrintable(stack.topName()));
    return screen;
}

bool hasScratchKeyring();
// clang-format off
#define ORVANTA_REQUIRE_SCRATCH_KEYRING() \
    do { \
        if (!testsupport::hasScratchKeyring()) \
            QSKIP("needs protected storage: run under scripts/with-keyring"); \
    } while (false)
// clang-format on

}  // namespace testsupport
