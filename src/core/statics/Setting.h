#pragma once
// The device's own settings: held process-wide, written through to the persistent store
// "orvanta"; the remembered password lives only in protected storage.

#include "HolderNotifier.h"

#include <QString>
#include <QVariant>

namespace orvanta {

class Setting {
public:
    Setting() = delete;

    // Brings the held values in from the store on start-up and after sign-in; returns the locale.
    static QString initSettings();

    // Getters return what is held and never read the store.
    static QVariant locale();  // e.g. "uk_UA"; none until initSettings()
    static QVariant rememberflag();  // bool
    static QVariant rememberlogin();
    static QVariant rememberpassword();
    static QVariant startworktime();  // "09:00"; per signed-in doctor
    static QVariant endworktime();  // per signed-in doctor
    static QVariant defaultroomid();  // room_id text or none; per signed-in doctor

    // A setter given the value already held (same type and value) does nothing at all. Otherwise
    // it writes the store (none removes the key), holds the value, then notifies.
    static void setLocale(const QVariant& v);
    static void setRememberflag(const QVariant& v);
    static void setRememberlogin(const QVariant& v);
    // Returns false when protected storage could not keep a password: it is then not held either.
    // Forgetting (none) always succeeds in memory.
    static bool setRememberpassword(const QVariant& v);
    static void setStartworktime(const QVariant& v);
    static void setEndworktime(const QVariant& v);
    static void setDefaultroomid(const QVariant& v);

    // Direct access to the plain store, for values that bypass the held fields. none = absent.
    static QVariant readStore(const QString& key);
    static void writeStore(const QString& key, const QVariant& v);
    static QString storeFileName();  // the ini file behind the store

    static const QString& passwordKey();  // entry name in protected storage

    // Whose keys the per-doctor values use: the signed-in doctor's user_id, none while signed
    // out. LoggedUser keeps it current, so that the settings need not know the holder.
    static void setSignedInDoctor(const QVariant& userId);

    static HolderNotifier* notifier();
    static void resetForTests();  // held values only; the store is untouched
};

}  // namespace orvanta

using orvanta::Setting;
