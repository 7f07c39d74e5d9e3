#pragma once
// What the doctor takes in at a glance of the shown day: how many appointments and first visits,
// how much free time, where "now" falls and which appointment comes next.

#include "valueObjects/Records.h"

#include <optional>

namespace orvanta {

struct DaySummary {
    int appointments = 0;
    int firstVisits = 0;
    int freeMinutes = 0;
};

// Where the current time falls in the list: the row it is in (or the nearest row) and how far
// down that row, 0 at its top and 1 at its bottom.
struct NowMark {
    int row = -1;
    double fraction = 0;
    int nextAppointment = -1;  // the first appointment that has not started yet; -1: none
};

namespace DayAtAGlance {

// Minutes after midnight of a "H:MM" text; nothing for anything else.
std::optional<int> minutesOf(const QVariant& text);

// A free slot without an end time runs to `dayEndMinutes` (the end of the working day), when known.
DaySummary summarize(const ListPtr& list, std::optional<int> dayEndMinutes);

// Rows without readable times are passed over; an empty or timeless list has no mark.
NowMark nowMark(const ListPtr& list, int nowMinutes, std::optional<int> dayEndMinutes);

}  // namespace DayAtAGlance

}  // namespace orvanta
