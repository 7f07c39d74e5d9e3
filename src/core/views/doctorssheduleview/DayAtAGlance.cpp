/*
 * Works out a day's counts, its free minutes and the place of the current time, with times as
 * minutes since midnight. spansOf reduces the list to the rows with usable times; summarize adds
 * up the free ones and nowMark looks for the row at the given minute. Nothing is kept between
 * calls.
 */
#include "DayAtAGlance.h"

#include <QTime>

namespace orvanta::DayAtAGlance {

namespace {

struct Span {
    int row;
    int start;
    int end;
    bool appointment;
};

// An entry without a readable start, or whose end lies before its start, is skipped, so row keeps
// the index in the full list.
QList<Span> spansOf(const ListPtr& list, std::optional<int> dayEndMinutes)
{
    QList<Span> spans;
    if (!list)
        return spans;
    for (int i = 0; i < list->items.size(); ++i) {
        const auto entry = recordCast<OrvantaMobileDoctorService_TaskPatient>(list->items.at(i).value<RecordPtr>());
        if (!entry)
            continue;
        const auto start = minutesOf(entry->task_startTime());
        auto end = minutesOf(entry->task_endTime());
        // A free slot without a readable end runs to the end of the day: from 15:00 with the day
        // ending at 18:00 it becomes 900 to 1080, 180 minutes. An appointment without one is
        // skipped.
        if (!end && entry->is_plus_object() != 1)
            end = dayEndMinutes;
        if (!start || !end || *end < *start)
            continue;
        spans.append({i, *start, *end, entry->is_plus_object() == 1});
    }
    return spans;
}

}  // namespace

std::optional<int> minutesOf(const QVariant& text)
{
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = text.toString().trimmed();
    // The times servers send ("9:05", "09:05") are read here: QTime's parser takes microseconds a
    // call, and a day of a thousand rows is read twice over as it arrives. Anything else, an hour
    // or minute out of range included, is left to it.
    const qsizetype colon = s.indexOf(u':');
    if ((colon == 1 || colon == 2) && s.size() == colon + 3) {
        int parts[2] = {0, 0};  // hour, minute
        bool digits = true;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (i == colon)
                continue;
            const char16_t c = s.at(i).unicode();
            digits = digits && c >= u'0' && c <= u'9';
            int& part = parts[i > colon ? 1 : 0];
            part = part * 10 + (c - u'0');
        }
        // "9:05" gives 9 * 60 + 5 = 545; "24:00" fails here and the parser below rejects it too.
        if (digits && parts[0] < 24 && parts[1] < 60)
            return parts[0] * 60 + parts[1];
    }
    const QTime t = QTime::fromString(s, QStringLiteral("H:mm"));
    if (!t.isValid())
        return std::nullopt;
    return t.hour() * 60 + t.minute();
}

// Appointments are counted from the list itself, so one with unreadable times still counts.
DaySummary summarize(const ListPtr& list, std::optional<int> dayEndMinutes)
{
    DaySummary summary;
    if (!list)
        return summary;
    for (const QVariant& item : list->items) {
        const auto entry = recordCast<OrvantaMobileDoctorService_TaskPatient>(item.value<RecordPtr>());
        if (entry && entry->is_plus_object() == 1) {
            ++summary.appointments;
            if (entry->patient_primaryflag() == 0)
                ++summary.firstVisits;
        }
    }
    for (const Span& span : spansOf(list, dayEndMinutes)) {
        if (!span.appointment)
            summary.freeMinutes += span.end - span.start;
    }
    return summary;
}

// Relies on rows in order of start. With rows 540-570 and 600-630, minute 585 falls in the gap and
// marks the start of the second, 615 its middle (0.5), and 630 or later the end of the last.
NowMark nowMark(const ListPtr& list, int nowMinutes, std::optional<int> dayEndMinutes)
{
    NowMark mark;
    const QList<Span> spans = spansOf(list, dayEndMinutes);
    if (spans.isEmpty())
        return mark;
    for (const Span& span : spans) {
        if (span.appointment && span.start >= nowMinutes) {
            mark.nextAppointment = span.row;
            break;
        }
    }
    if (nowMinutes < spans.first().start) {
        mark.row = spans.first().row;
        return mark;
    }
    for (const Span& span : spans) {
        if (nowMinutes < span.end) {
            mark.row = span.row;
            // Past the first test the minute lies between start and end, so the divisor is above
            // zero.
            mark.fraction = nowMinutes <= span.start ? 0.0 : double(nowMinutes - span.start) / (span.end - span.start);
            return mark;
        }
    }
    mark.row = spans.last().row;
    mark.fraction = 1.0;
    return mark;
}

}  // namespace orvanta::DayAtAGlance
