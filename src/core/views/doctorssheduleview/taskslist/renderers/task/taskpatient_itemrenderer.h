#pragma once
// The appointment row of the schedule: the patient, the time with its length, the work planned.

#include "valueObjects/Records.h"

#include <QString>

namespace orvanta {

class taskpatient_itemrenderer {
public:
    taskpatient_itemrenderer() = delete;

    static constexpr int MIN_HEIGHT = 65;
    // A first-visit patient stands out in every position of the list.
    static inline const QString FIRST_VISIT_COLOR = QStringLiteral("#74C9FF");

    static QString getLabel(const OrvantaMobileDoctorService_TaskPatient& entry);
    // "range (N min)", then " : work" when a work description is given.
    static QString getMessage(const OrvantaMobileDoctorService_TaskPatient& entry);
    static QString backgroundColor(const OrvantaMobileDoctorService_TaskPatient& entry, int index);
};

}  // namespace orvanta
