// The main group's screens: sign-in and the day schedule.
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"

namespace orvanta {

void registerMainScreens(ScreenStack& stack)
{
    stack.registerScreen(QStringLiteral("loginView"),
                         [](ScreenStack& s) { return std::make_unique<loginView>(s); });
    stack.registerScreen(QStringLiteral("doctorsSheduleView"),
                         [](ScreenStack& s) { return std::make_unique<doctorsSheduleView>(s); });
}

}  // namespace orvanta
