/*
 * Reads and changes one shared fields() record. The setters go through assign() with the
 * property's name, and setUser_id() also tells Setting who is signed in. logOut() is built from
 * the same setters, so signing out takes the same path as signing in.
 */
#include "LoggedUser.h"

#include "statics/KeptDays.h"
#include "statics/Setting.h"

namespace orvanta {

QVariant LoggedUser::user_id()
{
    return fields().user_id;
}
QVariant LoggedUser::user_lname()
{
    return fields().user_lname;
}
QVariant LoggedUser::user_fname()
{
    return fields().user_fname;
}
QVariant LoggedUser::user_sname()
{
    return fields().user_sname;
}
ListPtr LoggedUser::cabinets()
{
    return fields().cabinets.value<ListPtr>();
}

QList<OrvantaMobileDoctorService_RoomPtr> LoggedUser::rooms()
{
    QList<OrvantaMobileDoctorService_RoomPtr> out;
    if (const ListPtr l = cabinets()) {
        for (const QVariant& v : l->items) {
            // An entry that does not cast to a room is skipped, so the result can be shorter than
            // cabinets().
            if (auto room = recordCast<OrvantaMobileDoctorService_Room>(v.value<RecordPtr>()))
                out.append(room);
        }
    }
    return out;
}

void LoggedUser::setUser_id(const QVariant& v)
{
    // Before the change is told: a listener that saves settings saves them for the new doctor.
    Setting::setSignedInDoctor(v);
    assign(fields().user_id, v, QStringLiteral("user_id"));
}
void LoggedUser::setUser_lname(const QVariant& v)
{
    assign(fields().user_lname, v, QStringLiteral("user_lname"));
}
void LoggedUser::setUser_fname(const QVariant& v)
{
    assign(fields().user_fname, v, QStringLiteral("user_fname"));
}
void LoggedUser::setUser_sname(const QVariant& v)
{
    assign(fields().user_sname, v, QStringLiteral("user_sname"));
}

void LoggedUser::setCabinets(const ListPtr& v)
{
    // A null list is stored as an invalid QVariant, which cabinets() reads back as null.
    assign(fields().cabinets, v ? QVariant::fromValue(v) : QVariant(), QStringLiteral("cabinets"));
}

void LoggedUser::resetForTests()
{
    HolderBase::resetForTests();
    Setting::setSignedInDoctor(QVariant());
}

void LoggedUser::logOut()
{
    Setting::setRememberflag(false);
    KeptDays::forget();
    // The id becomes an invalid QVariant, while the names become valid ones holding an empty
    // string.
    setUser_id(QVariant());
    setUser_lname(QString());
    setUser_fname(QString());
    setUser_sname(QString());
}

}  // namespace orvanta
