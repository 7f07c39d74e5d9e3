/*
 * Keeps the display patterns in one State reached through ProcessWide, apart from the fixed
 * database patterns. Getters read that State on each call, while setters pass the stored field,
 * the new text and the setting's name to the shared notifier's assign().
 */
#include "ConstantSettings.h"

#include "ProcessState.h"

namespace orvanta {

namespace {

// The initial values are the display defaults; the fields are variants, which the getters turn
// into text.
struct State {
    QVariant dataFormat = QStringLiteral("DD.MM.YYYY");
    QVariant dataSeparator = QStringLiteral(".");
    QVariant timestampFormat = QStringLiteral("DD.MM.YYYY JJ:NN:SS");
};

State& state()
{
    return ProcessWide<ConstantSettings, State>::get();
}

}  // namespace

HolderNotifier* ConstantSettings::notifier()
{
    // Built on first use and kept until the program ends, so callers may hold the pointer but must
    // not delete it.
    static HolderNotifier n;
    return &n;
}

QString ConstantSettings::ORVANTA_DATA_FORMAT()
{
    return state().dataFormat.toString();
}
QString ConstantSettings::ORVANTA_DATA_SEPARATOR()
{
    return state().dataSeparator.toString();
}
QString ConstantSettings::ORVANTA_TIMESTAMP_FORMAT()
{
    return state().timestampFormat.toString();
}

void ConstantSettings::set_ORVANTA_DATA_FORMAT(const QString& v)
{
    notifier()->assign(state().dataFormat, v, QStringLiteral("ORVANTA_DATA_FORMAT"));
}

void ConstantSettings::set_ORVANTA_DATA_SEPARATOR(const QString& v)
{
    notifier()->assign(state().dataSeparator, v, QStringLiteral("ORVANTA_DATA_SEPARATOR"));
}

void ConstantSettings::set_ORVANTA_TIMESTAMP_FORMAT(const QString& v)
{
    notifier()->assign(state().timestampFormat, v, QStringLiteral("ORVANTA_TIMESTAMP_FORMAT"));
}

void ConstantSettings::resetForTests()
{
    // The notifier is a static of its own and is not replaced here.
    ProcessWide<ConstantSettings, State>::reset();
}

}  // namespace orvanta
