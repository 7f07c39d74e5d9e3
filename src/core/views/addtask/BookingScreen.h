#pragma once
// Common frame of the booking screens: the home button every one of them has, which the device's
// back key stands for, and the day they book on.

#include "components/date/TimeOfDay.h"
#include "statics/ShowDate.h"
#include "views/ScreenController.h"

#include <QDateTime>

namespace orvanta {

class BookingScreen : public orvanta::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are built by the screen stack")

public:
    BookingScreen(ScreenStack& stack, Screen screen)
        : ScreenController(stack, screen), m_day(TimeOfDay::local(ShowDate::date().date(), QTime(0, 0)))
    {
    }

    Q_INVOKABLE virtual void homeButton_clickHandler() = 0;
    bool backRequested() override
    {
        homeButton_clickHandler();
        return true;
    }

protected:
    // The day of the slot being booked, as the schedule showed it when this screen opened: the
    // schedule beside may move on, the booking stays on this day.
    const QDateTime m_day;
};

}  // namespace orvanta
