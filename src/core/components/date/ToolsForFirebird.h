#pragma once
// Date texts in the database's form ("YYYY-MM-DD", "YYYY-MM-DD JJ:NN:SS"), device local time.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace orvanta {

class ToolsForFirebird {
public:
    ToolsForFirebird() = delete;

    static QString dateToFirebirdDateString(const QDateTime& d);  // invalid -> ""
    static QString dateToFirebirdTimestampString(const QDateTime& d);  // invalid -> ""

    // Reads the first "dddd-dd-dd dd:dd:dd" anywhere in the text. The numbers carry over like a
    // calendar does (month 13 is January of the next year, hour 24 the next day's midnight).
    // No such run, or no text: now when nowIfMissing, else an invalid date (none).
    static QDateTime stringFirebirdTimestampToDate(const QVariant& text, bool nowIfMissing = false);
};

}  // namespace orvanta

using orvanta::ToolsForFirebird;
