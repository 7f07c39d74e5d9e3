#pragma once
// The settings screen's mode, set by whoever opens it: "inloginState" or "outloginState".

#include "HolderNotifier.h"

namespace orvanta {

class SettingState : public SingleFieldHolder<SettingState> {
public:
    SettingState() = delete;
    static QVariant currentState() { return held(); }
    static void set_currentState(const QVariant& v) { assign(v, QStringLiteral("currentState")); }
};

}  // namespace orvanta
using orvanta::SettingState;
