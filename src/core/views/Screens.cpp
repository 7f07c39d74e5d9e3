/*
 * Answers each question about a screen from one static table expanded from ORVANTA_SCREENS: its
 * name, its page address, its text context and the factory of its controller. Lookups by Screen
 * index straight into the table, while the lookup by name walks it. Registering hands the
 * factories to a ScreenStack, which calls them later with itself as the argument.
 */
#include "Screens.h"

#include "views/ScreenStack.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"
#include "views/settingsView.h"

#include <QFile>
#include <array>

namespace orvanta {

namespace {

struct Row {
    Screen screen;
    const char* name;
    const char* page;
    const char* bundle;
    ScreenStack::Factory factory;
};

template <typename Controller> std::unique_ptr<ScreenController> make(ScreenStack& stack)
{
    return std::make_unique<Controller>(stack);
}

const auto& rows()
{
// loginView, for example, gives Screen::loginView, the name "loginView", the page
// "pages/LoginView.qml" (adjacent literals join) and make<loginView>.
#define ORVANTA_SCREEN_ROW(name, controller, page, bundle)                                                             \
    Row{Screen::name, #name, "pages/" page, bundle, &make<controller>},
    static const std::array table{ORVANTA_SCREENS(ORVANTA_SCREEN_ROW)};
#undef ORVANTA_SCREEN_ROW
    return table;
}

// The enum and the table expand from the same list in the same order, so an enumerator's value is
// its row's index.
const Row& row(Screen screen)
{
    return rows()[static_cast<std::size_t>(screen)];
}

}  // namespace

QString screenName(Screen screen)
{
    return QString::fromLatin1(row(screen).name);
}

QUrl screenPage(Screen screen)
{
    // Where the app's module (Orvanta, under the /qt/qml prefix) puts its files.
    const QString file = QStringLiteral("/qt/qml/Orvanta/qml/") + QLatin1String(row(screen).page);
    // QFile names a resource with a leading colon, the returned URL by the qrc scheme; the path is
    // the same.
    if (!QFile::exists(u':' + file))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(file);
    return url;
}

const char* screenTextBundle(Screen screen)
{
    return row(screen).bundle;
}

std::optional<Screen> screenNamed(const QString& name)
{
    for (const Row& r : rows()) {
        if (name == QLatin1String(r.name))
            return r.screen;
    }
    return std::nullopt;
}

void registerAllScreens(ScreenStack& stack)
{
    for (const Row& r : rows())
        stack.registerScreen(r.screen, r.factory);
}

void registerScreens(ScreenStack& stack, std::initializer_list<Screen> screens)
{
    for (Screen s : screens)
        stack.registerScreen(s, row(s).factory);
}

}  // namespace orvanta
