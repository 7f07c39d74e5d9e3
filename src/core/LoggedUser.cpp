#include "LoggedUser.h"

#include "statics/Setting.h"

namespace orvanta {

namespace {
struct State {
    QVariant user_id, user_lname, user_fname, user_sname, cabinets;
};
State& state()
{
    static State s;
    return s;
}
}  // namespace

HolderNotifier* LoggedUser::notifier()
{
    static HolderNotifier n;
    return &n;
}

QVariant LoggedUser::user_id() { return state().user_id; }
QVariant LoggedUser::user_lname() { return state().user_lname; }
QVariant LoggedUser::user_fname() { return state().user_fname; }
QVariant LoggedUser::user_sname() { return state().user_sname; }
ListPtr LoggedUser::cabinets() { return state().cabinets.value<ListPtr>(); }

QList<OrvantaMobileDoctorService_RoomPtr> LoggedUser::rooms()
{
    QList<OrvantaMobileDoctorService_RoomPtr> out;
    if (const ListPtr l = cabinets()) {
        for (const QVariant& v : l->items) {
            if (auto room = recordCast<OrvantaMobileDoctorService_Room>(v.value<RecordPtr>()))
                out.append(room);
        }
    }
    return out;
}

void LoggedUser::setUser_id(const QVariant& v) { notifier()->assign(state().user_id, v, QStringLiteral("user_id")); }
void LoggedUser::setUser_lname(const QVariant& v) { notifier()->assign(state().user_lname, v, QStringLiteral("user_lname")); }
void LoggedUser::setUser_fname(const QVariant& v) { notifier()->assign(state().user_fname, v, QStringLiteral("user_fname")); }
void LoggedUser::setUser_sname(const QVariant& v) { notifier()->assign(state().user_sname, v, QStringLiteral("user_sname")); }

void LoggedUser::setCabinets(const ListPtr& v)
{
    notifier()->assign(state().cabinets, v ? QVariant::fromValue(v) : QVariant(), QStringLiteral("cabinets"));
}

void LoggedUser::logOut()
{
    Setting::setRememberflag(false);
    setUser_id(QVariant());
    setUser_lname(QString());
    setUser_fname(QString());
    setUser_sname(QString());
}

void LoggedUser::resetForTests()
{
    state() = State{};
}

}  // namespace orvanta
