#pragma once
// The schedule entry chosen last, appointment or free slot, read by the screens it opens.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

class Task : public SingleFieldHolder<Task> {
public:
    Task() = delete;
    static OrvantaMobileDoctorService_TaskPatientPtr selectedItem()
    {
        return heldRecord<OrvantaMobileDoctorService_TaskPatient>();
    }
    static void set_selectedItem(const OrvantaMobileDoctorService_TaskPatientPtr& v)
    {
        assignRecord(v, QStringLiteral("selectedItem"));
    }
};

}  // namespace orvanta
using orvanta::Task;
