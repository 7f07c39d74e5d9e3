/*
 * Keeps a second schedule controller alive beside the top screen while the window is wide and that
 * screen is one opened from the schedule. Both inputs, setWide() and the stack's changed signal,
 * lead to update(), which builds or drops the controller. The stack only builds it; the layout
 * owns it.
 */
#include "WideLayout.h"

#include "views/ScreenController.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"

namespace orvanta {

WideLayout::WideLayout(ScreenStack& stack, QObject* parent) : QObject(parent), m_stack(stack)
{
    connect(&m_stack, &ScreenStack::changed, this, &WideLayout::update);
}

WideLayout::~WideLayout() = default;

void WideLayout::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    emit wideChanged();
    update();
}

QUrl WideLayout::besidePage() const
{
    return m_beside ? screenPage(m_beside->screen()) : QUrl();
}

bool WideLayout::opensFromSchedule(Screen screen)
{
    switch (screen) {
    case Screen::detailedSheduleView:
    case Screen::createPatientCardView:
    case Screen::addtaskView:
    case Screen::addPrimaryPatientView:
    case Screen::createRegularTaskView:
    case Screen::createPrimaryTaskView: return true;
    case Screen::loginView:
    case Screen::doctorsSheduleView:
    case Screen::settingsView: return false;
    }
    return false;
}

void WideLayout::update()
{
    const auto top = m_stack.topScreen();
    const bool wanted = m_wide && top && opensFromSchedule(*top);
    // Work is done only when wanted and present differ, so moving from addtaskView to
    // createRegularTaskView on a wide window keeps the same schedule controller and its state.
    if (wanted == bool(m_beside))
        return;
    auto old = std::move(m_beside);
    if (wanted) {
        m_beside = m_stack.build(Screen::doctorsSheduleView);
        if (auto* schedule = qobject_cast<doctorsSheduleView*>(m_beside.get()))
            schedule->setBeside(true);
    }
    emit besideChanged();
    // The page drawing the old one goes with this turn of the event loop, like a stack screen's.
    if (old)
        old.release()->deleteLater();
}

}  // namespace orvanta
