/*
 * Presents the schedule list to QML as rows, working out each role when asked instead of storing
 * it. data() gets the record through entryAt(), tells appointment from free slot with
 * tasksList_itemRendererFunction() and leaves texts, colours and sizes to the matching renderer
 * class. The now mark is kept beside the list and signalled just for the rows it leaves and
 * enters. A new list resets the model and clears the mark, so setNowMark() has to come after
 * setList().
 */
#include "TasksListModel.h"

#include "renderers/addtask/addtask_itemrenderer.h"
#include "renderers/task/taskpatient_itemrenderer.h"
#include "views/doctorsSheduleView.h"

namespace orvanta {

namespace {
const QString taskRenderer = QStringLiteral("taskpatient_itemrenderer");
const QString addRenderer = QStringLiteral("addtask_itemrenderer");
}  // namespace

TasksListModel::TasksListModel(QObject* parent) : QAbstractListModel(parent) { }

QString TasksListModel::tasksList_itemRendererFunction(const OrvantaMobileDoctorService_TaskPatient& entry)
{
    return entry.is_plus_object() == 1 ? taskRenderer : addRenderer;
}

void TasksListModel::setList(const ListPtr& list)
{
    const int before = rowCount();
    beginResetModel();
    m_list = list;
    // The mark holds row numbers of the old list; kept, they would point at unrelated rows of the
    // new one.
    m_now = {};
    endResetModel();
    // A day replaced by another of the same length resets the rows but leaves `count` unsignalled.
    if (rowCount() != before)
        emit countChanged();
}

OrvantaMobileDoctorService_TaskPatientPtr TasksListModel::entryAt(int row) const
{
    if (!m_list || row < 0 || row >= m_list->items.size())
        return {};
    return recordCast<OrvantaMobileDoctorService_TaskPatient>(m_list->items.at(row).value<RecordPtr>());
}

int TasksListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_list)
        return 0;
    return int(m_list->items.size());
}

QVariant TasksListModel::data(const QModelIndex& index, int role) const
{
    // An element without a record is still counted by rowCount(), so its row exists but answers
    // each role with an invalid QVariant.
    const auto entry = entryAt(index.row());
    if (!entry)
        return {};
    const bool appointment = tasksList_itemRendererFunction(*entry) == taskRenderer;
    switch (role) {
    case RendererRole: return appointment ? taskRenderer : addRenderer;
    case LabelRole: return appointment ? taskpatient_itemrenderer::getLabel(*entry) : addtask_itemrenderer::getLabel();
    case MessageRole:
        return appointment ? taskpatient_itemrenderer::getMessage(*entry) : addtask_itemrenderer::getMessage(*entry);
    case BackgroundColorRole:
        return appointment ? taskpatient_itemrenderer::backgroundColor(*entry, index.row())
                           : addtask_itemrenderer::BACKGROUND_COLOR;
    case MinHeightRole: return appointment ? taskpatient_itemrenderer::MIN_HEIGHT : addtask_itemrenderer::MIN_HEIGHT;
    case IconSourceRole: return appointment ? QString() : addtask_itemrenderer::ICON_SOURCE;
    case IconWidthRole: return appointment ? 0 : addtask_itemrenderer::ICON_WIDTH;
    case IconHeightRole: return appointment ? 0 : addtask_itemrenderer::ICON_HEIGHT;
    case EntryRole: return QVariant::fromValue<QObject*>(entry.data());
    case AccessibleTextRole:
        // entryAt() has already refused negative rows, so a mark of -1 matches nothing here.
        if (index.row() == m_now.nextAppointment)
            return accessibleText(*entry) + QStringLiteral(", ")
                + doctorsSheduleView::scheduleText(doctorsSheduleView::Texts::rowAccessibleNext);
        return accessibleText(*entry);
    case IsNextRole: return index.row() == m_now.nextAppointment;
    // With the mark at row 3 and fraction 0.5, row 3 answers 0.5 and the others -1; 0 can't mean
    // "not here", as it is the top of a row.
    case NowFractionRole: return index.row() == m_now.row ? m_now.fraction : -1.0;
    default: return {};
    }
}

QHash<int, QByteArray> TasksListModel::roleNames() const
{
    return {
        {RendererRole, "renderer"},   {LabelRole, "label"},
        {MessageRole, "message"},     {BackgroundColorRole, "backgroundColor"},
        {MinHeightRole, "minHeight"}, {IconSourceRole, "iconSource"},
        {IconWidthRole, "iconWidth"}, {IconHeightRole, "iconHeight"},
        {EntryRole, "entry"},         {AccessibleTextRole, "accessibleText"},
        {IsNextRole, "isNext"},       {NowFractionRole, "nowFraction"},
    };
}

void TasksListModel::retranslate()
{
    // An empty list has no first or last index to signal. Just the roles that can hold translated
    // wording are named, so colours and sizes are not read again.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {LabelRole, MessageRole, AccessibleTextRole});
}

void TasksListModel::rowsChanged(int a, int b, const QList<int>& roles)
{
    // Either number can be -1 when the mark had or has no such row; those are passed over.
    for (int row : {a, b}) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row), index(row), roles);
    }
}

void TasksListModel::setNowMark(const NowMark& mark)
{
    const NowMark old = m_now;
    // Stored before the signals go out, because a view may call data() while handling them.
    m_now = mark;
    // Compared apart from the next appointment: a move from 0.4 to 0.5 within row 2 signals the
    // time line without announcing the row's accessible text again.
    if (old.row != mark.row || old.fraction != mark.fraction)
        rowsChanged(old.row, mark.row, {NowFractionRole});
    if (old.nextAppointment != mark.nextAppointment)
        rowsChanged(old.nextAppointment, mark.nextAppointment, {IsNextRole, AccessibleTextRole});
}

QString TasksListModel::accessibleText(const OrvantaMobileDoctorService_TaskPatient& entry)
{
    using T = doctorsSheduleView::Texts;
    const auto text = doctorsSheduleView::scheduleText;
    const QString start = entry.task_startTime().toString();
    const QString end = entry.task_endTime().toString();
    // Without an end time the start goes into the "from" wording; otherwise 9:00 and 9:30 give
    // 9:00–9:30.
    const QString range = end.isEmpty() ? text(T::rowAccessibleFrom).arg(start) : start + u'\u2013' + end;
    if (tasksList_itemRendererFunction(entry) != taskRenderer)
        return text(T::rowAccessibleFree).arg(range);
    QStringList parts{range, entry.patient_fio().toString()};
    // The same test as in taskpatient_itemrenderer::backgroundColor(), so what is spoken agrees
    // with the row's colour.
    if (entry.patient_primaryflag() == 0)
        parts << text(T::rowAccessibleFirstVisit);
    const QString work = entry.task_workdescription().toString();
    if (!work.isEmpty())
        parts << work;
    return parts.join(QStringLiteral(", "));
}

}  // namespace orvanta
