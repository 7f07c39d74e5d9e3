// The doctor's kept days against a real Secret Service: what is kept reads back whole, lies on disk
// only sealed, stays within its days, and leaves the device with sign-out, another doctor, the
// switch, a changed file, and never comes to be without protected storage.
#include "../settings/StoreFixture.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "statics/KeptDays.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"
#include "valueObjects/Records.h"

#include <QCborMap>
#include <QCborValue>
#include <QDirIterator>
#include <QSaveFile>
#include <QTest>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace orvanta;
using namespace storefixture;

namespace {

// Its presence in the environment makes main() run ChildCases instead of KeptDaysTest; runChild
// hands the name to the fixture that starts the child.
const char* kChildVar = "ORVANTA_TEST_CHILD";
// A fixed moment on a whole minute, so readAt can be compared with it exactly after a trip through
// the file.
const QDateTime kNow(QDate(2027, 3, 10), QTime(8, 12));
const QString kDoctor = QStringLiteral("17");

// Made at the first call and removed when the process ends. The child process never calls this: it
// gets the parent's path through its environment, so both work on the same directory.
QTemporaryDir& dataHome()
{
    static QTemporaryDir dir;
    return dir;
}
QTemporaryDir& cacheHome()
{
    static QTemporaryDir dir;
    return dir;
}

// A name no other run writes anywhere.
QString uniqueName()
{
    // Id128 gives 32 hex digits without braces or dashes. The random part lets a search of the
    // whole home directory count each hit as this run's own, and the Cyrillic part takes non-ASCII
    // text through the file.
    return QStringLiteral("Коваленко-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Two rows of different shape: a booked visit, and a free slot that leaves the id, the names and
// the phone number unset. The second shows whether unset fields stay unset once kept and read
// back.
ListPtr dayOf(const QString& lastName)
{
    auto visit = OrvantaMobileDoctorService_TaskPatient::create();
    visit->set_task_id(QStringLiteral("501"));
    visit->set_task_startTime(QStringLiteral("09:00"));
    visit->set_task_endTime(QStringLiteral("09:30"));
    visit->set_task_interval_minutes(30);
    visit->set_patient_lname(lastName);
    visit->set_patient_fname(QStringLiteral("Олена"));
    visit->set_patient_mobile(QStringLiteral("+380501234567"));
    visit->set_is_plus_object(1);
    auto free = OrvantaMobileDoctorService_TaskPatient::create();
    free->set_task_startTime(QStringLiteral("09:30"));
    free->set_task_endTime(QStringLiteral("10:00"));
    free->set_is_plus_object(0);
    return makeList({QVariant::fromValue<RecordPtr>(visit), QVariant::fromValue<RecordPtr>(free)});
}

// The room holds a list of its own, so comparing two results of this function goes through the
// nested branch of differenceOf.
ListPtr someRooms()
{
    auto place = OrvantaMobileDoctorService_WPlace::create();
    place->set_workplace_id(QStringLiteral("3"));
    place->set_workplace_name(QStringLiteral("Крісло 1"));
    auto room = OrvantaMobileDoctorService_Room::create();
    room->set_room_id(QStringLiteral("2"));
    room->set_room_number(QStringLiteral("12"));
    room->set_workplaces(QVariant::fromValue(makeList({QVariant::fromValue<RecordPtr>(place)})));
    return makeList({QVariant::fromValue<RecordPtr>(room)});
}

// Field by field, nested lists included.
QString differenceOf(const ListPtr& a, const ListPtr& b);
// Returns the path to the first difference, or an empty string when the records are equal. Kinds
// are compared by address, and this comes first because the loop indexes both records by the
// fields of a's kind.
QString differenceOf(const Record& a, const Record& b)
{
    if (&a.kind() != &b.kind())
        return QStringLiteral("kind ") + a.alias() + u'/' + b.alias();
    for (int i = 0; i < a.kind().fieldCount(); ++i) {
        const QString& name = a.kind().fields()[size_t(i)].name;
        if (a.kind().fields()[size_t(i)].kind == FieldKind::List) {
            const QString d = differenceOf(a.list(i), b.list(i));
            // The path grows on the way back up: a changed workplace_name in the first place of
            // the first room reads "[0].workplaces.[0].workplace_name".
            if (!d.isEmpty())
                return name + u'.' + d;
        } else if (a.value(i) != b.value(i) || a.value(i).isValid() != b.value(i).isValid()) {
            // Validity counts beside the value, so an unset field that comes back as an empty one,
            // or the reverse, is reported too.
            return name;
        }
    }
    return {};
}
QString differenceOf(const ListPtr& a, const ListPtr& b)
{
    // Two null lists are equal; a null list against an empty one is a difference, since the two
    // mean different things to a reader.
    if (!a || !b)
        return a || b ? QStringLiteral("null list") : QString();
    if (a->items.size() != b->items.size())
        return QStringLiteral("size");
    for (qsizetype i = 0; i < a->items.size(); ++i) {
        const RecordPtr ra = a->items[i].value<RecordPtr>();
        const RecordPtr rb = b->items[i].value<RecordPtr>();
        // value<RecordPtr>() gives null for an item that holds anything else, so this check has to
        // come before both are dereferenced.
        if (!ra || !rb)
            return QStringLiteral("not a record at %1").arg(i);
        const QString d = differenceOf(*ra, *rb);
        if (!d.isEmpty())
            return QStringLiteral("[%1].").arg(i) + d;
    }
    return {};
}

// A missing or unreadable file gives the same empty array as an empty one; cases that need to tell
// them apart ask QFile::exists as well.
QByteArray fileContents()
{
    QFile f(KeptDays::fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QSaveFile puts the new bytes in place only at commit(), so the old copy is replaced whole. A
// failed QVERIFY marks the test failed but returns from this helper only: the caller runs on.
void writeFileContents(const QByteArray& bytes)
{
    QSaveFile f(KeptDays::fileName());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    QVERIFY(f.commit());
}

// The setting holds the name of the entry in the protected store, not the key itself;
// ProtectedStore::read turns that name into the secret. Empty when no key is kept.
QString keyEntry()
{
    return Setting::readStore(QStringLiteral("keptdays.key")).toString();
}

// Seals as the store does, with the key it keeps: a well-sealed file of the wrong contents.
QByteArray sealWithKeptKey(const QByteArray& plain)
{
    const ProtectedStore::ReadResult r = ProtectedStore::read(keyEntry());
    if (r.status != ProtectedStore::Status::Ok)
        return {};
    const QByteArray key = QByteArray::fromBase64(r.secret.toLatin1());
    // The sealed form is 4 bytes of magic, 12 of nonce, the ciphertext and a 16-byte tag, 32 bytes
    // more than the plain text.
    const QByteArray magic("OKD1");
    QByteArray nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), 12);
    // GCM does not pad, so the ciphertext is as long as the plain text; the 16 bytes beyond it
    // take the tag.
    QByteArray out(plain.size() + 16, '\0');
    auto* u = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    // The nonce length is set after the cipher is chosen and before the nonce goes in, which is
    // why the initialisation is split into two calls.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(nonce.constData()));
    // With no output buffer the four bytes are authenticated but not encrypted: the magic stays
    // readable, yet the tag covers it. The length this leaves in len is overwritten by the next
    // call.
    EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(magic.constData()), 4);
    EVP_EncryptUpdate(ctx, u, &len, reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    int total = len;
    // The tag exists only after the final call, so it is fetched below, to the place right behind
    // the ciphertext.
    EVP_EncryptFinal_ex(ctx, u + total, &len);
    total += len;
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, u + total);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(total + 16);
    return magic + nonce + out;
}

}  // namespace

// QTest calls init() and cleanup() around every data row as well as every plain case, so a row
// never sees the copy of the one before. A restart of the app is played by resetProcessState(),
// after which the clock is set again wherever the date matters.
class KeptDaysTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keptAnswersReadBackWhole();
    void onlyDaysAroundTodayAreKept_data();
    void onlyDaysAroundTodayAreKept();
    void daysFallOutAsTimePasses();
    void copyAndKeyLeave_data();
    void copyAndKeyLeave();
    void theSameDoctorFindsHisCopy();
    void aCopyThatDoesNotOpenIsRemoved_data();
    void aCopyThatDoesNotOpenIsRemoved();
    void switchedOffNothingIsKept();
    void noPatientNameLeftAfterSignOut();
    void noProtectedStorageNoCopy();

private:
    bool runChild(const char* testFunction, QProcessEnvironment env);
};

void KeptDaysTest::initTestCase()
{
    // This stands before the first call that touches the keyring. A failure in initTestCase makes
    // QTest skip all the cases, so none of them runs against the user's own keyring.
    if (!qEnvironmentVariableIsSet("ORVANTA_SCRATCH_KEYRING"))
        QFAIL("needs a scratch keyring: run under scripts/with-keyring (or exclude the label keyring)");
    QVERIFY(dataHome().isValid() && cacheHome().isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome().path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome().path()));
    useScratchStore();
    // The cases overwrite and remove whatever lies at this path, so it must be inside the
    // temporary directory before any of them starts.
    QVERIFY2(KeptDays::fileName().startsWith(dataHome().path()), qPrintable(KeptDays::fileName()));
}

// forget() comes before clearStore(), because the name of the key's entry is itself a setting:
// with it cleared first, the secret could no longer be found by name.
void KeptDaysTest::init()
{
    resetProcessState();
    KeptDays::forget();
    clearStore();
    resetProcessState();
    Clock::setNow(kNow);
}

// Runs after a failed case too, so neither a copy nor a pinned clock is carried further.
void KeptDaysTest::cleanup()
{
    KeptDays::forget();
    Clock::resetForTests();
}

void KeptDaysTest::keptAnswersReadBackWhole()
{
    const QString name = uniqueName();
    QVERIFY(KeptDays::open(kDoctor));
    const ListPtr tasks = dayOf(name);
    KeptDays::keepDay(kNow.date(), tasks);
    // A day without visits is kept on purpose: it has to come back as an empty list, while the day
    // after it, never kept, has to come back as nothing.
    KeptDays::keepDay(kNow.date().addDays(1), makeList());
    KeptDays::keepRooms(someRooms());

    // Sealed on disk: neither the name nor the phone number is readable there.
    const QByteArray onDiskBytes = fileContents();
    QVERIFY(!onDiskBytes.isEmpty());
    QVERIFY(!onDiskBytes.contains(name.toUtf8()));
    QVERIFY(!onDiskBytes.contains("380501234567"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    QVERIFY(!(QFile::permissions(KeptDays::fileName()) & others));

    // A new start reads it from the file alone.
    resetProcessState();
    // An hour has passed, so a readAt equal to kNow can only be the time stored with the day, not
    // the time of opening.
    Clock::setNow(kNow.addSecs(3600));
    // Nothing is shown until open() has been told the doctor, though keptDoctor() can already say
    // whose copy it is.
    QVERIFY(!KeptDays::day(kNow.date()));
    QCOMPARE(KeptDays::keptDoctor(), QVariant(kDoctor));
    QVERIFY(KeptDays::open(kDoctor));
    const auto today = KeptDays::day(kNow.date());
    QVERIFY(today);
    QCOMPARE(today->readAt, kNow);
    QCOMPARE(differenceOf(tasks, today->items), QString());
    const auto tomorrow = KeptDays::day(kNow.date().addDays(1));
    QVERIFY(tomorrow);
    QCOMPARE(tomorrow->items->items.size(), 0);
    QVERIFY(!KeptDays::day(kNow.date().addDays(2)));
    const auto rooms = KeptDays::rooms();
    QVERIFY(rooms);
    QCOMPARE(differenceOf(someRooms(), rooms->items), QString());
}

void KeptDaysTest::onlyDaysAroundTodayAreKept_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("kept");
    // The outer rows use plain numbers and the edges use the constants. If DAYS_BACK grew to 8,
    // the edge row would still pass, but this one would find its day kept and fail.
    QTest::newRow("8 days back") << -8 << false;
    QTest::newRow("a week back") << -KeptDays::DAYS_BACK << true;
    QTest::newRow("today") << 0 << true;
    QTest::newRow("two weeks ahead") << KeptDays::DAYS_AHEAD << true;
    QTest::newRow("15 days ahead") << 15 << false;
}

void KeptDaysTest::onlyDaysAroundTodayAreKept()
{
    QFETCH(int, offset);
    QFETCH(bool, kept);
    QVERIFY(KeptDays::open(kDoctor));
    const QDate day = kNow.date().addDays(offset);
    KeptDays::keepDay(day, dayOf(uniqueName()));
    // Opening anew makes the answer come from the file rather than from what keepDay left in
    // memory.
    resetProcessState();
    Clock::setNow(kNow);
    QVERIFY(KeptDays::open(kDoctor));
    QCOMPARE(bool(KeptDays::day(day)), kept);
}

void KeptDaysTest::daysFallOutAsTimePasses()
{
    const QString name = uniqueName();
    QVERIFY(KeptDays::open(kDoctor));
    KeptDays::keepDay(kNow.date().addDays(-KeptDays::DAYS_BACK), dayOf(name));
    KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));

    // A day later the oldest is out of bounds: not shown, and gone from the file at the next start.
    Clock::setNow(kNow.addDays(1));
    // With a week back, the oldest day is 3 March. On 11 March the bound starts at 4 March, so the
    // day is hidden at once, without a restart.
    QVERIFY(!KeptDays::day(kNow.date().addDays(-KeptDays::DAYS_BACK)));
    resetProcessState();
    Clock::setNow(kNow.addDays(1));
    QVERIFY(KeptDays::open(kDoctor));
    QVERIFY(KeptDays::day(kNow.date()));
    // With the clock back, the dropped day is in bounds again but not there: removed, not hidden.
    resetProcessState();
    // On 9 March the bound reaches back to 2 March, so 3 March would be shown if the file still
    // held it. 10 March is now a day ahead and stays.
    Clock::setNow(kNow.addDays(-1));
    QVERIFY(KeptDays::open(kDoctor));
    QVERIFY(!KeptDays::day(kNow.date().addDays(-KeptDays::DAYS_BACK)));
    QVERIFY(KeptDays::day(kNow.date()));
}

void KeptDaysTest::copyAndKeyLeave_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("sign-out") << QStringLiteral("sign-out");
    QTest::newRow("another doctor signs in") << QStringLiteral("other doctor");
    QTest::newRow("switch turned off") << QStringLiteral("switch off");
}

void KeptDaysTest::copyAndKeyLeave()
{
    QFETCH(QString, how);
    LoggedUser::setUser_id(kDoctor);
    QVERIFY(KeptDays::open(kDoctor));
    KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));
    KeptDays::keepRooms(someRooms());
    // The name is noted now, because afterwards the setting is empty or names another entry, and
    // the old secret could not be looked up.
    const QString entry = keyEntry();
    QVERIFY(!entry.isEmpty());
    QCOMPARE(ProtectedStore::read(entry).status, ProtectedStore::Status::Ok);
    const QByteArray before = fileContents();

    if (how == u"sign-out") {
        LoggedUser::logOut();
        QVERIFY(!QFile::exists(KeptDays::fileName()));
    } else if (how == u"other doctor") {
        // Opening for another doctor replaces the file at once, before anything is kept for him:
        // it already names 18 and holds no day or rooms.
        QVERIFY(KeptDays::open(QStringLiteral("18")));
        QVERIFY(fileContents() != before);
        QVERIFY(!KeptDays::day(kNow.date()));
        QVERIFY(!KeptDays::rooms());
        QCOMPARE(KeptDays::keptDoctor(), QVariant(QStringLiteral("18")));
    } else {
        KeptDays::setEnabled(false);
        QVERIFY(!QFile::exists(KeptDays::fileName()));
        QCOMPARE(onDisk(QStringLiteral("keepdays")).toString(), QStringLiteral("false"));
    }
    // The secret itself has to go, not just the setting that names it; otherwise a file copied
    // earlier could still be opened.
    QCOMPARE(ProtectedStore::read(entry).status, ProtectedStore::Status::NotFound);
    QVERIFY(keyEntry() != entry);

    // Nothing of the first doctor comes back, not even to a new start of his.
    resetProcessState();
    Clock::setNow(kNow);
    // The result is left unchecked because it differs by row: with the switch still off, open()
    // returns false. The two checks below hold either way.
    KeptDays::open(kDoctor);
    QVERIFY(!KeptDays::day(kNow.date()));
    QVERIFY(!KeptDays::rooms());
}

void KeptDaysTest::theSameDoctorFindsHisCopy()
{
    QVERIFY(KeptDays::open(kDoctor));
    KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));
    const QString entry = keyEntry();
    // Signing in again (a new start, a session renewed) keeps what he had.
    resetProcessState();
    Clock::setNow(kNow);
    QVERIFY(KeptDays::open(kDoctor));
    // The second call finds the copy already open and must neither empty it nor make a new key.
    QVERIFY(KeptDays::open(kDoctor));
    QVERIFY(KeptDays::day(kNow.date()));
    QCOMPARE(keyEntry(), entry);
}

void KeptDaysTest::aCopyThatDoesNotOpenIsRemoved_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a byte of the rows changed") << QStringLiteral("flip body");
    QTest::newRow("the tag changed") << QStringLiteral("flip tag");
    QTest::newRow("the nonce changed") << QStringLiteral("flip nonce");
    QTest::newRow("cut short") << QStringLiteral("truncate");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("another file format") << QStringLiteral("magic");
    QTest::newRow("its key gone") << QStringLiteral("no key");
    QTest::newRow("sealed, not CBOR") << QStringLiteral("not cbor");
    QTest::newRow("sealed, no doctor") << QStringLiteral("no doctor");
    QTest::newRow("sealed, rows of the wrong shape") << QStringLiteral("bad rows");
}

void KeptDaysTest::aCopyThatDoesNotOpenIsRemoved()
{
    QFETCH(QString, change);
    QVERIFY(KeptDays::open(kDoctor));
    KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));
    QByteArray bytes = fileContents();
    // Over 40 bytes, the middle one is sure to be ciphertext: in a file of 41, index 20 lies
    // within 16 to 24. Index 0 is in the magic, index 5 in the nonce, and the last byte belongs to
    // the tag.
    QVERIFY(bytes.size() > 40);

    if (change == u"flip body")
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    else if (change == u"flip tag")
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x80);
    else if (change == u"flip nonce")
        bytes[5] = char(bytes[5] ^ 0x01);
    else if (change == u"truncate")
        bytes.chop(1);
    else if (change == u"empty")
        bytes.clear();
    else if (change == u"magic")
        bytes[0] = 'X';
    else if (change == u"no key")
        QCOMPARE(ProtectedStore::remove(keyEntry()), ProtectedStore::Status::Ok);
    else if (change == u"not cbor")
        bytes = sealWithKeptKey("\xff\xff not cbor");
    else if (change == u"no doctor")
        bytes = sealWithKeptKey(QCborValue(QCborMap{{QStringLiteral("days"), QCborMap{}}}).toCbor());
    else if (change == u"bad rows") {
        // A number stands where a text belongs. The doctor, the date and the outer maps are all
        // right, so this row alone can be the reason for refusal.
        const QCborMap row{{QStringLiteral("patient_lname"), 12}};
        const QCborMap kept{{QStringLiteral("readAt"), kNow.toString(Qt::ISODate)},
                            {QStringLiteral("items"), QCborArray{row}}};
        const QCborMap days{{kNow.date().toString(Qt::ISODate), kept}};
        bytes = sealWithKeptKey(QCborValue(QCborMap{{QStringLiteral("doctor"), kDoctor},
                                                    {QStringLiteral("days"), days}})
                                    .toCbor());
    }
    // In the "no key" case the change is in the protected store, and the file stays as it was
    // written.
    if (change != u"no key")
        writeFileContents(bytes);
    const QByteArray changed = fileContents();

    resetProcessState();
    Clock::setNow(kNow);
    KeptDays::open(kDoctor);
    QVERIFY(!KeptDays::day(kNow.date()));
    // Removed, not left to be tried at every start: what lies there now is a new, empty copy.
    QVERIFY(!QFile::exists(KeptDays::fileName()) || fileContents() != changed);
    // A further start has to succeed fully: a bad copy costs its contents but does not stop new
    // ones from being kept.
    resetProcessState();
    Clock::setNow(kNow);
    QVERIFY(KeptDays::open(kDoctor));
    QVERIFY(!KeptDays::day(kNow.date()));
}

void KeptDaysTest::switchedOffNothingIsKept()
{
    QVERIFY(KeptDays::enabled());
    KeptDays::setEnabled(false);
    // After the reset the switch can only be known from the stored setting.
    resetProcessState();
    QVERIFY(!KeptDays::enabled());
    QVERIFY(!KeptDays::open(kDoctor));
    // Keeping after a refused open() has to be harmless: no file and no key may come of it.
    KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));
    KeptDays::keepRooms(someRooms());
    QVERIFY(!QFile::exists(KeptDays::fileName()));
    QVERIFY(keyEntry().isEmpty());

    // Turning the switch back on takes effect in the same process, with no restart in between.
    KeptDays::setEnabled(true);
    QVERIFY(KeptDays::open(kDoctor));
    KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));
    QVERIFY(KeptDays::day(kNow.date()));
}

void KeptDaysTest::noPatientNameLeftAfterSignOut()
{
    const QString name = uniqueName();
    LoggedUser::setUser_id(kDoctor);
    QVERIFY(KeptDays::open(kDoctor));
    // Fills every day within bounds, both ends included: with 7 back and 14 ahead, 22 days, all
    // bearing the same name.
    for (int offset = -KeptDays::DAYS_BACK; offset <= KeptDays::DAYS_AHEAD; ++offset)
        KeptDays::keepDay(kNow.date().addDays(offset), dayOf(name));
    KeptDays::keepRooms(someRooms());
    const QStringList roots{dataHome().path(), cacheHome().path(), configHome().path(),
                            qEnvironmentVariable("HOME")};
    // The first search runs while the copy exists, so it covers the sealed file, the settings and
    // anything else written on the way.
    QVERIFY2(filesContaining(name, roots).isEmpty(), "a patient's name lies in plain text");

    LoggedUser::logOut();
    const QStringList hits = filesContaining(name, roots);
    QVERIFY2(hits.isEmpty(), qPrintable(hits.join(u'\n')));
    // Nor anything sealed that a key left behind could open.
    QDirIterator it(dataHome().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList left;
    while (it.hasNext())
        left << it.next();
    // Stricter than the search for the name: no file at all may remain under the data directory,
    // hidden ones included.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
    QVERIFY(keyEntry().isEmpty());
}

void KeptDaysTest::noProtectedStorageNoCopy()
{
    QTemporaryDir nowhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The directory exists but nothing listens at this path, so connecting to the session bus
    // fails. The address is given to a child process, and this one keeps its own bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
    QVERIFY(runChild("keepWithoutStorage", env));
    QVERIFY(!QFile::exists(KeptDays::fileName()));
    QVERIFY(keyEntry().isEmpty());
}

// env is taken by value, so the additions stay with this child. The qualified call is needed
// because this member hides the fixture's function of the same name; testFunction has to name a
// slot of ChildCases.
bool KeptDaysTest::runChild(const char* testFunction, QProcessEnvironment env)
{
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome().path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome().path());
    return storefixture::runChild(testFunction, kChildVar, env);
}

// Cases that must run in a process of their own: started by the cases above, never alone.
class ChildCases : public QObject {
    Q_OBJECT
private slots:
    void keepWithoutStorage()
    {
        Clock::setNow(kNow);
        // Without protected storage open() refuses, and the two calls after it must leave nothing
        // behind, neither in memory nor on disk.
        QVERIFY(!KeptDays::open(kDoctor));
        KeptDays::keepDay(kNow.date(), dayOf(uniqueName()));
        KeptDays::keepRooms(someRooms());
        QVERIFY(!KeptDays::day(kNow.date()));
        QVERIFY(!QFile::exists(KeptDays::fileName()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(kChildVar)) {
        // The same executable serves as the child. An ordinary run never reaches this branch, so
        // the child's cases are not run with the bus in place, where open() would succeed and fail
        // them.
        ChildCases child;
        return QTest::qExec(&child, argc, argv);
    }
    KeptDaysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keptdays.moc"
