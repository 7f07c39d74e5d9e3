// The detail group's screens, by the names the screen flow pushes: the appointment detail, the
// patient card and the settings.
#include "views/ScreenStack.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/settingsView.h"

namespace orvanta {

void registerDetailScreens(ScreenStack& stack)
{
    stack.registerScreen<detailedSheduleView>(QStringLiteral("detailedSheduleView"));
    stack.registerScreen<createPatientCardView>(QStringLiteral("createPatientCardView"));
    stack.registerScreen<settingsView>(QStringLiteral("settingsView"));
}

}  // namespace orvanta
