// Conversion of decoded answers into records and declared result types, encoding of arguments,
// and the JSON text the command-line tool prints.

#include "OutcomeDifference.h"
#include "RemotingTestUtil.h"

#include "services/amf/AmfCodec.h"
#include "services/remoting/RecordMapping.h"
#include "services/remoting/RemotingAnswer.h"
#include "services/remoting/RemotingChannel.h"
#include "valueObjects/Records.h"

#include <cmath>

using namespace orvanta;
using namespace remotingtest;

// Checks the conversion between AMF values and the application's records, lists and plain
// QVariants in both directions, and pins the JSON text that toJsonText gives for them. Answer rows
// are built with typed() or anonymous(), pass through answerWith(), which encodes a request,
// acknowledges it and decodes the acknowledgement, and are compared as JSON or as a fault.
// Argument tests go the other way through encodeRequest or toAmf and look at the AMF values that
// come out. The tests share the record aliases registered by initTestCase, and rows that rely on a
// class name need them.
Q_DECLARE_METATYPE(amf::Value)
Q_DECLARE_METATYPE(orvanta::ResultType)

namespace {

// The alias becomes the object's class name, by which a registered record kind is found. A class
// that is not registered, such as app.Other, stays a generic object unless a record type is
// declared for it. Members are set in the order written.
amf::Value typed(const QString& alias, std::initializer_list<std::pair<const char*, amf::Value>> members)
{
    amf::Object o(alias);
    for (const auto& [name, value] : members)
        o.set(QString::fromUtf8(name), value);
    return o;
}

// Without a class name the object can become a record only through its surroundings: the declared
// ResultType, or a record field whose elements have a known kind, as workplaces has.
amf::Value anonymous(std::initializer_list<std::pair<const char*, amf::Value>> members)
{
    amf::Object o;
    for (const auto& [name, value] : members)
        o.set(QString::fromUtf8(name), value);
    return o;
}

const QString taskPatient = QStringLiteral("OrvantaMobileDoctorService_TaskPatient");

// The answer goes through the codec and the envelope exactly as it would over HTTP.
CallOutcome answerWith(const amf::Value& result, const ResultType& type, ListReading reading = ListReading::Direct,
                       bool* readDirectly = nullptr)
{
    // The request exists for its bytes and messageId: acknowledge() builds the reply from the
    // bytes, and decodeAnswer() gets the same id and the same number 1, so the reply is taken as
    // belonging to this call.
    const amf::EncodedCall request = encodeRequest(QStringLiteral("S"), QStringLiteral("op"), {}, 1, QString());
    const QByteArray answer = acknowledge(request.bytes, result);
    return decodeAnswer(answer, 1, request.messageId, type, reading, readDirectly);
}

// A list of `count` times the same list of `size` numbers (references to it, on the wire).
amf::Value sharedLists(int count, int size)
{
    // The inner list is filled once and wrapped in a single Value before the outer loop. Building
    // it inside the loop would give separate lists, and the encoded answer would then grow with
    // count times size, defeating the tests that need a small answer with a large expansion.
    amf::Array inner;
    for (int i = 0; i < size; ++i)
        inner.dense.push_back(amf::Value(i));
    const amf::Value shared{std::move(inner)};
    amf::Array outer;
    for (int i = 0; i < count; ++i)
        outer.dense.push_back(shared);
    return amf::Value{std::move(outer)};
}

// Both parameters are pasted in as raw JSON, so a text must bring its own quotes: "\"17\"" gives a
// quoted 17, while "null" gives a bare null. The other fields are fixed at null because the rows
// using this helper leave them unset.
QByteArray userJson(const char* userId, const char* errMsg)
{
    return QByteArray("{\"$alias\":\"OrvantaMobileServiceModuleUserObject\",\"checkItems\":null,\"err_msg\":") + errMsg
        + ",\"user_id\":" + userId
        + ",\"user_shortname\":null,\"user_lname\":null,\"user_fname\":null,\"user_mname\":null}";
}

}  // namespace

// Qt Test calls each private slot as a test, and a slot named with _data fills the table for the
// slot of the same name, which then runs once per row. The names and types in QFETCH must match
// the addColumn calls, or the test aborts at run time.
class RecordMappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sharedCompositesCannotExpandWithoutEnd();
    void smallAnswerCannotExpandIntoManyValues();
    void listsReadDirectlyAsGenerically_data();
    void listsReadDirectlyAsGenerically();
    void textsReadDirectlyOutliveTheirAnswer();
    void declaredConversions_data();
    void declaredConversions();
    void unexpectedAnswersAreFaults_data();
    void unexpectedAnswersAreFaults();
    void genericMapping_data();
    void genericMapping();
    void recordsShareTheirTraitsResolution();
    void encodesArguments();
    void encodesRecordsHandedOverAsObjects();
    void jsonScalars_data();
    void jsonScalars();
    void argumentsFromJson_data();
    void argumentsFromJson();
    void badJsonArguments_data();
    void badJsonArguments();
    void joinsSessionSuffix_data();
    void joinsSessionSuffix();
};

// Qt Test runs this before the other slots, so the aliases are known by the time an answer is
// decoded. Without it, rows that expect a record from a class name alone, such as the LazyPatient
// row of genericMapping, would get a generic object.
void RecordMappingTest::initTestCase()
{
    for (const RecordKind* k : allRecordKinds())
        k->registerAlias();
}

// Each row gives an answer, the type declared for the operation and the exact JSON of the result.
// Records print their fields in declaration order with $alias first, and an unset field still
// appears, as null for a text or a list and as 0 for an integer.
void RecordMappingTest::declaredConversions_data()
{
    // Custom column types must be known to Qt's meta-type system, which is what the declarations
    // at the top of the file provide.
    QTest::addColumn<amf::Value>("answer");
    QTest::addColumn<ResultType>("type");
    QTest::addColumn<QByteArray>("json");

    const ResultType user = ResultType::record(OrvantaMobileServiceModuleUserObject::staticKind());
    const ResultType rooms = ResultType::listOf(OrvantaMobileDoctorService_Room::staticKind());
    const ResultType schedule = ResultType::listOf(OrvantaMobileDoctorService_TaskPatient::staticKind());

    // Three rules in one row: the declared kind supplies the missing class name, an empty err_msg
    // stays "" and does not turn into null, and a member with no matching field is dropped without
    // a fault.
    QTest::newRow("anonymous object as the declared record")
        << anonymous({{"user_id", "17"}, {"err_msg", ""}, {"unknown_member", 5}}) << user << userJson("\"17\"", "\"\"");
    // An unregistered class name does not block the declared record. The number 23 also arrives in
    // a text field here and becomes "23".
    QTest::newRow("unregistered class taken by its member names")
        << typed(QStringLiteral("app.UserVO"), {{"user_id", 23}, {"err_msg", nullptr}}) << user
        << userJson("\"23\"", "null");
    QTest::newRow("null where a record is declared") << amf::Value(nullptr) << user << QByteArray("null");

    // The declared type names the room kind alone. The kind of the nested places comes from the
    // workplaces field itself, so anonymous objects two levels down still become WPlace records.
    amf::Array workplaces{anonymous({{"workplace_id", "11"}, {"workplace_name", "Window"}})};
    QTest::newRow("anonymous workplaces become workplace records")
        << amf::Value(amf::Array{anonymous({{"room_id", 1}, {"workplaces", workplaces}})}) << rooms
        << QByteArray("[{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"room_id\":\"1\",\"room_number\":null,"
                      "\"room_name\":null,\"workplaces\":[{\"$alias\":\"OrvantaMobileDoctorService_WPlace\","
                      "\"workplace_id\":\"11\",\"workplace_number\":null,\"workplace_name\":\"Window\"}]}]");
    // An empty list and an absent one are different results: this row prints [] where a room
    // without the member prints null.
    QTest::newRow("empty workplaces stay an empty list")
        << amf::Value(
               amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_Room"), {{"workplaces", amf::Array{}}})})
        << rooms
        << QByteArray("[{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"room_id\":null,\"room_number\":null,"
                      "\"room_name\":null,\"workplaces\":[]}]");
    // Null is accepted wherever a record or list is declared, both as the whole answer and as a
    // list element. It is not a fault and does not become an empty list or record.
    QTest::newRow("null where a list is declared") << amf::Value(nullptr) << rooms << QByteArray("null");
    QTest::newRow("null element of a list stays null")
        << amf::Value(amf::Array{amf::Value(nullptr)}) << rooms << QByteArray("[null]");

    // A vector of objects is another AMF type than an array, yet a declared list accepts it and
    // gives the same result.
    amf::VectorObject vector;
    vector.items.push_back(typed(taskPatient, {{"task_id", "1"}}));
    // The expected text of a schedule with one entry in which task_id alone is set. Several rows
    // below reuse it to show that whatever else they send leaves no trace in the record.
    const QByteArray oneEntry = "[{\"$alias\":\"OrvantaMobileDoctorService_TaskPatient\",\"task_id\":\"1\","
                                "\"task_startTime\":null,\"task_endTime\":null,\"task_interval_minutes\":0,"
                                "\"task_workdescription\":null,\"task_comment\":null,\"patient_id\":null,"
                                "\"patient_lname\":null,\"patient_fname\":null,\"patient_sname\":null,"
                                "\"patient_fullcardnumber\":null,\"patient_primaryflag\":0,\"patient_phone\":null,"
                                "\"patient_mobile\":null,\"patient_birthday\":null,\"patient_sex\":0,"
                                "\"task_range\":null,\"patient_fio\":null,\"patient_ages\":null,"
                                "\"patient_notes\":null,\"is_plus_object\":0}]";
    QTest::newRow("object vector as a declared list") << amf::Value(vector) << schedule << oneEntry;

    // Here task_id is sent as a dynamic member, outside the sealed names of the class. It must
    // still reach its field, while not_a_field is ignored.
    amf::Object dynamicOnly(taskPatient);
    dynamicOnly.addDynamic(QStringLiteral("task_id"), "1");
    dynamicOnly.addDynamic(QStringLiteral("not_a_field"), 99);
    QTest::newRow("dynamic members set fields by name") << amf::Value(amf::Array{dynamicOnly}) << schedule << oneEntry;

    // Field rules: numbers in text fields as ECMAScript text, texts and doubles in integer fields
    // as ToInt32.
    amf::Value fields = typed(taskPatient,
                              {{"task_id", 90503.0},
                               {"task_interval_minutes", "45"},
                               {"patient_primaryflag", "abc"},
                               {"patient_sex", 3.9e9},
                               {"patient_phone", 380671234567.0},
                               {"patient_ages", 0.5},
                               {"is_plus_object", -1.7}});
    // Integer fields follow ToInt32: 3.9e9 wraps to 3900000000 - 4294967296 = -394967296, -1.7 is
    // cut towards zero to -1, "45" is parsed to 45, and "abc" is not a number and gives 0. Text
    // fields take the shortest number text, so 90503.0 becomes "90503" without a decimal point.
    QTest::newRow("field conversions")
        << amf::Value(amf::Array{fields}) << schedule
        << QByteArray("[{\"$alias\":\"OrvantaMobileDoctorService_TaskPatient\",\"task_id\":\"90503\","
                      "\"task_startTime\":null,\"task_endTime\":null,\"task_interval_minutes\":45,"
                      "\"task_workdescription\":null,\"task_comment\":null,\"patient_id\":null,"
                      "\"patient_lname\":null,\"patient_fname\":null,\"patient_sname\":null,"
                      "\"patient_fullcardnumber\":null,\"patient_primaryflag\":0,\"patient_phone\":\"380671234567\","
                      "\"patient_mobile\":null,\"patient_birthday\":null,\"patient_sex\":-394967296,"
                      "\"task_range\":null,\"patient_fio\":null,\"patient_ages\":\"0.5\","
                      "\"patient_notes\":null,\"is_plus_object\":-1}]");

    // Numbers declared as text print the same whether they came as an integer or as an integral
    // double: 1203 and 1203.0 both give "1203". A text is passed through untouched, which keeps
    // the leading zero of "0458".
    QTest::newRow("integer as declared text") << amf::Value(1203) << ResultType::text() << QByteArray("\"1203\"");
    QTest::newRow("integral double as declared text")
        << amf::Value(1203.0) << ResultType::text() << QByteArray("\"1203\"");
    QTest::newRow("fraction as declared text") << amf::Value(0.1) << ResultType::text() << QByteArray("\"0.1\"");
    QTest::newRow("text stays text") << amf::Value("0458") << ResultType::text() << QByteArray("\"0458\"");
    QTest::newRow("null text stays null") << amf::Value(nullptr) << ResultType::text() << QByteArray("null");
    // Scalars follow ECMAScript truth: null, 0, NaN and "" are false. Composite values are true
    // even when empty, so an operation answering with an empty list still counts as done.
    QTest::newRow("true") << amf::Value(true) << ResultType::boolean() << QByteArray("true");
    QTest::newRow("null as Boolean") << amf::Value(nullptr) << ResultType::boolean() << QByteArray("false");
    QTest::newRow("zero as Boolean") << amf::Value(0) << ResultType::boolean() << QByteArray("false");
    QTest::newRow("one as Boolean") << amf::Value(1) << ResultType::boolean() << QByteArray("true");
    QTest::newRow("NaN as Boolean") << amf::Value(std::nan("")) << ResultType::boolean() << QByteArray("false");
    QTest::newRow("empty text as Boolean") << amf::Value("") << ResultType::boolean() << QByteArray("false");
    // What any other answer to a Boolean operation means: the operation was done.
    QTest::newRow("object as Boolean") << anonymous({}) << ResultType::boolean() << QByteArray("true");
    QTest::newRow("empty list as Boolean") << amf::Value(amf::Array{}) << ResultType::boolean() << QByteArray("true");
    QTest::newRow("date as Boolean") << amf::Value(amf::Date{0.0}) << ResultType::boolean() << QByteArray("true");
    QTest::newRow("typed record as Boolean")
        << typed(QStringLiteral("OrvantaMobileDoctorService_Room"), {{"room_id", "1"}}) << ResultType::boolean()
        << QByteArray("true");

    // A composite value in a text or integer field leaves that field as if it were missing.
    QTest::newRow("object in a text field")
        << amf::Value(amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_Room"),
                                       {{"room_id", "1"}, {"room_name", anonymous({})}})})
        << ResultType::listOf(OrvantaMobileDoctorService_Room::staticKind())
        << QByteArray("[{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"room_id\":\"1\",\"room_number\":null,"
                      "\"room_name\":null,\"workplaces\":null}]");
    // The same field rule with no type declared: the class name alone selects the record, and the
    // list sent for patient_sex leaves it at 0. Cutting the first and last characters off oneEntry
    // removes the list brackets, as the answer is a single record.
    QTest::newRow("list in an integer field, untyped")
        << typed(taskPatient, {{"task_id", "1"}, {"patient_sex", amf::Array{1}}}) << ResultType::untyped()
        << oneEntry.mid(1).chopped(1);
    // One unusable field must not cost the whole schedule: the list in patient_notes leaves that
    // text null, and the entry is kept.
    QTest::newRow("list in the notes of one schedule entry")
        << amf::Value(amf::Array{typed(taskPatient, {{"task_id", "1"}, {"patient_notes", amf::Array{"a", "b"}}})})
        << schedule << oneEntry;
}

void RecordMappingTest::declaredConversions()
{
    QFETCH(amf::Value, answer);
    QFETCH(ResultType, type);
    QFETCH(QByteArray, json);
    // The fault is checked before the value, so a failing row reports the decoder's own detail and
    // not just a difference in JSON.
    const CallOutcome outcome = answerWith(answer, type);
    QVERIFY2(!outcome.isFault, qPrintable(outcome.fault.faultDetail));
    QCOMPARE(toJsonText(outcome.value), json);
}

// These answers are refused as a whole, unlike a composite in a text or integer field, which
// merely leaves that field unset.
void RecordMappingTest::unexpectedAnswersAreFaults_data()
{
    QTest::addColumn<amf::Value>("answer");
    QTest::addColumn<ResultType>("type");

    // Each row breaks the declared type in one place: at the top level, in a list element or in a
    // field that holds a list.
    const ResultType user = ResultType::record(OrvantaMobileServiceModuleUserObject::staticKind());
    const ResultType rooms = ResultType::listOf(OrvantaMobileDoctorService_Room::staticKind());
    const amf::Value room = typed(QStringLiteral("OrvantaMobileDoctorService_Room"), {{"room_id", "1"}});

    QTest::newRow("record where a list is declared") << room << rooms;
    QTest::newRow("list where a record is declared") << amf::Value(amf::Array{room}) << user;
    QTest::newRow("text where a list is declared") << amf::Value("rooms") << rooms;
    // The first element is a valid room, so the row shows that one bad element rejects the entire
    // list and no partial list is handed out.
    QTest::newRow("text element in a list of records") << amf::Value(amf::Array{room, "x"}) << rooms;
    QTest::newRow("list element in a list of records") << amf::Value(amf::Array{amf::Array{room}}) << rooms;
    // A class registered as another kind is a contradiction and faults, even with no members. This
    // differs from an unregistered class name, which is accepted and read by member names.
    QTest::newRow("record of another kind in a list")
        << amf::Value(amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_LazyPatient"), {})}) << rooms;
    QTest::newRow("record of another kind") << room << user;
    QTest::newRow("list where a text is declared") << amf::Value(amf::Array{"0458"}) << ResultType::text();
    // A list field is stricter than a text field: a text in workplaces makes the answer a fault,
    // where an object in room_name is passed over.
    QTest::newRow("workplaces not a list")
        << amf::Value(amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_Room"), {{"workplaces", "none"}})})
        << rooms;
}

void RecordMappingTest::unexpectedAnswersAreFaults()
{
    QFETCH(amf::Value, answer);
    QFETCH(ResultType, type);
    const CallOutcome outcome = answerWith(answer, type);
    // A refused answer must carry the fixed code and string, which callers can compare, plus a
    // non-empty detail. The value has to stay invalid so that nothing half converted can be used
    // by mistake.
    QVERIFY(outcome.isFault);
    QCOMPARE(outcome.fault.faultCode, FaultCode::UnexpectedAnswer);
    QCOMPARE(outcome.fault.faultString, QStringLiteral("unexpected answer"));
    QVERIFY(!outcome.fault.faultDetail.isEmpty());
    QVERIFY(!outcome.value.isValid());
}

// With no declared type, the answer's own shape and class names decide the result.
void RecordMappingTest::genericMapping_data()
{
    QTest::addColumn<amf::Value>("answer");
    QTest::addColumn<QByteArray>("json");

    // Field rules still apply once the alias has led to a record: patient_id is a text field, so
    // the integer 3051 prints as "3051".
    QTest::newRow("registered alias becomes its record")
        << typed(QStringLiteral("OrvantaMobileDoctorService_LazyPatient"), {{"patient_id", 3051}, {"patient_fio", "Ш"}})
        << QByteArray(
               "{\"$alias\":\"OrvantaMobileDoctorService_LazyPatient\",\"patient_id\":\"3051\",\"patient_fio\":\"Ш\"}");
    // A generic object prints its members sorted by name, not in the order sent: b was set first
    // but a comes out first. The class name is kept under $alias.
    QTest::newRow("unregistered class stays generic, alias kept")
        << typed(QStringLiteral("app.Other"), {{"b", 1}, {"a", "x"}})
        << QByteArray("{\"$alias\":\"app.Other\",\"a\":\"x\",\"b\":1}");
    QTest::newRow("anonymous object") << anonymous({{"n", 1.5}, {"t", true}, {"z", nullptr}})
                                      << QByteArray("{\"n\":1.5,\"t\":true,\"z\":null}");
    // JSON arrays cannot hold named entries, so an array that has any is turned into an object and
    // its dense elements take their index as the key: 1 and 2 go under "0" and "1", next to "k".
    amf::Array mixed{1, 2};
    mixed.associative.emplace_back(QStringLiteral("k"), "v");
    QTest::newRow("array with named entries") << amf::Value(mixed) << QByteArray("{\"0\":1,\"1\":2,\"k\":\"v\"}");
    QTest::newRow("nested lists") << amf::Value(amf::Array{amf::Array{}, amf::Array{"a"}})
                                  << QByteArray("[[],[\"a\"]]");
    // The date holds milliseconds since the epoch: 86400000 is one day, hence 2 January 1970 in
    // UTC.
    QTest::newRow("date") << amf::Value(amf::Date{86400000.0}) << QByteArray("\"1970-01-02T00:00:00.000Z\"");
    // 2 to the power 40 does not fit an AMF3 integer and travels as a double, but it must still
    // print as plain digits without an exponent or a fraction.
    QTest::newRow("large integer") << amf::Value(qint64(1) << 40) << QByteArray("1099511627776");
}

void RecordMappingTest::genericMapping()
{
    QFETCH(amf::Value, answer);
    QFETCH(QByteArray, json);
    const CallOutcome outcome = answerWith(answer, ResultType::untyped());
    QVERIFY2(!outcome.isFault, qPrintable(outcome.fault.faultDetail));
    QCOMPARE(toJsonText(outcome.value), json);
}

void RecordMappingTest::recordsShareTheirTraitsResolution()
{
    // Two classes whose members come in different orders on the wire, interleaved, plus the same
    // class once sealed and once dynamic: the per-traits binding must not mix them up.
    amf::Object a(taskPatient);
    // Here task_id comes before patient_id; in b below the order is reversed. A binding from
    // member position to field that was reused for the wrong class would swap the two values, and
    // the texts "A", "pa", "B" and "pb" would reveal it.
    a.set(QStringLiteral("task_id"), "A").set(QStringLiteral("patient_id"), "pa");
    amf::Object b(QStringLiteral("app.Slot"));
    b.set(QStringLiteral("patient_id"), "pb").set(QStringLiteral("task_id"), "B");
    amf::Object c(taskPatient);
    // The same class name as a, but no sealed members and just a dynamic one. A binding found by
    // class name alone would wrongly apply a's member positions to it.
    c.addDynamic(QStringLiteral("patient_id"), "pc");
    const amf::Value answer = amf::Array{a, b, a, c, b};
    const CallOutcome outcome =
        answerWith(answer, ResultType::listOf(OrvantaMobileDoctorService_TaskPatient::staticKind()));
    QVERIFY(!outcome.isFault);
    // The list is valid to dereference because the fault check above has already ended the test in
    // the other case.
    const QVariantList items = outcome.value.value<ListPtr>()->items;
    QStringList got;
    for (const QVariant& v : items) {
        const RecordPtr r = v.value<RecordPtr>();
        got << r->get(QStringLiteral("task_id")).toString() + u'/' + r->get(QStringLiteral("patient_id")).toString();
    }
    // The fourth entry is "/pc": c never sent a task_id, so its part is empty, and a value left
    // over from the preceding a would show up here.
    QCOMPARE(got,
             (QStringList{QStringLiteral("A/pa"), QStringLiteral("B/pb"), QStringLiteral("A/pa"), QStringLiteral("/pc"),
                          QStringLiteral("B/pb")}));
    // Each element is a record object of its own.
    QVERIFY(items[0].value<RecordPtr>() != items[2].value<RecordPtr>());
}

// Records, plain values and a map are sent in one call, then read back from the encoded bytes, so
// the checks see what is on the wire and not the input values.
void RecordMappingTest::encodesArguments()
{
    auto task = OrvantaMobileDoctorService_Task::create();
    task->set_task_date(QStringLiteral("2025-03-05"));
    // An empty text is set on purpose, to be told apart from fields that were never set, such as
    // task_begin.
    task->set_task_cm(QStringLiteral(""));
    auto room = OrvantaMobileDoctorService_Room::create();
    auto place = OrvantaMobileDoctorService_WPlace::create();
    place->set_workplace_id(QStringLiteral("11"));
    // The setter reports whether it accepted the list, so a refused list fails here and not later
    // as a missing workplace.
    QVERIFY(room->set_workplaces(QVariantList{QVariant::fromValue(RecordPtr(place))}));
    auto patient = OrvantaMobileDoctorService_Patient::create();
    patient->set_patient_sex(1);

    const amf::EncodedCall call = encodeRequest(
        QStringLiteral("S"), QStringLiteral("op"),
        {QVariant::fromValue(RecordPtr(task)), QVariant::fromValue(RecordPtr(room)),
         QVariant::fromValue(RecordPtr(patient)), QString(), QVariant(), QStringLiteral(""), 2025, qint64(1) << 40, 2.5,
         true, QVariantMap{{QStringLiteral("$alias"), QStringLiteral("app.X")}, {QStringLiteral("a"), 1}}},
        1, QString());
    // The count is checked before the indexing below, which would otherwise read past the end.
    // Eleven values go in, and null or invalid ones must keep their place, since arguments are
    // matched by position.
    const std::vector<amf::Value> args = callOf(call.bytes).arguments;
    QCOMPARE(args.size(), size_t(11));

    const amf::Object* t = args[0].asObject();
    QVERIFY(t);
    QCOMPARE(t->className(), OrvantaMobileDoctorService_Task::staticKind().alias());
    // A record is written with its fields as sealed members in declaration order and nothing
    // dynamic. Unset fields are included, which is why the number of names equals FieldCount
    // although two fields were set.
    QCOMPARE(t->isDynamic(), false);
    QCOMPARE(int(t->traits().sealedNames.size()), OrvantaMobileDoctorService_Task::FieldCount);
    QCOMPARE(t->traits().sealedNames.front(), QStringLiteral("task_date"));
    QCOMPARE(t->value(u"task_date"), amf::Value("2025-03-05"));
    QVERIFY(t->value(u"task_begin").isNull());  // absent text
    QCOMPARE(t->value(u"task_cm"), amf::Value(""));

    const amf::Object* w = args[1].asObject()->value(u"workplaces")[0].asObject();
    QVERIFY(w);
    QCOMPARE(w->className(), QStringLiteral("OrvantaMobileDoctorService_WPlace"));
    QCOMPARE(w->value(u"workplace_id"), amf::Value("11"));
    // The sex must stay an integer on the wire; a comparison of the number alone would not show a
    // change to a double.
    QVERIFY(args[2].asObject()->value(u"patient_sex").isInteger());
    QCOMPARE(args[2].asObject()->value(u"patient_sex").toInteger(), 1);

    // A null QString and an invalid QVariant both become null, while the empty text in the next
    // place remains a string.
    QVERIFY(args[3].isNull());
    QVERIFY(args[4].isNull());
    QVERIFY(args[5].isString());
    QCOMPARE(args[6], amf::Value(2025));
    QCOMPARE(args[7].toDouble(), 1099511627776.0);  // beyond 29 bits: a double on the wire
    QCOMPARE(args[8], amf::Value(2.5));
    QCOMPARE(args[9], amf::Value(true));
    // The $alias entry of a map becomes the class name, the reverse of how toJsonText and generic
    // objects show it.
    QCOMPARE(args[10].asObject()->className(), QStringLiteral("app.X"));
    QCOMPARE(args[10].asObject()->value(u"a"), amf::Value(1));
}

void RecordMappingTest::encodesRecordsHandedOverAsObjects()
{
    // QML hands records over as QObject*; C++ code may pass the typed shared pointer.
    auto lazy = OrvantaMobileDoctorService_LazyPatient::create();
    lazy->set_patient_id(QStringLiteral("3051"));
    // The raw pointer owns nothing, so lazy has to outlive the variants made from it. The upcast
    // is explicit to give the variant the type QObject* and not that of the concrete class.
    const QVariant asObject = QVariant::fromValue(static_cast<QObject*>(lazy.data()));
    const QVariant asTyped = QVariant::fromValue(lazy);
    for (const QVariant& v : {asObject, asTyped}) {
        const amf::Value encoded = toAmf(v);
        // The type name is the failure message, since it tells which of the two forms was not
        // recognised.
        QVERIFY2(encoded.isObject(), v.typeName());
        QCOMPARE(encoded.asObject()->className(), QStringLiteral("OrvantaMobileDoctorService_LazyPatient"));
        QCOMPARE(encoded[u"patient_id"], amf::Value("3051"));
        // The JSON output has to recognise the same forms as the encoder, with RecordPtr as the
        // reference.
        QCOMPARE(toJsonText(v), toJsonText(QVariant::fromValue(RecordPtr(lazy))));
    }
    // A null object pointer is a missing argument and gives null.
    QVERIFY(toAmf(QVariant::fromValue(static_cast<QObject*>(nullptr))).isNull());
}

// Values that JSON cannot express, namely NaN and infinity, print as null, as do null texts, lists
// and records. An empty text and an empty list keep their own forms.
void RecordMappingTest::jsonScalars_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("none") << QVariant() << QByteArray("null");
    QTest::newRow("null text") << QVariant(QString()) << QByteArray("null");
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QByteArray("\"\"");
    QTest::newRow("escapes") << QVariant(QStringLiteral("a\"b\\c\nd\te\x01"))
                             << QByteArray("\"a\\\"b\\\\c\\nd\\te\\u0001\"");
    QTest::newRow("non-ASCII as UTF-8") << QVariant(QStringLiteral("Іва")) << QString::fromUtf8("\"Іва\"").toUtf8();
    // This number is beyond 32 bits but integral, so it prints digit by digit; 1e300 below
    // switches to exponent form.
    QTest::newRow("integral double") << QVariant(380671234567.0) << QByteArray("380671234567");
    QTest::newRow("fraction") << QVariant(0.1) << QByteArray("0.1");
    QTest::newRow("huge") << QVariant(1e300) << QByteArray("1e+300");
    QTest::newRow("NaN") << QVariant(std::nan("")) << QByteArray("null");
    QTest::newRow("infinity") << QVariant(INFINITY) << QByteArray("null");
    QTest::newRow("negative") << QVariant(-7) << QByteArray("-7");
    // Bytes are printed as Base64: 0x01 0x02 gives AQI=.
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02")) << QByteArray("\"AQI=\"");
    QTest::newRow("empty list") << QVariant::fromValue(makeList()) << QByteArray("[]");
    QTest::newRow("null list") << QVariant::fromValue(ListPtr()) << QByteArray("null");
    QTest::newRow("null record") << QVariant::fromValue(RecordPtr()) << QByteArray("null");
}

void RecordMappingTest::jsonScalars()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);
    QCOMPARE(toJsonText(value), json);
    // The text must also be readable by parseJson. The condition leaves out rows where a valid
    // value, such as NaN or a null record, was printed as null.
    if (json != "null" || !value.isValid())
        QVERIFY(!parseJson(json).isUndefined());
}

// Each row checks an argument twice: how it prints after being read, and which AMF type it has
// after encoding. The printed form may differ from the input, since records and maps impose their
// own order and field types.
void RecordMappingTest::argumentsFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("roundTrip");  // toJsonText of the argument
    QTest::addColumn<int>("amfType");  // amf::Type on the wire

    QTest::newRow("text") << QByteArray("\"x\"") << QByteArray("\"x\"") << int(amf::Type::String);
    QTest::newRow("integer") << QByteArray("2025") << QByteArray("2025") << int(amf::Type::Integer);
    QTest::newRow("negative integer") << QByteArray("-3") << QByteArray("-3") << int(amf::Type::Integer);
    QTest::newRow("fraction") << QByteArray("2.5") << QByteArray("2.5") << int(amf::Type::Double);
    // JSON has a single number type, so the value decides the AMF type: 2025 and -3 are sent as
    // integers, 2.5 and 380671234567 as doubles.
    QTest::newRow("beyond 32 bits") << QByteArray("380671234567") << QByteArray("380671234567")
                                    << int(amf::Type::Double);
    QTest::newRow("true") << QByteArray("true") << QByteArray("true") << int(amf::Type::Bool);
    QTest::newRow("null") << QByteArray("null") << QByteArray("null") << int(amf::Type::Null);
    QTest::newRow("list") << QByteArray("[1,\"a\",null]") << QByteArray("[1,\"a\",null]") << int(amf::Type::Array);
    // The members come back sorted by name, so b and a change places.
    QTest::newRow("anonymous object") << QByteArray("{\"b\":1,\"a\":[]}") << QByteArray("{\"a\":[],\"b\":1}")
                                      << int(amf::Type::Object);
    // $alias is found wherever it stands in the object, here after patient_fio. The record then
    // prints in its own field order, and the number 3051 has become text because the field is a
    // text.
    QTest::newRow("record")
        << QByteArray(
               "{\"patient_fio\":\"Ш\",\"$alias\":\"OrvantaMobileDoctorService_LazyPatient\",\"patient_id\":3051}")
        << QByteArray(
               "{\"$alias\":\"OrvantaMobileDoctorService_LazyPatient\",\"patient_id\":\"3051\",\"patient_fio\":\"Ш\"}")
        << int(amf::Type::Object);
    QTest::newRow("record with a list of records")
        << QByteArray("{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"workplaces\":"
                      "[{\"$alias\":\"OrvantaMobileDoctorService_WPlace\",\"workplace_id\":\"11\"}]}")
        << QByteArray("{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"room_id\":null,\"room_number\":null,"
                      "\"room_name\":null,\"workplaces\":[{\"$alias\":\"OrvantaMobileDoctorService_WPlace\","
                      "\"workplace_id\":\"11\",\"workplace_number\":null,\"workplace_name\":null}]}")
        << int(amf::Type::Object);
    // The places carry no $alias and still become WPlace records, because the list field knows the
    // kind of its elements. The outcome is the same as when the alias is spelled out in the row
    // above.
    QTest::newRow("workplaces named by their list")
        << QByteArray("{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"workplaces\":[{\"workplace_id\":11}]}")
        << QByteArray("{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"room_id\":null,\"room_number\":null,"
                      "\"room_name\":null,\"workplaces\":[{\"$alias\":\"OrvantaMobileDoctorService_WPlace\","
                      "\"workplace_id\":\"11\",\"workplace_number\":null,\"workplace_name\":null}]}")
        << int(amf::Type::Object);
    // An unknown alias is not an error: the object stays generic and keeps its class name.
    QTest::newRow("unregistered alias") << QByteArray("{\"$alias\":\"app.X\",\"a\":1}")
                                        << QByteArray("{\"$alias\":\"app.X\",\"a\":1}") << int(amf::Type::Object);
}

void RecordMappingTest::argumentsFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, roundTrip);
    QFETCH(int, amfType);
    QVariant v;
    QString error;
    // The error text is the failure message, so a refused argument says why.
    QVERIFY2(argumentFromJson(parseJson(json), &v, &error), qPrintable(error));
    QCOMPARE(toJsonText(v), roundTrip);
    const amf::EncodedCall call = encodeRequest(QStringLiteral("S"), QStringLiteral("op"), {v}, 1, QString());
    QCOMPARE(int(callOf(call.bytes).arguments.at(0).type()), amfType);
}

// Arguments are held to a stricter rule than answers. An unknown member of an answer is ignored,
// but here it is refused, so a mistyped field name is reported and not silently left out of the
// call.
void RecordMappingTest::badJsonArguments_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no such field") << QByteArray("{\"$alias\":\"OrvantaMobileDoctorService_Task\",\"task_day\":\"x\"}");
    QTest::newRow("list field given a text")
        << QByteArray("{\"$alias\":\"OrvantaMobileDoctorService_Room\",\"workplaces\":\"x\"}");
    // The bad record sits inside a plain list, so the check has to reach nested values and pass
    // the failure up.
    QTest::newRow("nested bad record") << QByteArray("[{\"$alias\":\"OrvantaMobileDoctorService_WPlace\",\"x\":1}]");
}

void RecordMappingTest::badJsonArguments()
{
    QFETCH(QByteArray, json);
    QVariant v;
    QString error;
    QVERIFY(!argumentFromJson(parseJson(json), &v, &error));
    QVERIFY(!error.isEmpty());
}

// The gateway address already has a query, ?ID, which is what makes joining a choice between ? and
// &.
void RecordMappingTest::joinsSessionSuffix_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("append");
    QTest::addColumn<QString>("joined");
    const QString gateway = QStringLiteral("http://h/orvanta/gateway.php?ID");
    QTest::newRow("nothing to add") << gateway << QString() << gateway;
    // A second ? would not start a new query, so the leading ? of the suffix turns into &:
    // gateway.php?ID plus ?sid=ab gives gateway.php?ID&sid=ab. With no query in the address, as in
    // g.php, the ? is kept.
    QTest::newRow("query onto a query") << gateway << QStringLiteral("?sid=ab") << gateway + QStringLiteral("&sid=ab");
    // A suffix that does not begin with ? is appended as it stands, even after an existing query.
    QTest::newRow("path parameter") << gateway << QStringLiteral(";jsessionid=J1")
                                    << gateway + QStringLiteral(";jsessionid=J1");
    QTest::newRow("query onto no query") << QStringLiteral("http://h/g.php") << QStringLiteral("?s=1")
                                         << QStringLiteral("http://h/g.php?s=1");
    QTest::newRow("plain text") << gateway << QStringLiteral("&s=1") << gateway + QStringLiteral("&s=1");
}

void RecordMappingTest::joinsSessionSuffix()
{
    QFETCH(QString, url);
    QFETCH(QString, append);
    QFETCH(QString, joined);
    QCOMPARE(joinGatewayUrl(url, append), joined);
}

void RecordMappingTest::sharedCompositesCannotExpandWithoutEnd()
{
    // A few kilobytes on the wire: 3000 references to one list of 2000 numbers.
    const amf::Value answer = sharedLists(3000, 2000);
    // Keeps hold of the shared list for the smaller answer built below.
    const amf::Value shared = answer[0];

    AmfReader reader;
    QVariant out;
    // 3000 times 2000 is six million values to convert, though few exist in memory. The reader has
    // to count values as it visits them, not distinct lists, and give up with no result set.
    QVERIFY(!reader.convert(answer, ResultType{}, &out));
    QCOMPARE(reader.error(), QStringLiteral("answer too large"));
    QVERIFY(!out.isValid());

    // A real answer of this size is far inside the bound.
    amf::Array rows;
    for (int i = 0; i < 1000; ++i)
        rows.dense.push_back(shared);
    // A fresh reader, so nothing from the refused conversion can influence this one. 1000 times
    // 2000 is two million values, which must still be accepted; together the two cases place the
    // limit between two and six million.
    AmfReader fine;
    QVERIFY(fine.convert(amf::Value{std::move(rows)}, ResultType{}, &out));
}

void RecordMappingTest::smallAnswerCannotExpandIntoManyValues()
{
    // About 3 KB on the wire: 1000 references to one list of 200 numbers, 200 000 values to visit.
    const CallOutcome outcome = answerWith(sharedLists(1000, 200), ResultType::untyped());
    // The reader used directly above accepts two million values, yet here 200,000 are refused: an
    // answer decoded from bytes is held to a tighter limit. The refusal arrives as an ordinary
    // fault with the same code as an answer of the wrong type.
    QVERIFY(outcome.isFault);
    QCOMPARE(outcome.fault.faultCode, FaultCode::UnexpectedAnswer);
    QCOMPARE(outcome.fault.faultDetail, QStringLiteral("answer too large"));
}

// The direct column says whether the fast list reading is expected to handle the answer itself or
// to leave it to the generic one. A change that makes it give up more often would still produce
// correct results, so this column is what catches it.
void RecordMappingTest::listsReadDirectlyAsGenerically_data()
{
    QTest::addColumn<amf::Value>("answer");
    QTest::addColumn<ResultType>("type");
    QTest::addColumn<bool>("direct");

    const ResultType schedule = ResultType::listOf(OrvantaMobileDoctorService_TaskPatient::staticKind());
    const ResultType rooms = ResultType::listOf(OrvantaMobileDoctorService_Room::staticKind());
    // The entry mixes a set text, an integer, an empty text and an explicit null, so the two
    // readings must agree on "" against null as well as on the fields that are not sent at all.
    const amf::Value entry = typed(taskPatient,
                                   {{"task_id", "7"},
                                    {"task_startTime", "09:00"},
                                    {"task_interval_minutes", 30},
                                    {"patient_lname", ""},
                                    {"patient_fname", nullptr},
                                    {"is_plus_object", 1}});
    const amf::Value other = typed(taskPatient, {{"task_id", "8"}, {"task_startTime", "09:00"}, {"patient_sex", 2}});

    QTest::newRow("typed entries: texts, integers, the empty text, null")
        << amf::Value(amf::Array{entry, other}) << schedule << true;
    // Null and undefined elements and objects without a class name are still read directly; none
    // of them calls for the generic path.
    QTest::newRow("null places and anonymous entries") << amf::Value(
        amf::Array{amf::Value(nullptr), anonymous({{"task_id", "9"}, {"is_plus_object", 0}}), amf::Value()})
                                                       << schedule << true;
    // The row proves that both readings agree on a field sent twice, first sealed as "1" and then
    // dynamic as "2". It also has a list under an unknown name, which must be skipped in full so
    // that the data after it is read from the right position.
    amf::Object dynamic(taskPatient);
    dynamic.set(QStringLiteral("task_id"), "1");
    dynamic.addDynamic(QStringLiteral("patient_fio"), "Koval O.");
    dynamic.addDynamic(QStringLiteral("task_id"), "2");  // after the sealed member, as generically
    dynamic.addDynamic(QStringLiteral("not_a_field"), amf::Array{1, 2});
    QTest::newRow("dynamic members") << amf::Value(amf::Array{dynamic}) << schedule << true;
    // Values whose type differs from that of their field are converted without leaving the direct
    // path, and the unusable list in patient_notes does not force a fallback either.
    QTest::newRow("other kinds of field value")
        << amf::Value(amf::Array{typed(taskPatient,
                                       {{"task_id", 90503.0},
                                        {"task_interval_minutes", "45"},
                                        {"patient_sex", 3.9e9},
                                        {"patient_ages", true},
                                        {"patient_birthday", amf::Date{86400000.0}},
                                        {"task_comment", 12},
                                        {"patient_notes", amf::Array{"a"}}})})
        << schedule << true;
    QTest::newRow("records holding lists of records") << amf::Value(
        amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_Room"),
                         {{"room_id", "1"}, {"workplaces", amf::Array{anonymous({{"workplace_id", "11"}})}}})})
                                                      << rooms << true;
    QTest::newRow("empty list") << amf::Value(amf::Array{}) << schedule << true;

    // Left to the generic reading, which gives the outcome.
    QTest::newRow("one entry twice") << amf::Value(amf::Array{entry, entry}) << schedule << false;
    // A fallback is not a failure in itself: the generic reading then decides. This row and the
    // text element end in a fault both ways, whereas the repeated entry above is a valid list.
    QTest::newRow("entry of another kind")
        << amf::Value(amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_LazyPatient"), {})}) << schedule
        << false;
    QTest::newRow("text element") << amf::Value(amf::Array{entry, "x"}) << schedule << false;
    // Named entries make the array more than a plain list, so the direct reading declines it even
    // though its one element would be acceptable.
    amf::Array named{entry};
    named.associative.emplace_back(QStringLiteral("day"), "2026-12-25");
    QTest::newRow("list with named entries") << amf::Value(named) << schedule << false;
    amf::VectorObject vector;
    vector.items.push_back(entry);
    QTest::newRow("object vector") << amf::Value(vector) << schedule << false;
    QTest::newRow("workplaces not a list")
        << amf::Value(amf::Array{typed(QStringLiteral("OrvantaMobileDoctorService_Room"), {{"workplaces", "none"}})})
        << rooms << false;
    QTest::newRow("null") << amf::Value(nullptr) << schedule << false;
}

void RecordMappingTest::listsReadDirectlyAsGenerically()
{
    QFETCH(amf::Value, answer);
    QFETCH(ResultType, type);
    QFETCH(bool, direct);
    // Starts as the opposite of the expected value, so the comparison fails if decodeAnswer leaves
    // the flag unset.
    bool readDirectly = !direct;
    const CallOutcome got = answerWith(answer, type, ListReading::Direct, &readDirectly);
    // The generic reading is the reference: the direct one may be faster but must not differ in
    // value or fault. The difference comes back as text, empty when the outcomes agree, and serves
    // as the failure message.
    const CallOutcome want = answerWith(answer, type, ListReading::Generic);
    QCOMPARE(readDirectly, direct);
    const QString difference = outcomeDifference(got, want);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Texts read directly share the decoder's storage: taken out of the records, they must still be
// whole QStrings of their own once the answer is gone, and changing one must leave the others be.
void RecordMappingTest::textsReadDirectlyOutliveTheirAnswer()
{
    const QString longText = QString(300, u'ж');  // over the size laid in shared blocks
    // The samples cover Cyrillic, mixed and plain ASCII text, one long text and one with a
    // character outside the basic plane, which takes two UTF-16 units and four UTF-8 bytes.
    const QStringList texts = {QStringLiteral("Шевченко"), QStringLiteral("Процедура №1"), QStringLiteral("9:00"),
                               longText, QString::fromUtf8("\xF0\x9F\x98\x80 smile")};
    amf::Array list;
    // typed() is called on each pass to make two separate objects with equal texts. Pushing one
    // object twice would send the list to the generic reading, as the row "one entry twice" shows,
    // and the direct path would go untested.
    for (int i = 0; i < 2; ++i) {  // the second entry's texts are references to the first's
        list.dense.push_back(typed(taskPatient,
                                   {{"patient_lname", texts[0]},
                                    {"task_workdescription", texts[1]},
                                    {"task_startTime", texts[2]},
                                    {"patient_notes", texts[3]},
                                    {"patient_fio", texts[4]}}));
    }
    bool readDirectly = false;
    QStringList taken;
    {
        using Entry = OrvantaMobileDoctorService_TaskPatient;
        // The outcome lives in this inner block alone, so the decoded records are released at its
        // end and just the strings in taken remain.
        const CallOutcome outcome =
            answerWith(amf::Value(list), ResultType::listOf(Entry::staticKind()), ListReading::Direct, &readDirectly);
        // Without this check a fallback to the generic reading would let the test pass while
        // proving nothing about shared storage.
        QVERIFY(readDirectly);
        for (const QVariant& item : outcome.value.value<ListPtr>()->items) {
            const auto entry = recordCast<Entry>(item.value<RecordPtr>());
            QVERIFY(entry);
            // The fields are listed in the order of texts, which the comparison with texts + texts
            // depends on. Entry one fills taken[0] to taken[4], entry two taken[5] to taken[9].
            for (int field : {Entry::F_patient_lname, Entry::F_task_workdescription, Entry::F_task_startTime,
                              Entry::F_patient_notes, Entry::F_patient_fio})
                taken.append(entry->text(field));
            QVERIFY(entry->hasText(Entry::F_patient_lname));
        }
    }
    QCOMPARE(taken, texts + texts);
    for (const QString& t : std::as_const(taken))
        QCOMPARE(t.utf16()[t.size()], u'\0');  // the terminator every QString's data has

    // One text is extended at the end and one at the front, since either could write into storage
    // shared with its neighbours or with its twin in the other entry.
    taken[0].append(QStringLiteral("!!!"));
    taken[2].prepend(u'>');
    QCOMPARE(taken[0], texts[0] + QStringLiteral("!!!"));
    QCOMPARE(taken[1], texts[1]);
    QCOMPARE(taken[2], u'>' + texts[2]);
    // taken[5] and taken[7] hold the second entry's copies of the two changed texts and must still
    // have the original content.
    QCOMPARE(taken[5], texts[0]);
    QCOMPARE(taken[7], texts[2]);
}

// The tests need an application object but no window system, so they can run without a display.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(RecordMappingTest)
#include "tst_recordmapping.moc"
