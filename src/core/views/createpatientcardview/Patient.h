#pragma once
// The patient card being prepared between the appointment detail and the card screen.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

class Patient : public SingleFieldHolder<Patient> {
public:
    Patient() = delete;
    static OrvantaMobileDoctorService_PatientPtr newpatient()
    {
        return heldRecord<OrvantaMobileDoctorService_Patient>();
    }
    static void set_newpatient(const OrvantaMobileDoctorService_PatientPtr& v)
    {
        assignRecord(v, QStringLiteral("newpatient"));
    }
};

}  // namespace orvanta
using orvanta::Patient;
