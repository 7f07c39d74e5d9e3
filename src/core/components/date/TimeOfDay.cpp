/*
 * Turns settings texts such as "9:05" into local date-times and back, and sets a value to a chosen
 * hour and minute. Parsing goes through onDay(), which carries surplus seconds into the date; that
 * and withTime() both finish in local(), which resolves clock times that a zone change skips.
 */
#include "TimeOfDay.h"

#include "Clock.h"
#include "DatePattern.h"

#include <QStringList>

namespace orvanta {

QString TimeOfDay::toText(const QDateTime& d)
{
    return DatePattern::format(d, u"J:NN");
}

QDateTime TimeOfDay::fromText(const QString& text, const QDateTime& now)
{
    const QStringList pieces = text.split(u':');
    const auto number = [&](qsizetype i) -> qint64 {  // int range, so the carry arithmetic cannot overflow
        bool ok = false;
        const qint64 n = i < pieces.size() ? pieces[i].toInt(&ok, 10) : 0;
        return ok ? n : 0;
    };
    const QTime t = now.time();
    return onDay(now.date(), number(0) * 3600 + number(1) * 60 + t.second(), t.msec());
}

QDateTime TimeOfDay::fromText(const QString& text)
{
    return fromText(text, Clock::now());
}

QDateTime TimeOfDay::onDay(const QDate& day, qint64 seconds, int msec)
{
    constexpr qint64 kDay = 24 * 3600;
    qint64 days = seconds / kDay;
    qint64 rest = seconds % kDay;
    // Division rounds toward zero, so -60 seconds gives day 0 and rest -60; this step makes it
    // 86340 on day -1, which is 23:59 the evening before.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    return local(day.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest * 1000 + msec)));
}

QDateTime TimeOfDay::local(const QDate& day, const QTime& time)
{
    const QDateTime plain(day, time);
    if (plain.isValid() || !day.isValid() || !time.isValid())
        return plain;
    // Inside a gap: read the wall clock with the offset in force a day earlier, before the change.
    const qint64 asUtc = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(asUtc - 86400000).offsetFromUtc();
    // With a gap from 2:00 to 3:00 and an offset of +1 before it, 2:30 means 1:30 UTC, which local
    // time at +2 shows as 3:30.
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetBefore).toLocalTime();
}

QDateTime TimeOfDay::withTime(const QDateTime& value, int hours, int minutes)
{
    const QDate day = value.isValid() ? value.date() : Clock::today();
    return local(day, QTime(qBound(0, hours, 23), qBound(0, minutes, 59)));
}

}  // namespace orvanta
