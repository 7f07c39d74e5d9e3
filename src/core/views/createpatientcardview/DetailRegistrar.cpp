// The detail group's screens, by the names the screen flow pushes: the appointment detail, the
// patient card and the settings.
#include "views/ScreenStack.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/settingsView.h"

namespace orvanta {

namespace {
template <typename Screen>
void add(ScreenStack& stack, const char* name)
{
    stack.registerScreen(QString::fromLatin1(name),
                         [](ScreenStack& s) -> std::unique_ptr<ScreenController> { return std::make_unique<Screen>(s); });
}
}  // namespace

void registerDetailScreens(ScreenStack& stack)
{
    add<detailedSheduleView>(stack, "detailedSheduleView");
    add<createPatientCardView>(stack, "createPatientCardView");
    add<settingsView>(stack, "settingsView");
}

}  // namespace orvanta
