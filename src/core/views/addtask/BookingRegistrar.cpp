// The booking group's screens, by the names the screen flow pushes.
#include "views/ScreenStack.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"

namespace orvanta {

// Ties each name to the class built for it. A screen class added to the booking group needs a line
// of its own here, under the same name that the other screens pass to push.
void registerBookingScreens(ScreenStack& stack)
{
    stack.registerScreen<addtaskView>(QStringLiteral("addtaskView"));
    stack.registerScreen<addPrimaryPatientView>(QStringLiteral("addPrimaryPatientView"));
    stack.registerScreen<createRegularTaskView>(QStringLiteral("createRegularTaskView"));
    stack.registerScreen<createPrimaryTaskView>(QStringLiteral("createPrimaryTaskView"));
}

}  // namespace orvanta
