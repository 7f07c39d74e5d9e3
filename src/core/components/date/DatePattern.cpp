/*
 * Writes a date by walking the pattern from left to right, replacing each known letter group and
 * copying everything else. Only the pattern is scanned, so letters in an inserted weekday name are
 * never taken for pattern letters.
 */
#include "DatePattern.h"

#include "statics/Setting.h"

#include <QLocale>

namespace orvanta {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The interface language's weekday; the system language until a locale is chosen.
QString weekdayName(const QDate& d)
{
    const QVariant code = Setting::locale();
    const QLocale locale = code.isValid() ? QLocale(code.toString()) : QLocale();
    return locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
}

}  // namespace

QString DatePattern::format(const QDateTime& d, QStringView pattern)
{
    if (!d.isValid())
        return {};
    const QDate date = d.date();
    const QTime time = d.time();
    QString out;
    out.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size();) {
        // Longer groups are tested before shorter ones: with J ahead of JJ, nine o'clock would
        // come out as "99" instead of "09". For 5 March 2024, 9:07, "DD.MM.YYYY J:NN" gives
        // "05.03.2024 9:07". An incomplete group such as a single M is copied as it stands.
        const QStringView rest = pattern.mid(i);
        if (rest.startsWith(u"YYYY")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (rest.startsWith(u"EEEE")) {
            out += weekdayName(date);
            i += 4;
        } else if (rest.startsWith(u"MM")) {
            out += twoDigits(date.month());
            i += 2;
        } else if (rest.startsWith(u"DD")) {
            out += twoDigits(date.day());
            i += 2;
        } else if (rest.startsWith(u"JJ")) {
            out += twoDigits(time.hour());
            i += 2;
        } else if (rest.startsWith(u"J")) {
            out += QString::number(time.hour());
            i += 1;
        } else if (rest.startsWith(u"NN")) {
            out += twoDigits(time.minute());
            i += 2;
        } else if (rest.startsWith(u"SS")) {
            out += twoDigits(time.second());
            i += 2;
        } else {
            out += pattern[i];
            i += 1;
        }
    }
    return out;
}

}  // namespace orvanta
