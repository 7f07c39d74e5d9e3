#include "ScreenController.h"

namespace orvanta {

ScreenController::ScreenController(ScreenStack& stack, QString screenName)
    : m_stack(stack), m_screenName(std::move(screenName))
{
}

}  // namespace orvanta
