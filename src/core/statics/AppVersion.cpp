/*
 * Holds one process-wide value, invalid until first set; the setter goes through the notifier,
 * while the test reset clears the value without it.
 */
#include "AppVersion.h"

namespace orvanta {

namespace {
QVariant& held()
{
    static QVariant v;
    return v;
}
}  // namespace

HolderNotifier* AppVersion::notifier()
{
    static HolderNotifier n;
    return &n;
}

QVariant AppVersion::databaseversion()
{
    return held();
}

void AppVersion::set_databaseversion(const QVariant& v)
{
    notifier()->assign(held(), v, QStringLiteral("databaseversion"));
}

void AppVersion::resetForTests()
{
    held() = QVariant();
}

}  // namespace orvanta
