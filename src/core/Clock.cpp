/*
 * Tells the time from one process-wide state: a fixed moment if there is one, otherwise the system
 * clock. The first now() takes the fixed moment from the environment, unless setNow came earlier.
 */
#include "Clock.h"

#include <optional>

namespace orvanta {

namespace {

struct State {
    bool environmentRead = false;
    QDateTime fixed;  // invalid: the system clock
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

QDateTime Clock::now()
{
    State& s = state();
    if (!s.environmentRead) {
        s.environmentRead = true;
        const QString text = qEnvironmentVariable("ORVANTA_NOW");
        if (!text.isEmpty())
            s.fixed = QDateTime::fromString(text, Qt::ISODate);
    }
    return s.fixed.isValid() ? s.fixed : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setNow(const QDateTime& at)
{
    // Marking the environment as read keeps ORVANTA_NOW from replacing this value at the next
    // now().
    state() = State{true, at.isValid() ? at.toLocalTime() : QDateTime()};
    emit notifier()->moved();
}

ClockNotifier* Clock::notifier()
{
    static ClockNotifier n;
    return &n;
}

void Clock::resetForTests()
{
    state() = State{};
}

}  // namespace orvanta
