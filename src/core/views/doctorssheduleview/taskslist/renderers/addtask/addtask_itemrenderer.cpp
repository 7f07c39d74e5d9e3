/*
 * Builds the texts of a free slot, a translated label and the times read from its record.
 */
#include "addtask_itemrenderer.h"

#include "views/doctorsSheduleView.h"

namespace orvanta {

QString addtask_itemrenderer::getLabel()
{
    return doctorsSheduleView::scheduleText(doctorsSheduleView::Texts::freeSlotLabel);
}

QString addtask_itemrenderer::getMessage(const OrvantaMobileDoctorService_TaskPatient& entry)
{
    const QVariant end = entry.task_endTime();
    // An invalid and a null end both count as open, giving for example "c 14:00".
    if (end.isValid() && !end.isNull())
        return entry.task_startTime().toString() + QStringLiteral(" - ") + end.toString();
    return QStringLiteral("c ") + entry.task_startTime().toString();
}

}  // namespace orvanta
