#pragma once
// Steps against the demo server that the booking tests share: signing in as the demonstration
// doctor and finding a free slot on his schedule.

#include "DemoServerProcess.h"

#include "LoggedUser.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"

#include <QTest>
#include <optional>

namespace bookingtest {

using namespace orvanta;

inline constexpr int kAnswerMs = 10000;

// The answer to one call; none for a fault or no answer in time.
inline std::optional<QVariant> await(AsyncToken* token)
{
    std::optional<QVariant> out;
    bool done = false;
    QObject::connect(token, &AsyncToken::result, token, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    QObject::connect(token, &AsyncToken::fault, token, [&](const Fault&) { done = true; });
    (void)QTest::qWaitFor([&] { return done; }, kAnswerMs);
    return out;
}

inline int minutesOf(const QVariant& timeOfDay)
{
    const QStringList parts = timeOfDay.toString().split(u':');
    return parts.size() < 2 ? -1 : parts[0].toInt() * 60 + parts[1].toInt();
}

inline QString timeText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// What the login screen leaves behind: the doctor, the rooms and his settings.
inline bool signInAsDemo()
{
    OrvantaMobileServiceModule module;
    const auto user = await(module.check(testsupport::accounts::demoLogin, testsupport::accounts::demoPassword));
    const auto record = user ? recordCast<OrvantaMobileServiceModuleUserObject>(user->value<RecordPtr>())
                             : OrvantaMobileServiceModuleUserObjectPtr();
    if (!record || !record->user_id().isValid())
        return false;
    LoggedUser::setUser_id(record->user_id());
    OrvantaMobileDoctorService service;
    const auto rooms = await(service.getRooms());
    if (!rooms || !rooms->value<ListPtr>())
        return false;
    LoggedUser::setCabinets(rooms->value<ListPtr>());
    Setting::initSettings();
    return true;
}

inline QList<OrvantaMobileDoctorService_TaskPatientPtr> scheduleOfShownDay()
{
    OrvantaMobileDoctorService service;
    const auto answer = await(service.getPatientsShedule(LoggedUser::user_id(),
                                                         ToolsForFirebird::dateToFirebirdDateString(ShowDate::date()),
                                                         QStringLiteral("09:00"), QStringLiteral("21:00")));
    QList<OrvantaMobileDoctorService_TaskPatientPtr> out;
    if (answer && answer->value<ListPtr>()) {
        for (const QVariant& v : answer->value<ListPtr>()->items)
            out << recordCast<OrvantaMobileDoctorService_TaskPatient>(v.value<RecordPtr>());
    }
    return out;
}

// Shows a day after today with a free slot of at least 30 minutes and makes that slot the chosen
// schedule entry. Saturdays only, for registered patients: colleagues do not work then, so a
// seeded patient is free whenever the demonstration doctor is.
inline OrvantaMobileDoctorService_TaskPatientPtr chooseFreeSlot(bool saturday)
{
    const QDate today = QDate::currentDate();
    for (QDate d = today.addDays(1); d <= today.addDays(27); d = d.addDays(1)) {
        if (d.dayOfWeek() == 7 || (saturday && d.dayOfWeek() != 6))
            continue;
        ShowDate::setDate(QDateTime(d, QTime(0, 0)));
        for (const auto& entry : scheduleOfShownDay()) {
            if (entry->is_plus_object() != 1
                && minutesOf(entry->task_endTime()) - minutesOf(entry->task_startTime()) >= 30) {
                Task::set_selectedItem(entry);
                return entry;
            }
        }
    }
    return {};
}

// A seeded patient's full name: the first hit for a name part many of them share.
inline QString someRegisteredPatient()
{
    OrvantaMobileDoctorService service;
    const auto found = await(service.getLazyPatients(QStringLiteral("енко")));
    const ListPtr list = found ? found->value<ListPtr>() : ListPtr();
    if (!list || list->items.isEmpty())
        return {};
    return recordCast<OrvantaMobileDoctorService_LazyPatient>(list->items.first().value<RecordPtr>())
        ->patient_fio()
        .toString();
}

}  // namespace bookingtest
