#pragma once
// The patient card being prepared between the appointment detail and the card screen.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

class Patient {
public:
    Patient() = delete;
    static OrvantaMobileDoctorService_PatientPtr newpatient();
    static void set_newpatient(const OrvantaMobileDoctorService_PatientPtr& v);
    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta
using orvanta::Patient;
