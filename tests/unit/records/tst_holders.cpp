// Shared holders: identity-based notification and sign-out.
#include "LoggedUser.h"
#include "ProcessState.h"
#include "components/date/TimeOfDay.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/addtask/primary/PrimaryTask.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace orvanta;

// Each test puts a spy or a listener on a holder's notifier, calls the setters and counts what
// arrives. The counts are exact, so they rely on init() emptying the holders before each test.
class HoldersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { resetProcessState(); }
    void sameRecordNotifiesOnce();
    void anotherRecordWithEqualFieldsIsAChange();
    void textHoldersCompareStrictly();
    void logOutClearsTheDoctorInOrder();
    void showDateStartsNowAndMidnightInPlaceIsSilent();
};

void HoldersTest::sameRecordNotifiesOnce()
{
    QSignalSpy spy(Task::notifier(), &HolderNotifier::changed);
    auto entry = OrvantaMobileDoctorService_TaskPatient::create();
    Task::set_selectedItem(entry);
    Task::set_selectedItem(entry);
    // The second call passes the same pointer, so it is no change and stays silent.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("selectedItem"));
    // The holder was empty before, so the old value is an invalid QVariant.
    QVERIFY(!spy.at(0).at(1).isValid());
    // The signal carries the record as the base pointer RecordPtr, so the typed pointer is
    // converted before comparing.
    QCOMPARE(spy.at(0).at(2).value<RecordPtr>(), RecordPtr(entry));
    // Changing the held record in place is the record's own news, not the holder's.
    entry->set_task_id(QStringLiteral("1"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(Task::selectedItem(), entry);
}

void HoldersTest::anotherRecordWithEqualFieldsIsAChange()
{
    QSignalSpy spy(PrimaryTask::notifier(), &HolderNotifier::changed);
    PrimaryTask::set_task(OrvantaMobileDoctorService_Task::create());
    PrimaryTask::set_task(OrvantaMobileDoctorService_Task::create());
    PrimaryTask::set_task({});
    PrimaryTask::set_task({});
    // Two new records and one clearing make three. The second clearing finds the holder already
    // empty.
    QCOMPARE(spy.size(), 3);
    QVERIFY(!PrimaryTask::task());
}

void HoldersTest::textHoldersCompareStrictly()
{
    QSignalSpy spy(LoggedUser::notifier(), &HolderNotifier::changed);
    LoggedUser::setUser_lname(QStringLiteral("Іваненко"));
    LoggedUser::setUser_lname(QStringLiteral("Іваненко"));
    LoggedUser::setUser_lname(QStringLiteral(""));
    LoggedUser::setUser_lname(QVariant());
    // The name, the empty text and the missing value each count as a change; the repeated name
    // does not. An empty text and no value are therefore different here.
    QCOMPARE(spy.size(), 3);
    const auto rooms = makeList();
    LoggedUser::setCabinets(rooms);
    LoggedUser::setCabinets(rooms);
    LoggedUser::setCabinets(makeList());
    // Two more signals: the first list and the new one. Both are empty, so lists are compared by
    // identity and not by content.
    QCOMPARE(spy.size(), 5);
}

void HoldersTest::logOutClearsTheDoctorInOrder()
{
    LoggedUser::setUser_id(QStringLiteral("17"));
    LoggedUser::setUser_lname(QStringLiteral("Іваненко"));
    LoggedUser::setUser_fname(QStringLiteral("Петро"));
    LoggedUser::setUser_sname(QStringLiteral("Олегович"));
    const auto rooms = makeList({QVariant::fromValue(RecordPtr(OrvantaMobileDoctorService_Room::create()))});
    LoggedUser::setCabinets(rooms);
    Setting::setRememberflag(true);

    QStringList order;
    // Both listeners write to one list, which shows the order across the two holders. The prefix
    // tells their fields apart.
    auto c1 =
        connect(Setting::notifier(), &HolderNotifier::changed, this,
                [&](const QString& f, const QVariant&, const QVariant&) { order << QStringLiteral("Setting.") + f; });
    auto c2 = connect(LoggedUser::notifier(), &HolderNotifier::changed, this,
                      [&](const QString& f, const QVariant&, const QVariant&) { order << f; });
    LoggedUser::logOut();
    // The lambdas refer to the local order list, so they must be disconnected before it goes out
    // of scope.
    disconnect(c1);
    disconnect(c2);

    // The flag in Setting goes first, then the id, then the names. Cabinets is not in the list
    // because signing out leaves it alone.
    QCOMPARE(order,
             (QStringList{QStringLiteral("Setting.rememberflag"), QStringLiteral("user_id"),
                          QStringLiteral("user_lname"), QStringLiteral("user_fname"), QStringLiteral("user_sname")}));
    QVERIFY(!LoggedUser::user_id().isValid());
    for (const QVariant& name : {LoggedUser::user_lname(), LoggedUser::user_fname(), LoggedUser::user_sname()}) {
        // The names become empty texts, while the id above loses its value altogether. Code that
        // tests isValid() sees the two differently.
        QCOMPARE(name.metaType(), QMetaType::fromType<QString>());
        QVERIFY(name.toString().isEmpty());
    }
    // Still the same list object that was set before signing out.
    QCOMPARE(LoggedUser::cabinets(), rooms);
    QCOMPARE(Setting::rememberflag(), QVariant(false));
}

void HoldersTest::showDateStartsNowAndMidnightInPlaceIsSilent()
{
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime first = ShowDate::date();
    QVERIFY(first >= before.addSecs(-1) && first <= QDateTime::currentDateTime());
    QSignalSpy spy(ShowDate::notifier(), &HolderNotifier::changed);
    ShowDate::setMidnightInPlace();
    // The date has changed, but listeners are not told. Code that needs to react has to be called
    // separately.
    QCOMPARE(spy.size(), 0);
    // Midnight, or the first time of a day whose clock jumps at midnight.
    QCOMPARE(ShowDate::date(), TimeOfDay::local(first.date(), QTime(0, 0)));
    const QDateTime d(QDate(2014, 3, 5), QTime(0, 0));
    ShowDate::setDate(d);
    ShowDate::setDate(d);
    // Unlike the record and text holders, an equal date is not filtered out, so both calls signal.
    QCOMPARE(spy.size(), 2);  // dates are handed over as new values every time
    QCOMPARE(ShowDate::date(), d);
}

QTEST_GUILESS_MAIN(HoldersTest)
#include "tst_holders.moc"
