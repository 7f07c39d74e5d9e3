#include "TasksListModel.h"

#include "renderers/addtask/addtask_itemrenderer.h"
#include "renderers/task/taskpatient_itemrenderer.h"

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
    endResetModel();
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
        {EntryRole, "entry"},
    };
}

void TasksListModel::retranslate()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {LabelRole, MessageRole});
}

}  // namespace orvanta
