/*
 * Keeps one process-wide value and its notifier as function-local statics. Writes go through the
 * notifier's assign, while the reset clears the value directly, bypassing it.
 */
#include "SettingState.h"

namespace orvanta {

namespace {
QVariant& held()
{
    static QVariant v;
    return v;
}
}  // namespace

HolderNotifier* SettingState::notifier()
{
    static HolderNotifier n;
    return &n;
}

QVariant SettingState::currentState()
{
    return held();
}

void SettingState::set_currentState(const QVariant& v)
{
    notifier()->assign(held(), v, QStringLiteral("currentState"));
}

void SettingState::resetForTests()
{
    held() = QVariant();
}

}  // namespace orvanta
