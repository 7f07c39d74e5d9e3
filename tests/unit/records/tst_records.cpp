// Records: conversions, identity-based change notification, list fields, aliases, self-description.
#include "valueObjects/RecordDescription.h"
#include "valueObjects/Records.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvanta;

// Sets fields of the record types through their typed setters or their description, reads them
// back, and counts fieldChanged emissions with a QSignalSpy. Qt Test calls a slot ending in _data
// first, to fill the table whose rows then feed the test of the same name, one call per row. Cases
// build their records on the stack, so no field value passes from one case to the next. Record
// kinds are shared static objects and the alias registry outlives a case, which is why kinds are
// compared by address.
class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void freshRecordsHoldStartValues();
    void textConversion_data();
    void textConversion();
    void integerConversion_data();
    void integerConversion();
    void sameValueNotifiesNobody();
    void listFieldTakesArraysAsNewLists();
    void listFieldRejectsNonCollections();
    void listFieldToNothing();
    void firstAliasRegistrationWins();
    void kindsCarryTheirFieldsInOrder();
    void roomLabel();
    void descriptionAnswers();
    void descriptionErrors_data();
    void descriptionErrors();
};

void RecordsTest::freshRecordsHoldStartValues()
{
    OrvantaMobileDoctorService_TaskPatient e;
    // A text field is a QVariant, so a value nobody set shows as an invalid variant; an integer
    // field has no such state and starts at 0.
    QVERIFY(!e.task_id().isValid());
    QCOMPARE(e.is_plus_object(), 0);
    QCOMPARE(e.patient_primaryflag(), 0);
    OrvantaMobileDoctorService_Room r;
    QVERIFY(r.workplaces().isNull());
    QVERIFY(!r.get(QStringLiteral("room_name")).isValid());
}

// The expected value is a QVariant rather than a QString so that a row can ask for absence: an
// invalid out means the getter must return nothing, which is not the same as empty text.
void RecordsTest::textConversion_data()
{
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QVariant>("out");
    QTest::newRow("none") << QVariant() << QVariant();
    QTest::newRow("empty stays empty, not absent")
        << QVariant(QString(QLatin1String(""))) << QVariant(QStringLiteral(""));
    QTest::newRow("integral double") << QVariant(90503.0) << QVariant(QStringLiteral("90503"));
    QTest::newRow("fraction") << QVariant(1204.5) << QVariant(QStringLiteral("1204.5"));
    // 380671234567 lies above 2^32 (4294967296), so a route through a 32-bit integer would lose
    // digits; all twelve must come out, with no exponent.
    QTest::newRow("beyond 32 bits") << QVariant(380671234567.0) << QVariant(QStringLiteral("380671234567"));
    QTest::newRow("int") << QVariant(90501) << QVariant(QStringLiteral("90501"));
    // Plain digits at 0.000001 but an exponent at 1.5e-7 and 1e21, as ECMAScript writes numbers.
    // The exponent has no padding zero, so QString::number, which gives 1.5e-07, would not do.
    QTest::newRow("small") << QVariant(0.000001) << QVariant(QStringLiteral("0.000001"));
    QTest::newRow("tiny uses exponent") << QVariant(1.5e-7) << QVariant(QStringLiteral("1.5e-7"));
    QTest::newRow("huge uses exponent") << QVariant(1e21) << QVariant(QStringLiteral("1e+21"));
    QTest::newRow("negative") << QVariant(-0.5) << QVariant(QStringLiteral("-0.5"));
    QTest::newRow("bool") << QVariant(true) << QVariant(QStringLiteral("true"));
}

void RecordsTest::textConversion()
{
    QFETCH(QVariant, in);
    QFETCH(QVariant, out);
    OrvantaMobileDoctorService_TaskPatient e;
    e.set_task_id(in);
    // Validity is compared first because toString() gives an empty string for an invalid variant
    // too, which would hide absent behind empty.
    QCOMPARE(e.task_id().isValid(), out.isValid());
    if (out.isValid()) {
        // The stored type is checked as well: a variant still holding the number 90501 would pass
        // the text comparison below, since toString() converts it.
        QCOMPARE(e.task_id().metaType(), QMetaType::fromType<QString>());
        QCOMPARE(e.task_id().toString(), out.toString());
    }
}

// The integer part is reduced to a signed 32-bit number: 4294967297 is 2^32 + 1 and leaves 1,
// 4294967298 leaves 2. Input without a number in it gives 0, not an error.
void RecordsTest::integerConversion_data()
{
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("fraction kept integer part") << QVariant(44.9) << 44;
    QTest::newRow("negative fraction toward zero") << QVariant(-44.9) << -44;
    QTest::newRow("wraps 2^32+1") << QVariant(4294967297.0) << 1;
    // One above the largest int wraps to the smallest. The cast matters because QTest checks the
    // type of each streamed value against the column's, here int.
    QTest::newRow("wraps 2^31") << QVariant(2147483648.0) << int(-2147483648LL);
    QTest::newRow("int64 wraps") << QVariant(qint64(4294967298LL)) << 2;
    QTest::newRow("numeric text") << QVariant(QStringLiteral("45")) << 45;
    QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 30 ")) << 30;
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << 0;
    QTest::newRow("none") << QVariant() << 0;
    // Converting a NaN to int is undefined in C++, so the setter has to deal with it before any
    // cast.
    QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0;
    QTest::newRow("true") << QVariant(true) << 1;
}

void RecordsTest::integerConversion()
{
    QFETCH(QVariant, in);
    QFETCH(int, out);
    OrvantaMobileDoctorService_TaskPatient e;
    // Starting from 7 makes the rows that expect 0 mean something: a setter that ignored its input
    // would leave 7, while a fresh record would read 0 anyway.
    e.set_is_plus_object(7);
    e.set_is_plus_object(in);
    QCOMPARE(e.is_plus_object(), out);
}

void RecordsTest::sameValueNotifiesNobody()
{
    OrvantaMobileDoctorService_TaskPatient e;
    QSignalSpy spy(&e, &Record::fieldChanged);
    e.set_patient_fio(QStringLiteral("Шевченко Тарас"));
    e.set_patient_fio(QStringLiteral("Шевченко Тарас"));
    QCOMPARE(spy.size(), 1);
    e.set_patient_fio(QStringLiteral("Франко Іван"));
    QCOMPARE(spy.size(), 2);
    // The signal carries the record, the field name, the old value and the new one, in that order;
    // the second emission is used because its old value is not empty.
    const QList<QVariant> args = spy.at(1);
    QCOMPARE(args.at(0).value<Record*>(), &e);
    QCOMPARE(args.at(1).toString(), QStringLiteral("patient_fio"));
    QCOMPARE(args.at(2).toString(), QStringLiteral("Шевченко Тарас"));
    QCOMPARE(args.at(3).toString(), QStringLiteral("Франко Іван"));

    // An integer set to the number it holds, also arriving as text, is no change either.
    e.set_is_plus_object(1);
    // Counted after the change from 0 to 1, so that both setters below must add nothing: they
    // convert "1" and 1.0 to the int 1 before comparing.
    const auto before = spy.size();
    e.set_is_plus_object(QStringLiteral("1"));
    e.set_is_plus_object(1.0);
    QCOMPARE(spy.size(), before);
    // Empty text and absent text are different values.
    e.set_task_comment(QStringLiteral(""));
    // Two changes in all: the fresh field goes from absent to empty, then from empty back to
    // absent.
    e.set_task_comment(QVariant());
    QCOMPARE(spy.size(), before + 2);
}

void RecordsTest::listFieldTakesArraysAsNewLists()
{
    OrvantaMobileDoctorService_Room room;
    QSignalSpy spy(&room, &Record::fieldChanged);
    auto w1 = OrvantaMobileDoctorService_WPlace::create();
    auto w2 = OrvantaMobileDoctorService_WPlace::create();
    const QVariantList array{QVariant::fromValue(RecordPtr(w1)), QVariant::fromValue(RecordPtr(w2))};
    QVERIFY(room.set_workplaces(array));
    // Keeping this pointer also keeps the first list alive, so the second cannot land at the same
    // address and the inequality below is reliable.
    const ListPtr first = room.workplaces();
    QVERIFY(first);
    QCOMPARE(first->items.size(), 2);
    QCOMPARE(first->items.at(0).value<RecordPtr>(), RecordPtr(w1));
    QCOMPARE(first->items.at(1).value<RecordPtr>(), RecordPtr(w2));
    // The same array again still counts as a change, because it is wrapped in a new list and lists
    // are compared by identity, not by their items.
    QVERIFY(room.set_workplaces(array));
    QCOMPARE(spy.size(), 2);
    QVERIFY(room.workplaces() != first);
    // The very list held is no change.
    QVERIFY(room.set_workplaces(QVariant::fromValue(room.workplaces())));
    QCOMPARE(spy.size(), 2);
}

void RecordsTest::listFieldRejectsNonCollections()
{
    OrvantaMobileServiceModuleUserObject u;
    QVERIFY(u.set_checkItems(QVariantList{QStringLiteral("3.1.7")}));
    const ListPtr held = u.checkItems();
    // Attached after the first, accepted set, so the zero expected below covers just the refused
    // one. A refusal returns false, fills the error and keeps the held list.
    QSignalSpy spy(&u, &Record::fieldChanged);
    QString error;
    QVERIFY(!u.set_checkItems(QVariant(12), &error));
    QCOMPARE(error, QStringLiteral("value of checkItems must be a collection"));
    QCOMPARE(u.checkItems(), held);
    QCOMPARE(spy.size(), 0);

    OrvantaMobileDoctorService_Room room;
    QVERIFY(!room.set_workplaces(QStringLiteral("x"), &error));
    QCOMPARE(error, QStringLiteral("value of workplaces must be a collection"));
}

void RecordsTest::listFieldToNothing()
{
    OrvantaMobileDoctorService_Room room;
    QSignalSpy spy(&room, &Record::fieldChanged);
    // Nothing to nothing is no change. An empty list is a list, so setting it is the first change
    // and clearing it the second.
    room.set_workplaces(QVariant());
    QCOMPARE(spy.size(), 0);
    room.set_workplaces(QVariantList{});
    room.set_workplaces(QVariant());
    QCOMPARE(spy.size(), 2);
    QVERIFY(room.workplaces().isNull());
}

void RecordsTest::firstAliasRegistrationWins()
{
    const RecordKind& room = OrvantaMobileDoctorService_Room::staticKind();
    // Registering the room also registers the workplace.
    QCOMPARE(AliasRegistry::lookup(QStringLiteral("OrvantaMobileDoctorService_WPlace")),
             &OrvantaMobileDoctorService_WPlace::staticKind());
    // The alias is already taken by the room, so the call answers false and the lookup below still
    // has to find the room. Registering the room again is allowed and alters nothing.
    QVERIFY(!AliasRegistry::registerKind(room.alias(), &OrvantaMobileDoctorService_Task::staticKind()));
    room.registerAlias();
    QCOMPARE(AliasRegistry::lookup(room.alias()), &room);
    // Also proves the aliases distinct: were two kinds to share one, the later would look up the
    // earlier and fail here.
    for (const RecordKind* k : allRecordKinds())
        QCOMPARE(AliasRegistry::lookup(k->alias()), k);
}

void RecordsTest::kindsCarryTheirFieldsInOrder()
{
    // Joined into one string by the callers, so order counts as much as content. Position matters
    // because a record's values can be read by index in step with this list.
    const auto names = [](const RecordKind& k) {
        QStringList out;
        for (const FieldSpec& f : k.fields())
            out << f.name;
        return out;
    };
    QCOMPARE(names(OrvantaMobileServiceModuleUserObject::staticKind()).join(QLatin1Char(',')),
             QStringLiteral("checkItems,err_msg,user_id,user_shortname,user_lname,user_fname,user_mname"));
    // For this long kind the count and the last name stand in for spelling out the whole list.
    QCOMPARE(OrvantaMobileDoctorService_TaskPatient::staticKind().fieldCount(), 21);
    QCOMPARE(names(OrvantaMobileDoctorService_TaskPatient::staticKind()).last(), QStringLiteral("is_plus_object"));
    QCOMPARE(OrvantaMobileDoctorService_Task::staticKind().fieldCount(), 13);
    QCOMPARE(names(OrvantaMobileDoctorService_Task::staticKind()).join(QLatin1Char(',')),
             QStringLiteral("task_date,task_begin,task_end,patient_id,patient_fname,patient_lname,patient_sname,"
                            "patient_phone,doctor_id,task_room_id,task_workplace_id,task_wd,task_cm"));
    QCOMPARE(OrvantaMobileDoctorService_Patient::staticKind().fieldCount(), 10);
    QCOMPARE(OrvantaMobileDoctorService_WPlace::staticKind().fieldCount(), 3);
    QCOMPARE(OrvantaMobileDoctorService_LazyPatient::staticKind().fieldCount(), 2);
}

void RecordsTest::roomLabel()
{
    // The qualifier is needed: inside this class the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(orvanta::roomLabel(nullptr), QStringLiteral("-"));
    OrvantaMobileDoctorService_Room room;
    room.set_room_number(QStringLiteral("12"));
    room.set_room_name(QStringLiteral("Therapy"));
    QCOMPARE(orvanta::roomLabel(&room), QStringLiteral("12 : Therapy"));
}

void RecordsTest::descriptionAnswers()
{
    OrvantaMobileDoctorService_Room room;
    // The description is bound to this room, not a snapshot: the setValue further down is seen by
    // the room's own getter.
    RecordDescription& d = room.description();
    QCOMPARE(d.entityName(), QStringLiteral("OrvantaMobileDoctorService_Room"));
    const QStringList fields{QStringLiteral("room_id"), QStringLiteral("room_number"), QStringLiteral("room_name"),
                             QStringLiteral("workplaces")};
    QCOMPARE(d.allFields(), fields);
    QCOMPARE(d.settableFields(), fields);
    QCOMPARE(d.collectionFields(), QStringList{QStringLiteral("workplaces")});
    QCOMPARE(d.collectionElementKind(QStringLiteral("workplaces")),
             QStringLiteral("OrvantaMobileDoctorService_WPlace"));
    QCOMPARE(d.fieldKind(QStringLiteral("room_name")), QStringLiteral("Text"));
    // With no required fields, a room whose fields are all unset is already valid.
    QVERIFY(d.requiredFields().isEmpty());
    QVERIFY(d.isValid());
    QVERIFY(d.invalidConstraints().isEmpty());
    QVERIFY(d.validationFailureMessages().isEmpty());
    QVERIFY(d.isAvailable(QStringLiteral("room_id")));
    d.setValue(QStringLiteral("room_name"), QStringLiteral("Хірургія"));
    QCOMPARE(room.room_name().toString(), QStringLiteral("Хірургія"));
    QCOMPARE(d.value(QStringLiteral("room_name")).toString(), QStringLiteral("Хірургія"));

    OrvantaMobileServiceModuleUserObject u;
    // No single record kind is tied to this list, so the answer is "Any" and not an error.
    QCOMPARE(u.description().collectionElementKind(QStringLiteral("checkItems")), QStringLiteral("Any"));
}

// The query number picks the call in the switch of descriptionErrors, from 0 for fieldKind to 5
// for setValue. Messages are compared whole, so a change of wording must be made here too.
void RecordsTest::descriptionErrors_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString room = QStringLiteral("OrvantaMobileDoctorService_Room");
    QTest::newRow("kind") << 0 << "floor" << (QStringLiteral("floor is not a property of ") + room);
    QTest::newRow("element kind, unknown")
        << 1 << "floor" << (QStringLiteral("floor is not a collection property of entity ") + room);
    QTest::newRow("element kind, not a list")
        << 1 << "room_name" << (QStringLiteral("room_name is not a collection property of entity ") + room);
    QTest::newRow("dependents") << 2 << "floor" << (QStringLiteral("floor is not a data property of entity ") + room);
    QTest::newRow("value") << 3 << "floor" << (QStringLiteral("floor does not exist for entity ") + room);
    QTest::newRow("available") << 4 << "floor" << (QStringLiteral("floor does not exist for entity ") + room);
    QTest::newRow("set") << 5 << "floor" << (QStringLiteral("floor is not a modifiable property of entity ") + room);
    QTest::newRow("set list to a number")
        << 5 << "workplaces" << QStringLiteral("value of workplaces must be a collection");
}

void RecordsTest::descriptionErrors()
{
    QFETCH(int, query);
    QFETCH(QString, field);
    QFETCH(QString, message);
    OrvantaMobileDoctorService_Room room;
    RecordDescription& d = room.description();
    try {
        switch (query) {
        case 0: d.fieldKind(field); break;
        case 1: d.collectionElementKind(field); break;
        case 2: d.dependentsOf(field); break;
        case 3: d.value(field); break;
        case 4: d.isAvailable(field); break;
        case 5: d.setValue(field, 5); break;
        }
        // Reached when the call threw nothing. An exception of another type is not caught here and
        // fails the case as well.
        QFAIL("no error");
    } catch (const DescriptionError& e) {
        QCOMPARE(e.message(), message);
    }
    // Matters for the row that sets workplaces to 5: the refused value must leave the list unset.
    QVERIFY(room.workplaces().isNull());
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
