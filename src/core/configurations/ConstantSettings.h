#pragma once
// Date and time patterns: the database's fixed ones and the display ones, which may change at
// run time (every formatting call reads them afresh).

#include "HolderNotifier.h"

#include <QString>

namespace orvanta {

class ConstantSettings {
public:
    ConstantSettings() = delete;

    static inline const QString FIREBIRD_DATA_FORMAT = QStringLiteral("YYYY-MM-DD");
    static inline const QString FIREBIRD_TIMESTAMP_FORMAT = QStringLiteral("YYYY-MM-DD JJ:NN:SS");

    static QString ORVANTA_DATA_FORMAT();  // "DD.MM.YYYY"
    static QString ORVANTA_DATA_SEPARATOR();  // "."
    static QString ORVANTA_TIMESTAMP_FORMAT();  // "DD.MM.YYYY JJ:NN:SS"
    static void set_ORVANTA_DATA_FORMAT(const QString& v);
    static void set_ORVANTA_DATA_SEPARATOR(const QString& v);
    static void set_ORVANTA_TIMESTAMP_FORMAT(const QString& v);

    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta

using orvanta::ConstantSettings;
