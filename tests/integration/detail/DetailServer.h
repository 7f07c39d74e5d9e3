#pragma once
// Talks to the demo server directly, the way the screens do, to sign in and to read back what a
// flow left on the server.

#include "AwaitCall.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "valueObjects/Records.h"

#include <QDate>
#include <functional>

namespace detailtest {

using namespace orvanta;
using testsupport::await;
using Entry = OrvantaMobileDoctorService_TaskPatientPtr;

// Signs the demonstration doctor in for this client; true when the server accepted him.
inline bool signIn(const QString& login, const QString& password)
{
    OrvantaMobileServiceModule service;
    const auto user = await(service.check(login, password)).value_or(nullptr);
    if (!user || !user->user_id().isValid())
        return false;
    LoggedUser::setUser_id(user->user_id());
    return true;
}

inline ListPtr fetchRooms()
{
    OrvantaMobileDoctorService service;
    const auto answer = await(service.getRooms());
    return answer ? answer->list() : ListPtr();
}

// The signed-in doctor's appointments of one day (free slots left out).
inline QList<Entry> appointments(const QDate& day)
{
    OrvantaMobileDoctorService service;
    const auto answer = await(service.getPatientsShedule(
        LoggedUser::user_id(), ToolsForFirebird::dateToFirebirdDateString(TimeOfDay::local(day, QTime(0, 0))),
        QStringLiteral("00:00"), QStringLiteral("23:59")));
    QList<Entry> out;
    for (const Entry& e : answer ? testsupport::recordsOf(*answer) : QList<Entry>()) {
        if (e && e->is_plus_object() == 1)
            out << e;
    }
    return out;
}

// The first appointment from today on that matches, with its day; the seed books working days
// up to four weeks ahead.
inline Entry findAppointment(const std::function<bool(const Entry&)>& matches, QDate* day = nullptr)
{
    for (int offset = 0; offset < 28; ++offset) {
        const QDate d = Clock::today().addDays(offset);
        if (d.dayOfWeek() == Qt::Sunday)
            continue;
        for (const Entry& e : appointments(d)) {
            if (matches(e)) {
                if (day)
                    *day = d;
                return e;
            }
        }
    }
    return {};
}

inline Entry findById(const QDate& day, const QVariant& taskId)
{
    for (const Entry& e : appointments(day)) {
        if (e->task_id() == taskId)
            return e;
    }
    return {};
}

}  // namespace detailtest
