#include "Setting.h"

#include "ProcessState.h"

#include "ProtectedStore.h"

#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <utility>

namespace orvanta {

namespace {

// A writer killed between creating the store's lock file and filling it in leaves an empty lock,
// which QSettings takes for stale only after 30 s: every first write of the next start would hang
// that long. A lock nobody holds is taken and released at once.
void clearAbandonedLock(const QString& storeFile)
{
    const QString lockName = storeFile + QStringLiteral(".lock");
    if (!QFile::exists(lockName))
        return;
    QLockFile lock(lockName);
    lock.setStaleLockTime(std::chrono::milliseconds(200));
    if (lock.tryLock(std::chrono::milliseconds(1000)))
        lock.unlock();
}

Q_LOGGING_CATEGORY(lcSetting, "orvanta.setting")

struct State {
    QVariant locale;
    QVariant rememberflag{false};
    QVariant rememberlogin;
    QVariant rememberpassword;
    QVariant startworktime;
    QVariant endworktime;
    QVariant defaultroomid;
    // The store says true while false is held: protected storage was out at the start.
    bool rememberflagKeptInStore = false;
};

State& state()
{
    return ProcessWide<Setting, State>::get();
}

// Apart from State: resetForTests() puts back the held values, not who is signed in.
struct Doctor {
    QVariant userId;
};

QVariant& signedInDoctor()
{
    return ProcessWide<Setting, Doctor>::get().userId;
}

const QString kLocale = QStringLiteral("locale");
const QString kRememberflag = QStringLiteral("rememberflag");
const QString kRememberlogin = QStringLiteral("rememberlogin");
const QString kStartSuffix = QStringLiteral(".userstartworktime");
const QString kEndSuffix = QStringLiteral(".userendworktime");
const QString kRoomSuffix = QStringLiteral(".defaultroom");

// QSettings writes through a temporary file and a rename, so an interrupted write leaves the
// previous file whole.
std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orvanta"),
                                       QStringLiteral("orvanta"));
}

// Keys of the doctor signed in right now; with nobody signed in the prefix is empty.
QString doctorKey(const QString& suffix)
{
    return signedInDoctor().toString() + suffix;
}

// The ini format hands back unquoted comma lists and values of this run with their own types;
// held texts are always QString.
QVariant asText(const QVariant& stored)
{
    if (!stored.isValid())
        return {};
    if (stored.metaType() == QMetaType::fromType<QStringList>())
        return stored.toStringList().join(u',');
    return stored.toString();
}

bool isTrue(const QVariant& stored)
{
    if (stored.metaType() == QMetaType::fromType<bool>())
        return stored.toBool();
    return stored.metaType() == QMetaType::fromType<QString>() && stored.toString() == u"true";
}

void storeHoldNotify(QVariant& slot, const QVariant& v, const QString& field, const QString& key)
{
    if (strictlyIdentical(slot, v))
        return;
    Setting::writeStore(key, v);
    const QVariant old = std::exchange(slot, v);
    emit Setting::notifier()->changed(field, old, v);
}

// Present in the store: held as is, silently. Absent: the default goes through the setter.
void holdOrDefault(const QString& key, QVariant& slot, void (*setter)(const QVariant&), const QVariant& fallback)
{
    const QVariant stored = Setting::readStore(key);
    if (stored.isValid())
        slot = asText(stored);
    else
        setter(fallback);
}

}  // namespace

HolderNotifier* Setting::notifier()
{
    static HolderNotifier n;
    return &n;
}

const QString& Setting::passwordKey()
{
    static const QString k = QStringLiteral("rememberpassword");
    return k;
}

QString Setting::storeFileName()
{
    return openStore()->fileName();
}

QVariant Setting::readStore(const QString& key)
{
    const auto s = openStore();
    return s->contains(key) ? s->value(key) : QVariant();
}

void Setting::writeStore(const QString& key, const QVariant& v)
{
    const auto s = openStore();
    clearAbandonedLock(s->fileName());
    if (v.isValid())
        s->setValue(key, v);
    else
        s->remove(key);
    s->sync();
    if (s->status() != QSettings::NoError)
        qCWarning(lcSetting) << "settings store not written:" << s->fileName() << "key" << key;
}

QString Setting::initSettings()
{
    State& st = state();

    const QVariant storedLocale = readStore(kLocale);
    if (storedLocale.isValid())
        st.locale = asText(storedLocale);
    else
        setLocale(QStringLiteral("uk_UA"));

    if (isTrue(readStore(kRememberflag))) {
        st.rememberlogin = asText(readStore(kRememberlogin));
        const ProtectedStore::ReadResult pw = ProtectedStore::read(passwordKey());
        st.rememberpassword = pw.status == ProtectedStore::Status::Ok ? QVariant(pw.secret) : QVariant();
        // Without a readable password there is nothing to sign in with automatically; the stored
        // flag stays so that a later start with the storage back can still use it.
        st.rememberflag = pw.status != ProtectedStore::Status::Unavailable;
        st.rememberflagKeptInStore = !st.rememberflag.toBool();
    } else {
        setRememberflag(false);
    }

    if (signedInDoctor().isValid()) {
        holdOrDefault(doctorKey(kStartSuffix), st.startworktime, &Setting::setStartworktime, QStringLiteral("09:00"));
        holdOrDefault(doctorKey(kEndSuffix), st.endworktime, &Setting::setEndworktime, QStringLiteral("21:00"));
        holdOrDefault(doctorKey(kRoomSuffix), st.defaultroomid, &Setting::setDefaultroomid, QVariant());
    }

    return st.locale.toString();
}

QVariant Setting::locale()
{
    return state().locale;
}
QVariant Setting::rememberflag()
{
    return state().rememberflag;
}
QVariant Setting::rememberlogin()
{
    return state().rememberlogin;
}
QVariant Setting::rememberpassword()
{
    return state().rememberpassword;
}
QVariant Setting::startworktime()
{
    return state().startworktime;
}
QVariant Setting::endworktime()
{
    return state().endworktime;
}
QVariant Setting::defaultroomid()
{
    return state().defaultroomid;
}

void Setting::setLocale(const QVariant& v)
{
    storeHoldNotify(state().locale, v, QStringLiteral("locale"), kLocale);
}

void Setting::setRememberflag(const QVariant& v)
{
    State& st = state();
    // A sign-out or an unticked sign-in must also clear the true kept in the store, though the
    // held value is false already; else a later start would sign in by itself.
    if (std::exchange(st.rememberflagKeptInStore, false) && strictlyIdentical(st.rememberflag, v)) {
        writeStore(kRememberflag, v);
        return;
    }
    storeHoldNotify(st.rememberflag, v, QStringLiteral("rememberflag"), kRememberflag);
}

void Setting::setRememberlogin(const QVariant& v)
{
    storeHoldNotify(state().rememberlogin, v, QStringLiteral("rememberlogin"), kRememberlogin);
}

bool Setting::setRememberpassword(const QVariant& v)
{
    QVariant& slot = state().rememberpassword;
    if (strictlyIdentical(slot, v))
        return true;
    if (v.isValid()) {
        if (ProtectedStore::write(passwordKey(), v.toString()) != ProtectedStore::Status::Ok)
            return false;
    } else if (ProtectedStore::remove(passwordKey()) != ProtectedStore::Status::Ok) {
        qCWarning(lcSetting) << "remembered password could not be removed from protected storage";
    }
    const QVariant old = std::exchange(slot, v);
    emit notifier()->changed(QStringLiteral("rememberpassword"), old, v);
    return true;
}

void Setting::setStartworktime(const QVariant& v)
{
    storeHoldNotify(state().startworktime, v, QStringLiteral("startworktime"), doctorKey(kStartSuffix));
}

void Setting::setEndworktime(const QVariant& v)
{
    storeHoldNotify(state().endworktime, v, QStringLiteral("endworktime"), doctorKey(kEndSuffix));
}

void Setting::setDefaultroomid(const QVariant& v)
{
    storeHoldNotify(state().defaultroomid, v, QStringLiteral("defaultroomid"), doctorKey(kRoomSuffix));
}

void Setting::setSignedInDoctor(const QVariant& userId)
{
    signedInDoctor() = userId;
}

void Setting::resetForTests()
{
    ProcessWide<Setting, State>::reset();
}

}  // namespace orvanta
