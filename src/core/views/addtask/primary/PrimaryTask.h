#pragma once
// The first-visit patient's appointment being prepared across the booking screens.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

class PrimaryTask : public SingleFieldHolder<PrimaryTask> {
public:
    PrimaryTask() = delete;
    static OrvantaMobileDoctorService_TaskPtr task() { return heldRecord<OrvantaMobileDoctorService_Task>(); }
    static void set_task(const OrvantaMobileDoctorService_TaskPtr& v) { assignRecord(v, QStringLiteral("task")); }
};

}  // namespace orvanta
using orvanta::PrimaryTask;
