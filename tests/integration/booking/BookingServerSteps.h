#pragma once
// Steps against the demo server that the booking tests share: signing in as the demonstration
// doctor and finding a free slot on his schedule.

#include "AwaitCall.h"
#include "DemoServerProcess.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"

#include <QTest>
#include <functional>
#include <optional>

namespace bookingtest {

using namespace orvanta;
using testsupport::await;
using testsupport::recordsOf;

inline constexpr int kAnswerMs = 10000;

inline int minutesOf(const QVariant& timeOfDay)
{
    const QStringList parts = timeOfDay.toString().split(u':');
    return parts.size() < 2 ? -1 : parts[0].toInt() * 60 + parts[1].toInt();
}

inline QString timeText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Signs this installation in as another doctor (the demonstration doctor's session ends).
inline bool signInAs(const QString& login, const QString& password)
{
    OrvantaMobileServiceModule module;
    const auto record = await(module.check(login, password)).value_or(nullptr);
    if (!record || !record->user_id().isValid() || record->user_id().toString().isEmpty())
        return false;
    LoggedUser::setUser_id(record->user_id());
    return true;
}

// What the login screen leaves behind: the doctor, the rooms and his settings.
inline bool signInAsDemo()
{
    if (!signInAs(testsupport::accounts::demoLogin, testsupport::accounts::demoPassword))
        return false;
    OrvantaMobileDoctorService service;
    const auto rooms = await(service.getRooms());
    if (!rooms || rooms->isNull())
        return false;
    LoggedUser::setCabinets(rooms->list());
    Setting::initSettings();
    return true;
}

inline QList<OrvantaMobileDoctorService_TaskPatientPtr> scheduleOfShownDay()
{
    OrvantaMobileDoctorService service;
    const auto answer = await(service.getPatientsShedule(LoggedUser::user_id(),
                                                         ToolsForFirebird::dateToFirebirdDateString(ShowDate::date()),
                                                         QStringLiteral("09:00"), QStringLiteral("21:00")));
    return answer ? recordsOf(*answer) : QList<OrvantaMobileDoctorService_TaskPatientPtr>();
}

// A day that belongs to one booking case alone: past the seeded weeks (four ahead of the seeding
// day), so that no seeded appointment and no booking of an earlier case is on it, and every
// workplace and every patient is free all day. Sundays are skipped: nobody works then.
inline QDate dayOfItsOwn()
{
    static int taken = 0;
    QDate d;
    do
        d = Clock::today().addDays(42 + taken++);
    while (d.dayOfWeek() == Qt::Sunday);
    return d;
}

// Books an appointment of the signed-in doctor on the day, as another device would have: a
// registered patient, in room 1. True when the server took it.
inline bool bookElsewhere(const QDate& day, const QString& begin, const QString& end, const QString& patientId,
                          const QString& workplaceId = QStringLiteral("12"))
{
    auto task = OrvantaMobileDoctorService_Task::create();
    task->set_doctor_id(LoggedUser::user_id());
    task->set_patient_id(patientId);
    task->set_task_date(ToolsForFirebird::dateToFirebirdDateString(TimeOfDay::local(day, QTime(0, 0))));
    task->set_task_begin(begin);
    task->set_task_end(end);
    task->set_task_room_id(QStringLiteral("1"));
    task->set_task_workplace_id(workplaceId);
    OrvantaMobileDoctorService service;
    const auto answer = await(service.addTask(QVariant::fromValue(RecordPtr(task))));
    return answer.has_value();
}

// Shows a day of its own (see dayOfItsOwn; `prepare` may book on it first) and makes its first
// free slot of at least 30 minutes the chosen schedule entry.
inline OrvantaMobileDoctorService_TaskPatientPtr chooseFreeSlot(const std::function<bool(const QDate&)>& prepare = {})
{
    const QDate day = dayOfItsOwn();
    if (prepare && !prepare(day))
        return {};
    ShowDate::setDate(TimeOfDay::local(day, QTime(0, 0)));
    for (const auto& entry : scheduleOfShownDay()) {
        if (entry->is_plus_object() != 1
            && minutesOf(entry->task_endTime()) - minutesOf(entry->task_startTime()) >= 30) {
            Task::set_selectedItem(entry);
            return entry;
        }
    }
    return {};
}

// Seeded patients: the hits for a name part many of them share.
inline QList<OrvantaMobileDoctorService_LazyPatientPtr> manyRegisteredPatients()
{
    OrvantaMobileDoctorService service;
    const auto found = await(service.getLazyPatients(QStringLiteral("енко")));
    return found ? recordsOf(*found) : QList<OrvantaMobileDoctorService_LazyPatientPtr>();
}

// A seeded patient's full name: the first of manyRegisteredPatients().
inline QString someRegisteredPatient()
{
    const auto all = manyRegisteredPatients();
    return all.isEmpty() ? QString() : all.first()->patient_fio().toString();
}

// Another seeded patient than someRegisteredPatient(), by identifier.
inline QString someRegisteredPatientId()
{
    const auto all = manyRegisteredPatients();
    return all.isEmpty() ? QString() : all.last()->patient_id().toString();
}

}  // namespace bookingtest
