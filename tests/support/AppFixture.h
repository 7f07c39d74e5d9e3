#pragma once
// Test support: a clean process state for each test case, without a window.
//
//   void initTestCase() { testsupport::useScratchStore(); ...start a DemoServerProcess... }
//   void init()         { testsupport::resetAll(); testsupport::pointAt(server.serverIp()); }
//
// The store "orvanta" lives in a folder of this test process alone, so tests run in parallel.
// Remembering a password needs protected storage: such cases call requireScratchKeyring(), which
// skips them unless the test runs under scripts/with-keyring (as scripts/test runs the suite).

#include <QString>
#include <QTest>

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

bool hasScratchKeyring();
// clang-format off
#define ORVANTA_REQUIRE_SCRATCH_KEYRING() \
    do { \
        if (!testsupport::hasScratchKeyring()) \
            QSKIP("needs protected storage: run under scripts/with-keyring"); \
    } while (false)
// clang-format on

}  // namespace testsupport
