#pragma once
// The one source of "today" and "now" for the app's behaviour, so that tests can set the day and
// hour they need instead of depending on the day they happen to run.

#include <QDate>
#include <QDateTime>
#include <QObject>

namespace orvanta {

class Clock {
public:
    Clock() = delete;

    static QDateTime now();  // local time
    static QDate today();

    // From now on the clock reads `at` and stands still there, so that a run crossing midnight
    // keeps one today; an invalid value goes back to the system clock. The variable ORVANTA_NOW
    // ("YYYY-MM-DDTHH:MM[:SS]", local) sets it for a whole process, for scripted runs.
    static void setNow(const QDateTime& at);
    static void resetForTests();  // back to the system clock (or ORVANTA_NOW)

    // Announces every setNow: to what shows the time, a jump is time passing.
    static class ClockNotifier* notifier();
};

class ClockNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void moved();
};

}  // namespace orvanta

using orvanta::Clock;
