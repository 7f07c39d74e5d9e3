/*
 * Writes dates with the fixed database patterns and reads timestamps back by searching the text
 * for a digit run. The captured numbers are not range-checked: date parts are added up from 1
 * January, and the clock parts go to TimeOfDay::onDay() as one count of seconds.
 */
#include "ToolsForFirebird.h"

#include "Clock.h"
#include "DatePattern.h"
#include "TimeOfDay.h"
#include "configurations/ConstantSettings.h"

#include <QRegularExpression>

namespace orvanta {

QString ToolsForFirebird::dateToFirebirdDateString(const QDateTime& d)
{
    return DatePattern::format(d, ConstantSettings::FIREBIRD_DATA_FORMAT);
}

QString ToolsForFirebird::dateToFirebirdTimestampString(const QDateTime& d)
{
    return DatePattern::format(d, ConstantSettings::FIREBIRD_TIMESTAMP_FORMAT);
}

QDateTime ToolsForFirebird::stringFirebirdTimestampToDate(const QVariant& text, bool nowIfMissing)
{
    const auto missing = [&] { return nowIfMissing ? Clock::now() : QDateTime(); };
    if (!text.isValid())
        return missing();

    // Digits 0-9 only, whatever the expression options.
    static const QRegularExpression run(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})"));
    const QRegularExpressionMatch m = run.match(text.toString());
    if (!m.hasMatch())
        return missing();

    const auto n = [&](int group) { return m.capturedView(group).toInt(); };
    // The calendar has no year 0; the year before 1 is Qt's -1.
    const int year = n(1) == 0 ? -1 : n(1);
    // Adding from 1 January keeps every step a real date: 2023-02-31 becomes 1 February plus 30
    // days, 3 March, and day 00 is the last of the month before.
    const QDate day = QDate(year, 1, 1).addMonths(n(2) - 1).addDays(n(3) - 1);
    return TimeOfDay::onDay(day, qint64(n(4)) * 3600 + n(5) * 60 + n(6));
}

}  // namespace orvanta
