/*
 * Converts between the wire's texts for times, dates and names and the values the server computes
 * with, and screens text for characters that mislead a reader. The parsers are strict and answer
 * nullopt instead of throwing, so the caller decides what a malformed text means. The formatters
 * take their numbers as given, without a range check. Nothing is kept between calls: a result
 * depends on the arguments alone.
 */
#include "ClinicText.h"

#include <QStringList>

namespace ClinicText {

namespace {

// Accepts ASCII digits only, so signs, blanks and other scripts' digits fail. The callers' limit
// of four digits keeps value far from overflow.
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
    // 24:00 gives 1440, one past the day's last minute; 24:01 is refused.
    if (!hours || !minutes || *minutes > 59 || *hours > 24 || (*hours == 24 && *minutes != 0))
        return std::nullopt;
    return *hours * 60 + *minutes;
}

QString formatTimeOfDay(int minutes)
{
    // 545 gives "9:05": only the minutes are padded.
    return QString::number(minutes / 60) + u':' + QString::number(minutes % 60).rightJustified(2, u'0');
}

QString formatRange(int startMinutes, int endMinutes)
{
    return formatTimeOfDay(startMinutes) + QStringLiteral(" - ") + formatTimeOfDay(endMinutes);
}

std::optional<QDate> parseDate(QStringView text)
{
    // The length test comes first, as the two index reads need it.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto year = parseDigits(text.left(4), 4, 4);
    const auto month = parseDigits(text.mid(5, 2), 2, 2);
    const auto day = parseDigits(text.mid(8, 2), 2, 2);
    if (!year || !month || !day)
        return std::nullopt;
    // Digits alone do not make a date: 2023-02-29 gets this far and QDate finds it invalid.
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
    // The birthday has not come yet this year: born 2000-05-10, the age on 2024-05-09 is 23.
    // Someone born on 29 February turns a year older on 1 March in a common year.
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
    // Trims the ends and turns inner runs of whitespace into one space, so stray blanks do not
    // spoil a match.
    return folded.simplified();
}

bool isDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool hasHiddenCharacter(QStringView name)
{
    const QList<uint> points = name.toUcs4();
    const auto isLetter = [&](qsizetype i) {
        return i >= 0 && i < points.size() && QChar::isLetter(char32_t(points[i]));
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        // Unicode classes these as letters or symbols, so the category switch below would let them
        // through.
        if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800)
            return true;
        switch (QChar::category(c)) {
        case QChar::Other_Format:
            // Some scripts need a joiner or non-joiner inside a word.
            if ((c == 0x200C || c == 0x200D) && isLetter(i - 1) && isLetter(i + 1))
                break;
            return true;
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Other_Surrogate: return true;
        default: break;
        }
    }
    return false;
}

QString forLog(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The line and paragraph separators are not in the control category and have to be named.
        const bool control =
            c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || isDirectionControl(u);
        // Doubling the backslash keeps escapes unambiguous: a line feed becomes \x0a, while a
        // client's literal \x0a becomes \\x0a.
        if (u == u'\\')
            result += QStringLiteral("\\\\");
        else if (!control)
            result += c;
        else if (u < 0x100)
            result += QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, u'0');
        else
            result += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, u'0');
    }
    return result;
}

}  // namespace ClinicText
