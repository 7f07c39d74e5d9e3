#pragma once
// The settings screen's mode, set by whoever opens it: "inloginState" or "outloginState".

#include "HolderNotifier.h"


namespace orvanta {

class SettingState {
public:
    SettingState() = delete;
    static QVariant currentState();
    static void set_currentState(const QVariant& v);
    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta
using orvanta::SettingState;
