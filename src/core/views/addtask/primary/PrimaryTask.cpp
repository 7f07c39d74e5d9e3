/*
 * Keeps one task record for the whole process in a function-local static, built on first use.
 * Reads cast it back to its type, and writes go through the notifier.
 */
#include "PrimaryTask.h"

namespace orvanta {

namespace {
QVariant& held()
{
    static QVariant v;
    return v;
}
}  // namespace

HolderNotifier* PrimaryTask::notifier()
{
    static HolderNotifier n;
    return &n;
}

OrvantaMobileDoctorService_TaskPtr PrimaryTask::task()
{
    return recordCast<OrvantaMobileDoctorService_Task>(held().value<RecordPtr>());
}

void PrimaryTask::set_task(const OrvantaMobileDoctorService_TaskPtr& v)
{
    // A null task is stored as an empty QVariant.
    notifier()->assign(held(), v ? QVariant::fromValue(RecordPtr(v)) : QVariant(), QStringLiteral("task"));
}

void PrimaryTask::resetForTests()
{
    held() = QVariant();
}

}  // namespace orvanta
