#include "ShowDate.h"

#include "Clock.h"
#include "components/date/TimeOfDay.h"

#include <optional>

namespace orvanta {

namespace {
std::optional<QDateTime>& held()
{
    static std::optional<QDateTime> d;
    return d;
}
}  // namespace

HolderNotifier* ShowDate::notifier()
{
    static HolderNotifier n;
    return &n;
}

QDateTime ShowDate::date()
{
    if (!held())
        held() = Clock::now();
    return *held();
}

void ShowDate::setDate(const QDateTime& d)
{
    const QVariant old = held() ? QVariant(*held()) : QVariant();
    held() = d;
    emit notifier()->changed(QStringLiteral("date"), old, QVariant(d));
}

void ShowDate::setMidnightInPlace()
{
    held() = TimeOfDay::local(date().date(), QTime(0, 0));
}

void ShowDate::resetForTests()
{
    held().reset();
}

}  // namespace orvanta
