#pragma once
// Registers the screens of every screen group built (generated from the groups' fragments).

namespace orvanta {
class ScreenStack;
void registerAllScreens(ScreenStack& stack);
}  // namespace orvanta
