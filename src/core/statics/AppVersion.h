#pragma once
// The clinic database's version reported at sign-in.

#include "HolderNotifier.h"

namespace orvanta {

class AppVersion : public SingleFieldHolder<AppVersion> {
public:
    AppVersion() = delete;
    static QVariant databaseversion() { return held(); }
    static void set_databaseversion(const QVariant& v) { assign(v, QStringLiteral("databaseversion")); }
};

}  // namespace orvanta
using orvanta::AppVersion;
