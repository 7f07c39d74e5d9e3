#pragma once
// Every screen of the app in one table: its name (what the stack, the pages and the tests know it
// by), its controller class, its page file under qml/pages/, and the translation context of its
// texts. A move names its screen by the enumerator, so a misspelt screen fails the build.
//
// Adding a screen: a row here, its controller (a ScreenController whose constructor takes the
// stack), its page, and the controller's files in the screen library's source list. A controller
// names its base with the namespace (`public orvanta::ScreenController`): Qt 6.4's QML type
// registrar finds a base class only by its full name, and without it the page's type checks
// would not see the base's properties.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>
#include <initializer_list>
#include <optional>

// clang-format off
#define ORVANTA_SCREENS(X)                                                                              \
    X(loginView, loginView, "LoginView.qml", "loginView")                                               \
    X(doctorsSheduleView, doctorsSheduleView, "DoctorsSheduleView.qml", "doctorsSheduleView")           \
    X(detailedSheduleView, detailedSheduleView, "DetailedSheduleView.qml", "detailedSheduleView")       \
    X(createPatientCardView, createPatientCardView, "CreatePatientCardView.qml", "createPatientCardView") \
    X(settingsView, settingsView, "SettingsView.qml", "settingsView")                                   \
    X(addtaskView, addtaskView, "AddtaskView.qml", "addtaskView")                                       \
    X(addPrimaryPatientView, addPrimaryPatientView, "AddPrimaryPatientView.qml", "addtaskView")         \
    X(createRegularTaskView, createRegularTaskView, "CreateRegularTaskView.qml", "addtaskView")         \
    X(createPrimaryTaskView, createPrimaryTaskView, "CreatePrimaryTaskView.qml", "addtaskView")
// clang-format on

namespace orvanta {
// The enum is known to QML (as the type of the stack's top screen) by this namespace's meta-object.
Q_NAMESPACE
QML_NAMED_ELEMENT(Screens)
QML_UNCREATABLE("The table of screens")

class ScreenStack;

enum class Screen {
#define ORVANTA_SCREEN_ENUM(name, controller, page, bundle) name,
    ORVANTA_SCREENS(ORVANTA_SCREEN_ENUM)
#undef ORVANTA_SCREEN_ENUM
};
Q_ENUM_NS(Screen)

// What tests and messages call the screen (the page's objectName too).
QString screenName(Screen screen);
// The page file in the app's QML module; empty when this build has no page for it.
QUrl screenPage(Screen screen);
const char* screenTextBundle(Screen screen);
// The screen of a name, for tables of cases that name their screens; the app itself never reads
// a screen from a text.
std::optional<Screen> screenNamed(const QString& name);

// Gives every screen of the table its controller.
void registerAllScreens(ScreenStack& stack);
// Only these get a controller; the others are still pushed, as names without one.
void registerScreens(ScreenStack& stack, std::initializer_list<Screen> screens);

}  // namespace orvanta
