/*
 * Gives screens their shared frame: texts from the screen's own bundle, the top-of-stack test and
 * the focus request. Focus is one integer, 0 for none, written by two routes: setFocusedTo() is
 * silent without a change, while moveFocusTo() announces even a repeat.
 */
#include "ScreenController.h"

#include "statics/Setting.h"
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

QString ScreenController::text(const char* key, int n) const
{
    return Localizer::text(screenTextBundle(m_screen), key, n);
}

void ScreenController::setFocusedTo(int control)
{
    if (control == m_focusedControl)
        return;
    m_focusedControl = control;
    emit focusedControlChanged();
}

int ScreenController::defaultRoomIndex(const QList<OrvantaMobileDoctorService_RoomPtr>& rooms)
{
    const QVariant stored = Setting::defaultroomid();
    if (!stored.isValid() || stored.isNull())
        return -1;
    const QString id = stored.toString();
    for (int i = 0; i < rooms.size(); ++i) {
        // An absent id would read as an empty text and could match an empty stored one, so it is
        // ruled out first.
        if (rooms[i] && rooms[i]->room_id().isValid() && rooms[i]->room_id().toString() == id)
            return i;
    }
    return -1;
}

void ScreenController::moveFocusTo(int control)
{
    const bool wasSet = m_focusedControl != 0;
    if (wasSet) {
        m_focusedControl = 0;
        emit focusedControlChanged();
    }
    // Set after the first signal, so it overrides what a directly connected listener wrote
    // meanwhile.
    m_focusedControl = control;
    // From 2 to 2 signals twice (0, then 2); from 2 to 0 or from 0 to 0, once.
    if (control != 0 || !wasSet)
        emit focusedControlChanged();
}

}  // namespace orvanta
