#pragma once
// Our date pattern letters (QDateTime::toString uses other ones): YYYY MM DD, JJ / J hours with
// and without the leading zero, NN minutes, SS seconds, EEEE weekday in the interface language.
// Every other character stands for itself.

#include <QDateTime>
#include <QString>

namespace orvanta {

class DatePattern {
public:
    DatePattern() = delete;
    // An invalid date writes as "".
    static QString format(const QDateTime& d, QStringView pattern);
};

}  // namespace orvanta

using orvanta::DatePattern;
