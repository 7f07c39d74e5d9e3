// The captured answers of three gateways decode to exactly what the manifest expects, through the
// channel's own reading; our requests have the shape of the captured ones.

#include "OutcomeDifference.h"
#include "RemotingTestUtil.h"

#include "services/amf/AmfPacket.h"
#include "services/remoting/RecordMapping.h"
#include "services/remoting/RemotingAnswer.h"
#include "services/remoting/ServiceCatalog.h"
#include "valueObjects/Records.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

using namespace orvanta;
using namespace remotingtest;

namespace {

// Drops the first character of the response target and reads the rest as a number, so "/2" gives
// 2. Text that holds no number, or a missing member, gives 0.
int responseIndexOf(const QJsonObject& entry)
{
    return entry.value(u"response_target").toString().mid(1).toInt();
}

// A missing message reads as an empty object, so an entry without one gives an empty string rather
// than an error.
QString correlationOf(const QJsonObject& entry)
{
    return entry.value(u"message").toObject().value(u"correlationId").toString();
}

// Builds the argument list that encodeRequest takes from the entry's JSON. An entry without
// arguments gives an empty list.
QVariantList argumentsOf(const QJsonObject& entry)
{
    QVariantList args;
    for (const QJsonValue& a : entry.value(u"arguments").toArray()) {
        QVariant v;
        QString error;
        // An unreadable argument only warns and is still appended below, so the arguments after it
        // keep their positions. The comparison with the captured request then shows the
        // difference.
        if (!argumentFromJson(a, &v, &error))
            qWarning("argument not readable: %s", qPrintable(error));
        args.append(v);
    }
    return args;
}

// Unwraps the one message of a packet: a single body whose value is an array of exactly one
// object. Any other shape gives nullptr, which the callers check. The callers keep the packet in a
// named variable for as long as they use the pointer.
const amf::Object* remotingMessageOf(const amf::Packet& p)
{
    if (p.bodies.size() != 1)
        return nullptr;
    const amf::Array* a = p.bodies.front().value.asArray();
    if (!a || a->dense.size() != 1)
        return nullptr;
    return a->dense.front().asObject();
}

// A set, so that two objects with the same members in another order compare equal.
QSet<QString> memberNames(const amf::Object& o)
{
    QSet<QString> names;
    for (qsizetype i = 0; i < o.size(); ++i)
        names.insert(o.nameAt(i));
    return names;
}

// Equal values, objects compared by class, traits flags and members by name (gateways order
// sealed members differently).
QString valueDifference(const amf::Value& got, const amf::Value& want, const QString& path)
{
    // The types are compared first, so that when got is an object or an array, want is one too and
    // its pointer can be used below without a check of its own.
    if (got.type() != want.type())
        return path + QStringLiteral(": %1, want %2").arg(amf::toDebugString(got), amf::toDebugString(want));
    if (const amf::Object* g = got.asObject()) {
        const amf::Object* w = want.asObject();
        if (g->className() != w->className() || g->isDynamic() != w->isDynamic())
            return path
                + QStringLiteral(": class %1 (dynamic %2), want %3 (dynamic %4)")
                      .arg(g->className())
                      .arg(g->isDynamic())
                      .arg(w->className())
                      .arg(w->isDynamic());
        // Must come before the loop over the members: once the name sets are equal, each name
        // looked up in w is known to exist there.
        if (memberNames(*g) != memberNames(*w))
            return path
                + QStringLiteral(": members differ: %1 / %2")
                      .arg(QStringList(memberNames(*g).values()).join(u','),
                           QStringList(memberNames(*w).values()).join(u','));
        // Walks got's order and looks each member up by name in want. The path grows on the way
        // down, so a difference in the member "id" of the first body argument is reported as
        // "body[0].id". The first difference ends the search.
        for (qsizetype i = 0; i < g->size(); ++i) {
            const QString d = valueDifference(g->valueAt(i), w->value(g->nameAt(i)), path + u'.' + g->nameAt(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (const amf::Array* g = got.asArray()) {
        const amf::Array* w = want.asArray();
        // Only dense arrays can match here. An associative part on either side counts as a
        // difference, even if both sides have the same one.
        if (g->dense.size() != w->dense.size() || !w->associative.empty() || !g->associative.empty())
            return path + QStringLiteral(": array shapes differ");
        for (size_t i = 0; i < g->dense.size(); ++i) {
            const QString d = valueDifference(g->dense[i], w->dense[i], path + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    // What is neither an object nor an array is left to the value's own equality. An empty string
    // means no difference, here as in the branches above.
    return got == want ? QString()
                       : path + QStringLiteral(": %1, want %2").arg(amf::toDebugString(got), amf::toDebugString(want));
}

}  // namespace

// Most rows come from the manifest: each X_data slot fills the table from which Qt Test feeds the
// slot X, one run per row. Answers go from captured bytes through decodeAnswer and are compared as
// JSON or as outcomes. Requests go the other way: encodeRequest makes the bytes, which are decoded
// again and compared with a captured packet member by member.
class RemotingFixturesTest : public QObject {
    Q_OBJECT

private slots:
    void answersDecodeAsExpected_data();
    void answersDecodeAsExpected();
    void listAnswersReadDirectlyAsGenerically_data();
    void listAnswersReadDirectlyAsGenerically();
    void jsonKeepsAliasFirstAndTableOrder_data();
    void jsonKeepsAliasFirstAndTableOrder();
    void requestsMatchCapturedRequests_data();
    void requestsMatchCapturedRequests();
    void requestCarriesTheClientMessageMembers_data();
    void requestCarriesTheClientMessageMembers();
};

void RemotingFixturesTest::answersDecodeAsExpected_data()
{
    QTest::addColumn<QJsonObject>("entry");
    // The trailing slash matters: folder and file name are joined as they stand, and "zend/" +
    // "rooms.response.amf" must equal the name the manifest lists.
    const QStringList folders{QStringLiteral("amfphp/"), QStringLiteral("zend/"), QStringLiteral("pyamf/"),
                              QStringLiteral("pyamf-encoded/")};
    QSet<QString> listed;
    // Rows are made for all manifest entries, while their names are gathered for the check against
    // the folders below.
    for (const QJsonValue& e : manifest().value(u"entries").toArray()) {
        const QString file = e.toObject().value(u"file").toString();
        listed.insert(file);
        QTest::newRow(qPrintable(file)) << e.toObject();
    }
    // Every response file of those folders has its entry: none is skipped silently.
    for (const QString& folder : folders) {
        const QStringList files = QDir(fixturePath(folder)).entryList({QStringLiteral("*.response.amf")}, QDir::Files);
        // An empty or missing folder would give the inner loop nothing to check and pass
        // unnoticed, so it fails here.
        QVERIFY2(!files.isEmpty(), qPrintable(folder));
        for (const QString& f : files)
            QVERIFY2(listed.contains(folder + f), qPrintable(folder + f + QStringLiteral(" has no manifest entry")));
    }
}

// Decodes one captured answer and follows one of four expectations: a fault, a result in a file of
// its own, a result changed by the declared type, or a result given in the entry itself.
void RemotingFixturesTest::answersDecodeAsExpected()
{
    QFETCH(QJsonObject, entry);
    const QByteArray bytes = readFixture(entry.value(u"file").toString());
    const QString service = entry.value(u"service").toString();
    const QString operation = entry.value(u"operation").toString();
    const ResultType declared = declaredResultType(service, operation);
    const QJsonObject expected = entry.value(u"expected").toObject();

    // The response index and the correlation id come from the entry, because the capture answers a
    // call made earlier and not one made by this test.
    const CallOutcome outcome = decodeAnswer(bytes, responseIndexOf(entry), correlationOf(entry), declared);

    if (expected.contains(u"fault")) {
        QVERIFY2(outcome.isFault, toJsonText(outcome.value).constData());
        QVERIFY2(outcome.envelopeRead, qPrintable(outcome.fault.faultDetail));
        // The text is compared first because a mismatch then prints both faults. The comparison of
        // the faults themselves follows.
        QCOMPARE(faultToJsonText(outcome.fault), faultToJsonText(expectedFault(expected)));
        QVERIFY(outcome.fault == expectedFault(expected));
        return;
    }
    QVERIFY2(!outcome.isFault, qPrintable(QString::fromUtf8(faultToJsonText(outcome.fault))));

    QJsonValue want;
    if (expected.contains(u"result_file")) {
        want = parseJson(readFixture(expected.value(u"result_file").toString()));
        // The count in the manifest guards the result file: a file that is not an array has size 0
        // here and fails against any other count.
        QCOMPARE(want.toArray().size(), expected.value(u"count").toInt());
    } else if (expected.contains(u"result_as_declared")) {
        // The declared type changes the value here, so both forms are checked: the converted one
        // against result_as_declared, and the untyped one, from a second decoding of the same
        // bytes, against result.
        want = expected.value(u"result_as_declared");
        // The value itself, before the declared conversion, is what the gateway sent.
        const CallOutcome raw =
            decodeAnswer(bytes, responseIndexOf(entry), correlationOf(entry), ResultType::untyped());
        QVERIFY(!raw.isFault);
        QCOMPARE(jsonOf(raw.value), expected.value(u"result"));
        // The JSON comparison further down does not look at the C++ type, so the conversion to a
        // string is checked here.
        QCOMPARE(outcome.value.metaType(), QMetaType::fromType<QString>());
    } else {
        want = expected.value(u"result");
    }
    const QJsonValue got = jsonOf(outcome.value);
    const QString difference = firstDifference(got, want);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A declared list arrives as our list of records of the declared kind.
    if (declared.shape == ResultType::Shape::List) {
        // JSON text says nothing of the types behind it, so they are checked separately. The kinds
        // are compared by address: each record must refer to the very RecordKind object that the
        // declaration names.
        QCOMPARE(outcome.value.metaType(), QMetaType::fromType<ListPtr>());
        for (const QVariant& item : outcome.value.value<ListPtr>()->items)
            QCOMPARE(&item.value<RecordPtr>()->kind(), declared.kind);
    }
}

void RemotingFixturesTest::listAnswersReadDirectlyAsGenerically_data()
{
    QTest::addColumn<QJsonObject>("entry");
    for (const QJsonValue& e : manifest().value(u"entries").toArray()) {
        const QJsonObject entry = e.toObject();
        const ResultType declared =
            declaredResultType(entry.value(u"service").toString(), entry.value(u"operation").toString());
        // Only operations declared to return a list have two ways of reading, so the others get no
        // row.
        if (declared.shape == ResultType::Shape::List)
            QTest::newRow(qPrintable(entry.value(u"file").toString())) << entry;
    }
}

// Decodes the same bytes twice, once with the direct list reading and once with the generic one.
// The generic outcome is the reference for the value or fault, and it also tells whether a direct
// reading is to be expected at all.
void RemotingFixturesTest::listAnswersReadDirectlyAsGenerically()
{
    QFETCH(QJsonObject, entry);
    const QByteArray bytes = readFixture(entry.value(u"file").toString());
    const ResultType declared =
        declaredResultType(entry.value(u"service").toString(), entry.value(u"operation").toString());
    // Filled in by decodeAnswer. Equal outcomes alone would not show which way was taken, so the
    // flag is compared as well.
    bool direct = false;
    const CallOutcome got =
        decodeAnswer(bytes, responseIndexOf(entry), correlationOf(entry), declared, ListReading::Direct, &direct);
    const CallOutcome want =
        decodeAnswer(bytes, responseIndexOf(entry), correlationOf(entry), declared, ListReading::Generic);
    const QString difference = outcomeDifference(got, want);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Every list answer is read directly but a fault and a list wrapped in an ArrayCollection.
    QCOMPARE(direct, !want.isFault && !entry.value(u"file").toString().contains(u"arraycollection"));
}

void RemotingFixturesTest::jsonKeepsAliasFirstAndTableOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("rooms with workplaces") << QStringLiteral("pyamf/rooms.response.amf");
    QTest::newRow("schedule, sealed members alphabetical on the wire")
        << QStringLiteral("pyamf/schedule_mixed.response.amf");
    QTest::newRow("sign-in result") << QStringLiteral("zend/check_ok.response.amf");
}

// Checks the JSON text itself, byte by byte, because a parsed object would no longer show the
// order in which its keys were written.
void RemotingFixturesTest::jsonKeepsAliasFirstAndTableOrder()
{
    QFETCH(QString, file);
    const QJsonObject entry = manifestEntry(file);
    const CallOutcome outcome =
        decodeAnswer(readFixture(file), responseIndexOf(entry), correlationOf(entry),
                     declaredResultType(entry.value(u"service").toString(), entry.value(u"operation").toString()));
    QVERIFY(!outcome.isFault);

    // Each record's text, read in order, names "$alias" and then exactly its fields in table order.
    QList<RecordPtr> records;
    // An answer may be one record or a list of them. Both are brought into one list, so that the
    // check below is written once.
    if (outcome.value.metaType() == QMetaType::fromType<RecordPtr>()) {
        records.append(outcome.value.value<RecordPtr>());
    } else {
        for (const QVariant& v : outcome.value.value<ListPtr>()->items)
            records.append(v.value<RecordPtr>());
    }
    // Without this an empty list would pass, since the loop below would never run.
    QVERIFY(!records.isEmpty());
    for (const RecordPtr& r : records) {
        const QByteArray text = toJsonText(QVariant::fromValue(r));
        QByteArray prefix = "{\"$alias\":\"" + r->alias().toUtf8() + "\"";
        QVERIFY2(text.startsWith(prefix), text.constData());
        // at is the position up to which the text is accounted for. With the text
        // {"$alias":"A","id":7} the prefix takes 13 characters, the key ,"id": takes 6 and the
        // value 1, so at ends at 20, where only the closing brace is left.
        qsizetype at = prefix.size();
        for (const FieldSpec& f : r->kind().fields()) {
            // The comma belongs to the key, since at least "$alias" stands before each field.
            const QByteArray key = ",\"" + f.name.toUtf8() + "\":";
            QVERIFY2(text.mid(at, key.size()) == key, qPrintable(f.name + u' ' + QString::fromUtf8(text.mid(at, 40))));
            // Skip the value: the next top-level key of this record starts after it.
            at += key.size() + toJsonText(r->value(r->kind().indexOf(f.name))).size();
        }
        // Only the closing brace may remain, so a field beyond the table fails here.
        QCOMPARE(text.mid(at), QByteArray("}"));
    }
}

void RemotingFixturesTest::requestsMatchCapturedRequests_data()
{
    QTest::addColumn<QJsonObject>("entry");
    for (const QJsonValue& e : manifest().value(u"entries").toArray()) {
        // Not all entries need a captured request. Those without a file name in "request" get no
        // row.
        if (e.toObject().value(u"request").isString())
            QTest::newRow(qPrintable(e.toObject().value(u"request").toString())) << e.toObject();
    }
}

// Encodes the same call as the captured one and decodes both packets with the same decoder. Values
// are compared rather than bytes, which leaves the order of members free.
void RemotingFixturesTest::requestsMatchCapturedRequests()
{
    QFETCH(QJsonObject, entry);
    const amf::Result<amf::Packet> captured = amf::decodePacket(readFixture(entry.value(u"request").toString()));
    QVERIFY2(captured.ok(), qPrintable(captured.error()));
    // Our request is encoded with the captured call's index, so that the response targets of the
    // two bodies can be compared for equality.
    const int n = responseIndexOf(entry);
    const amf::EncodedCall ours = encodeRequest(entry.value(u"service").toString(),
                                                entry.value(u"operation").toString(), argumentsOf(entry), n, QString());
    QCOMPARE(ours.responseIndex, n);
    const amf::Result<amf::Packet> mine = amf::decodePacket(ours.bytes);
    QVERIFY2(mine.ok(), qPrintable(mine.error()));

    QCOMPARE(mine->version, captured->version);
    QCOMPARE(mine->headers.size(), captured->headers.size());
    // Checked before the lines below index into our bodies.
    QCOMPARE(mine->bodies.size(), size_t(1));
    QCOMPARE(mine->bodies[0].target, captured->bodies[0].target);
    QCOMPARE(mine->bodies[0].response, captured->bodies[0].response);
    QCOMPARE(mine->bodies[0].encoding, captured->bodies[0].encoding);

    const amf::Object* want = remotingMessageOf(*captured);
    const amf::Object* got = remotingMessageOf(*mine);
    QVERIFY(want && got);
    QCOMPARE(got->className(), want->className());
    QCOMPARE(got->isDynamic(), want->isDynamic());
    // Equal name sets come first, so the loop over our members covers the captured ones too and
    // each lookup in want finds its member.
    QCOMPARE(memberNames(*got), memberNames(*want));
    for (qsizetype i = 0; i < got->size(); ++i) {
        const QString name = got->nameAt(i);
        // The id is not expected to equal the captured one. Its form and its match with the id
        // that encodeRequest reports are checked after the loop.
        if (name == u"messageId")
            continue;
        const QString d = valueDifference(got->valueAt(i), want->value(name), name);
        QVERIFY2(d.isEmpty(), qPrintable(d));
    }
    // Anchored at both ends and upper case only: an id in lower case or with text around it fails.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QVERIFY(uuid.match(got->value(u"messageId").asString()).hasMatch());
    QCOMPARE(got->value(u"messageId").asString(), ours.messageId);

    // Our records go out sealed under their alias with every field, in table order.
    for (const amf::Value& arg : got->value(u"body").asArray()->dense) {
        const amf::Object* record = arg.asObject();
        // Arguments that are plain values have no class or field table to check.
        if (!record)
            continue;
        const RecordKind* kind = AliasRegistry::lookup(record->className());
        QVERIFY(kind);
        QCOMPARE(record->isDynamic(), false);
        // The sizes must agree before the loop, which uses one index for both lists. Unlike the
        // name sets above, the loop compares position by position, so a changed order fails.
        QCOMPARE(int(record->traits().sealedNames.size()), kind->fieldCount());
        for (int f = 0; f < kind->fieldCount(); ++f)
            QCOMPARE(record->traits().sealedNames[size_t(f)], kind->fields()[size_t(f)].name);
    }
}

void RemotingFixturesTest::requestCarriesTheClientMessageMembers_data()
{
    QTest::addColumn<QString>("capture");
    const QStringList files = QDir(fixturePath(QStringLiteral("flex-client-captures")))
                                  .entryList({QStringLiteral("*Amf3Request.bin")}, QDir::Files);
    for (const QString& f : files) {
        // That capture has no message object to unwrap, so remotingMessageOf would give nothing to
        // compare.
        if (f != u"byteArrayAmf3Request.bin")  // a Service.method call, no message
            QTest::newRow(qPrintable(f)) << QStringLiteral("flex-client-captures/") + f;
    }
}

// The captured calls are not ours, so the message is compared by class, member names and value
// types, not by its content. Only the DSId header, the version and the body's target must be equal
// in value.
void RemotingFixturesTest::requestCarriesTheClientMessageMembers()
{
    QFETCH(QString, capture);
    const amf::Result<amf::Packet> captured = amf::decodePacket(readFixture(capture));
    QVERIFY2(captured.ok(), qPrintable(captured.error()));
    const amf::Object* want = remotingMessageOf(*captured);
    QVERIFY(want);

    // Any call would do, since neither the operation nor the body is compared. The arguments are
    // left empty.
    const amf::EncodedCall ours =
        encodeRequest(QStringLiteral("OrvantaMobileDoctorService"), QStringLiteral("getRooms"), {}, 2, QString());
    const amf::Result<amf::Packet> mine = amf::decodePacket(ours.bytes);
    const amf::Object* got = remotingMessageOf(*mine);
    QVERIFY(got);
    QCOMPARE(got->className(), want->className());
    QCOMPARE(got->isDynamic(), want->isDynamic());
    QCOMPARE(memberNames(*got), memberNames(*want));
    QCOMPARE(memberNames(*got->value(u"headers").asObject()), memberNames(*want->value(u"headers").asObject()));
    QCOMPARE(got->value(u"headers")[u"DSId"], want->value(u"headers")[u"DSId"]);
    // These three are compared by type alone, so a value that differs from the capture is accepted
    // but another AMF type is not.
    QCOMPARE(got->value(u"timestamp").type(), want->value(u"timestamp").type());
    QCOMPARE(got->value(u"timeToLive").type(), want->value(u"timeToLive").type());
    QCOMPARE(got->value(u"clientId").type(), want->value(u"clientId").type());
    QCOMPARE(mine->version, captured->version);
    QCOMPARE(mine->bodies.front().target, captured->bodies.front().target);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(RemotingFixturesTest)
#include "tst_remotingfixtures.moc"
