#include "ShowDate.h"

#include "Clock.h"
#include "components/date/TimeOfDay.h"

namespace orvanta {

QDateTime ShowDate::date()
{
    // Held stays none only until the first use; an invalid date handed over is held as it is.
    if (!held().isValid())
        held() = Clock::now();
    return held().toDateTime();
}

void ShowDate::setDate(const QDateTime& d)
{
    notifier()->replace(held(), d, QStringLiteral("date"));
}

void ShowDate::setMidnightInPlace()
{
    held() = TimeOfDay::local(date().date(), QTime(0, 0));
}

}  // namespace orvanta
