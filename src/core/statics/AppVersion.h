#pragma once
// The clinic database's version reported at sign-in.

#include "HolderNotifier.h"


namespace orvanta {

class AppVersion {
public:
    AppVersion() = delete;
    static QVariant databaseversion();
    static void set_databaseversion(const QVariant& v);
    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta
using orvanta::AppVersion;
