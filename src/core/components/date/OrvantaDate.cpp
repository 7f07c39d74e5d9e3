/*
 * Turns dates, and timestamp texts from Firebird, into the app's display strings. Texts are first
 * read into a date, then written by DatePattern with a format from ConstantSettings.
 */
#include "OrvantaDate.h"

#include "DatePattern.h"
#include "ToolsForFirebird.h"
#include "configurations/ConstantSettings.h"

namespace orvanta {

namespace {

QDateTime readTimestamp(const QVariant& text)
{
    // A missing or empty text gives an invalid date, which DatePattern writes as an empty string.
    if (!text.isValid() || text.toString().isEmpty())
        return {};
    return ToolsForFirebird::stringFirebirdTimestampToDate(text);
}

}  // namespace

QString OrvantaDate::dateToOrvantaDateString(const QDateTime& d)
{
    return DatePattern::format(d, ConstantSettings::ORVANTA_DATA_FORMAT());
}

QString OrvantaDate::dateToOrvantaDateStringWithDayName(const QDateTime& d)
{
    // The joined pattern is made a real QString because format() takes only a view; the temporary
    // lives until the call returns.
    return DatePattern::format(d, QString(ConstantSettings::ORVANTA_DATA_FORMAT() + QStringLiteral(" EEEE")));
}

QString OrvantaDate::dateToOrvantaTimestampString(const QDateTime& d)
{
    return DatePattern::format(d, ConstantSettings::ORVANTA_TIMESTAMP_FORMAT());
}

QString OrvantaDate::stringFirebirdTimestampToOrvantaStringTimestamp(const QVariant& text)
{
    return dateToOrvantaTimestampString(readTimestamp(text));
}

QString OrvantaDate::stringFirebirdTimestampToOrvantaStringDate(const QVariant& text)
{
    return dateToOrvantaDateString(readTimestamp(text));
}

}  // namespace orvanta
