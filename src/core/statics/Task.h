#pragma once
// The schedule entry chosen last, appointment or free slot, read by the screens it opens.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

class Task {
public:
    Task() = delete;
    static OrvantaMobileDoctorService_TaskPatientPtr selectedItem();
    static void set_selectedItem(const OrvantaMobileDoctorService_TaskPatientPtr& v);
    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta
using orvanta::Task;
