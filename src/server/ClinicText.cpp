/*
 * Converts between the texts that travel on the wire and minutes, dates and names, with no state
 * kept between calls. The parsers answer nullopt for anything malformed instead of throwing, so a
 * caller must test the result before using it. Both time and date parsing read their numbers
 * through one strict digit reader.
 */
#include "ClinicText.h"

#include <QStringList>

namespace ClinicText {

namespace {

// Accepts ASCII digits alone, so signs, spaces and other scripts' digits are refused. The length
// limit also keeps the int from overflowing: callers pass at most 4.
std::optional<int> parseDigits(QStringView text, qsizetype minLength, qsizetype maxLength)
{
    if (text.size() < minLength || text.size() > maxLength)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

std::optional<int> parseTimeOfDay(QStringView text)
{
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const auto hours = parseDigits(text.left(colon), 1, 2);
    const auto minutes = parseDigits(text.mid(colon + 1), 2, 2);
    // 24 passes only with zero minutes: "24:00" gives 1440, "24:01" is refused.
    if (!hours || !minutes || *minutes > 59 || *hours > 24 || (*hours == 24 && *minutes != 0))
        return std::nullopt;
    return *hours * 60 + *minutes;
}

QString formatTimeOfDay(int minutes)
{
    return QString::number(minutes / 60) + u':' + QString::number(minutes % 60).rightJustified(2, u'0');
}

QString formatRange(int startMinutes, int endMinutes)
{
    return formatTimeOfDay(startMinutes) + QStringLiteral(" - ") + formatTimeOfDay(endMinutes);
}

std::optional<QDate> parseDate(QStringView text)
{
    // The length is tested first, since indexing a shorter text would be out of range.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto year = parseDigits(text.left(4), 4, 4);
    const auto month = parseDigits(text.mid(5, 2), 2, 2);
    const auto day = parseDigits(text.mid(8, 2), 2, 2);
    if (!year || !month || !day)
        return std::nullopt;
    // QDate knows the calendar, so "2023-02-29" is refused here although its digits are fine.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString formatDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString fullName(const QString& last, const QString& first, const QString& middle)
{
    QStringList parts;
    for (const QString& part : {last, first, middle}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u' ');
}

QString shortName(const QString& last, const QString& first, const QString& middle)
{
    QString result = last;
    for (const QString& part : {first, middle}) {
        if (!part.isEmpty())
            result += u' ' + part.left(1) + u'.';
    }
    return result;
}

QString ageText(const QString& birthday, const QDate& onDay)
{
    const auto born = parseDate(birthday);
    if (!born || *born > onDay)
        return QStringLiteral("");
    int years = onDay.year() - born->year();
    // Born 2000-05-20, asked on 2024-05-19: 24 less one gives 23.
    if (onDay.month() < born->month() || (onDay.month() == born->month() && onDay.day() < born->day()))
        --years;
    return QString::number(years);
}

QString foldForSearch(QStringView text)
{
    QString folded = text.toString().toCaseFolded();
    for (QChar& c : folded) {
        // Ukrainian names are typed with any of these as the apostrophe.
        if (c == u'\u2019' || c == u'\u02BC' || c == u'`' || c == u'\u2018')
            c = u'\'';
    }
    // Trims the ends and reduces inner runs of whitespace to one space; both sides of a comparison
    // need this folding.
    return folded.simplified();
}

}  // namespace ClinicText
