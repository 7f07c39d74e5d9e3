/*
 * Keeps one process-wide record under its base pointer type. A null pointer is stored as an
 * invalid QVariant, and reading casts back, giving null when the held record is of another kind.
 */
#include "Task.h"

namespace orvanta {

namespace {
QVariant& held()
{
    static QVariant v;
    return v;
}
}  // namespace

HolderNotifier* Task::notifier()
{
    static HolderNotifier n;
    return &n;
}

OrvantaMobileDoctorService_TaskPatientPtr Task::selectedItem()
{
    return recordCast<OrvantaMobileDoctorService_TaskPatient>(held().value<RecordPtr>());
}

void Task::set_selectedItem(const OrvantaMobileDoctorService_TaskPatientPtr& v)
{
    notifier()->assign(held(), v ? QVariant::fromValue(RecordPtr(v)) : QVariant(), QStringLiteral("selectedItem"));
}

void Task::resetForTests()
{
    held() = QVariant();
}

}  // namespace orvanta
