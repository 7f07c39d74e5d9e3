#pragma once
// Whether the window shows a screen: the screen is on top and the page shown is its own, made for
// the top's controller (not still the page of the screen before) from that screen's page file.

#include "views/ScreenController.h"
#include "views/ScreenStack.h"

#include <QQuickItem>

namespace testsupport {

inline bool showsScreen(const QQuickItem* page, const orvanta::ScreenStack& stack, orvanta::Screen screen)
{
    return page && stack.topScreen() == screen && stack.top()
        && qvariant_cast<QObject*>(page->property("controller")) == stack.top()
        && page->objectName() == orvanta::screenName(screen);
}

}  // namespace testsupport
