/*
 * Gives the booking screens their translated texts, input focus and a test for being on top of the
 * stack.
 */
#include "BookingScreen.h"

#include "views/Localizer.h"
#include "views/ScreenStack.h"

namespace orvanta {

BookingScreen::BookingScreen(ScreenStack& stack, const QString& screenName) : ScreenController(stack, screenName)
{
    // Passes a language change on, so that properties notified by textsChanged are read again.
    connect(Localizer::instance(), &Localizer::localeChanged, this, &BookingScreen::textsChanged);
}

QString BookingScreen::text(const char* key)
{
    return Localizer::text("addtaskView", key);
}

void BookingScreen::moveFocus(const QString& control)
{
    // Cleared first, so that asking twice for the same control still announces a change: "a" goes
    // to "" and back to "a".
    if (!m_focusedControl.isEmpty()) {
        m_focusedControl.clear();
        emit focusedControlChanged();
    }
    m_focusedControl = control;
    emit focusedControlChanged();
}

bool BookingScreen::isTop() const
{
    return stack().top() == this;
}

}  // namespace orvanta
