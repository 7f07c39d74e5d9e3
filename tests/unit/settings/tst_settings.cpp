// The settings store without protected storage: first start, doctors' own keys, strict setters,
// and the gateway address and client identifier.
#include "StoreFixture.h"

#include "LoggedUser.h"
#include "ProcessState.h"
#include "services/ipClass.h"
#include "statics/Setting.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

using namespace orvanta;
using namespace storefixture;

namespace {

// Lets the data-driven cases reach a setting by name. The password cannot be listed: its setter
// returns a result and so does not fit the pointer type, and its value is not kept in the file.
struct Field {
    QVariant (*get)();
    void (*set)(const QVariant&);
    QString key;  // per-doctor keys start with "."
};

// An unknown name gives a Field with null function pointers, so the names in the data rows must
// match this table exactly.
Field field(const QString& name)
{
    static const QHash<QString, Field> fields{
        {QStringLiteral("locale"), {&Setting::locale, &Setting::setLocale, QStringLiteral("locale")}},
        {QStringLiteral("rememberflag"),
         {&Setting::rememberflag, &Setting::setRememberflag, QStringLiteral("rememberflag")}},
        {QStringLiteral("rememberlogin"),
         {&Setting::rememberlogin, &Setting::setRememberlogin, QStringLiteral("rememberlogin")}},
        {QStringLiteral("startworktime"),
         {&Setting::startworktime, &Setting::setStartworktime, QStringLiteral(".userstartworktime")}},
        {QStringLiteral("endworktime"),
         {&Setting::endworktime, &Setting::setEndworktime, QStringLiteral(".userendworktime")}},
        {QStringLiteral("defaultroomid"),
         {&Setting::defaultroomid, &Setting::setDefaultroomid, QStringLiteral(".defaultroom")}},
    };
    return fields.value(name);
}

QString keyFor(const Field& f)
{
    // Built from the doctor signed in at the time of the call: with id "17", ".userendworktime"
    // becomes "17.userendworktime", while "locale" stays as it is. Calling it after a change of
    // doctor gives another key.
    return f.key.startsWith(u'.') ? LoggedUser::user_id().toString() + f.key : f.key;
}

QVariant text(const char* s)
{
    return QString::fromUtf8(s);
}

// The id has to be set first, because initSettings() takes the per-doctor values from the keys
// that carry it.
void signIn(const char* userId)
{
    LoggedUser::setUser_id(text(userId));
    Setting::initSettings();
}

bool strictlyEqual(const QVariant& a, const QVariant& b)
{
    // QVariant's own comparison converts between numbers and text, so 7 equals "7". Comparing the
    // types first tells these apart; two invalid values still count as equal.
    return a.metaType() == b.metaType() && a == b;
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useScratchStore(); }
    void init()
    {
        clearStore();
        // Also leaves nobody signed in, which the first-start case relies on.
        resetProcessState();
    }

    void firstStartOnNewDevice();
    void storedValuesAreHeldSilently();
    void twoDoctorsOnOneDevice();
    void perDoctorKeyFollowsTheDoctorSignedInNow();
    void setterWithHeldValueDoesNothing_data();
    void setterWithHeldValueDoesNothing();
    void observerSeesStoreWrittenAndValueHeld_data();
    void observerSeesStoreWrittenAndValueHeld();

    void defaultAddressWithoutStore();
    void addressWrittenToStoreIsSeenAtNextRead();
    void settingTheAddressNotifiesOnlyOnChange();
    void demoModeNeedsTheExactAddress_data();
    void demoModeNeedsTheExactAddress();
    void clientIdIsMadeOnceAndKept();
    void endpointIsAddressAndIdentifier();
    void endpointSchemeFollowsAddress_data();
    void endpointSchemeFollowsAddress();
};

// With an empty store the locale is the only setting that gets a default written and announced.
// The per-doctor values stay none, even though keys without a prefix lie in the file.
void SettingsTest::firstStartOnNewDevice()
{
    // Keys a missing doctor id would lead to: with nobody signed in none of them may be taken.
    QSettings s(Setting::storeFileName(), QSettings::IniFormat);
    s.setValue(QStringLiteral(".userstartworktime"), QStringLiteral("07:00"));
    s.setValue(QStringLiteral(".defaultroom"), QStringLiteral("5"));
    s.sync();

    QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
    QCOMPARE(Setting::initSettings(), QStringLiteral("uk_UA"));

    QCOMPARE(onDisk(QStringLiteral("locale")), text("uk_UA"));
    // The false checked next is held without being stored: an absent key and a stored false lead
    // to the same held value.
    QVERIFY(!onDisk(QStringLiteral("rememberflag")).isValid());
    QVERIFY(strictlyEqual(Setting::rememberflag(), QVariant(false)));
    QVERIFY(!Setting::rememberlogin().isValid());
    QVERIFY(!Setting::rememberpassword().isValid());
    QVERIFY(!Setting::startworktime().isValid());
    QVERIFY(!Setting::endworktime().isValid());
    QVERIFY(!Setting::defaultroomid().isValid());

    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("locale"));
    // The old value is none rather than an empty text, as nothing was held before.
    QVERIFY(!spy[0][1].isValid());
    QVERIFY(strictlyEqual(spy[0][2], text("uk_UA")));
}

// Loading must be a pure read: with all keys present there is no default to fill in, so observers
// hear nothing and the file stays the same byte for byte.
void SettingsTest::storedValuesAreHeldSilently()
{
    QSettings s(Setting::storeFileName(), QSettings::IniFormat);
    s.setValue(QStringLiteral("locale"), QStringLiteral("en_US"));
    s.setValue(QStringLiteral("rememberflag"), false);
    s.setValue(QStringLiteral("17.userstartworktime"), QStringLiteral("08:15"));
    // Both work times have to be there. A missing one would be filled with its default, which
    // changes the file and notifies.
    s.setValue(QStringLiteral("17.userendworktime"), QStringLiteral("18:00"));
    s.setValue(QStringLiteral("17.defaultroom"), QStringLiteral("3"));
    s.sync();
    // Taken after sync(), since QSettings may hold back its writes until then.
    const QByteArray before = fileBytes();

    LoggedUser::setUser_id(text("17"));
    QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
    QCOMPARE(Setting::initSettings(), QStringLiteral("en_US"));

    QCOMPARE(spy.size(), 0);
    QCOMPARE(fileBytes(), before);
    QVERIFY(strictlyEqual(Setting::locale(), text("en_US")));
    // The INI file keeps this as the text "false"; the held value must be a boolean again, which
    // the strict comparison checks.
    QVERIFY(strictlyEqual(Setting::rememberflag(), QVariant(false)));
    QVERIFY(strictlyEqual(Setting::startworktime(), text("08:15")));
    QVERIFY(strictlyEqual(Setting::endworktime(), text("18:00")));
    QVERIFY(strictlyEqual(Setting::defaultroomid(), text("3")));
}

// Follows the work times and the room through the sign-ins 17, 42 and 17 again, to show that
// neither doctor gets or overwrites the other's values.
void SettingsTest::twoDoctorsOnOneDevice()
{
    signIn("17");
    // Signing in fills the missing work times with 09:00 and 21:00 and stores them. The room has
    // no default, so its key stays absent.
    QCOMPARE(onDisk(QStringLiteral("17.userstartworktime")), text("09:00"));
    QCOMPARE(onDisk(QStringLiteral("17.userendworktime")), text("21:00"));
    QVERIFY(!onDisk(QStringLiteral("17.defaultroom")).isValid());
    Setting::setStartworktime(text("08:00"));
    Setting::setDefaultroomid(text("3"));
    LoggedUser::logOut();

    signIn("42");
    // 08:00 was still held from the first doctor, so the default 09:00 is a change and gets stored
    // under the second doctor's key.
    QVERIFY(strictlyEqual(Setting::startworktime(), text("09:00")));
    QVERIFY(strictlyEqual(Setting::endworktime(), text("21:00")));
    // The "3" held for the first doctor has to be replaced by none, not carried over.
    QVERIFY(!Setting::defaultroomid().isValid());
    QCOMPARE(onDisk(QStringLiteral("42.userstartworktime")), text("09:00"));
    // The end time held from the first doctor already is "21:00": a setter given the held value
    // writes nothing, so this key only appears once the second doctor changes it.
    QVERIFY(!onDisk(QStringLiteral("42.userendworktime")).isValid());
    Setting::setEndworktime(text("15:30"));
    LoggedUser::logOut();

    QCOMPARE(onDisk(QStringLiteral("17.userstartworktime")), text("08:00"));
    QCOMPARE(onDisk(QStringLiteral("17.defaultroom")), text("3"));

    signIn("17");
    QVERIFY(strictlyEqual(Setting::startworktime(), text("08:00")));
    // Comes from the first doctor's own key; the 15:30 held until now belonged to the second.
    QVERIFY(strictlyEqual(Setting::endworktime(), text("21:00")));
    QVERIFY(strictlyEqual(Setting::defaultroomid(), text("3")));
    QCOMPARE(onDisk(QStringLiteral("42.userendworktime")), text("15:30"));

    // Signed out, initSettings leaves the per-doctor values alone.
    LoggedUser::logOut();
    Setting::initSettings();
    QVERIFY(strictlyEqual(Setting::startworktime(), text("08:00")));
}

void SettingsTest::perDoctorKeyFollowsTheDoctorSignedInNow()
{
    signIn("17");
    // A new doctor id without a new initSettings: the write goes to the new doctor's key.
    LoggedUser::setUser_id(text("42"));
    // Differs from the 09:00 that is still held; an equal value would be dropped and no key would
    // appear.
    Setting::setStartworktime(text("07:30"));
    QCOMPARE(onDisk(QStringLiteral("42.userstartworktime")), text("07:30"));
    QCOMPARE(onDisk(QStringLiteral("17.userstartworktime")), text("09:00"));

    // The key is the id's text, whatever type the id came in.
    LoggedUser::setUser_id(QVariant(qint32(5)));
    // The number 5 has to give the key "5.defaultroom", the same as the text "5" would.
    Setting::setDefaultroomid(text("12"));
    QCOMPARE(onDisk(QStringLiteral("5.defaultroom")), text("12"));

    // A screen that saves on the doctor's change saves for the doctor now signed in.
    const QMetaObject::Connection saver = connect(LoggedUser::notifier(), &HolderNotifier::changed, this,
                                                  [](const QString& name) {
                                                      // Other fields of the signed-in user may notify
                                                      // through the same object, so the name is checked.
                                                      if (name == u"user_id")
                                                          Setting::setEndworktime(text("16:45"));
                                                  });
    // The saver runs inside this call. The time lands under "8." only if the new id is already
    // held when observers are told.
    LoggedUser::setUser_id(text("8"));
    // The test object lives through all the cases, so a connection left in place would keep saving
    // end times on later changes of doctor.
    disconnect(saver);
    QCOMPARE(onDisk(QStringLiteral("8.userendworktime")), text("16:45"));

    // Nobody signed in after a reset of the holder: the keys have no prefix.
    LoggedUser::resetForTests();
    // Differs from the 07:30 held since the earlier step, so it really is written.
    Setting::setStartworktime(text("06:00"));
    QCOMPARE(onDisk(QStringLiteral(".userstartworktime")), text("06:00"));
}

void SettingsTest::setterWithHeldValueDoesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("sameLooking");  // equal by loose comparison, different by type

    QTest::newRow("locale") << QStringLiteral("locale") << text("en_US") << QVariant();
    QTest::newRow("flag true") << QStringLiteral("rememberflag") << QVariant(true) << text("true");
    // False and none are easily taken for the same thing, but going from one to the other has to
    // count as a change.
    QTest::newRow("flag false vs none") << QStringLiteral("rememberflag") << QVariant(false) << QVariant();
    QTest::newRow("login") << QStringLiteral("rememberlogin") << text("ivanenko") << QVariant();
    QTest::newRow("empty login vs none") << QStringLiteral("rememberlogin") << text("") << QVariant();
    QTest::newRow("start") << QStringLiteral("startworktime") << text("10:00") << QVariant();
    QTest::newRow("end") << QStringLiteral("endworktime") << text("19:00") << QVariant();
    // The text "7" and the number 7 compare equal in a QVariant; a setter that relied on that
    // alone would ignore the second value.
    QTest::newRow("room text vs number") << QStringLiteral("defaultroomid") << text("7") << QVariant(qint32(7));
}

// Sets a value, deletes its key from the file and sets an equal value again. A key that reappears
// would give away a needless write. The look-alike value then has to go through as a real change.
void SettingsTest::setterWithHeldValueDoesNothing()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, sameLooking);
    const Field f = field(name);
    signIn("17");

    f.set(value);
    QVERIFY(strictlyEqual(f.get(), value));
    // False is left out because it is already held after signIn() without being stored, so setting
    // it writes nothing and the key may be absent.
    if (value.isValid() && !(value.typeId() == QMetaType::Bool && !value.toBool()))
        QVERIFY(onDisk(keyFor(f)).isValid());
    removeBehindItsBack(keyFor(f));

    QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
    // The copy makes sure that the setter compares values and does not merely recognise the same
    // object.
    f.set(QVariant(value));  // an equal copy, not the held object
    QCOMPARE(spy.size(), 0);
    QVERIFY2(!onDisk(keyFor(f)).isValid(), "the held value was written again");

    f.set(sameLooking);
    QCOMPARE(spy.size(), 1);
    QVERIFY(strictlyEqual(f.get(), sameLooking));
    QVERIFY(strictlyEqual(spy[0][1], value));
    QVERIFY(strictlyEqual(spy[0][2], sameLooking));
    // None removes the key and anything else writes it, so a key must be present exactly when the
    // new value is valid: for 7 it is, for none it is not.
    QCOMPARE(onDisk(keyFor(f)).isValid(), sameLooking.isValid());
}

void SettingsTest::observerSeesStoreWrittenAndValueHeld_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("locale") << QStringLiteral("locale") << text("en_US");
    QTest::newRow("flag") << QStringLiteral("rememberflag") << QVariant(true);
    QTest::newRow("login") << QStringLiteral("rememberlogin") << text("ivanenko");
    QTest::newRow("login none") << QStringLiteral("rememberlogin") << QVariant();
    QTest::newRow("start") << QStringLiteral("startworktime") << text("08:30");
    QTest::newRow("start none") << QStringLiteral("startworktime") << QVariant();
    QTest::newRow("room") << QStringLiteral("defaultroomid") << text("4");
    QTest::newRow("room none") << QStringLiteral("defaultroomid") << QVariant();
}

// Looks at the file and the held value from inside the notification. Checked after the setter
// returned, both would look right even if observers had been told too early.
void SettingsTest::observerSeesStoreWrittenAndValueHeld()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const Field f = field(name);
    signIn("17");
    // Start from a different, stored value so that none has something to remove.
    f.set(value.isValid() ? QVariant(QStringLiteral("other")) : QVariant(QStringLiteral("08:00")));
    // Matters most for "room none": signing in stores no room, so without the value set above none
    // would equal what is held and no notification would come.
    QVERIFY(onDisk(keyFor(f)).isValid());

    int calls = 0;
    QVariant seenOnDisk, seenHeld;
    const auto c = connect(Setting::notifier(), &HolderNotifier::changed, this, [&](const QString& changed) {
        if (changed != name)
            return;
        ++calls;
        // onDisk() reads a copy of the file, so this shows what had been written by this moment
        // and not what QSettings has cached.
        seenOnDisk = onDisk(keyFor(f));
        seenHeld = f.get();
    });
    f.set(value);
    // The lambda refers to local variables and must not be called after this case has returned.
    disconnect(c);

    QCOMPARE(calls, 1);
    QVERIFY(strictlyEqual(seenHeld, value));
    // The file gives back text, so the boolean true is compared as "true" and not by type.
    if (value.isValid())
        QCOMPARE(seenOnDisk.toString(), value.toString());
    else
        QVERIFY2(!seenOnDisk.isValid(), "none must leave the key absent");
}

// The built-in address is used without being stored, so the file shows an address only once one
// has been chosen.
void SettingsTest::defaultAddressWithoutStore()
{
    QSignalSpy spy(ipClass::notifier(), &HolderNotifier::changed);
    ipClass::initEndPoints();
    QCOMPARE(ipClass::serverIp(), ipClass::DEFAULT_IP);
    QVERIFY(!onDisk(QStringLiteral("serverip")).isValid());
    QVERIFY(!ipClass::isDemoMode());
    QCOMPARE(spy.size(), 0);
}

void SettingsTest::addressWrittenToStoreIsSeenAtNextRead()
{
    ipClass::initEndPoints();
    QSignalSpy spy(ipClass::notifier(), &HolderNotifier::changed);

    // Writes the store without telling observers; the count of zero further down covers this step
    // too.
    ipClass::storeServerIpDirect(QStringLiteral("clinic-b.example/orvanta-server"));
    QCOMPARE(ipClass::serverIp(), QStringLiteral("clinic-b.example/orvanta-server"));
    QVERIFY(ipClass::endpointhost().startsWith(QStringLiteral("http://clinic-b.example/orvanta-server/")));

    // Another process rewrites the file.
    QSaveFile file(Setting::storeFileName());
    // QSaveFile puts a new file in place of the old one on commit, so the next read has to notice
    // a replaced file and not just an edited one.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nserverip=clinic-c.example:8080/x\n");
    QVERIFY(file.commit());
    QCOMPARE(ipClass::serverIp(), QStringLiteral("clinic-c.example:8080/x"));

    // The key removed again: the last address seen stays.
    removeBehindItsBack(QStringLiteral("serverip"));
    QCOMPARE(ipClass::serverIp(), QStringLiteral("clinic-c.example:8080/x"));
    QCOMPARE(spy.size(), 0);

    // This is what drops the last address seen: with no key in the store, the default applies
    // again.
    ipClass::initEndPoints();
    QCOMPARE(ipClass::serverIp(), ipClass::DEFAULT_IP);
}

void SettingsTest::settingTheAddressNotifiesOnlyOnChange()
{
    ipClass::initEndPoints();
    QSignalSpy spy(ipClass::notifier(), &HolderNotifier::changed);
    // Nothing is stored yet, so the default is the address in force and setting it is no change.
    ipClass::setServerIp(ipClass::DEFAULT_IP);
    QCOMPARE(spy.size(), 0);

    QVariant seenOnDisk;
    // Reads the file during the notification, to show that the new address is stored before
    // observers hear of it.
    const auto c = connect(ipClass::notifier(), &HolderNotifier::changed, this,
                           [&] { seenOnDisk = onDisk(QStringLiteral("serverip")); });
    ipClass::setServerIp(ipClass::DEMO_IP);
    disconnect(c);
    QCOMPARE(spy.size(), 1);
    // The name announced is "serverIp", while the key in the file is "serverip".
    QCOMPARE(spy[0][0].toString(), QStringLiteral("serverIp"));
    QCOMPARE(spy[0][1].toString(), ipClass::DEFAULT_IP);
    QCOMPARE(spy[0][2].toString(), ipClass::DEMO_IP);
    QCOMPARE(seenOnDisk.toString(), ipClass::DEMO_IP);
    QVERIFY(ipClass::isDemoMode());

    // The comparison is against the store's address, not only the held one.
    ipClass::storeServerIpDirect(QStringLiteral("clinic-b.example"));
    ipClass::setServerIp(QStringLiteral("clinic-b.example"));
    // Still the one notification from before. Compared with the demo address set last, this one
    // would have counted as a change.
    QCOMPARE(spy.size(), 1);
}

// Each false row but the last differs from the demo address only in letter case or by one added
// character, so trimming or case folding in the check would show up here.
void SettingsTest::demoModeNeedsTheExactAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("demo");
    QTest::newRow("exact") << ipClass::DEMO_IP << true;
    QTest::newRow("other letter case") << ipClass::DEMO_IP.toUpper() << false;
    QTest::newRow("trailing blank") << ipClass::DEMO_IP + u' ' << false;
    QTest::newRow("trailing slash") << ipClass::DEMO_IP + u'/' << false;
    QTest::newRow("default") << ipClass::DEFAULT_IP << false;
}

void SettingsTest::demoModeNeedsTheExactAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, demo);
    QVERIFY(ipClass::DEMO_IP.toUpper() != ipClass::DEMO_IP);  // else the letter-case row proves nothing
    ipClass::storeServerIpDirect(address);
    QCOMPARE(ipClass::isDemoMode(), demo);
}

void SettingsTest::clientIdIsMadeOnceAndKept()
{
    // Five groups of 8, 4, 4, 4 and 12 hexadecimal digits; lower-case letters do not pass.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString id = ipClass::ovClientId();
    QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(ipClass::ovClientId(), id);
    QCOMPARE(onDisk(QStringLiteral("ov_client_id")).toString(), id);

    ipClass::resetForTests();  // a restart
    // The held identifier is gone after the reset, so an equal one can only have come from the
    // store.
    QCOMPARE(ipClass::ovClientId(), id);

    // Held for the rest of the run even if the store loses it.
    clearStore();
    QCOMPARE(ipClass::ovClientId(), id);
    // Now neither the run nor the store has the identifier, and a new one has to be made.
    ipClass::resetForTests();
    const QString fresh = ipClass::ovClientId();
    QVERIFY(form.match(fresh).hasMatch());
    QVERIFY(fresh != id);

    // Whatever is stored is used as it is.
    clearStore();
    ipClass::resetForTests();
    // The temporary QSettings is destroyed at the end of this statement, which writes the value to
    // the file before the next read.
    QSettings(Setting::storeFileName(), QSettings::IniFormat)
        .setValue(QStringLiteral("ov_client_id"), QStringLiteral("handset-7 b"));
    // It does not fit the form above and has a blank in it, yet it must come back unchanged
    // instead of being replaced.
    QCOMPARE(ipClass::ovClientId(), QStringLiteral("handset-7 b"));
}

void SettingsTest::endpointIsAddressAndIdentifier()
{
    ipClass::initEndPoints();
    const QString url = ipClass::endpointhost();
    const QString id = ipClass::ovClientId();
    QCOMPARE(url, QStringLiteral("http://") + ipClass::DEFAULT_IP + QStringLiteral("/orvanta/gateway.php?") + id);
    // The address and the path bring no question mark of their own, so the identifier is the whole
    // query.
    QCOMPARE(url.count(u'?'), 1);
    QVERIFY(url.endsWith(u'?' + id));

    ipClass::storeServerIpDirect(QStringLiteral("clinic-d.example:81"));
    // The port stays part of the address, and the identifier is the same as for the previous
    // address.
    QCOMPARE(ipClass::endpointhost(), QStringLiteral("http://clinic-d.example:81/orvanta/gateway.php?") + id);
}

void SettingsTest::endpointSchemeFollowsAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");  // before "/orvanta/gateway.php?<identifier>"
    QTest::newRow("plain address") << QStringLiteral("clinic.example/srv")
                                   << QStringLiteral("http://clinic.example/srv");
    QTest::newRow("https") << QStringLiteral("https://clinic.example:8443/srv")
                           << QStringLiteral("https://clinic.example:8443/srv");
    // The scheme in any case, as the settings read it now; stored forms of older versions too.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://clinic.example")
                                       << QStringLiteral("https://clinic.example");
    QTest::newRow("blank before https") << QStringLiteral(" https://clinic.example")
                                        << QStringLiteral("https://clinic.example");
    QTest::newRow("http scheme written out")
        << QStringLiteral("http://clinic.example") << QStringLiteral("http://clinic.example");
    // Not a readable address: it goes as it is, and the call fails for it.
    QTest::newRow("https in the path") << QStringLiteral("clinic.example/https://")
                                       << QStringLiteral("http://clinic.example/https://");
    QTest::newRow("empty") << QString() << QStringLiteral("http://");
    // Ports end at 65535. The number is neither cut nor dropped but goes into the URL as written.
    QTest::newRow("port out of range") << QStringLiteral("clinic.example:99999")
                                       << QStringLiteral("http://clinic.example:99999");
}

void SettingsTest::endpointSchemeFollowsAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    ipClass::storeServerIpDirect(address);
    QCOMPARE(ipClass::endpointhost(), url + QStringLiteral("/orvanta/gateway.php?") + ipClass::ovClientId());
    QCOMPARE(ipClass::serverIp(), address);
}

// Supplies a main() with a QCoreApplication and no GUI. The ready-made one is enough, as no case
// here starts this program again as a child.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
