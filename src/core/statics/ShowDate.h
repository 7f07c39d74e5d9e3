#pragma once
// The date the schedule shows; survives screen pushes so a new schedule shows the same day.

#include "HolderNotifier.h"

#include <QDateTime>

namespace orvanta {

class ShowDate : public SingleFieldHolder<ShowDate> {
public:
    ShowDate() = delete;
    // The current moment when first used.
    static QDateTime date();
    // A date handed over is always a new value, so every assignment notifies.
    static void setDate(const QDateTime& d);
    // Sets the held date's time of day to local midnight without notifying anyone.
    static void setMidnightInPlace();
};

}  // namespace orvanta
using orvanta::ShowDate;
