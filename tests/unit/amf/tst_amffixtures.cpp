// The codec against real gateway traffic: every response and request fixture, checked against the
// facts the manifest records about it, and our own request compared with the captured ones.
#include "AmfTestUtil.h"

#include "AmfCodec.h"
#include "AmfJson.h"
#include "AmfPacket.h"
#include "AmfRemoting.h"

#include <QDirIterator>

#include <QSet>
#include <QtEndian>
#include <functional>

using namespace amftest;

namespace {

// A manifest without an "entries" array gives an empty list here rather than an error, and the
// data functions built on it would then add no rows.
QJsonArray entries()
{
    return manifest().value(u"entries").toArray();
}

// Finds the manifest entry that names the file either as its response or as its request; the first
// match wins. An unknown name gives an empty object, whose response_target then parses to index 0.
QJsonObject entryFor(const QString& file)
{
    for (const QJsonValue& e : entries()) {
        if (e[u"file"].toString() == file || e[u"request"].toString() == file)
            return e.toObject();
    }
    return {};
}

// The traits of every object in wire (depth-first) order, first occurrence of each definition.
void collectTraits(const amf::Value& v, QJsonArray& out, QSet<QString>& seen)
{
    // The object is recorded before its members are visited, so a parent's traits come ahead of
    // those of its children, as they do in the stream. Scalars match neither branch and end the
    // recursion.
    if (const amf::Object* o = v.asObject()) {
        const amf::Traits& t = o->traits();
        QJsonArray names;
        for (const QString& n : t.sealedNames)
            names.append(n);
        // Class name, dynamic flag and sealed names together identify a definition. Two anonymous
        // objects with different sealed names therefore count as two definitions, while a thousand
        // records of one class yield a single entry.
        const QString key = t.className + u'|' + QString::number(t.dynamic) + u'|' + QString::fromUtf8(jsonText(names));
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(QJsonObject{{QStringLiteral("class"), t.className},
                                   {QStringLiteral("dynamic"), t.dynamic},
                                   {QStringLiteral("externalizable"), false},
                                   {QStringLiteral("sealed_members"), names}});
        }
        for (qsizetype i = 0; i < o->size(); ++i)
            collectTraits(o->valueAt(i), out, seen);
    } else if (const amf::Array* a = v.asArray()) {
        // AMF 3 writes the associative part of an array before the dense part, so visiting them
        // the other way round would change the order of first occurrences.
        for (const auto& [k, e] : a->associative)
            collectTraits(e, out, seen);
        for (const amf::Value& e : a->dense)
            collectTraits(e, out, seen);
    }
}

// A decoded record against the manifest's converted one, wherever the conversion is the identity:
// texts that travelled as texts, integers as integers, null / undefined as "no value". Members whose
// wire type differs from the field's kind are the record layer's business and are skipped here.
void compareRecord(const amf::Value& got, const QJsonValue& wantValue, const QString& where)
{
    const QJsonObject want = wantValue.toObject();
    const amf::Object* o = got.asObject();
    QVERIFY2(o, qPrintable(where + QStringLiteral(": not an object: ") + amf::toDebugString(got)));
    // QCOMPARE and QVERIFY2 return only from this function when they fail. Callers that go on
    // looping have to ask QTest::currentTestFailed() themselves.
    QCOMPARE(o->className(), want.value(u"$alias").toString());
    // The manifest drives the loop, so a member that was decoded but is not listed there goes
    // unnoticed here; wireTypes() is the test that looks for extra members.
    for (auto it = want.begin(); it != want.end(); ++it) {
        if (it.key() == u"$alias")
            continue;
        const QString at = where + u'.' + it.key();
        const amf::Value& v = o->value(it.key());
        const QJsonValue w = it.value();
        if (v.isString() && w.isString()) {
            QVERIFY2(v.asString() == w.toString(), qPrintable(at));
        } else if (v.isInteger() && w.isDouble()) {
            // JSON has one number type, so an integer in the manifest also reports isDouble(); the
            // integer type is known only from the decoded side.
            QVERIFY2(v.toInteger() == w.toInteger(), qPrintable(at));
        } else if (v.isNullish()) {
            // A null on the wire may have been converted to null or, for a numeric field, to 0. A
            // non-empty text or a number such as 7 in the manifest fails.
            QVERIFY2(w.isNull() || (w.isDouble() && w.toInteger() == 0), qPrintable(at));
        } else if (v.isArray() && w.isArray()) {
            const amf::Array& a = *v.asArray();
            const QJsonArray wa = w.toArray();
            // The sizes have to agree before the loop, because it indexes the decoded array with
            // the manifest's length.
            QCOMPARE(a.size(), wa.size());
            for (qsizetype i = 0; i < wa.size(); ++i) {
                if (wa[i].isObject())
                    compareRecord(a.at(i), wa[i], at + u'[' + QString::number(i) + u']');
                else
                    QVERIFY2(amf::toJson(a.at(i)) == wa[i], qPrintable(at));
                // A failure in the nested call only left that call. Without this check the loop
                // would carry on and report follow-up failures for the remaining elements.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
}

// Decides which test looks at a result's contents: records() when true, responses() when false. An
// object needs "$alias", and a list is judged by its first element alone, so [{...}] is true while
// [1, 2] and [] are false and get compared as plain JSON.
bool isRecordResult(const QJsonValue& r)
{
    if (r.isObject())
        return r.toObject().contains(u"$alias");
    if (r.isArray())
        return !r.toArray().isEmpty() && r.toArray().first().isObject();
    return false;
}

QString messageClassFor(const QString& alias)
{
    // DSK is the short alias of the small acknowledge message. The decoder reports such a reply
    // under the full acknowledge class name, so the manifest's alias is mapped before the
    // comparison; other aliases pass through unchanged.
    if (alias == u"DSK")
        return QStringView(amf::MessageClass::Acknowledge).toString();
    return alias;
}

// The messageId of a fixture request, read with the server-side decoder.
QString requestMessageId(const QString& requestFile)
{
    auto req = amf::decodeIncomingRequest(readFixture(requestFile));
    // An undecodable request, or one with no call or several, gives an empty id. In responses()
    // that shows up as a mismatch with a non-empty correlationId.
    if (!req || req->calls.size() != 1)
        return {};
    return req->calls[0].messageId;
}

}  // namespace

// Qt Test runs the private slots in declaration order and calls the slot with the _data suffix
// first to build the rows. Each test slot then runs once per row and fetches its columns by name,
// so the addColumn() text and the QFETCH variable must match.
class TestAmfFixtures : public QObject {
    Q_OBJECT

private slots:
    void responses_data();
    void responses();
    void records_data();
    void records();
    void wireTypes_data();
    void wireTypes();
    void requests_data();
    void requests();
    void flexCaptures_data();
    void flexCaptures();
    void ourRequestEnvelopeMatchesCaptures();
    void everyFixtureFileIsCovered();
};

void TestAmfFixtures::responses_data()
{
    QTest::addColumn<QJsonObject>("entry");
    for (const QJsonValue& e : entries())
        QTest::newRow(qPrintable(e[u"file"].toString())) << e.toObject();
}

void TestAmfFixtures::responses()
{
    QFETCH(QJsonObject, entry);
    const QByteArray bytes = readFixture(entry[u"file"].toString());
    const QJsonObject env = entry[u"envelope"].toObject();
    const QJsonObject msgFacts = entry[u"message"].toObject();

    // Envelope.
    const auto packet = amf::decodePacket(bytes);
    QVERIFY2(packet.ok(), qPrintable(packet.error()));
    QCOMPARE(int(packet->version), env[u"packet_version"].toInt());
    QCOMPARE(qsizetype(packet->headers.size()), env[u"headers"].toArray().size());
    const QJsonArray bodies = env[u"bodies"].toArray();
    // The body count is compared before body 0 is read below.
    QCOMPARE(qsizetype(packet->bodies.size()), bodies.size());
    const QJsonObject body0 = bodies[0].toObject();
    QCOMPARE(packet->bodies[0].target, body0[u"target"].toString());
    QCOMPARE(packet->bodies[0].response, body0[u"response"].toString());
    // 0x11 is the AMF 0 marker that switches the value to AMF 3. Both sides are booleans, so the
    // check works in both directions: any other marker must have been decoded as something other
    // than Amf3.
    QCOMPARE(packet->bodies[0].encoding == amf::ObjectEncoding::Amf3, body0[u"value_marker"].toString() == u"0x11");

    // The call this answers: its messageId is what the answer must correlate to.
    const QString correlation = msgFacts[u"correlationId"].toString();
    // With a captured request the id is taken from that request, so the pair is tested as a real
    // exchange. When the request is null, the answer's own correlationId is all there is to match
    // against. Ids are compared in upper case because the two sides may differ in letter case.
    QString expectedId = correlation;
    if (!entry[u"request"].isNull()) {
        expectedId = requestMessageId(entry[u"request"].toString());
        QCOMPARE(expectedId.toUpper(), correlation.toUpper());
    }
    // The target is a slash and the call's index: "/2" loses its first character and becomes 2.
    // Text that is no number becomes 0, which the next check rejects.
    const int n = entry[u"response_target"].toString().mid(1).toInt();
    QVERIFY(n > 0);
    const auto reply = amf::decodeRemotingReply(bytes, n, expectedId);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QCOMPARE(reply->packetVersion, packet->version);
    QCOMPARE(reply->messageClass, messageClassFor(msgFacts[u"alias"].toString()));
    QCOMPARE(reply->correlationId.toUpper(), correlation.toUpper());
    QCOMPARE(reply->messageId.toUpper(), msgFacts[u"messageId"].toString().toUpper());
    QCOMPARE(reply->clientId.toUpper(), msgFacts[u"clientId"].toString().toUpper());
    QCOMPARE(reply->dsId, msgFacts[u"headers"].toObject().value(u"DSId").toString());
    QVERIFY(reply->appendToGatewayUrl.isEmpty());

    // A wrong messageId must not be taken for ours; nor an answer for another call.
    QVERIFY(!amf::decodeRemotingReply(bytes, n, u"00000000-0000-0000-0000-000000000000").ok());
    // The previous check pairs the right index with a wrong id; this one pairs the right id with a
    // wrong index, for example 1002 instead of 2. Together they show that both have to match.
    QVERIFY(!amf::decodeRemotingReply(bytes, n + 1000, expectedId).ok());

    // Message members: timestamp and timeToLive keep their wire types.
    const amf::Value& msg = reply->message;
    const QString tsType = msgFacts[u"timestamp_type"].toString();
    const amf::Value& ts = msg[u"timestamp"];
    // The manifest states which type the timestamp travelled as, and the type is checked along
    // with the value: a double must not arrive as text, nor the other way round.
    if (tsType == u"double") {
        QVERIFY(ts.isDouble());
        QCOMPARE(ts.toDouble(), msgFacts[u"timestamp"].toDouble());
    } else if (tsType == u"string") {
        QCOMPARE(ts.asString(), msgFacts[u"timestamp"].toString());
    } else if (tsType == u"null") {
        QVERIFY(ts.isNullish());
    } else {  // small message: a double of milliseconds
        QVERIFY(ts.isDouble());
        // ISODate drops the milliseconds, so the comparison is to the second. Qt ends a UTC time
        // with Z and the manifest's text has none, hence the appended letter: 0 ms gives
        // 1970-01-01T00:00:00Z and matches "1970-01-01T00:00:00".
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(ts.toDouble()), Qt::UTC).toString(Qt::ISODate),
                 msgFacts[u"timestamp"].toString() + u'Z');
    }
    const amf::Value& ttl = msg[u"timeToLive"];
    if (msgFacts[u"timeToLive_type"].toString() == u"integer") {
        QVERIFY(ttl.isInteger());
        QCOMPARE(ttl.toInteger(), msgFacts[u"timeToLive"].toInteger());
    } else {
        QVERIFY(ttl.isNullish());
    }

    // Traits met on the wire (externalizable wrappers do not survive as objects).
    QJsonArray wantTraits;
    bool rootExternal = false;
    const QJsonArray manifestTraits = entry[u"traits"].toArray();
    // Externalizable definitions are dropped from the expected list wherever they occur, but only
    // one in first place means that the message itself was externalizable.
    for (qsizetype i = 0; i < manifestTraits.size(); ++i) {
        if (manifestTraits[i][u"externalizable"].toBool())
            rootExternal = rootExternal || i == 0;
        else
            wantTraits.append(manifestTraits[i]);
    }
    QJsonArray gotTraits;
    QSet<QString> seen;
    if (rootExternal)
        seen.insert(QString());  // the small message's own synthesized traits are not on the wire
    // The manifest's remaining traits then begin with what lies inside the message, so collection
    // starts at its members and leaves out the message object. Otherwise the message is the first
    // expected entry.
    if (rootExternal) {
        for (qsizetype i = 0; i < msg.asObject()->size(); ++i)
            collectTraits(msg.asObject()->valueAt(i), gotTraits, seen);
    } else {
        collectTraits(msg, gotTraits, seen);
    }
    // Both lists are compared as text, so the order of the definitions and the order of the sealed
    // names within each one count too.
    if (packet->bodies[0].encoding == amf::ObjectEncoding::Amf3)  // AMF 0 objects carry no traits
        QCOMPARE(jsonText(gotTraits), jsonText(wantTraits));

    // Outcome.
    const QJsonObject expected = entry[u"expected"].toObject();
    if (expected.contains(u"fault")) {
        QVERIFY(reply->isFault);
        const QJsonObject f = expected[u"fault"].toObject();
        // The fault members are compared as JSON because they need not be texts; a numeric code
        // and a text code both compare with their own type kept.
        QCOMPARE(amf::toJson(reply->fault.faultCode), f[u"faultCode"]);
        QCOMPARE(amf::toJson(reply->fault.faultString), f[u"faultString"]);
        QCOMPARE(amf::toJson(reply->fault.faultDetail), f[u"faultDetail"]);
        QVERIFY(!reply->fault.codeText().isEmpty());
    } else {
        QVERIFY(!reply->isFault);
        // For a result kept in a separate file only the element count is checked here. Its
        // contents, like those of inline records, are left to records(), and only results without
        // records are compared in full below.
        if (expected.contains(u"result_file")) {
            QVERIFY(reply->result.isArray());
            QCOMPARE(reply->result.asArray()->size(), expected[u"count"].toInteger());
        } else if (!isRecordResult(expected[u"result"])) {
            QCOMPARE(jsonText(amf::toJson(reply->result)), jsonText(expected[u"result"]));
        }
    }
}

void TestAmfFixtures::records_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QJsonValue>("want");
    // Loaded once and shared by every entry that has a "result_file"; the name given in the entry
    // is not read. An entry with a different expected list would need its own load here.
    const QJsonValue schedule1000 =
        QJsonDocument::fromJson(readFixture(QStringLiteral("schedule_1000.expected.json"))).array();
    // Entries with a fault or a plain result get no row, since responses() already compares those
    // in full.
    for (const QJsonValue& e : entries()) {
        const QJsonObject expected = e[u"expected"].toObject();
        if (expected.contains(u"result_file"))
            QTest::newRow(qPrintable(e[u"file"].toString())) << e[u"file"].toString() << schedule1000;
        else if (isRecordResult(expected[u"result"]))
            QTest::newRow(qPrintable(e[u"file"].toString())) << e[u"file"].toString() << expected[u"result"];
    }
}

void TestAmfFixtures::records()
{
    QFETCH(QString, file);
    QFETCH(QJsonValue, want);
    const QJsonObject entry = entryFor(file);
    const int n = entry[u"response_target"].toString().mid(1).toInt();
    // No messageId is passed, as matching an answer to its call is tested in responses(). The
    // index is still needed to pick the answer.
    const auto reply = amf::decodeRemotingReply(readFixture(file), n);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    if (want.isObject()) {
        compareRecord(reply->result, want, QStringLiteral("result"));
        return;
    }
    const amf::Array* list = reply->result.asArray();
    // Guards the dereference below: a result that is not an array has no list to walk.
    QVERIFY(list);
    const QJsonArray wantList = want.toArray();
    QCOMPARE(list->size(), wantList.size());
    for (qsizetype i = 0; i < wantList.size(); ++i) {
        compareRecord(list->at(i), wantList[i], QStringLiteral("result[%1]").arg(i));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestAmfFixtures::wireTypes_data()
{
    QTest::addColumn<QJsonObject>("entry");
    for (const QJsonValue& e : entries()) {
        // Entries without recorded wire types are left out of the table rather than passed as
        // empty rows.
        if (e[u"wire_types"].isObject())
            QTest::newRow(qPrintable(e[u"file"].toString())) << e.toObject();
    }
}

// Every member decodes as the type it travelled as (null stays null, undefined stays undefined,
// a double beyond 29 bits stays a double), and members that were not carried are absent.
void TestAmfFixtures::wireTypes()
{
    QFETCH(QJsonObject, entry);
    const int n = entry[u"response_target"].toString().mid(1).toInt();
    const QByteArray bytes = readFixture(entry[u"file"].toString());
    const auto reply = amf::decodeRemotingReply(bytes, n);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    const QJsonObject wt = entry[u"wire_types"].toObject();

    // The lambda calls itself for nested records, so it needs a name that exists before its body;
    // it captures that variable by reference, which is assigned by the time of the first call. It
    // returns nothing because the QVERIFY macros leave with a bare return.
    std::function<void(const amf::Value&, const QJsonObject&)> checkObject;
    checkObject = [&checkObject](const amf::Value& v, const QJsonObject& types) {
        const amf::Object* o = v.asObject();
        QVERIFY(o);
        QCOMPARE(o->className(), types.value(u"$alias").toString());
        for (auto it = types.begin(); it != types.end(); ++it) {
            if (it.key() == u"$alias")
                continue;
            const amf::Value* m = o->find(it.key());
            // find() is used here so that a missing member can be told from one that was carried
            // as null or undefined.
            QVERIFY2(m, qPrintable(it.key()));
            if (it.value().isArray()) {  // a list of records: their types, element by element
                const amf::Array* a = m->asArray();
                QVERIFY2(a, qPrintable(it.key()));
                const QJsonArray elements = it.value().toArray();
                QCOMPARE(a->size(), elements.size());
                for (qsizetype i = 0; i < elements.size(); ++i)
                    checkObject(a->at(i), elements[i].toObject());
                continue;
            }
            // The member name is added to both sides only to make a failure readable: "double id"
            // against "integer id" shows which member differs.
            QCOMPARE(wireTypeName(*m) + u' ' + it.key(), it.value().toString() + u' ' + it.key());
        }
        // The loop above finds members that are missing; this one finds members that were decoded
        // but not recorded. Together they require the two sets of names to be the same.
        for (qsizetype i = 0; i < o->size(); ++i)
            QVERIFY2(types.contains(o->nameAt(i)), qPrintable(o->nameAt(i)));
    };

    // A fault has no result object to inspect, so its types are read from the members of the
    // message itself.
    if (wt.contains(u"faultCode")) {
        QVERIFY(reply->isFault);
        // AMF 0 has a single number type where AMF 3 has integer and double, so the naming of a
        // type has to know the encoding. Any marker other than 0x11 counts as AMF 0.
        const bool amf0 = entry[u"envelope"][u"bodies"][0][u"value_marker"].toString() != u"0x11";
        const amf::Object* msg = reply->message.asObject();
        for (const QString& k : {QStringLiteral("faultCode"), QStringLiteral("faultString"),
                                 QStringLiteral("faultDetail"), QStringLiteral("rootCause")})
            QCOMPARE(wireTypeName(msg->value(k), amf0) + u' ' + k, wt[k].toString() + u' ' + k);
    } else if (wt.contains(u"elements")) {
        const amf::Array* list = reply->result.asArray();
        QVERIFY(list);
        const QJsonArray elements = wt[u"elements"].toArray();
        // Comparing the sizes first keeps the index valid on the decoded side and catches surplus
        // elements that the loop would never reach.
        QCOMPARE(list->size(), elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i) {
            checkObject(list->at(i), elements[i].toObject());
            // A failed check inside checkObject only leaves the lambda, so the test has to stop
            // itself after the first bad element.
            if (QTest::currentTestFailed())
                return;
        }
    } else {
        checkObject(reply->result, wt);
    }
}

void TestAmfFixtures::requests_data()
{
    QTest::addColumn<QJsonObject>("entry");
    for (const QJsonValue& e : entries()) {
        // Rows are named after the request file, and entries recorded without a request are
        // skipped.
        if (e[u"request"].isString())
            QTest::newRow(qPrintable(e[u"request"].toString())) << e.toObject();
    }
}

void TestAmfFixtures::requests()
{
    QFETCH(QJsonObject, entry);
    const QByteArray bytes = readFixture(entry[u"request"].toString());
    const QString service = entry[u"service"].toString();
    const QString operation = entry[u"operation"].toString();
    const QString responseTarget = entry[u"response_target"].toString();

    const auto packet = amf::decodePacket(bytes);
    QVERIFY2(packet.ok(), qPrintable(packet.error()));
    QCOMPARE(packet->version, quint16(3));
    QCOMPARE(packet->headers.size(), size_t(0));
    QCOMPARE(packet->bodies.size(), size_t(1));
    // The target is the four-character text "null", not an empty value: in a remoting message the
    // service is named by the message's destination.
    QCOMPARE(packet->bodies[0].target, QStringLiteral("null"));
    QCOMPARE(packet->bodies[0].response, responseTarget);

    const auto req = amf::decodeIncomingRequest(bytes);
    QVERIFY2(req.ok(), qPrintable(req.error()));
    QCOMPARE(req->calls.size(), size_t(1));
    const amf::IncomingCall& call = req->calls[0];
    QCOMPARE(call.kind, amf::IncomingCall::Kind::Remoting);
    QCOMPARE(call.responseUri, responseTarget);
    QCOMPARE(call.destination, service);
    QCOMPARE(call.source, service);
    QCOMPARE(call.operation, operation);
    QCOMPARE(call.dsId, QStringLiteral("nil"));
    QVERIFY(call.clientId.isEmpty());
    // The id must be in upper case already, and 36 characters is the usual UUID form: 32 hex
    // digits and 4 hyphens.
    QCOMPARE(call.messageId, call.messageId.toUpper());
    QCOMPARE(call.messageId.size(), 36);

    QJsonArray args;
    for (const amf::Value& a : call.arguments)
        args.append(amf::toJson(a));
    QCOMPARE(jsonText(args), jsonText(entry[u"arguments"]));

    const amf::Object* msg = call.message.asObject();
    QVERIFY(msg);
    QVERIFY(!msg->isDynamic());
    QCOMPARE(msg->traits().sealedNames.size(), size_t(9));
    // isInteger() is stricter than comparing numbers: a zero sent as a double would fail.
    QVERIFY(msg->value(u"timestamp").isInteger());
    QVERIFY(msg->value(u"timeToLive").isInteger());
    // These requests carry the header as null, whereas the Flex captures below carry an endpoint
    // name in it.
    QVERIFY(msg->value(u"headers")[u"DSEndpoint"].isNull());

    // Our own request for the same call decodes back to the same message, member by member.
    amf::RemotingCall ours;
    // The source is left unset on purpose of the comparison below: the captured message has the
    // service name there, so the member loop passes only if the encoder supplies the same value.
    ours.destination = service;
    ours.operation = operation;
    for (const QJsonValue& a : entry[u"arguments"].toArray())
        ours.arguments.push_back(fromJson(a));
    ours.responseIndex = responseTarget.mid(1).toInt();
    // The captured id is reused because the messages are compared member by member, and a fresh id
    // would differ. The check after encoding confirms that a given id is kept.
    ours.messageId = call.messageId;
    const amf::EncodedCall encoded = amf::encodeRemotingCall(ours);
    QCOMPARE(encoded.messageId, call.messageId);
    const auto back = amf::decodeIncomingRequest(encoded.bytes);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    const amf::Object* ourMsg = back->calls[0].message.asObject();
    QVERIFY(ourMsg);
    QCOMPARE(ourMsg->className(), msg->className());
    QCOMPARE(ourMsg->isDynamic(), msg->isDynamic());
    // Equal sizes, together with every captured name being found in ours, mean that ours has no
    // additional members. The order of the members is not compared.
    QCOMPARE(ourMsg->size(), msg->size());
    for (qsizetype i = 0; i < msg->size(); ++i) {
        const QString& name = msg->nameAt(i);
        QVERIFY2(ourMsg->contains(name), qPrintable(name));
        QCOMPARE(amf::toJson(ourMsg->value(name)), amf::toJson(msg->value(name)));
        // JSON cannot tell integer 5 from double 5.0, so the type is compared separately from the
        // value.
        QCOMPARE(ourMsg->value(name).type(), msg->value(name).type());
    }
    const auto& ourArgs = back->calls[0].arguments;
    QCOMPARE(ourArgs.size(), call.arguments.size());
    for (size_t i = 0; i < ourArgs.size(); ++i) {
        // Records: same alias and members; member order differs only where the manifest's JSON sorts.
        QCOMPARE(amf::toJson(ourArgs[i]), amf::toJson(call.arguments[i]));
        QCOMPARE(ourArgs[i].type(), call.arguments[i].type());
        // For records the alias and the sealed form are checked as well, since a gateway picks the
        // class by that alias.
        if (const amf::Object* o = call.arguments[i].asObject()) {
            QCOMPARE(ourArgs[i].asObject()->className(), o->className());
            QCOMPARE(ourArgs[i].asObject()->isDynamic(), false);
        }
    }
    // Closes the round trip of the index: "/2" was cut to 2 for the encoder and has to come back
    // as "/2".
    QCOMPARE(back->calls[0].responseUri, responseTarget);
}

void TestAmfFixtures::flexCaptures_data()
{
    QTest::addColumn<QString>("file");
    QDirIterator it(fixturePath(QStringLiteral("flex-client-captures")), {QStringLiteral("*.bin")}, QDir::Files);
    QStringList files;
    // Only the last path section is kept, so "a/b/x.bin" becomes "x.bin"; the test adds the folder
    // again and also chooses its checks by this bare name.
    while (it.hasNext())
        files << it.next().section(u'/', -1);
    // QDirIterator promises no order, so sorting keeps the rows the same on every machine.
    files.sort();
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestAmfFixtures::flexCaptures()
{
    QFETCH(QString, file);
    const QByteArray bytes = readFixture(QStringLiteral("flex-client-captures/") + file);
    const auto packet = amf::decodePacket(bytes);
    QVERIFY2(packet.ok(), qPrintable(packet.error()));
    const auto req = amf::decodeIncomingRequest(bytes);
    QVERIFY2(req.ok(), qPrintable(req.error()));
    QCOMPARE(req->calls.size(), size_t(1));
    const amf::IncomingCall& call = req->calls[0];

    // The file name decides which checks apply. "stringAmf3Request.bin" is a remoting message and
    // "boolTrueAmf0Request.bin" is not. The byte array capture is excepted despite its ending: it
    // is a plain call in a version 3 packet and takes the other branch.
    const bool remoting = file.endsWith(u"Amf3Request.bin") && file != u"byteArrayAmf3Request.bin";
    if (remoting) {
        QCOMPARE(packet->version, quint16(3));
        QCOMPARE(packet->headers.size(), size_t(0));
        QCOMPARE(packet->bodies[0].target, QStringLiteral("null"));
        QCOMPARE(packet->bodies[0].response, QStringLiteral("/2"));
        QCOMPARE(call.kind, amf::IncomingCall::Kind::Remoting);
        QCOMPARE(call.destination, QStringLiteral("zend"));
        // Here destination and source differ, unlike in the fixture requests, so a decoder that
        // mixed up the two members would be caught.
        QCOMPARE(call.source, QStringLiteral("RoundTrip"));
        QCOMPARE(call.dsId, QStringLiteral("nil"));
        QCOMPARE(call.headers[u"DSEndpoint"].asString(), QStringLiteral("zend-endpoint"));
        QVERIFY(call.clientId.isEmpty());
        QVERIFY(!call.messageId.isEmpty());
        const amf::Object* msg = call.message.asObject();
        QVERIFY(!msg->isDynamic());
        QCOMPARE(msg->traits().sealedNames.size(), size_t(9));
        QCOMPARE(msg->value(u"timestamp"), amf::Value(0));
        QCOMPARE(msg->value(u"timeToLive"), amf::Value(0));
    } else {
        QCOMPARE(call.kind, amf::IncomingCall::Kind::Amf0Call);
        QVERIFY(!call.operation.isEmpty());
        // In an AMF 0 call the service name comes from the call's target, so the destination is
        // "RoundTrip" here and not "zend". Captures without "Amf0" in their name are only checked
        // for packet version 3.
        if (file.contains(u"Amf0")) {
            QCOMPARE(packet->version, quint16(0));
            QCOMPARE(call.destination, QStringLiteral("RoundTrip"));
        } else {
            QCOMPARE(packet->version, quint16(3));
        }
        QCOMPARE(packet->headers.size(), size_t(file == u"credentialsheaderAmf0.bin" ? 1 : 0));
    }

    // Spot checks of values the captures are named after.
    if (file == u"stringAmf3Request.bin")
        QCOMPARE(call.arguments.at(0), amf::Value("abcdefghijklmpqrstuvwxyz"));
    // The same value is expected from both encodings, so one check serves the two captures.
    if (file == u"boolTrueAmf3Request.bin" || file == u"boolTrueAmf0Request.bin")
        QCOMPARE(call.arguments.at(0), amf::Value(true));
    if (file == u"undefAmf3Request.bin")
        QVERIFY(call.arguments.at(0).isUndefined());
    if (file == u"dateAmf3Request.bin" || file == u"dateAmf0Request.bin")
        QVERIFY(call.arguments.at(0).isDate());
    if (file == u"xmlAmf3Request.bin")
        QCOMPARE(call.arguments.at(0).type(), amf::Type::Xml);
    // The two encodings have different XML types: the AMF 0 document is kept apart from the AMF 3
    // XML value checked above.
    if (file == u"xmlAmf0Request.bin")
        QCOMPARE(call.arguments.at(0).type(), amf::Type::XmlDocument);
    if (file == u"referenceAmf0Request.bin") {  // the second element refers back to the first
        QCOMPARE(call.arguments.size(), size_t(2));
        // This compares pointers, not contents: the back reference has to yield the very same
        // object, and an equal copy would fail.
        QCOMPARE(call.arguments[1].asObject(), call.arguments[0].asObject());
        QCOMPARE(call.arguments[0][u"c"][u"red"], amf::Value("wine"));
    }
    if (file == u"credentialsheaderAmf0.bin") {
        QCOMPARE(packet->headers[0].name, QStringLiteral("Credentials"));
        QVERIFY(packet->headers[0].value[u"userid"].isString());
    }
}

// Our request's envelope, byte for byte up to the message's class name, is the one real clients
// and the fixture requests use: version 3, no headers, target "null", response "/N", a strict array
// of one element, 0x11, an inline sealed non-dynamic object with nine members.
void TestAmfFixtures::ourRequestEnvelopeMatchesCaptures()
{
    // These values repeat the call in the capture. The comparison ends at the class name, so the
    // generated messageId and the member values behind it cannot disturb it; the index 2 does
    // matter, as "/2" lies in the compared bytes.
    amf::RemotingCall call;
    call.destination = QStringLiteral("zend");
    call.source = QStringLiteral("RoundTrip");
    call.operation = QStringLiteral("returnString");
    call.arguments = {amf::Value("abcdefghijklmpqrstuvwxyz")};
    call.responseIndex = 2;
    call.endpoint = QStringLiteral("zend-endpoint");
    const QByteArray ours = amf::encodeRemotingCall(call).bytes;
    const QByteArray capture = readFixture(QStringLiteral("flex-client-captures/stringAmf3Request.bin"));

    const QByteArray className = "flex.messaging.messages.RemotingMessage";
    const qsizetype end = capture.indexOf(className) + className.size();
    // A missing class name makes indexOf() return -1. The name has 39 characters, so end would be
    // 38 and this check fails instead of comparing a meaningless range.
    QVERIFY(end > className.size());
    // Bytes 16..19 are the body length; compare around them.
    QCOMPARE(ours.left(16).toHex(), capture.left(16).toHex());
    // The offsets follow from the envelope: 2 bytes each for version, header count and body count,
    // 2 + 4 for "null" and 2 + 2 for "/2" make 16, and the 4-byte length ends at 20. A response
    // index of two digits would shift them all.
    QCOMPARE(ours.mid(20, end - 20).toHex(), capture.mid(20, end - 20).toHex());
    // The length is stored big-endian and counts what follows it. With a single body that is
    // everything after byte 20.
    QCOMPARE(qsizetype(qFromBigEndian<quint32>(ours.constData() + 16)), ours.size() - 20);

    // The same against a fixture request of our own service.
    amf::RemotingCall check;
    check.destination = QStringLiteral("OrvantaMobileServiceModule");
    check.operation = QStringLiteral("check");
    // The index is left at its default here, so bytes 14 and 15, which hold the response target,
    // match only if the fixture was recorded with that same index.
    check.arguments = {amf::Value("ivanenko"), amf::Value("zub2024")};
    const QByteArray ourCheck = amf::encodeRemotingCall(check).bytes;
    const QByteArray fixture = readFixture(QStringLiteral("amfphp/check_ok.request.amf"));
    const qsizetype fend = fixture.indexOf(className) + className.size();
    QCOMPARE(ourCheck.left(16).toHex(), fixture.left(16).toHex());
    QCOMPARE(ourCheck.mid(20, fend - 20).toHex(), fixture.mid(20, fend - 20).toHex());
}

// Guards the tables above: a fixture file nobody reads would be a silent gap.
void TestAmfFixtures::everyFixtureFileIsCovered()
{
    // Collects paths relative to the fixture folder, such as "amfphp/check_ok.request.amf", which
    // is why the folder name is put before each file name below.
    QSet<QString> named;
    for (const QJsonValue& e : entries()) {
        named.insert(e[u"file"].toString());
        if (e[u"request"].isString())
            named.insert(e[u"request"].toString());
    }
    // The Flex captures are not listed because flexCaptures_data() reads its rows from their
    // folder, so a new file there is tested without a manifest entry.
    for (const QString& dir :
         {QStringLiteral("amfphp"), QStringLiteral("zend"), QStringLiteral("pyamf"), QStringLiteral("pyamf-encoded")}) {
        const QStringList files = QDir(fixturePath(dir)).entryList({QStringLiteral("*.amf")}, QDir::Files);
        // A renamed or missing folder gives an empty list, and the loop below would then pass
        // without having checked anything.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QVERIFY2(named.contains(dir + u'/' + f), qPrintable(dir + u'/' + f));
    }
}

// Runs the tests with a QCoreApplication and no GUI, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAmfFixtures)
#include "tst_amffixtures.moc"
