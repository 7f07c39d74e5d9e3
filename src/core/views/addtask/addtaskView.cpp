#include "addtaskView.h"

#include "components/date/OrvantaDate.h"
#include "statics/Task.h"
#include "views/ScreenStack.h"

namespace orvanta {

addtaskView::addtaskView(ScreenStack& stack) : BookingScreen(stack, Screen::addtaskView) { }

QString addtaskView::slotDateText() const
{
    return OrvantaDate::dateToOrvantaDateStringWithDayName(m_day);
}

QString addtaskView::slotTimeText() const
{
    // With no slot selected the text is empty; the record is not touched.
    const auto slot = Task::selectedItem();
    return slot ? slotTimeRange(slot->task_startTime(), slot->task_endTime()) : QString();
}

void addtaskView::homeButton_clickHandler()
{
    stack().push(Screen::doctorsSheduleView);
}

void addtaskView::regularPatientCreateTaskButton_clickHandler()
{
    stack().push(Screen::createRegularTaskView);
}

void addtaskView::primaryPatientCreateTaskButton_clickHandler()
{
    stack().push(Screen::addPrimaryPatientView);
}

// Missing and empty values are treated alike, since both convert to an empty string. An end of
// "9:30" without a start gives "– 9:30", so it can't be taken for a start.
QString slotTimeRange(const QVariant& start, const QVariant& end)
{
    const QString s = start.toString();
    const QString e = end.toString();
    if (s.isEmpty())
        return e.isEmpty() ? QString() : QStringLiteral("– ") + e;
    return e.isEmpty() ? s : s + QStringLiteral(" – ") + e;
}

}  // namespace orvanta
