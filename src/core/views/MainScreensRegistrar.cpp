// The main group's screens: sign-in and the day schedule.
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"

namespace orvanta {

void registerMainScreens(ScreenStack& stack)
{
    stack.registerScreen<loginView>(QStringLiteral("loginView"));
    stack.registerScreen<doctorsSheduleView>(QStringLiteral("doctorsSheduleView"));
}

}  // namespace orvanta
