/*
 * Turns an appointment record into its row's label, message and background, taking the minutes
 * wording from the schedule view's texts and the ordinary row colours from TasksListModel.
 */
#include "taskpatient_itemrenderer.h"

#include "views/doctorsSheduleView.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"

namespace orvanta {

QString taskpatient_itemrenderer::getLabel(const OrvantaMobileDoctorService_TaskPatient& entry)
{
    return entry.patient_fio().toString();
}

QString taskpatient_itemrenderer::getMessage(const OrvantaMobileDoctorService_TaskPatient& entry)
{
    QString m = entry.task_range().toString() + QStringLiteral(" (") + QString::number(entry.task_interval_minutes())
        + u' ' + doctorsSheduleView::scheduleText(doctorsSheduleView::Texts::intervalMinutesLabel) + u')';
    const QString work = entry.task_workdescription().toString();
    // For 30 minutes and the work "X", the range is followed by " (30 ", the minutes wording and
    // ") : X"; without work it ends at the bracket.
    if (!work.isEmpty())
        m += QStringLiteral(" : ") + work;
    return m;
}

QString taskpatient_itemrenderer::backgroundColor(const OrvantaMobileDoctorService_TaskPatient& entry, int index)
{
    if (entry.patient_primaryflag() == 0)
        return FIRST_VISIT_COLOR;
    return TasksListModel::alternatingColor(index);
}

}  // namespace orvanta
