/*
 * Builds the two texts of a free-slot row, a localized label and the slot's times, which
 * TasksListModel::data() requests for entries that are not appointments.
 */
#include "addtask_itemrenderer.h"

#include "views/Localizer.h"

namespace orvanta {

QString addtask_itemrenderer::getLabel()
{
    return Localizer::text("doctorsSheduleView", "addtask_itemrenderer.getLabelString");
}

QString addtask_itemrenderer::getMessage(const OrvantaMobileDoctorService_TaskPatient& entry)
{
    const QVariant end = entry.task_endTime();
    if (end.isValid() && !end.isNull())
        return entry.task_startTime().toString() + QStringLiteral(" - ") + end.toString();
    return QStringLiteral("c ") + entry.task_startTime().toString();
}

}  // namespace orvanta
