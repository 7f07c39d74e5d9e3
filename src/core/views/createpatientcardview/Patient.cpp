/*
 * Keeps one QVariant and one notifier as function-local statics, created on first use;
 * set_newpatient writes through the notifier's assign, and a null pointer is stored as an invalid
 * QVariant.
 */
#include "Patient.h"

namespace orvanta {

namespace {
QVariant& held()
{
    static QVariant v;
    return v;
}
}  // namespace

HolderNotifier* Patient::notifier()
{
    static HolderNotifier n;
    return &n;
}

OrvantaMobileDoctorService_PatientPtr Patient::newpatient()
{
    return recordCast<OrvantaMobileDoctorService_Patient>(held().value<RecordPtr>());
}

void Patient::set_newpatient(const OrvantaMobileDoctorService_PatientPtr& v)
{
    notifier()->assign(held(), v ? QVariant::fromValue(RecordPtr(v)) : QVariant(), QStringLiteral("newpatient"));
}

void Patient::resetForTests()
{
    held() = QVariant();
}

}  // namespace orvanta
