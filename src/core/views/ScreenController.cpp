#include "ScreenController.h"

#include "views/Localizer.h"
#include "views/ScreenStack.h"

namespace orvanta {

ScreenController::ScreenController(ScreenStack& stack, Screen screen) : m_stack(stack), m_screen(screen)
{
    connect(Localizer::instance(), &Localizer::localeChanged, this, &ScreenController::textsChanged);
}

QString ScreenController::screenName() const
{
    return orvanta::screenName(m_screen);
}

bool ScreenController::isTop() const
{
    return m_stack.top() == this;
}

QString ScreenController::text(const char* key) const
{
    return Localizer::text(screenTextBundle(m_screen), key);
}

void ScreenController::setFocusedControl(const QString& control)
{
    if (control == m_focusedControl)
        return;
    m_focusedControl = control;
    emit focusedControlChanged();
}

void ScreenController::moveFocus(const QString& control)
{
    const bool wasSet = !m_focusedControl.isEmpty();
    if (wasSet) {
        m_focusedControl.clear();
        emit focusedControlChanged();
    }
    m_focusedControl = control;
    if (!control.isEmpty() || !wasSet)
        emit focusedControlChanged();
}

}  // namespace orvanta
