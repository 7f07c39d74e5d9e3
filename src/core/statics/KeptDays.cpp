/*
 * Keeps one doctor's task lists by day, and the room list, in a single encrypted file. keepDay()
 * and keepRooms() turn records into CBOR, put them into an in-memory map and rewrite the whole
 * file from it; readFile() goes the other way, and day() and rooms() answer from the map. The key
 * lies in protected storage under a name held in the settings, and has to be in the shared State
 * before the file can be read or written. Keeping and reading do nothing until open() or
 * openToRead() has succeeded, and forget() closes the copy and drops file and key.
 */
#include "KeptDays.h"

#include "Clock.h"
#include "ProcessState.h"
#include "ProtectedStore.h"
#include "Setting.h"
#include "valueObjects/Records.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace orvanta {

namespace {

Q_LOGGING_CATEGORY(lcKept, "orvanta.keptdays")

// File: magic, nonce, ciphertext, tag. The magic is authenticated with the contents.
const QByteArray kMagic = QByteArrayLiteral("OKD1");
// AES-256 takes a 32-byte key. The nonce and tag lengths are also the offsets by which unseal()
// cuts the file, so changing one makes existing files unreadable.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// In the plain store: the switch, and the name of the key's entry in protected storage. The
// entry's name is random so that two installations sharing one keyring never share a key.
const QString kEnabledKey = QStringLiteral("keepdays");
const QString kKeyNameKey = QStringLiteral("keptdays.key");

// Keys of the CBOR map: doctor and login are texts, days maps an ISO date to an entry, and rooms
// is one entry. An entry is itself a map of readAt and items.
const QString kDoctor = QStringLiteral("doctor");
const QString kLogin = QStringLiteral("login");
const QString kDays = QStringLiteral("days");
const QString kRooms = QStringLiteral("rooms");
const QString kReadAt = QStringLiteral("readAt");
const QString kItems = QStringLiteral("items");
// Set on every record read from the copy.
const char* const kKeptProperty = "keptCopy";

// The copy as this process holds it. The content is usable only while `open` is set; a failed
// opening can leave it filled with `open` false.
struct State {
    // Unset until enabled() has read the stored switch.
    std::optional<bool> enabled;
    bool open = false;
    // Set by openToRead() and cleared by open() and forget(), so it tells a copy opened by login
    // alone from one opened for a known doctor id.
    bool toRead = false;
    QByteArray key;  // empty until read or made
    QCborMap content;  // what the file holds, decrypted
};

State& state()
{
    return ProcessWide<KeptDays, State>::get();
}

// --- the records as CBOR, by their field tables

QCborValue recordToCbor(const Record& r);

// A record inside a list is written field by field through recordToCbor(), which calls back here
// for its own lists; other values take Qt's generic conversion.
QCborValue valueToCbor(const QVariant& v)
{
    if (const RecordPtr rec = v.value<RecordPtr>())
        return recordToCbor(*rec);
    return QCborValue::fromVariant(v);
}

// Fields are stored under their names, not their positions, so recordFromCbor() finds them again
// even if the field table is reordered.
QCborValue recordToCbor(const Record& r)
{
    QCborMap m;
    const auto& fields = r.kind().fields();
    for (int i = 0; i < r.kind().fieldCount(); ++i) {
        const FieldSpec& f = fields[size_t(i)];
        switch (f.kind) {
        case FieldKind::Integer:
            m.insert(f.name, r.integer(i));
            break;
        case FieldKind::Text: {
            const QVariant v = r.value(i);
            // Null is written for a missing text, which keeps it apart from an empty one when the
            // record is read back.
            m.insert(f.name, v.isValid() ? QCborValue(v.toString()) : QCborValue(QCborValue::Null));
            break;
        }
        case FieldKind::List: {
            const ListPtr l = r.list(i);
            if (!l) {
                // A missing list is likewise null, while a list without items becomes an empty
                // array.
                m.insert(f.name, QCborValue(QCborValue::Null));
                break;
            }
            QCborArray a;
            for (const QVariant& item : l->items)
                a.append(valueToCbor(item));
            m.insert(f.name, a);
            break;
        }
        }
    }
    return m;
}

// Declared ahead because records and lists parse each other: a list field goes through
// listFromCbor(), which comes back here for each element.
RecordPtr recordFromCbor(const RecordKind& kind, const QCborValue& c);

// Without an element kind the items come back as generic values. With one, a single item that is
// no such record makes the whole result null, so a partly readable list is never returned.
ListPtr listFromCbor(const RecordKind* element, const QCborValue& c)
{
    if (!c.isArray())
        return {};
    QVariantList items;
    for (const QCborValue& item : c.toArray()) {
        if (!element) {
            items.append(item.toVariant());
            continue;
        }
        RecordPtr r = recordFromCbor(*element, item);
        if (!r)
            return {};
        // isKeptCopy() looks for this mark. It is set here, so records nested in a list field of
        // known element kind get it as well.
        r->setProperty(kKeptProperty, true);
        items.append(QVariant::fromValue(r));
    }
    return makeList(items);
}

// Null when the value is not a record of `kind`: a copy that does not parse is not shown.
RecordPtr recordFromCbor(const RecordKind& kind, const QCborValue& c)
{
    if (!c.isMap())
        return {};
    const QCborMap m = c.toMap();
    RecordPtr r = kind.create();
    const auto& fields = kind.fields();
    for (int i = 0; i < kind.fieldCount(); ++i) {
        const FieldSpec& f = fields[size_t(i)];
        const QCborValue v = m.value(f.name);
        // Null or absent leaves the field as create() made it; a value of the wrong type, by
        // contrast, rejects the whole record.
        if (v.isNull() || v.isUndefined())
            continue;
        switch (f.kind) {
        case FieldKind::Integer:
            if (!v.isInteger())
                return {};
            r->initValue(i, QVariant(qint32(v.toInteger())));
            break;
        case FieldKind::Text:
            if (!v.isString())
                return {};
            r->initValue(i, QVariant(v.toString()));
            break;
        case FieldKind::List: {
            const ListPtr l = listFromCbor(f.elementKind ? &f.elementKind() : nullptr, v);
            if (!l)
                return {};
            r->initValue(i, QVariant::fromValue(l));
            break;
        }
        }
    }
    return r;
}

// A null list is stored as an empty array, so a day kept without tasks reads back as an empty
// list, whereas a day never kept gives nullopt.
QCborMap keptToCbor(const ListPtr& items)
{
    QCborArray a;
    if (items) {
        for (const QVariant& item : items->items)
            a.append(valueToCbor(item));
    }
    QCborMap m;
    m.insert(kReadAt, Clock::now().toString(Qt::ISODateWithMs));
    m.insert(kItems, a);
    return m;
}

// Both parts are required: an entry without a valid reading time is refused even if its items
// parse. An undefined value, as a lookup of a missing key gives, is no map and ends as nullopt.
std::optional<KeptDays::Kept> keptFromCbor(const RecordKind& kind, const QCborValue& c)
{
    if (!c.isMap())
        return std::nullopt;
    const QCborMap m = c.toMap();
    const QDateTime readAt = QDateTime::fromString(m.value(kReadAt).toString(), Qt::ISODateWithMs);
    const ListPtr items = listFromCbor(&kind, m.value(kItems));
    if (!readAt.isValid() || !items)
        return std::nullopt;
    return KeptDays::Kept{items, readAt};
}

// --- the cipher

// AES-256-GCM from OpenSSL: authenticated, so a changed or cut file fails to open instead of
// giving changed rows; the library is on every target already and kept up to date by the system.
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain)
{
    // A fresh random nonce for each sealing: the file is rewritten many times under one key, and
    // GCM loses its protection if a nonce repeats with the same key.
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        return std::nullopt;
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                             &EVP_CIPHER_CTX_free);
    QByteArray out = kMagic + nonce;
    // The head is 4 bytes of magic plus 12 of nonce. For 100 bytes of plain text the buffer is 16
    // + 100 + 16 = 132 bytes, with the cipher text from offset 16 and the tag from offset 116.
    const qsizetype head = out.size();
    out.resize(head + plain.size() + kTagBytes);
    auto* u = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    int total = 0;
    // The steps depend on their order: choose the cipher, set the nonce length, then give key and
    // nonce. The update without an output buffer feeds the magic in as authenticated data only,
    // and has to come before the plain text.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic.constData()),
                             int(kMagic.size()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), u + head, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                             int(plain.size()))
               != 1)
        return std::nullopt;
    // The last update overwrote the count left by the magic, so len now covers the plain text
    // alone.
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), u + head + total, &len) != 1)
        return std::nullopt;
    total += len;
    // The tag exists only after the final step has run; it goes directly behind the cipher text,
    // where unseal() takes it from the end.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, u + head + total) != 1)
        return std::nullopt;
    out.resize(head + total + kTagBytes);
    return out;
}

// Takes apart what seal() built, with the same key. Input under 32 bytes (head and tag) or with
// another magic is refused before any decryption; of 132 bytes, 100 are cipher text.
std::optional<QByteArray> unseal(const QByteArray& key, const QByteArray& sealed)
{
    const qsizetype head = kMagic.size() + kNonceBytes;
    if (sealed.size() < head + kTagBytes || !sealed.startsWith(kMagic))
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int cipherLen = int(sealed.size() - head - kTagBytes);
    QByteArray plain(cipherLen, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                             &EVP_CIPHER_CTX_free);
    // A copy of its own, because the control call takes a pointer to writable memory.
    QByteArray tag = sealed.right(kTagBytes);
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              in + kMagic.size())
               != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, in, int(kMagic.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), out, &len, in + head, cipherLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    // The decrypted bytes are not yet proven at this point; they may leave the function only once
    // the final step has accepted the tag.
    int total = len;
    // Fails when the file or its tag was changed: nothing of it is used.
    if (EVP_DecryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.resize(total);
    return plain;
}

// --- the file and the key

void removeFile()
{
    if (QFile::exists(KeptDays::fileName()) && !QFile::remove(KeptDays::fileName()))
        qCWarning(lcKept) << "kept days could not be removed:" << KeptDays::fileName();
}

// Reads the key the copy was sealed with. Unavailable storage leaves everything as it is: it may
// answer at the next start. An entry that is gone makes the file useless.
ProtectedStore::Status readKey()
{
    State& st = state();
    // The key is cached after the first success, so protected storage is not asked again until
    // forget() clears it.
    if (!st.key.isEmpty())
        return ProtectedStore::Status::Ok;
    const QString name = Setting::readStore(kKeyNameKey).toString();
    if (name.isEmpty())
        return ProtectedStore::Status::NotFound;
    const ProtectedStore::ReadResult r = ProtectedStore::read(name);
    if (r.status != ProtectedStore::Status::Ok)
        return r.status;
    const QByteArray key = QByteArray::fromBase64(r.secret.toLatin1());
    // An entry of the wrong length counts as gone, since no file could be opened with it.
    if (key.size() != kKeyBytes)
        return ProtectedStore::Status::NotFound;
    st.key = key;
    return ProtectedStore::Status::Ok;
}

// Replaces the key in the state, so the old copy has to be gone first; open() calls forget()
// before this.
bool makeKey()
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        return false;
    const QString name = QStringLiteral("keptdays-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (ProtectedStore::write(name, QString::fromLatin1(key.toBase64())) != ProtectedStore::Status::Ok)
        return false;
    // The name is recorded only after the entry was written, so a failed write leaves no name
    // pointing to a missing key.
    Setting::writeStore(kKeyNameKey, name);
    state().key = key;
    return true;
}

// Whether every kept answer reads back as records: a copy is used whole or not at all.
bool parses(const QCborValue& c)
{
    // The doctor is the one required part; days and rooms may be absent, but what is there must
    // parse completely.
    if (!c.isMap() || !c.toMap().value(kDoctor).isString())
        return false;
    const QCborMap m = c.toMap();
    const QCborValue days = m.value(kDays);
    if (!days.isUndefined()) {
        if (!days.isMap())
            return false;
        for (const auto& [day, kept] : days.toMap()) {
            if (!day.isString() || !keptFromCbor(OrvantaMobileDoctorService_TaskPatient::staticKind(), kept))
                return false;
        }
    }
    return m.value(kRooms).isUndefined() || keptFromCbor(OrvantaMobileDoctorService_Room::staticKind(), m.value(kRooms));
}

// The file's contents; empty when there is none or it does not open (it is then removed).
QCborMap readFile()
{
    // Needs the key in the state, so callers go through readKey() first.
    QFile f(KeptDays::fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QByteArray> plain = unseal(state().key, f.readAll());
    // Closed before the checks because removeFile() may follow, and some systems refuse to remove
    // an open file.
    f.close();
    QCborParserError error;
    const QCborValue c = plain ? QCborValue::fromCbor(*plain, &error) : QCborValue();
    if (!plain || error.error != QCborError::NoError || !parses(c)) {
        qCWarning(lcKept) << "kept days do not open; removed";
        removeFile();
        return {};
    }
    return c.toMap();
}

// Both ends count, so the window spans DAYS_BACK + DAYS_AHEAD + 1 days and moves with today's
// date. An invalid date is out of bounds.
bool inBounds(const QDate& day)
{
    const QDate today = Clock::today();
    return day.isValid() && day >= today.addDays(-KeptDays::DAYS_BACK) && day <= today.addDays(KeptDays::DAYS_AHEAD);
}

// Drops the days out of bounds; true when any was dropped.
bool prune(QCborMap& content)
{
    // toMap() gives a separate map, so the shortened one has to be put back into the content
    // below.
    QCborMap days = content.value(kDays).toMap();
    bool dropped = false;
    for (auto it = days.begin(); it != days.end();) {
        if (inBounds(QDate::fromString(it.key().toString(), Qt::ISODate))) {
            ++it;
        } else {
            // erase() returns the following entry, which is why only the other branch advances. A
            // key that is no ISO date parses to an invalid day and is dropped too.
            it = days.erase(it);
            dropped = true;
        }
    }
    content.insert(kDays, days);
    return dropped;
}

void writeFile()
{
    State& st = state();
    const std::optional<QByteArray> sealed = seal(st.key, st.content.toCborValue().toCbor());
    if (!sealed) {
        qCWarning(lcKept) << "kept days could not be sealed";
        return;
    }
    QDir().mkpath(QFileInfo(KeptDays::fileName()).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one at commit(), so a failure at
    // any step leaves the previous copy in place. The permissions are set before that, so the new
    // file takes its name already limited to the owner.
    QSaveFile f(KeptDays::fileName());
    if (!f.open(QIODevice::WriteOnly) || f.write(*sealed) != sealed->size()
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !f.commit())
        qCWarning(lcKept) << "kept days not written:" << KeptDays::fileName();
}

// Ids are compared as text because the copy stores them so: a number 12 and a text "12" are the
// same doctor. A null id gives an empty text, which open() refuses.
QString doctorText(const QVariant& doctorId)
{
    return doctorId.toString();
}

}  // namespace

QString KeptDays::fileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/keptdays.bin");
}

bool KeptDays::enabled()
{
    State& st = state();
    if (!st.enabled) {
        const QVariant stored = Setting::readStore(kEnabledKey);
        // Keeping is on unless the settings say otherwise. Comparing as text accepts both a stored
        // boolean true and the word "true".
        st.enabled = !stored.isValid() || stored.toString() == u"true";
    }
    return *st.enabled;
}

// Switching off also deletes what was kept. Switching on opens nothing by itself; a later open()
// starts the copy.
void KeptDays::setEnabled(bool on)
{
    if (enabled() == on)
        return;
    state().enabled = on;
    Setting::writeStore(kEnabledKey, on);
    if (!on)
        forget();
}

// Opens the copy before the server has confirmed anyone, matching on the login it was kept under,
// and returns the kept doctor's id as text. An invalid result means there is no copy for this
// login; another login's copy is left as it is.
QVariant KeptDays::openToRead(const QString& login)
{
    State& st = state();
    if (!enabled() || login.isEmpty() || readKey() != ProtectedStore::Status::Ok)
        return {};
    if (!st.open)
        st.content = readFile();
    // Logins are stored and compared case-folded, so "DrA" opens a copy kept for "dra".
    if (st.content.value(kLogin).toString() != login.toCaseFolded() || st.content.value(kDoctor).toString().isEmpty())
        return {};
    st.open = true;
    st.toRead = true;
    return st.content.value(kDoctor).toString();
}

bool KeptDays::isOpenToRead()
{
    return state().open && state().toRead;
}

// Opens the copy for a known doctor, starting a new one if the file belongs to someone else. With
// doctor 7's copy on the device, opening for 9 removes that file and its key, makes a new key and
// begins with a content that names 9 only.
bool KeptDays::open(const QVariant& doctorId, const QString& login)
{
    State& st = state();
    // Closed until everything below has succeeded, so an early return leaves keepDay() and day()
    // without effect.
    st.open = false;
    st.toRead = false;
    if (!enabled() || doctorText(doctorId).isEmpty())
        return false;
    const ProtectedStore::Status keyStatus = readKey();
    // Storage that does not answer is no proof that the key is lost, so file and key stay for a
    // later attempt.
    if (keyStatus == ProtectedStore::Status::Unavailable) {
        st.content = {};
        return false;
    }
    // Without a key the content is an empty map, whose missing doctor matches nobody.
    st.content = keyStatus == ProtectedStore::Status::Ok ? readFile() : QCborMap();
    if (keyStatus != ProtectedStore::Status::Ok || st.content.value(kDoctor).toString() != doctorText(doctorId)) {
        // Another doctor's copy (or one nobody can open any more) goes with its key.
        forget();
        if (!makeKey())
            return false;
        st.content = {};
        st.content.insert(kDoctor, doctorText(doctorId));
    }
    st.open = true;
    // An empty login keeps the one already stored.
    const bool loginChanged = !login.isEmpty() && st.content.value(kLogin).toString() != login.toCaseFolded();
    if (loginChanged)
        st.content.insert(kLogin, login.toCaseFolded());
    // prune() stands first because || would skip it whenever the login had changed.
    if (prune(st.content) || loginChanged)
        writeFile();
    return true;
}

bool KeptDays::isOpen()
{
    return state().open;
}

// Replaces the day's earlier entry and stamps it with the current time. Days outside the window
// are ignored.
void KeptDays::keepDay(const QDate& day, const ListPtr& tasks)
{
    State& st = state();
    if (!st.open || !inBounds(day))
        return;
    QCborMap days = st.content.value(kDays).toMap();
    days.insert(day.toString(Qt::ISODate), keptToCbor(tasks));
    st.content.insert(kDays, days);
    // The window may have moved since the copy was opened, for example past midnight, so older
    // days are dropped before each writing.
    prune(st.content);
    writeFile();
}

void KeptDays::keepRooms(const ListPtr& rooms)
{
    State& st = state();
    if (!st.open)
        return;
    st.content.insert(kRooms, keptToCbor(rooms));
    writeFile();
}

std::optional<KeptDays::Kept> KeptDays::day(const QDate& day)
{
    const State& st = state();
    // The bounds are checked on reading too, since openToRead() does not prune and the file may
    // hold days that have since expired.
    if (!st.open || !inBounds(day))
        return std::nullopt;
    return keptFromCbor(OrvantaMobileDoctorService_TaskPatient::staticKind(),
                        st.content.value(kDays).toMap().value(day.toString(Qt::ISODate)));
}

std::optional<KeptDays::Kept> KeptDays::rooms()
{
    const State& st = state();
    if (!st.open)
        return std::nullopt;
    return keptFromCbor(OrvantaMobileDoctorService_Room::staticKind(), st.content.value(kRooms));
}

// Tells whose copy is on the device without opening it: the open flags and the content stay as
// they are, though readFile() still removes a file that does not open.
QVariant KeptDays::keptDoctor()
{
    if (!enabled() || readKey() != ProtectedStore::Status::Ok)
        return {};
    const QCborMap content = state().open ? state().content : readFile();
    const QString doctor = content.value(kDoctor).toString();
    return doctor.isEmpty() ? QVariant() : QVariant(doctor);
}

bool KeptDays::isKeptCopy(const Record* record)
{
    return record && record->property(kKeptProperty).toBool();
}

void KeptDays::forget()
{
    // Closed first: protected storage answers through the event loop, and an answer arriving
    // meanwhile must not write the copy again.
    State& st = state();
    st.key.clear();
    st.content = {};
    st.open = false;
    st.toRead = false;
    removeFile();
    const QString name = Setting::readStore(kKeyNameKey).toString();
    // Only a key this device made is asked for: a sign-out where nothing was kept does not wait
    // on protected storage.
    if (!name.isEmpty()) {
        if (ProtectedStore::remove(name) != ProtectedStore::Status::Ok)
            qCWarning(lcKept) << "the kept days' key could not be removed from protected storage";
        // The name is cleared whether or not the entry could be removed, so readKey() then reports
        // NotFound and the next open() makes a new key.
        Setting::writeStore(kKeyNameKey, QVariant());
    }
}

void KeptDays::resetForTests()
{
    ProcessWide<KeptDays, State>::reset();
}

}  // namespace orvanta
