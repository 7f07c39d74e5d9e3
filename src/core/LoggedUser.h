#pragma once
// The signed-in doctor and the clinic's rooms, shared by every screen of the run.

#include "HolderNotifier.h"
#include "valueObjects/Records.h"

namespace orvanta {

// What LoggedUser holds; read and written only through its accessors.
struct LoggedUserFields {
    QVariant user_id, user_lname, user_fname, user_sname, cabinets;
};

class LoggedUser : public HolderBase<LoggedUser, LoggedUserFields> {
public:
    LoggedUser() = delete;

    static QVariant user_id();  // none while signed out
    static QVariant user_lname();
    static QVariant user_fname();
    static QVariant user_sname();
    static ListPtr cabinets();  // rooms (OrvantaMobileDoctorService_Room), or null
    static QList<OrvantaMobileDoctorService_RoomPtr> rooms();

    static void setUser_id(const QVariant& v);
    static void setUser_lname(const QVariant& v);
    static void setUser_fname(const QVariant& v);
    static void setUser_sname(const QVariant& v);
    static void setCabinets(const ListPtr& v);

    static void resetForTests();  // the settings' signed-in doctor with it

    // Forgets the remembered sign-in, the doctor and his kept days; the rooms stay for the next
    // sign-in.
    static void logOut();
};

}  // namespace orvanta

using orvanta::LoggedUser;
