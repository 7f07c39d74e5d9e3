#pragma once
// Date texts in the display form, by the current ConstantSettings patterns.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace orvanta {

class OrvantaDate {
public:
    OrvantaDate() = delete;

    // An invalid date writes as "".
    static QString dateToOrvantaDateString(const QDateTime& d);
    static QString dateToOrvantaDateStringWithDayName(const QDateTime& d);  // date pattern + " EEEE"
    static QString dateToOrvantaTimestampString(const QDateTime& d);

    // Database timestamp text to display text; no text, "" or no timestamp in it -> "".
    static QString stringFirebirdTimestampToOrvantaStringTimestamp(const QVariant& text);
    static QString stringFirebirdTimestampToOrvantaStringDate(const QVariant& text);
};

}  // namespace orvanta

using orvanta::OrvantaDate;
