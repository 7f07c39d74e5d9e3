// resetProcessState() puts back every holder and held setting a run has touched, including ones
// it has never heard of, silently and without dropping listeners.
#include "LoggedUser.h"
#include "ProcessState.h"
#include "configurations/ConstantSettings.h"
#include "services/ipClass.h"
#include "statics/AppVersion.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/createpatientcardview/Patient.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace orvanta;

namespace {

// Holders that exist only here: nothing in the core names them.
class Scratch : public SingleFieldHolder<Scratch> {
public:
    static QVariant note() { return held(); }
    // The name passed to assign() is what listeners get as the first argument of changed().
    static void set_note(const QVariant& v) { assign(v, QStringLiteral("note")); }
};

// The initial values here are the start state. limit begins at 5, so a reset that merely emptied
// the fields would be caught.
struct GaugeFields {
    QVariant limit = 5;
    QVariant reading;
};

// The form for several fields: HolderBase keeps one GaugeFields, and each setter hands assign() a
// reference to the field it replaces.
class Gauge : public HolderBase<Gauge, GaugeFields> {
public:
    static QVariant limit() { return fields().limit; }
    static QVariant reading() { return fields().reading; }
    static void setLimit(const QVariant& v) { assign(fields().limit, v, QStringLiteral("limit")); }
    static void setReading(const QVariant& v) { assign(fields().reading, v, QStringLiteral("reading")); }
};

// One piece of process-wide state: moved away from its start value, then checked to be back.
struct Case {
    const char* name;
    // A plain function pointer, like the two below, so the table can hold captureless lambdas and
    // static methods directly.
    HolderNotifier* (*notifier)();
    void (*change)();
    // Must be false after change() and true after a reset. The test checks both.
    bool (*atStart)();
};

// Far in the past, so it cannot fall inside the short window around now that counts as the start
// value of ShowDate.
const QDateTime kShown(QDate(2014, 3, 5), QTime(10, 30));

// To cover another holder, add a row with its notifier, a change away from the start value and a
// check for that start value.
const Case kCases[] = {
    {"LoggedUser", &LoggedUser::notifier,
     [] {
         LoggedUser::setUser_id(QStringLiteral("17"));
         LoggedUser::setUser_lname(QStringLiteral("Іваненко"));
         LoggedUser::setUser_fname(QStringLiteral("Петро"));
         LoggedUser::setUser_sname(QStringLiteral("Олегович"));
         LoggedUser::setCabinets(makeList());
     },
     [] {
         return !LoggedUser::user_id().isValid() && !LoggedUser::user_lname().isValid()
             && !LoggedUser::user_fname().isValid() && !LoggedUser::user_sname().isValid() && !LoggedUser::cabinets();
     }},
    {"ShowDate", &ShowDate::notifier, [] { ShowDate::setDate(kShown); },
     [] {
         // The start value is the current time, not a constant, so it is checked against a window
         // that opens one second early to allow for small differences.
         const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
         const QDateTime d = ShowDate::date();
         return d >= before && d <= QDateTime::currentDateTime();
     }},
    {"Task", &Task::notifier, [] { Task::set_selectedItem(OrvantaMobileDoctorService_TaskPatient::create()); },
     [] { return !Task::selectedItem(); }},
    {"PrimaryTask", &PrimaryTask::notifier, [] { PrimaryTask::set_task(OrvantaMobileDoctorService_Task::create()); },
     [] { return !PrimaryTask::task(); }},
    {"Patient", &Patient::notifier, [] { Patient::set_newpatient(OrvantaMobileDoctorService_Patient::create()); },
     [] { return !Patient::newpatient(); }},
    {"SettingState", &SettingState::notifier, [] { SettingState::set_currentState(QStringLiteral("inloginState")); },
     [] { return !SettingState::currentState().isValid(); }},
    {"AppVersion", &AppVersion::notifier, [] { AppVersion::set_databaseversion(QStringLiteral("3.1")); },
     [] { return !AppVersion::databaseversion().isValid(); }},
    {"Setting", &Setting::notifier,
     [] {
         // Both values are changed because they start differently: the locale with no value, the
         // flag with false.
         Setting::setLocale(QStringLiteral("en_US"));
         Setting::setRememberflag(true);
     },
     [] { return !Setting::locale().isValid() && Setting::rememberflag() == QVariant(false); }},
    {"ConstantSettings", &ConstantSettings::notifier,
     [] { ConstantSettings::set_ORVANTA_DATA_FORMAT(QStringLiteral("MM/DD/YYYY")); },
     [] { return ConstantSettings::ORVANTA_DATA_FORMAT() == u"DD.MM.YYYY"; }},
    // The identifier is held once taken; a reset takes it from the store again.
    {"ipClass", &ipClass::notifier,
     [] {
         // The order matters. The first value is stored and then taken by ovClientId(), and only
         // after that is the store changed. Until a reset, the held TAKEN-FIRST hides
         // STORED-LATER, which is how atStart can tell the two states apart.
         Setting::writeStore(QStringLiteral("ov_client_id"), QStringLiteral("TAKEN-FIRST"));
         ipClass::ovClientId();
         Setting::writeStore(QStringLiteral("ov_client_id"), QStringLiteral("STORED-LATER"));
     },
     [] { return ipClass::ovClientId() == u"STORED-LATER"; }},
    {"Scratch", &Scratch::notifier, [] { Scratch::set_note(QStringLiteral("draft")); },
     [] { return !Scratch::note().isValid(); }},
    {"Gauge", &Gauge::notifier,
     [] {
         // One field has a start value and the other has none, so both kinds of reset are checked.
         Gauge::setLimit(9);
         Gauge::setReading(3);
     },
     [] { return Gauge::limit() == QVariant(5) && !Gauge::reading().isValid(); }},
};

}  // namespace

// Each row of kCases goes through the same steps: change the state, see that it moved, reset, see
// that it is back. The last test uses Scratch alone to show that listeners outlive the reset.
class ProcessResetTest : public QObject {
    Q_OBJECT
private slots:
    // Moves the standard paths to Qt's test locations, so the settings written by the cases stay
    // out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { resetProcessState(); }
    void everyTouchedStateIsBackSilently_data();
    void everyTouchedStateIsBackSilently();
    void aHolderNamedNowhereForgetsWhatItHeld();
};

void ProcessResetTest::everyTouchedStateIsBackSilently_data()
{
    QTest::addColumn<int>("index");
    // The rows carry an index into kCases, since a Case would have to be a registered metatype to
    // be a column.
    for (int i = 0; i < int(std::size(kCases)); ++i)
        QTest::newRow(kCases[i].name) << i;
}

void ProcessResetTest::everyTouchedStateIsBackSilently()
{
    QFETCH(int, index);
    const Case& c = kCases[index];
    c.change();
    // Without this check, a case whose change() did nothing would pass as if the reset had worked.
    QVERIFY(!c.atStart());
    // Made after the change, so that any signal it records comes from the reset.
    QSignalSpy spy(c.notifier(), &HolderNotifier::changed);
    resetProcessState();
    QVERIFY(c.atStart());
    QCOMPARE(spy.size(), 0);
}

void ProcessResetTest::aHolderNamedNowhereForgetsWhatItHeld()
{
    QSignalSpy spy(Scratch::notifier(), &HolderNotifier::changed);
    const QVariant note = QStringLiteral("draft");
    Scratch::set_note(note);
    resetProcessState();
    // The same value again is news: the reset really dropped it, and the listener is still there.
    Scratch::set_note(note);
    // One signal from each set call and none from the reset. Had the value survived, the second
    // call would have been silent and the count 1.
    QCOMPARE(spy.size(), 2);
    // The old value in the second signal is empty, so the holder had gone back to its start and
    // did not keep the draft.
    QVERIFY(!spy.at(1).at(1).isValid());
    QCOMPARE(spy.at(1).at(2), note);
}

QTEST_GUILESS_MAIN(ProcessResetTest)
#include "tst_processreset.moc"
