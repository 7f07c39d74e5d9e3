#include "createPrimaryTaskView.h"

#include "views/ScreenStack.h"
#include "views/addtask/primary/PrimaryTask.h"

namespace orvanta {

createPrimaryTaskView::createPrimaryTaskView(ScreenStack& stack) : BookingForm(stack, Screen::createPrimaryTaskView)
{
    connect(PrimaryTask::notifier(), &HolderNotifier::changed, this, &createPrimaryTaskView::preparedTaskChanged);
}

createPrimaryTaskView::~createPrimaryTaskView() = default;

QString createPrimaryTaskView::title() const
{
    return text(Texts::title);
}
QString createPrimaryTaskView::patientNameText() const
{
    const auto task = PrimaryTask::task();
    if (!task)
        return {};
    QStringList parts;
    for (const QVariant& v : {task->patient_lname(), task->patient_fname(), task->patient_sname()}) {
        if (!v.toString().isEmpty())
            parts << v.toString();
    }
    return parts.join(u' ');
}

QString createPrimaryTaskView::patientPhoneText() const
{
    const auto task = PrimaryTask::task();
    return task ? task->patient_phone().toString() : QString();
}

void createPrimaryTaskView::createPrimaryTaskView_showHandler()
{
    presetTimesAndRoom();
}

void createPrimaryTaskView::createtaskButton_clickHandler()
{
    if (isSending() || continueAfterDoubt())
        return;
    setNotice(Notice::None);
    if (!testRoom())
        return;
    const auto task = PrimaryTask::task();
    if (!task) {
        setNotice(Notice::NoPreparedTask);
        return;
    }
    const QVariant workplace = chosenWorkplaceId();
    if (!workplace.isValid())
        return;
    // nullopt stands where the patient id would go.
    fillTask(task, std::nullopt, workplace);
    send(task);
}

void createPrimaryTaskView::addTaskResult_resultHandler(bool /*result*/)
{
    setRetryLabel(false);
    setSending(false);
    PrimaryTask::set_task({});
    if (isTop())
        stack().push(Screen::doctorsSheduleView);
}

bool createPrimaryTaskView::hasUnsavedInput() const
{
    return PrimaryTask::task() || BookingForm::hasUnsavedInput();
}

void createPrimaryTaskView::discardInput()
{
    PrimaryTask::set_task({});
}

void createPrimaryTaskView::homeButton_clickHandler()
{
    stack().push(Screen::addPrimaryPatientView);
}

}  // namespace orvanta
