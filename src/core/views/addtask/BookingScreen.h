#pragma once
// Common frame of the booking screens: the home button every one of them has, which the device's
// back key stands for.

#include "views/ScreenController.h"

namespace orvanta {

class BookingScreen : public orvanta::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are built by the screen stack")

public:
    using ScreenController::ScreenController;

    Q_INVOKABLE virtual void homeButton_clickHandler() = 0;
    bool backRequested() override
    {
        homeButton_clickHandler();
        return true;
    }
};

}  // namespace orvanta
