// The value codecs on their own: round trips, exact wire forms, the less common types, and hostile
// input (bad lengths, references, nesting, truncation, random damage) that must end in an error.
#include "AmfTestUtil.h"

#include "AmfCodec.h"
#include "AmfPacket.h"
#include "AmfRemoting.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

using namespace amftest;

namespace {

QByteArray hex(const char* h)
{
    // The spaces in the literals only set fields apart for the reader and are removed before
    // decoding.
    return QByteArray::fromHex(QByteArray(h).replace(' ', ""));
}

// A named class makes set() add sealed members, so their names travel in the traits and only the
// values follow in each object.
amf::Object typed(const char* cls, std::initializer_list<std::pair<const char*, amf::Value>> members)
{
    amf::Object o(QString::fromUtf8(cls));
    for (const auto& [k, v] : members)
        o.set(QString::fromUtf8(k), v);
    return o;
}

// Without a class name set() adds dynamic members, written as name and value pairs up to an empty
// name.
amf::Object anon(std::initializer_list<std::pair<const char*, amf::Value>> members)
{
    amf::Object o;
    for (const auto& [k, v] : members)
        o.set(QString::fromUtf8(k), v);
    return o;
}

// Each level is the array marker 09, the header 03 (one element: 1 * 2 + 1) and 01 for the empty
// name that ends the named part. A null closes the innermost, so depth 2 gives 09 03 01 09 03 01
// 01.
QByteArray nestedArrays3(int depth)
{
    QByteArray b;
    for (int i = 0; i < depth; ++i)
        b += hex("09 03 01");  // array of one dense element
    b += hex("01");
    return b;
}

// Each level is the strict array marker 0a with a 32-bit count of 1, and the last byte is a null.
// nestingLimit() cuts that byte off to put another value in its place.
QByteArray nestedArrays0(int depth)
{
    QByteArray b;
    for (int i = 0; i < depth; ++i)
        b += hex("0a 00000001");
    b += hex("05");
    return b;
}

// The range of AMF 3's signed 29-bit integer, -268435456 to 268435455. Numbers outside it have to
// travel as doubles.
const qint64 kMin29 = -(qint64(1) << 28);
const qint64 kMax29 = (qint64(1) << 28) - 1;

}  // namespace

// Slots ending in _data fill a table, and Qt Test runs the slot of the same name once for each
// row. Those without a table run once.
class TestAmfCodec : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void amf0RoundTrip_data();
    void amf0RoundTrip();
    void wireForm_data();
    void wireForm();
    void decodeForms_data();
    void decodeForms();
    void malformed_data();
    void malformed();
    void nestingLimit();
    void modelStaysInProportionToTheBytes_data();
    void modelStaysInProportionToTheBytes();
    void truncatedFixtures_data();
    void truncatedFixtures();
    void damagedFixtures_data();
    void damagedFixtures();
    void objectModel();
    void memberIndex();
};

void TestAmfCodec::roundTrip_data()
{
    QTest::addColumn<amf::Value>("value");
    QTest::addColumn<amf::Value>("expected");  // as decoded

    // For values that come back unchanged; rows whose type changes on the way are written out with
    // both columns.
    auto same = [](const char* name, const amf::Value& v) { QTest::newRow(name) << v << v; };
    same("undefined", amf::Value());
    same("null", nullptr);
    same("true", true);
    same("false", false);
    same("zero", 0);
    same("int -1", -1);
    same("int 2^28-1", kMax29);
    same("int -2^28", kMin29);
    // One past the limit: 268435456 no longer fits 29 bits, so the decoder sees a double and the
    // expected column says so.
    QTest::newRow("int 2^28 -> double") << amf::Value(kMax29 + 1) << amf::Value(double(kMax29 + 1));
    QTest::newRow("int -2^28-1 -> double") << amf::Value(kMin29 - 1) << amf::Value(double(kMin29 - 1));
    QTest::newRow("int 380671234567 -> double") << amf::Value(380671234567LL) << amf::Value(380671234567.0);
    same("double 0.5", 0.5);
    // An ordinary comparison takes -0.0 and 0.0 as equal, so a lost sign shows only when
    // roundTrip() compares the encoded bytes.
    same("double -0.0", -0.0);
    same("double integral", 90503.0);
    same("double max", std::numeric_limits<double>::max());
    same("double inf", std::numeric_limits<double>::infinity());
    // Can pass only if amf::Value takes two NaNs as equal, which plain doubles do not.
    same("double nan", std::numeric_limits<double>::quiet_NaN());
    same("empty string", QString());
    same("ascii", "9:00 - 9:30");
    same("cyrillic", "Шевченко Тарас Григорович, лікування карієсу");
    same("astral", "зуб \U0001F9B7");
    // 70000 letters of two UTF-8 bytes are 140000 bytes, so the length header, 140000 * 2 + 1 =
    // 280001, needs three bytes.
    same("long string", QString(70000, u'ї'));
    same("date", amf::Date{1741160000000.0});
    same("xml document", amf::XmlDocument{QStringLiteral("<a b=\"1\">ї</a>")});
    same("xml", amf::Xml{QStringLiteral("<x/>")});
    same("byte array", QByteArray("\x00\x01\xff\x80", 4));
    same("empty array", amf::Array());
    same("dense array", amf::Array{1, "a", nullptr, 2.5});
    // Holds both parts of an AMF 3 array, two dense elements and two named ones, one of which has
    // a name outside ASCII.
    amf::Array mixed{1, 2};
    mixed.associative.emplace_back(QStringLiteral("key"), "value");
    mixed.associative.emplace_back(QStringLiteral("ключ"), amf::Array{true});
    same("mixed array", mixed);
    same("anonymous object", anon({{"DSId", "nil"}, {"DSEndpoint", nullptr}}));
    same("typed sealed object",
         typed("OrvantaMobileDoctorService_Room",
               {{"room_id", "1"}, {"room_number", "101"}, {"workplaces", amf::Array()}}));
    // A class with one sealed member that is also dynamic, so both member lists have to be written
    // for the same object.
    amf::Object dyn = typed("Alias", {{"a", 1}});
    dyn.addDynamic(QStringLiteral("extra"), "x");
    same("typed dynamic object", dyn);
    same("typed object without members", amf::Object(QStringLiteral("Empty")));
    same("vector int",
         amf::VectorInt{{0, -1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}, true});
    same("vector uint", amf::VectorUInt{{0, 1, 0xFFFFFFFFu}, false});
    same("vector double", amf::VectorDouble{{0.5, -1e300, std::nan("")}, false});
    same("vector object", amf::VectorObject{QStringLiteral("Alias"), {typed("Alias", {{"a", 1}}), nullptr}, true});
    same("vector any", amf::VectorObject{QString(), {1, "x"}, false});
    same("dictionary", amf::Dictionary{{{anon({{"k", 1}}), "object key"}, {"text", 2}, {3, amf::Array{}}}, true});

    // References: strings, traits and shared composites, interleaved with dates (which count).
    amf::Value shared = typed("A", {{"x", 1}});
    // The outer array is object 0, the date 1 and the first shared object 2, so later uses of it
    // must point back to 2. The other "A" has a different value and can share only the traits.
    same("references",
         amf::Array{"abc", "abc", amf::Date{1.0}, shared, shared, typed("A", {{"x", 2}}), amf::Array{"abc", shared},
                    QByteArray("b"), shared});
    // Fifty rows of one class with only seven different names (i % 7), so that traits and strings
    // are repeated many times over.
    amf::Array rows;
    for (int i = 0; i < 50; ++i)
        rows.dense.push_back(
            typed("Row", {{"id", i}, {"name", QStringLiteral("ім'я %1").arg(i % 7)}, {"none", nullptr}}));
    same("many rows", rows);
}

// Encode, decode, and encode again: the value survives and the bytes are stable.
void TestAmfCodec::roundTrip()
{
    QFETCH(amf::Value, value);
    QFETCH(amf::Value, expected);
    const QByteArray bytes = amf::encodeAmf3(value);
    // Starts at a value no decoder would report, so that a count left unset fails the comparison
    // below.
    qsizetype consumed = -1;
    const auto back = amf::decodeAmf3(bytes, &consumed);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    QCOMPARE(consumed, bytes.size());
    QCOMPARE(back.value(), expected);
    // Comparing bytes catches what equal values can hide, such as a different choice of references
    // or the sign of a zero.
    QCOMPARE(amf::encodeAmf3(back.value()).toHex(), bytes.toHex());

    // The same inside AMF 0 with the AMF 3 switch: exact too.
    const QByteArray viaAmf0 = amf::encodeAmf0(value, amf::ObjectEncoding::Amf3);
    // Integers remain integers here because the content is written as AMF 3; in amf0RoundTrip()
    // they turn into doubles.
    const auto back0 = amf::decodeAmf0(viaAmf0, &consumed);
    QVERIFY2(back0.ok(), qPrintable(back0.error()));
    QCOMPARE(consumed, viaAmf0.size());
    QCOMPARE(back0.value(), expected);
}

void TestAmfCodec::amf0RoundTrip_data()
{
    QTest::addColumn<amf::Value>("value");
    QTest::addColumn<amf::Value>("expected");
    QTest::newRow("null") << amf::Value(nullptr) << amf::Value(nullptr);
    QTest::newRow("undefined") << amf::Value() << amf::Value();
    QTest::newRow("bool") << amf::Value(true) << amf::Value(true);
    // AMF 0 has a single number type, the double, so 1203 comes back as 1203.0. The two differ for
    // amf::Value, hence the separate expected column.
    QTest::newRow("integer becomes number") << amf::Value(1203) << amf::Value(1203.0);
    QTest::newRow("string") << amf::Value("0458") << amf::Value("0458");
    // 40000 letters of two bytes make 80000 bytes, more than the 65535 a 16-bit length can state,
    // so the form with a 32-bit length is needed.
    QTest::newRow("long string") << amf::Value(QString(40000, u'ж')) << amf::Value(QString(40000, u'ж'));
    QTest::newRow("date") << amf::Value(amf::Date{1741160000000.0}) << amf::Value(amf::Date{1741160000000.0});
    QTest::newRow("xml document") << amf::Value(amf::XmlDocument{QStringLiteral("<a/>")})
                                  << amf::Value(amf::XmlDocument{QStringLiteral("<a/>")});
    QTest::newRow("strict array") << amf::Value(amf::Array{1, "x"}) << amf::Value(amf::Array{1.0, "x"});
    amf::Array ecma;
    ecma.associative.emplace_back(QStringLiteral("a"), 1);
    amf::Array ecmaBack;
    ecmaBack.associative.emplace_back(QStringLiteral("a"), 1.0);
    QTest::newRow("ecma array") << amf::Value(ecma) << amf::Value(ecmaBack);
    QTest::newRow("anonymous object") << amf::Value(anon({{"faultCode", 0}, {"faultString", "збій"}}))
                                      << amf::Value(anon({{"faultCode", 0.0}, {"faultString", "збій"}}));
    QTest::newRow("typed object")
        << amf::Value(typed("flex.messaging.messages.ErrorMessage", {{"faultCode", 0}, {"rootCause", nullptr}}))
        << amf::Value(typed("flex.messaging.messages.ErrorMessage", {{"faultCode", 0.0}, {"rootCause", nullptr}}));
    amf::Value shared = anon({{"k", "v"}});
    QTest::newRow("shared object") << amf::Value(amf::Array{shared, shared}) << amf::Value(amf::Array{shared, shared});
    // AMF 0 has no marker for byte arrays or vectors. Such a value goes behind the switch to AMF
    // 3, which is also why the vector's integers in the next row do not become doubles.
    QTest::newRow("byte array switches") << amf::Value(QByteArray("xyz")) << amf::Value(QByteArray("xyz"));
    QTest::newRow("vector switches") << amf::Value(amf::VectorInt{{1, 2}, false})
                                     << amf::Value(amf::VectorInt{{1, 2}, false});
}

void TestAmfCodec::amf0RoundTrip()
{
    QFETCH(amf::Value, value);
    QFETCH(amf::Value, expected);
    // Without the second argument used in roundTrip(), so the AMF 0 forms themselves are
    // exercised.
    const QByteArray bytes = amf::encodeAmf0(value);
    qsizetype consumed = -1;
    const auto back = amf::decodeAmf0(bytes, &consumed);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    QCOMPARE(consumed, bytes.size());
    QCOMPARE(back.value(), expected);
}

void TestAmfCodec::wireForm_data()
{
    QTest::addColumn<amf::Value>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0") << amf::Value(0) << hex("04 00");
    QTest::newRow("127") << amf::Value(127) << hex("04 7f");
    // Seven bits go into each byte and the high bit says that more follow: 128 is 1 * 128 + 0,
    // hence 81 00. 127 is the last value to fit one byte.
    QTest::newRow("128") << amf::Value(128) << hex("04 81 00");
    QTest::newRow("16383") << amf::Value(16383) << hex("04 ff 7f");
    QTest::newRow("16384") << amf::Value(16384) << hex("04 81 80 00");
    // The fourth byte carries eight bits, so the groups are 7, 7, 7 and 8 bits: 2^21 splits into
    // 0, 64, 0 and 0, written 80 c0 80 00.
    QTest::newRow("2^21") << amf::Value(1 << 21) << hex("04 80 c0 80 00");
    QTest::newRow("2^28-1") << amf::Value(kMax29) << hex("04 bf ff ff ff");
    QTest::newRow("-1") << amf::Value(-1) << hex("04 ff ff ff ff");
    // Negative numbers are written as their 29-bit two's complement: -2^28 is the pattern 2^28,
    // whose top group is 64, hence c0 80 80 00.
    QTest::newRow("-2^28") << amf::Value(kMin29) << hex("04 c0 80 80 00");
    QTest::newRow("2^28") << amf::Value(kMax29 + 1) << hex("05 41b0000000000000");
    QTest::newRow("-2^28-1") << amf::Value(kMin29 - 1) << hex("05 c1b0000001000000");
    // The header 01 means length 0 given in place. Empty strings take no index in the string
    // table, which the next reference row depends on.
    QTest::newRow("empty string") << amf::Value(QString()) << hex("06 01");
    // One letter but two UTF-8 bytes; the length counts bytes, so the header is 2 * 2 + 1 = 5.
    QTest::newRow("cyrillic") << amf::Value("Ї") << hex("06 05 d087");
    // The second "abc" is 06 00: the low bit is clear, so the rest is an index, 0. The array's
    // empty name before it was not counted.
    QTest::newRow("string reference") << amf::Value(amf::Array{"abc", "abc"}) << hex("09 05 01 06 07 616263 06 00");
    // 13 is binary 1 0011: object and traits given in place, neither externalizable nor dynamic,
    // one sealed member. The second object's 01 keeps the object in place but refers to traits 0,
    // so only its value 0402 follows.
    QTest::newRow("traits reference") << amf::Value(amf::Array{typed("A", {{"x", 1}}), typed("A", {{"x", 2}})})
                                      << hex("09 05 01 0a 13 0341 0378 0401 0a 01 0402");
    amf::Value shared = typed("A", {{"x", 1}});
    // 0a 02 has the low bit clear and means object index 1, because the enclosing array already
    // took index 0.
    QTest::newRow("object reference") << amf::Value(amf::Array{shared, shared})
                                      << hex("09 05 01 0a 13 0341 0378 0401 0a 02");
    // The date takes object index 1, so the shared object is index 2.
    QTest::newRow("reference after a date") << amf::Value(amf::Array{amf::Date{0}, shared, shared})
                                            << hex("09 07 01 08 01 0000000000000000 0a 13 0341 0378 0401 0a 04");
    // 0b stands for traits given in place, dynamic, with no sealed members. Then come the empty
    // class name, the pair DSId and nil, and 01 as the empty name that ends the members.
    QTest::newRow("anonymous dynamic") << amf::Value(anon({{"DSId", "nil"}}))
                                       << hex("0a 0b 01 09 44534964 06 07 6e696c 01");
}

void TestAmfCodec::wireForm()
{
    QFETCH(amf::Value, value);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex, so a failure shows which byte differs.
    QCOMPARE(amf::encodeAmf3(value).toHex(' '), bytes.toHex(' '));
}

void TestAmfCodec::decodeForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("amf0");
    QTest::addColumn<amf::Value>("expected");

    // The bits read as 2^29 - 2; with the top of the 29 bits set, 2^29 is subtracted, which leaves
    // -2.
    QTest::newRow("u29 sign extension") << hex("04 ff ff ff fe") << false << amf::Value(-2);
    // Longer than needed, as the encoder writes 1 in a single byte, but the decoder has to accept
    // it. amf3List() further down builds headers padded in this way.
    QTest::newRow("u29 4-byte form of a small number") << hex("04 80 80 80 01") << false << amf::Value(1);
    amf::Array mixed{2};
    mixed.associative.emplace_back(QStringLiteral("a"), 1);
    // The named part comes before the dense one: a = 1, then the empty name 01, then the element 2
    // that the header 03 announced.
    QTest::newRow("array with associative part") << hex("09 03 0361 0401 01 0402") << false << amf::Value(mixed);

    // Externalizable wrappers stand for what they wrap; a later reference to the wrapper, too.
    const QByteArray ac = hex("0a 07 43 666c65782e6d6573736167696e672e696f2e4172726179436f6c6c656374696f6e");
    QTest::newRow("ArrayCollection") << (ac + hex("09 03 01 06 03 78")) << false << amf::Value(amf::Array{"x"});
    // The final 09 02 is object index 1. The outer array is 0, the wrapper 1 and the array inside
    // it 2, so a wrapper that took no index would shift the reference.
    QTest::newRow("ArrayCollection referenced") << (hex("09 05 01") + ac + hex("09 03 01 06 03 78") + hex("09 02"))
                                                << false << amf::Value(amf::Array{amf::Array{"x"}, amf::Array{"x"}});
    QTest::newRow("ObjectProxy") << hex(
        "0a 07 3b 666c65782e6d6573736167696e672e696f2e4f626a65637450726f7879 0a 0b 01 0361 0401 01")
                                 << false << amf::Value(anon({{"a", 1}}));

    // Small messages: a DSC whose second flag byte carries an unknown flag (its value is skipped).
    amf::Object cmd(QStringView(amf::MessageClass::Command).toString());
    cmd.set(QStringLiteral("clientId"), nullptr);
    cmd.set(QStringLiteral("messageId"), "ABC");
    cmd.set(QStringLiteral("correlationId"), "XYZ");
    cmd.set(QStringLiteral("operation"), 5);
    // 92 announces a client id (02), a message id (10) and a further flag byte (80). That byte,
    // 04, is the unknown flag, whose value 04 07 must be read past, or the correlation id after it
    // would be taken from the wrong place.
    QTest::newRow("DSC with unknown flag")
        << hex("0a 07 07 445343  92 04  01  06 07 414243  04 07  01 06 07 58595a  01 04 05") << false
        << amf::Value(cmd);
    // A DSK with ids as 16-byte ByteArrays.
    amf::Object ack(QStringView(amf::MessageClass::Acknowledge).toString());
    ack.set(QStringLiteral("body"), 42);
    ack.set(QStringLiteral("messageId"), "8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D");
    ack.set(QStringLiteral("correlationId"), "C91B98D0-ACA7-4EEE-859B-DC2781EA19A8");
    // 81 means a body and a further flag byte, whose 02 stands for a message id in bytes. The
    // header 21 is 16 * 2 + 1, and the sixteen bytes must come out as upper-case text with dashes.
    // The final 00 is an empty flag byte for the last part.
    QTest::newRow("DSK with byte ids") << hex("0a 07 07 44534b  81 02  04 2a  0c 21 8a7b6c5d4e3f4a1b9c8d7e6f5a4b3c2d"
                                              "  02 0c 21 c91b98d0aca74eee859bdc2781ea19a8  00")
                                       << false << amf::Value(ack);

    // AMF 0 forms.
    amf::Array ecma;
    ecma.associative.emplace_back(QStringLiteral("a"), 1.0);
    // The count says 5 but one entry follows: it is only a hint, and 00 00 09 ends the list.
    QTest::newRow("ecma array") << hex("08 00000005 0001 61 00 3ff0000000000000 000009") << true << amf::Value(ecma);
    QTest::newRow("typed object") << hex("10 0003 416c61 0001 61 05 000009") << true
                                  << amf::Value(typed("Ala", {{"a", nullptr}}));
    // The two bytes after the number are the time zone; they have to be consumed although the
    // value does not show them.
    QTest::newRow("date with zone") << hex("0b 3ff0000000000000 0000") << true << amf::Value(amf::Date{1.0});
    QTest::newRow("long string") << hex("0c 00000002 d087") << true << amf::Value("Ї");
    QTest::newRow("xml document") << hex("0f 00000004 3c612f3e") << true
                                  << amf::Value(amf::XmlDocument{QStringLiteral("<a/>")});
    // The marker has no content and is read as undefined.
    QTest::newRow("unsupported") << hex("0d") << true << amf::Value();
    QTest::newRow("avm+ switch") << hex("11 04 7f") << true << amf::Value(127);
    // Strict array [o, ref 1] and [o, ref 0] (from writers that do not count strict arrays).
    const amf::Value o = anon({{"a", true}});
    QTest::newRow("reference counting arrays")
        << hex("0a 00000002 03 0001 61 0101 000009 07 0001") << true << amf::Value(amf::Array{o, o});
    // Index 0 would be the array still being read if arrays were counted, so here it has to be
    // taken as the first object.
    QTest::newRow("reference not counting arrays")
        << hex("0a 00000002 03 0001 61 0101 000009 07 0000") << true << amf::Value(amf::Array{o, o});
}

void TestAmfCodec::decodeForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, amf0);
    QFETCH(amf::Value, expected);
    qsizetype consumed = -1;
    const auto v = amf0 ? amf::decodeAmf0(bytes, &consumed) : amf::decodeAmf3(bytes, &consumed);
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(v.value(), expected);
    // Reading the right value is not enough: a decoder that stopped early or late would misplace
    // whatever follows in a packet.
    QCOMPARE(consumed, bytes.size());
}

void TestAmfCodec::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");  // 3: AMF 3 value, 0: AMF 0 value, 1: packet
    // The helpers differ only in the kind they store, which picks the decoder in malformed().
    auto a3 = [](const char* name, const char* h) { QTest::newRow(name) << hex(h) << 3; };
    auto a0 = [](const char* name, const char* h) { QTest::newRow(name) << hex(h) << 0; };
    auto pk = [](const char* name, const char* h) { QTest::newRow(name) << hex(h) << 1; };

    a3("empty", "");
    a3("unknown marker", "12");
    a3("u29 cut", "04 ff ff");
    a3("double cut", "05 0000");
    // Declared lengths of 2^28-1 with a short body.
    a3("string length", "06 ffffffff 6162");
    a3("xml length", "0b ffffffff 61");
    a3("xml document length", "07 ffffffff 61");
    a3("byte array length", "0c ffffffff 00");
    a3("array length", "09 ffffffff 01 01");
    a3("vector int length", "0d ffffffff 00 00000001");
    a3("vector uint length", "0e ffffffff 00 00000001");
    a3("vector double length", "0f ffffffff 00 0000000000000000");
    a3("vector object length", "10 ffffffff 00 01 01");
    a3("dictionary length", "11 ffffffff 00 0101");
    // The header's lowest four bits are 0011, traits in place and sealed; the other 25 bits are
    // set, which claims 33554431 members with only one name present.
    a3("traits member count", "0a ffffff f3 01 0361");
    // 05 announces two elements, of which the first is whole and the second has two of its four
    // bytes.
    a3("vector element cut", "0d 05 00 00000001 0000");
    // Bad references.
    a3("string reference", "06 02");
    // 02 is index 1 in a string table that is still empty.
    a3("traits class name reference", "0a 13 02");
    a3("object reference", "0a 00");
    a3("array reference", "09 02");
    a3("date reference", "08 00");
    // 05 is binary 101: the object is in place and its traits are a reference, index 1, but none
    // have been read yet.
    a3("traits reference", "0a 05");
    // The member "a" refers to object 0, the very object still being read. Accepting it would make
    // a value that contains itself.
    a3("cycle", "0a 0b 01 0361 0a 00 01");
    a3("cycle through array", "09 03 01 09 00");
    // The body of an externalizable class has a layout of its own, so for an unknown class there
    // is no telling where it ends.
    a3("unknown externalizable", "0a 07 07 466f6f 00");
    a3("dynamic object without end", "0a 0b 01 0361 01");
    a3("small message cut", "0a 07 07 44534b 81");

    a0("empty", "");
    a0("unknown marker", "12");
    a0("movie clip marker", "04");
    a0("strict array length", "0a ffffffff 05");
    a0("long string length", "0c ffffffff 61");
    a0("string length", "02 ffff 61");
    a0("xml length", "0f ffffffff 3c");
    a0("reference", "07 0005");
    a0("self reference", "03 0001 61 07 0000 000009");
    a0("object without end", "03 0001 61 05");
    // An empty name must be followed by the end marker 09; here a null stands in its place.
    a0("empty key without end marker", "03 0000 05");
    a0("typed name cut", "10 ffff 61");
    a0("switch without value", "11");
    // The fault lies in the AMF 3 part, so its error has to pass through the AMF 0 decoder.
    a0("switch into bad AMF 3", "11 06 ffffffff");

    pk("version only", "0003");
    // The version is followed by a header count of 65535 and nothing else.
    pk("header count", "0003 ffff");
    pk("body count", "0003 0000 ffff 0000");
    pk("body without value", "0003 0000 0001 0001 41 0001 42 00000000");
    pk("header value cut", "0003 0001 0001 41 00 00000000 02 0005 61");
    // ffffffff is the length used when the writer does not know it, so the cut has to be noticed
    // from the value, an object whose members never end.
    pk("body value cut", "0003 0000 0001 0001 41 0001 42 ffffffff 11 0a 0b 01");
}

void TestAmfCodec::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    if (kind == 1) {
        const auto p = amf::decodePacket(bytes);
        QVERIFY(!p.ok());
        QVERIFY(!p.error().isEmpty());
        // The layers above the packet decoder have to report the failure too, not return an empty
        // reply or request.
        QVERIFY(!amf::decodeRemotingReply(bytes, 1).ok());
        QVERIFY(!amf::decodeIncomingRequest(bytes).ok());
        return;
    }
    const auto v = kind == 3 ? amf::decodeAmf3(bytes) : amf::decodeAmf0(bytes);
    // On a failure the message shows the value that was wrongly accepted; the condition keeps
    // value() from being called on a result that holds an error.
    QVERIFY2(!v.ok(), qPrintable(amf::toDebugString(v.ok() ? v.value() : amf::Value())));
    QVERIFY(v.error().startsWith(u"AMF decode error"));
}

void TestAmfCodec::nestingLimit()
{
    // The limit counts arrays, not the null inside the innermost: 128 levels pass and 129 do not.
    QVERIFY(amf::decodeAmf3(nestedArrays3(128)).ok());
    QVERIFY(!amf::decodeAmf3(nestedArrays3(129)).ok());
    QVERIFY(!amf::decodeAmf3(nestedArrays3(200000)).ok());  // fails early, no deep recursion
    QVERIFY(amf::decodeAmf0(nestedArrays0(128)).ok());
    QVERIFY(!amf::decodeAmf0(nestedArrays0(129)).ok());
    QVERIFY(!amf::decodeAmf0(nestedArrays0(200000)).ok());
    // The AMF 0 and AMF 3 levels share one budget.
    QVERIFY(amf::decodeAmf0(nestedArrays0(60).chopped(1) + QByteArray(1, '\x11') + nestedArrays3(60)).ok());
    // chopped(1) removes the inner null so that the switch marker 11 and an AMF 3 value can take
    // its place. 60 + 60 levels stay under 128, while 100 + 100 exceed it, although each half
    // alone would pass.
    QVERIFY(!amf::decodeAmf0(nestedArrays0(100).chopped(1) + QByteArray(1, '\x11') + nestedArrays3(100)).ok());
    amf::DecodeOptions shallow;
    shallow.maxDepth = 4;
    QVERIFY(amf::decodeAmf3(nestedArrays3(4), nullptr, shallow).ok());
    QVERIFY(!amf::decodeAmf3(nestedArrays3(5), nullptr, shallow).ok());
}

void TestAmfCodec::modelStaysInProportionToTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("amf0");
    QTest::addColumn<bool>("refused");

    // A byte each on the wire, a 32-byte value each in the model.
    const int n = 1'000'000;
    // Writes the count in the four-byte form whatever its size. For 1000000 the header number is
    // 2000001, giving 80 bd 84 81.
    auto amf3List = [](int count, const QByteArray& elements) {
        QByteArray b("\x09");
        const quint32 h = (quint32(count) << 1) | 1;
        b += char(0x80 | ((h >> 22) & 0x7F));
        b += char(0x80 | ((h >> 15) & 0x7F));
        b += char(0x80 | ((h >> 8) & 0x7F));
        b += char(h & 0xFF);
        b += '\x01';  // no named entries
        return b + elements;
    };
    QTest::newRow("AMF 3 list of nulls") << amf3List(n, QByteArray(n, '\x01')) << false << true;
    QByteArray strict("\x0A\x00\x0F\x42\x40", 5);  // 1 000 000 elements
    strict += QByteArray(n, '\x05');
    QTest::newRow("AMF 0 list of nulls") << strict << true << true;
    // Three bytes each: an anonymous object by its traits' reference.
    QTest::newRow("AMF 3 list of empty objects")
        << amf3List(n / 3, QByteArray("\x0A\x0B\x01\x01", 4) + QByteArray("\x0A\x01\x01", 3).repeated(n / 3 - 1))
        << false << true;
    // What answers are made of: texts, each new.
    QByteArray texts;
    // The numbers have seven digits throughout, matching the header 0F (7 * 2 + 1), and none
    // repeats. At nine bytes an element, the model stays within the default bound.
    for (int i = 0; i < 20000; ++i)
        texts += "\x06\x0F" + QByteArray::number(1000000 + i);
    QTest::newRow("AMF 3 list of texts") << amf3List(20000, texts) << false << false;
}

void TestAmfCodec::modelStaysInProportionToTheBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, amf0);
    QFETCH(bool, refused);
    const amf::Result<amf::Value> v = amf0 ? amf::decodeAmf0(bytes) : amf::decodeAmf3(bytes);
    QCOMPARE(!v.ok(), refused);
    if (refused)
        QVERIFY2(v.error().contains(u"more memory than an answer may"), qPrintable(v.error()));
    // The same bytes with room enough for their model: the bound, not the bytes, refused them.
    amf::DecodeOptions roomy;
    // 64 bytes of model for each byte on the wire. The AMF 3 list of nulls has 1000006 bytes, so
    // it may take about 64 million against the 32 million its values need.
    roomy.maxModelBytes = qint64(64) * bytes.size();
    QVERIFY((amf0 ? amf::decodeAmf0(bytes, nullptr, roomy) : amf::decodeAmf3(bytes, nullptr, roomy)).ok());
}

void TestAmfCodec::truncatedFixtures_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f :
         {"amfphp/check_ok.response.amf", "amfphp/fault_exception.response.amf", "zend/rooms.response.amf",
          "zend/schedule_mixed.response.amf", "pyamf/schedule_arraycollection.response.amf",
          "pyamf/fault_exception.response.amf", "pyamf-encoded/schedule_dsk.response.amf",
          "pyamf/createcard_true.request.amf", "flex-client-captures/referenceAmf0Request.bin",
          "flex-client-captures/credentialsheaderAmf0.bin", "flex-client-captures/dateAmf3Request.bin"})
        QTest::newRow(f) << QString::fromUtf8(f);
}

// Every strict prefix of a real packet is an error, never a crash and never a partial success.
void TestAmfCodec::truncatedFixtures()
{
    QFETCH(QString, file);
    const QByteArray bytes = readFixture(file);
    // The whole file has to decode first; otherwise failing prefixes would prove nothing.
    QVERIFY(amf::decodePacket(bytes).ok());
    // Starts at the empty packet and stops one byte short of the whole file.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const QByteArrayView cut(bytes.constData(), n);
        const auto p = amf::decodePacket(cut);
        if (p.ok())
            QFAIL(qPrintable(QStringLiteral("prefix of %1 bytes decoded").arg(n)));
    }
}

void TestAmfCodec::damagedFixtures_data()
{
    // The same files serve both tests, so a file added to the list above is also damaged here.
    truncatedFixtures_data();
}

// Random damage: whatever decodes must re-encode and decode again; nothing may crash.
void TestAmfCodec::damagedFixtures()
{
    QFETCH(QString, file);
    const QByteArray original = readFixture(file);
    // Seeded from the file name, not from the clock, so each file has its own sequence and a
    // failure can be repeated.
    QRandomGenerator rng(qHash(file));
    int decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray b = original;
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            // The cut below keeps at least one byte (at + 1), so the size passed to bounded() is
            // never zero, even after several edits.
            const qsizetype at = qsizetype(rng.bounded(quint32(b.size())));
            switch (rng.bounded(4)) {
            case 0: b[at] = char(rng.bounded(256)); break;
            // FF where a length or count is read makes it very large. The other edits change,
            // insert or cut bytes, and an insertion shifts everything after it.
            case 1: b[at] = char(0xFF); break;
            case 2: b.insert(at, char(rng.bounded(256))); break;
            default: b.truncate(at + 1); break;
            }
        }
        const auto p = amf::decodePacket(b);
        // The results are dropped on purpose: damaged input may be accepted or refused here, as
        // long as the call returns.
        amf::decodeRemotingReply(b, 1);
        amf::decodeIncomingRequest(b);
        if (!p.ok())
            continue;
        ++decoded;
        const auto again = amf::decodePacket(amf::encodePacket(p.value()));
        QVERIFY2(again.ok(), qPrintable(again.error()));
        // Only the number of bodies is compared, not their contents.
        QCOMPARE(again->bodies.size(), p->bodies.size());
    }
    // Without a single decoded round the check of re-encoding would have been skipped each time
    // and the test would pass without testing it.
    QVERIFY(decoded > 0);
}

void TestAmfCodec::objectModel()
{
    // Typed objects take new members as sealed ones, in order; set() replaces by name.
    amf::Object o(QStringLiteral("OrvantaMobileDoctorService_WPlace"));
    o.set(QStringLiteral("workplace_id"), "11")
        .set(QStringLiteral("workplace_name"), "Крісло")
        .set(QStringLiteral("workplace_id"), "12");
    QVERIFY(!o.isDynamic());
    // Three calls but two members, as the third set() replaced the first value and kept its
    // position.
    QCOMPARE(o.size(), 2);
    QCOMPARE(o.nameAt(0), QStringLiteral("workplace_id"));
    QCOMPARE(o.value(u"workplace_id"), amf::Value("12"));
    QVERIFY(o.value(u"missing").isUndefined());
    QVERIFY(!o.contains(u"missing"));

    // Copies never share a later change of the traits.
    amf::Object copy = o;
    copy.set(QStringLiteral("workplace_number"), "3");
    // The copy gained a third name while the original still has two, so shared traits must be
    // separated before they are changed.
    QCOMPARE(o.traits().sealedNames.size(), size_t(2));
    QCOMPARE(copy.traits().sealedNames.size(), size_t(3));
    QCOMPARE(copy.valueAt(2), amf::Value("3"));

    // Anonymous objects are dynamic; lookup goes through sealed then dynamic members.
    amf::Object a;
    a.set(QStringLiteral("DSId"), "nil");
    QVERIFY(a.isDynamic() && a.isAnonymous());
    QCOMPARE(a.dynamicMembers().size(), size_t(1));
    amf::Object b;
    QVERIFY(b.dynamicMembers().empty());  // the shared anonymous traits were not touched

    // Value lookups chain and fall back to undefined.
    const amf::Value v = amf::Array{amf::Value(o), 5};
    QCOMPARE(v[0][u"workplace_name"].asString(), QStringLiteral("Крісло"));
    // The list has two elements, so v[7] is undefined, and looking further into undefined gives
    // undefined again without a check at each step.
    QVERIFY(v[7][u"x"][3].isUndefined());
    QCOMPARE(v[1].toInteger(), 5);
    // The fraction is cut off, not rounded, and NaN gives 0.
    QCOMPARE(amf::Value(2.9).toInteger(), 2);
    QCOMPARE(amf::Value(std::nan("")).toInteger(), 0);
    QCOMPARE(amf::Value(7).toDouble(), 7.0);
    // An integer and a double differ even when the numbers are equal. That lets the tables above
    // tell 1203 from 1203.0.
    QVERIFY(amf::Value(1) != amf::Value(1.0));

    // Decoded objects of one class share their traits (the record layer resolves names once).
    amf::Array rows{typed("R", {{"a", 1}}), typed("R", {{"a", 2}})};
    const auto back = amf::decodeAmf3(amf::encodeAmf3(rows));
    QVERIFY(back.ok());
    // Compares the shared traits themselves, not their contents: the second object came by a
    // traits reference and must not get a copy of its own.
    QCOMPARE(back.value()[0].asObject()->sharedTraits(), back.value()[1].asObject()->sharedTraits());

    QCOMPARE(amf::toJson(amf::Value(90503.0)), QJsonValue(90503));
    QCOMPARE(amf::toJson(amf::Value(0.5)), QJsonValue(0.5));
    QCOMPARE(amf::toJson(typed("A", {{"x", nullptr}})).toObject().value(u"$alias").toString(), QStringLiteral("A"));
}

// Names resolved per class must follow the class of each object: other member orders, dynamic
// members, members missing, and classes alternating.
void TestAmfCodec::memberIndex()
{
    // This object has the class name of the other rows but only a dynamic b, so the class name
    // alone cannot decide where a member is found.
    amf::Object dyn(QStringLiteral("Row"));
    dyn.setDynamic(true);
    dyn.addDynamic(QStringLiteral("b"), "dynamic b");
    const amf::Array rows{typed("Row", {{"a", 1}, {"b", 2}}), typed("Row", {{"b", 3}, {"a", 4}}), dyn,
                          typed("Row", {{"a", 5}, {"b", 6}}), anon({{"c", 7}})};
    const auto decoded = amf::decodeAmf3(amf::encodeAmf3(rows));
    QVERIFY(decoded.ok());
    // The numbers passed to get() and find() are positions in this list: 0 is a, 1 is b, 2 is c.
    const amf::MemberIndex index({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QCOMPARE(index.size(), 3);
    // Points into the decoded result, which therefore has to outlive the list and the rows taken
    // from it.
    const amf::Array& list = *decoded.value().asArray();
    auto row = [&](int i) { return list.at(i).asObject(); };
    QCOMPARE(index.get(*row(0), 0), amf::Value(1));
    QCOMPARE(index.get(*row(0), 1), amf::Value(2));
    QVERIFY(index.get(*row(0), 2).isUndefined());
    // This row lists b before a, so a position remembered from row 0 would return 3 here and not
    // 4.
    QCOMPARE(index.get(*row(1), 0), amf::Value(4));
    QCOMPARE(index.get(*row(1), 1), amf::Value(3));
    // find() tells that a member is missing, where get() returns undefined.
    QVERIFY(!index.find(*row(2), 0));
    QCOMPARE(index.get(*row(2), 1), amf::Value("dynamic b"));
    QCOMPARE(index.get(*row(3), 1), amf::Value(6));
    QCOMPARE(index.get(*row(4), 2), amf::Value(7));
    // Back to the first row after four others, so that a lookup left over from another class would
    // show.
    QCOMPARE(index.get(*row(0), 1), amf::Value(2));
    // Position 3 lies past the three names and has to count as not found.
    QVERIFY(!index.find(*row(0), 3));
}

// Runs with an event loop but no graphical application, so the test needs no display.
QTEST_GUILESS_MAIN(TestAmfCodec)
#include "tst_amfcodec.moc"
