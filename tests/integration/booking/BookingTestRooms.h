/*
 * Builds clinic records in memory, so that booking code can be given rooms, a slot or search hits
 * without asking a server. Rooms and their workplaces are wrapped as variants of the base record
 * pointer and made into a list, which becomes the cabinets of LoggedUser; a slot becomes the
 * selected item of Task; patient records become a typed result list. The cabinets and the selected
 * item are static state, so they stay in place after the helper returns, until something sets them
 * again.
 */
#pragma once
// Rooms and free slots as the server hands them over, for the booking tests.

#include "LoggedUser.h"
#include "services/remoting/ResultType.h"
#include "statics/Task.h"
#include "valueObjects/Records.h"

#include <QStringList>

namespace bookingtest {

using namespace orvanta;

inline OrvantaMobileDoctorService_RoomPtr room(const QString& id, const QString& number, const QString& name,
                                               const QStringList& workplaceIds)
{
    auto r = OrvantaMobileDoctorService_Room::create();
    r->set_room_id(id);
    r->set_room_number(number);
    r->set_room_name(name);
    QVariantList places;
    // An empty workplaceIds skips the loop, and the room then carries an empty list of workplaces
    // rather than an unset one.
    for (const QString& w : workplaceIds) {
        auto p = OrvantaMobileDoctorService_WPlace::create();
        p->set_workplace_id(w);
        places << QVariant::fromValue(RecordPtr(p));
    }
    r->set_workplaces(places);
    return r;
}

// 11 and 12 have workplaces; 13 has none.
inline void setClinicRooms()
{
    QVariantList rooms;
    rooms << QVariant::fromValue(RecordPtr(room(QStringLiteral("11"), QStringLiteral("101"), QStringLiteral("Терапія"),
                                                {QStringLiteral("111"), QStringLiteral("112")})));
    rooms << QVariant::fromValue(RecordPtr(
        room(QStringLiteral("12"), QStringLiteral("102"), QStringLiteral("Хірургія"), {QStringLiteral("121")})));
    rooms << QVariant::fromValue(
        RecordPtr(room(QStringLiteral("13"), QStringLiteral("103"), QStringLiteral("Склад"), {})));
    LoggedUser::setCabinets(makeList(rooms));
}

// Start and end are variants so that a case can pass an empty QVariant for a time the slot lacks.
inline void chooseSlot(const QVariant& start, const QVariant& end)
{
    auto slot = OrvantaMobileDoctorService_TaskPatient::create();
    slot->set_task_startTime(start);
    slot->set_task_endTime(end);
    Task::set_selectedItem(slot);
}

inline OrvantaMobileDoctorService_LazyPatientPtr hit(const QString& id, const QString& fio)
{
    auto h = OrvantaMobileDoctorService_LazyPatient::create();
    h->set_patient_id(id);
    h->set_patient_fio(fio);
    return h;
}

inline RecordList<OrvantaMobileDoctorService_LazyPatient> hits(
    std::initializer_list<OrvantaMobileDoctorService_LazyPatientPtr> list)
{
    // The typed pointers are stored as RecordPtr, the same wrapping that the rooms use; list order
    // is kept.
    QVariantList items;
    for (const auto& h : list)
        items << QVariant::fromValue(RecordPtr(h));
    return RecordList<OrvantaMobileDoctorService_LazyPatient>(makeList(items));
}

}  // namespace bookingtest
