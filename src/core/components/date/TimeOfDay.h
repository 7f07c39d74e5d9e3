#pragma once
// Times of day as the settings keep them ("9:05"), and local wall-clock arithmetic with carry-over.

#include <QDateTime>
#include <QString>

namespace orvanta {

class TimeOfDay {
public:
    TimeOfDay() = delete;

    // "J:NN": 9:05 -> "9:05", 0:00 -> "0:00". An invalid date writes as "".
    static QString toText(const QDateTime& d);

    // "H:M[:...]" on the day of now, keeping now's seconds and milliseconds; out-of-range numbers
    // carry over ("25:00" is 1:00 the next day). A missing or non-numeric piece counts as 0.
    static QDateTime fromText(const QString& text, const QDateTime& now);
    static QDateTime fromText(const QString& text);  // on the day of Clock::now()

    // Local midnight of day plus the given wall-clock seconds and milliseconds, whole days carried
    // into the date. Counting on the wall clock keeps a day-saving change in between out of it.
    static QDateTime onDay(const QDate& day, qint64 seconds, int msec = 0);

    // The local date and time; one that a clock change skips (a spring-forward gap, at midnight in
    // some zones) moves forward by the gap, as ECMAScript's Date does, rather than being invalid.
    static QDateTime local(const QDate& day, const QTime& time);

    // What a time spinner sets: value's day (today when it has none) at hours:minutes, each held
    // to its range.
    static QDateTime withTime(const QDateTime& value, int hours, int minutes);
};

}  // namespace orvanta

using orvanta::TimeOfDay;
