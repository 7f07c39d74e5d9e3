// The booking group's screens, by the names the screen flow pushes.
#include "views/ScreenStack.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"

namespace orvanta {

namespace {
template <typename Screen>
void add(ScreenStack& stack, const char* name)
{
    stack.registerScreen(QString::fromLatin1(name),
                         [](ScreenStack& s) -> std::unique_ptr<ScreenController> { return std::make_unique<Screen>(s); });
}
}  // namespace

void registerBookingScreens(ScreenStack& stack)
{
    add<addtaskView>(stack, "addtaskView");
    add<addPrimaryPatientView>(stack, "addPrimaryPatientView");
    add<createRegularTaskView>(stack, "createRegularTaskView");
    add<createPrimaryTaskView>(stack, "createPrimaryTaskView");
}

}  // namespace orvanta
