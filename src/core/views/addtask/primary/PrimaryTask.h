#pragma once
// The first-visit patient's appointment being prepared across the booking screens.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

class PrimaryTask {
public:
    PrimaryTask() = delete;
    static OrvantaMobileDoctorService_TaskPtr task();
    static void set_task(const OrvantaMobileDoctorService_TaskPtr& v);
    static HolderNotifier* notifier();
    static void resetForTests();
};

}  // namespace orvanta
using orvanta::PrimaryTask;
