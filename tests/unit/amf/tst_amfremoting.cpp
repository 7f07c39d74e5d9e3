// The remoting message layer: the client's request and reply parsing, and the server's side of the
// same exchange, each checked through the other and against hand-made gateway answers.
#include "AmfTestUtil.h"

#include "AmfCodec.h"
#include "AmfPacket.h"
#include "AmfRemoting.h"

#include <QRegularExpression>
#include <QtEndian>

using namespace amftest;

namespace {

// Both ends are anchored and the hex letters are upper case only, so a lower-case id, or one in
// braces, does not match. The version and variant digits are not looked at.
const QRegularExpression kUpperUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// The call most tests start from. messageId, source, dsId and endpoint stay unset, so the tests
// also see what encodeRemotingCall fills in for them. The index 7 ends up as the response "/7",
// and a reply is later looked up under the same 7. Each use builds a fresh copy, so a test may
// change its own.
amf::RemotingCall scheduleCall()
{
    amf::RemotingCall call;
    call.destination = QStringLiteral("OrvantaMobileDoctorService");
    call.operation = QStringLiteral("getPatientsShedule");
    call.arguments = {amf::Value("17"), amf::Value("2025-03-05"), amf::Value("09:00"), amf::Value("21:00")};
    call.responseIndex = 7;
    return call;
}

// A reply packet as a gateway would send it, with the body value laid as given.
QByteArray replyPacket(const QString& target, const amf::Value& value, amf::ObjectEncoding enc,
                       std::vector<amf::Header> headers = {})
{
    amf::Packet p;
    p.version = 0;
    p.headers = std::move(headers);
    amf::Body b;
    b.target = target;
    // A reply expects no answer of its own, so its response stays empty and takes only the two
    // bytes of its zero length. amf0TypedFaultBoundByName counts on those two bytes in its offset.
    b.response = QString();
    b.value = value;
    // The encoding belongs to the body and not to the packet: version 0 above stays the same
    // whichever encoding the caller picks.
    b.encoding = enc;
    p.bodies.push_back(b);
    return amf::encodePacket(p);
}

// Builds an object from a literal list, setting members in the order given. An empty cls gives an
// object with no class name, as the message headers use. The member names are read as UTF-8, the
// class name as UTF-16, so that the amf::MessageClass constants can be passed directly.
amf::Object object(const char16_t* cls, std::initializer_list<std::pair<const char*, amf::Value>> members)
{
    amf::Object o(QStringView(cls).toString());
    for (const auto& [k, v] : members)
        o.set(QString::fromUtf8(k), v);
    return o;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it supplies the rows for the slot of the same name without the ending, which then runs
// once per row.
class TestAmfRemoting : public QObject {
    Q_OBJECT

private slots:
    void requestShape();
    void requestCarriesServerIds();
    void acknowledgeRoundTrip();
    void faultRoundTrip_data();
    void faultRoundTrip();
    void amf0TypedFaultBoundByName();
    void replyChecks();
    void commandPing_data();
    void commandPing();
    void amf0StyleCall();
    void serverRejects_data();
    void serverRejects();
    void ids();
};

// Pins the exact request a client sends, in two steps: first the raw bytes at fixed offsets, then
// the decoded message member by member. The round-trip tests could miss a mistake that the encoder
// and decoder share; the fixed offsets here do not depend on the decoder.
void TestAmfRemoting::requestShape()
{
    const amf::EncodedCall e = amf::encodeRemotingCall(scheduleCall());
    // The call named no messageId, so this one was generated. It is returned beside the bytes
    // because the caller needs it, together with the index, to recognise the reply.
    QVERIFY(kUpperUuid.match(e.messageId).hasMatch());
    QCOMPARE(e.responseIndex, 7);

    const auto p = amf::decodePacket(e.bytes);
    QVERIFY2(p.ok(), qPrintable(p.error()));
    QCOMPARE(p->version, quint16(3));
    QVERIFY(p->headers.empty());
    QCOMPARE(p->bodies.size(), size_t(1));
    QCOMPARE(p->bodies[0].target, QStringLiteral("null"));
    QCOMPARE(p->bodies[0].response, QStringLiteral("/7"));
    // The body counts as AMF 3 although its outermost array is written in AMF 0, as the marker
    // bytes checked below show.
    QCOMPARE(p->bodies[0].encoding, amf::ObjectEncoding::Amf3);
    // Body length field: the real length (header is 2+2+2 + 2+4 + 2+2 = 16 bytes).
    QCOMPARE(qsizetype(qFromBigEndian<quint32>(e.bytes.constData() + 16)), e.bytes.size() - 20);
    // The content starts at 20, after the 16 bytes before the length field and the 4 of the field
    // itself. The array marker is at 20, its four-byte count at 21 to 24, and the element's switch
    // to AMF 3 at 25. These offsets hold for a one-digit index only: "/10" would move all of them
    // by one.
    QCOMPARE(e.bytes.at(20), char(0x0A));  // strict array
    QCOMPARE(e.bytes.at(25), char(0x11));  // of one AMF 3 element

    const amf::Array* args = p->bodies[0].value.asArray();
    QVERIFY(args);
    QCOMPARE(args->size(), 1);
    const amf::Object* msg = args->at(0).asObject();
    QVERIFY(msg);
    QCOMPARE(msg->className(), QStringLiteral("flex.messaging.messages.RemotingMessage"));
    // The message is sealed: its members are those of the class definition, and nothing can be
    // added beside them. The headers object further down is the opposite, anonymous and dynamic.
    QVERIFY(!msg->isDynamic());
    const std::vector<QString> names = {
        QStringLiteral("body"),    QStringLiteral("clientId"),   QStringLiteral("destination"),
        QStringLiteral("headers"), QStringLiteral("messageId"),  QStringLiteral("operation"),
        QStringLiteral("source"),  QStringLiteral("timeToLive"), QStringLiteral("timestamp")};
    // Vectors compare element by element, so the order of the names is checked as well as the set.
    // A member added or moved in the encoder has to be changed here too.
    QCOMPARE(msg->traits().sealedNames, names);
    QCOMPARE(msg->value(u"body"), amf::Value(amf::Array(scheduleCall().arguments)));
    QVERIFY(msg->value(u"clientId").isNull());
    QCOMPARE(msg->value(u"destination"), amf::Value("OrvantaMobileDoctorService"));
    // scheduleCall sets no source, and the destination is sent in its place.
    // requestCarriesServerIds covers a source that is set.
    QCOMPARE(msg->value(u"source"), amf::Value("OrvantaMobileDoctorService"));
    QCOMPARE(msg->value(u"operation"), amf::Value("getPatientsShedule"));
    QCOMPARE(msg->value(u"messageId"), amf::Value(e.messageId));
    QCOMPARE(msg->value(u"timeToLive"), amf::Value(0));
    QCOMPARE(msg->value(u"timestamp"), amf::Value(0));
    const amf::Object* headers = msg->value(u"headers").asObject();
    // The null check comes first because asObject gives a pointer, and the two calls after it
    // would otherwise go through a null one.
    QVERIFY(headers && headers->isAnonymous() && headers->isDynamic());
    QCOMPARE(headers->size(), 2);
    QVERIFY(headers->value(u"DSEndpoint").isNull());
    // With no dsId in the call, the text "nil" is sent and not a null. The server side reads it
    // back as that same text, which acknowledgeRoundTrip and commandPing check.
    QCOMPARE(headers->value(u"DSId"), amf::Value("nil"));
}

// The counterpart of requestShape: each optional field is set, and each must reach the server's
// view of the call unchanged instead of being replaced by a default.
void TestAmfRemoting::requestCarriesServerIds()
{
    amf::RemotingCall call = scheduleCall();
    call.dsId = QStringLiteral("0889BC18-449E-4B25-8527-CDA7B099D990");
    call.endpoint = QStringLiteral("my-amf");
    // An id given by the caller is kept; one is generated only when the field is empty.
    call.messageId = QStringLiteral("11111111-2222-3333-4444-555555555555");
    call.source = QStringLiteral("SourceName");
    const auto req = amf::decodeIncomingRequest(amf::encodeRemotingCall(call).bytes);
    QVERIFY2(req.ok(), qPrintable(req.error()));
    // A reference into req, so req has to stay alive as long as it is used.
    const amf::IncomingCall& in = req->calls.at(0);
    QCOMPARE(in.dsId, call.dsId);
    // The endpoint is read from the headers under its wire name, DSEndpoint, while the DSId is
    // read from a field of its own.
    QCOMPARE(in.headers[u"DSEndpoint"], amf::Value("my-amf"));
    QCOMPARE(in.messageId, call.messageId);
    QCOMPARE(in.source, QStringLiteral("SourceName"));
    QCOMPARE(in.destination, call.destination);
}

// One full exchange: the client encodes, the server decodes and acknowledges, the client decodes
// the answer. The server builds its reply from the decoded call alone, so the response "/7" and
// the message id must survive the first half for the second to match.
void TestAmfRemoting::acknowledgeRoundTrip()
{
    const amf::EncodedCall e = amf::encodeRemotingCall(scheduleCall());
    const auto req = amf::decodeIncomingRequest(e.bytes);
    QVERIFY2(req.ok(), qPrintable(req.error()));
    QCOMPARE(req->calls.size(), size_t(1));
    const amf::IncomingCall& call = req->calls[0];
    QCOMPARE(call.kind, amf::IncomingCall::Kind::Remoting);
    QCOMPARE(call.responseUri, QStringLiteral("/7"));
    QCOMPARE(call.arguments.size(), size_t(4));
    QCOMPARE(call.arguments[3], amf::Value("21:00"));
    QCOMPARE(call.dsId, QStringLiteral("nil"));

    amf::Object entry(QStringLiteral("OrvantaMobileDoctorService_TaskPatient"));
    entry.set(QStringLiteral("task_id"), "90412").set(QStringLiteral("patient_lname"), "Шевченко");
    // Two equal rows repeat the class name, the member names and the texts within one message,
    // which AMF 3 may write as references to the first occurrence. The Cyrillic surname also takes
    // the text through UTF-8.
    const amf::Value result = amf::Array{entry, entry};
    amf::ReplyInfo info;
    info.dsId = QStringLiteral("6B6EC54D-3DF7-4FDF-AF78-72B2DA13B748");
    // Milliseconds since 1970 are far beyond the 29-bit integers of AMF 3, so the timestamp has to
    // travel as a double.
    info.timestampMs = 1741160000000.0;
    const QByteArray answer = amf::encodeReply({amf::acknowledgeBody(call, result, info)});

    // The index 7 selects the body and the message id is then compared with the reply's
    // correlationId. Both have to agree for the reply to be accepted.
    const auto reply = amf::decodeRemotingReply(answer, 7, e.messageId);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QVERIFY(!reply->isFault);
    QCOMPARE(reply->result, result);
    QCOMPARE(reply->messageClass, QStringLiteral("flex.messaging.messages.AcknowledgeMessage"));
    QCOMPARE(reply->correlationId, e.messageId);
    QVERIFY(kUpperUuid.match(reply->messageId).hasMatch());
    // The reply has an id of its own; the request's id comes back only as the correlationId.
    QVERIFY(reply->messageId != e.messageId);
    QCOMPARE(reply->dsId, info.dsId);
    // Only dsId was set in info, and the acknowledge carries it twice: in the DSId header and as
    // its clientId.
    QCOMPARE(reply->clientId, info.dsId);
    QCOMPARE(reply->packetVersion, quint16(3));
    // The whole message stays available beside the fields of the reply, for members such as
    // timestamp that are read here by name.
    const amf::Value& msg = reply->message;
    QCOMPARE(msg[u"timestamp"], amf::Value(1741160000000.0));
    QCOMPARE(msg[u"timeToLive"], amf::Value(0));
    QCOMPARE(msg[u"destination"], amf::Value("OrvantaMobileDoctorService"));
    QVERIFY(!msg.asObject()->isDynamic());
}

void TestAmfRemoting::faultRoundTrip_data()
{
    // code is sent as it is, codeText is what codeText() must make of it. An undefined rootCause
    // stands for a fault that sets none.
    QTest::addColumn<amf::Value>("code");
    QTest::addColumn<QString>("codeText");
    QTest::addColumn<amf::Value>("rootCause");
    QTest::newRow("text code") << amf::Value("Server.Processing") << QStringLiteral("Server.Processing")
                               << amf::Value();
    // A code of zero is still a code: its text is "0" and not empty.
    QTest::newRow("integer code") << amf::Value(0) << QStringLiteral("0") << amf::Value();
    // A double with a whole value reads "12", without a decimal point. The root cause is an
    // anonymous object and must come back with its members.
    QTest::newRow("double code, root cause")
        << amf::Value(12.0) << QStringLiteral("12")
        << amf::Value(object(u"", {{"message", "нема"}, {"name", "ServiceError"}}));
}

// The failing side of acknowledgeRoundTrip. A fault is a reply that was read successfully, so ok()
// is true and isFault tells it from a result; ok() is false only when no usable reply was found.
void TestAmfRemoting::faultRoundTrip()
{
    QFETCH(amf::Value, code);
    QFETCH(QString, codeText);
    QFETCH(amf::Value, rootCause);
    const amf::EncodedCall e = amf::encodeRemotingCall(scheduleCall());
    const auto req = amf::decodeIncomingRequest(e.bytes);
    QVERIFY(req.ok());
    amf::ServerFault fault;
    fault.faultCode = code;
    fault.faultString = QStringLiteral("Кінець робочого дня (09:00) не пізніше за початок (21:00)");
    fault.rootCause = rootCause;
    const QByteArray answer = amf::encodeReply({amf::errorBody(req->calls[0], fault)});

    const auto reply = amf::decodeRemotingReply(answer, 7, e.messageId);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QVERIFY(reply->isFault);
    QCOMPARE(reply->messageClass, QStringLiteral("flex.messaging.messages.ErrorMessage"));
    // The code keeps the value it was sent with, text or number; only codeText() turns it into
    // text.
    QCOMPARE(reply->fault.faultCode, code);
    QCOMPARE(reply->fault.codeText(), codeText);
    QCOMPARE(reply->fault.stringText(), fault.faultString);
    QVERIFY(reply->fault.faultDetail.isNull());
    // The message has a fixed set of members, so a root cause left undefined still takes its place
    // there and arrives as null.
    QCOMPARE(reply->fault.rootCause, rootCause.isUndefined() ? amf::Value(nullptr) : rootCause);
    QCOMPARE(reply->correlationId, e.messageId);
}

// Like the AMF 0 fault bodies some gateways send: a typed AMF 0 object with only a few members, in
// an order of their own; members are found by name.
void TestAmfRemoting::amf0TypedFaultBoundByName()
{
    const QString id = QStringLiteral("C4EAD22C-6EBA-4486-9082-B7773C1CEBBA");
    amf::Object err(QStringLiteral("flex.messaging.messages.ErrorMessage"));
    err.set(QStringLiteral("rootCause"), nullptr);
    err.set(QStringLiteral("faultString"), "method not found");
    err.set(QStringLiteral("faultDetail"), nullptr);
    // A double, the only number type AMF 0 has.
    err.set(QStringLiteral("faultCode"), 0.0);
    err.set(QStringLiteral("correlationId"), id);
    const QByteArray answer = replyPacket(QStringLiteral("/16/onStatus"), err, amf::ObjectEncoding::Amf0);
    // The target has 12 characters, the empty response after it takes 2 bytes and the body length
    // 4, so this is the first byte of the value. It confirms that the test really sends a typed
    // AMF 0 object and not AMF 3.
    QCOMPARE(answer.at(answer.indexOf("/16/onStatus") + 12 + 2 + 4), char(0x10));  // typed AMF 0 object

    const auto reply = amf::decodeRemotingReply(answer, 16, id);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QVERIFY(reply->isFault);
    QCOMPARE(reply->packetVersion, quint16(0));
    QCOMPARE(reply->fault.faultCode, amf::Value(0.0));
    QCOMPARE(reply->fault.codeText(), QStringLiteral("0"));
    QCOMPARE(reply->fault.faultString, amf::Value("method not found"));
    QVERIFY(reply->fault.faultDetail.isNull());
    // A member the gateway left out reads as empty and does not make the reply fail.
    QVERIFY(reply->messageId.isEmpty());
}

// How the client picks its reply out of a packet and when it refuses one. The order is: find the
// body by index, compare the correlationId if the caller gave an id and the message has one, then
// read the value as a message, a status object or a bare result.
void TestAmfRemoting::replyChecks()
{
    const QString id = QStringLiteral("2BC32BA8-2222-44A0-BBB7-559EE5224FD2");
    // The smallest acknowledge the checks need. The headers are an empty object, so no DSId is
    // present.
    auto ack = [&](const QString& correlation, const amf::Value& body) {
        return object(amf::MessageClass::Acknowledge,
                      {{"body", body}, {"correlationId", correlation}, {"headers", object(u"", {})}});
    };

    // Several bodies: ours is found by target; another call's is ignored.
    amf::Packet p;
    p.version = 3;
    p.headers.push_back(
        {QStringLiteral("AppendToGatewayUrl"), false, amf::Value(";jsessionid=ABC"), amf::ObjectEncoding::Amf0});
    p.bodies.push_back(
        {QStringLiteral("/1/onResult"), QString(), ack(QStringLiteral("OTHER"), 1), amf::ObjectEncoding::Amf3});
    // The id goes out in lower case while the caller asks with upper case: ids are compared
    // without regard to case. The body true also differs from the 1 of the other call, so the
    // result shows which body was read.
    p.bodies.push_back({QStringLiteral("/2/onResult"), QString(), ack(id.toLower(), true), amf::ObjectEncoding::Amf3});
    const QByteArray bytes = amf::encodePacket(p);
    const auto reply = amf::decodeRemotingReply(bytes, 2, id);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QCOMPARE(reply->result, amf::Value(true));
    QCOMPARE(reply->appendToGatewayUrl, QStringLiteral(";jsessionid=ABC"));
    QVERIFY(reply->dsId.isEmpty());

    QVERIFY(!amf::decodeRemotingReply(bytes, 1, id).ok());  // correlationId of another call
    QVERIFY(amf::decodeRemotingReply(bytes, 1).ok());  // ...unless nobody asks
    // No body answers index 3. The error has to name "/3", so that a log tells which call went
    // unanswered.
    const auto missing = amf::decodeRemotingReply(bytes, 3, id);
    QVERIFY(!missing.ok());
    QVERIFY(missing.error().contains(u"/3"));
    // A proxy may answer with a page of HTML. That must end as an error and not be taken for a
    // packet.
    QVERIFY(!amf::decodeRemotingReply(QByteArray("<html>502 Bad Gateway</html>"), 2, id).ok());

    // No correlationId at all: accepted. A bare value (no message) is the result itself.
    const QByteArray bare = replyPacket(QStringLiteral("/4/onResult"), amf::Value(1203.0), amf::ObjectEncoding::Amf0);
    const auto bareReply = amf::decodeRemotingReply(bare, 4, id);
    QVERIFY2(bareReply.ok(), qPrintable(bareReply.error()));
    QCOMPARE(bareReply->result, amf::Value(1203.0));
    // An empty class is how a caller can tell a bare value from one that came inside a message.
    QVERIFY(bareReply->messageClass.isEmpty());

    // An AMF 0 status object on onStatus becomes a fault.
    amf::Object status;
    status.set(QStringLiteral("code"), "NetConnection.Call.Failed");
    status.set(QStringLiteral("description"), "no such service");
    const auto statusReply =
        amf::decodeRemotingReply(replyPacket(QStringLiteral("/5/onStatus"), status, amf::ObjectEncoding::Amf0), 5, id);
    // The status object has no faultCode or faultString: its code is taken for the first and its
    // description for the second.
    QVERIFY(statusReply.ok());
    QVERIFY(statusReply->isFault);
    QCOMPARE(statusReply->fault.codeText(), QStringLiteral("NetConnection.Call.Failed"));
    QCOMPARE(statusReply->fault.stringText(), QStringLiteral("no such service"));
}

// The same ping in two wire forms, the full CommandMessage and its short form DSC. Both rows must
// give commandPing the same operation, message id and DSId, so a value changed in one has to be
// changed in the other.
void TestAmfRemoting::commandPing_data()
{
    QTest::addColumn<QByteArray>("value");  // AMF 3 message after 0x11
    amf::Object cmd(QStringLiteral("flex.messaging.messages.CommandMessage"));
    cmd.set(QStringLiteral("operation"), 5);
    cmd.set(QStringLiteral("messageId"), "A1B2C3D4-0000-0000-0000-000000000001");
    cmd.set(QStringLiteral("headers"), object(u"", {{"DSId", "nil"}, {"DSMessagingVersion", 1}}));
    cmd.set(QStringLiteral("body"), object(u"", {}));
    cmd.set(QStringLiteral("destination"), "");
    // encodeAmf3 writes the value alone; the 0x11 that announces AMF 3 is the last byte of the
    // prefix in commandPing.
    QTest::newRow("CommandMessage") << amf::encodeAmf3(cmd);
    // The same as a small message: messageId, headers, then the command's operation.
    QTest::newRow("DSC") << QByteArray::fromHex("0a0707445343"
                                                "18"  // headers and messageId
                                                "0a0b01094453496406076e696c01"
                                                "06494131423243334434"
                                                "2d303030302d303030302d303030302d303030303030303030303031"
                                                "00"  // async: nothing
                                                "010405"  // command: operation 5
    );
}

void TestAmfRemoting::commandPing()
{
    QFETCH(QByteArray, value);
    // A packet of version 3 with one body for "null", response "/1", holding an array of one AMF 3
    // element. The length field is zero although a body follows, and the request must be read all
    // the same. fromHex skips the spaces.
    QByteArray packet = QByteArray::fromHex("0003 0000 0001 0004 6e756c6c 0002 2f31 00000000 0a 00000001 11");
    packet += value;
    const auto req = amf::decodeIncomingRequest(packet);
    QVERIFY2(req.ok(), qPrintable(req.error()));
    const amf::IncomingCall& call = req->calls.at(0);
    QCOMPARE(call.kind, amf::IncomingCall::Kind::Command);
    QCOMPARE(call.commandOperation, amf::CommandOperation::ClientPing);
    QCOMPARE(call.messageId, QStringLiteral("A1B2C3D4-0000-0000-0000-000000000001"));
    QCOMPARE(call.dsId, QStringLiteral("nil"));

    amf::ReplyInfo info;
    info.dsId = amf::newMessageId();
    const auto reply =
        amf::decodeRemotingReply(amf::encodeReply({amf::acknowledgeBody(call, nullptr, info)}), 1, call.messageId);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QVERIFY(reply->result.isNull());
    QCOMPARE(reply->dsId, info.dsId);
}

// The older style of call, without a message around it: the target names service and method, and
// the body is the list of arguments. The server must answer in the same style, with a plain AMF 0
// value.
void TestAmfRemoting::amf0StyleCall()
{
    amf::Packet p;
    p.version = 0;
    p.bodies.push_back({QStringLiteral("RoundTrip.returnString"), QStringLiteral("/1"),
                        amf::Array{amf::Value("abc"), 2}, amf::ObjectEncoding::Amf0});
    const auto req = amf::decodeIncomingRequest(amf::encodePacket(p));
    QVERIFY2(req.ok(), qPrintable(req.error()));
    const amf::IncomingCall& call = req->calls.at(0);
    QCOMPARE(call.kind, amf::IncomingCall::Kind::Amf0Call);
    // The target "RoundTrip.returnString" is split at the dot into destination and operation.
    QCOMPARE(call.destination, QStringLiteral("RoundTrip"));
    QCOMPARE(call.operation, QStringLiteral("returnString"));
    QCOMPARE(call.arguments.size(), size_t(2));
    // The argument went in as the integer 2 and comes out as 2.0, because AMF 0 writes every
    // number as a double.
    QCOMPARE(call.arguments[1], amf::Value(2.0));
    QCOMPARE(call.encoding, amf::ObjectEncoding::Amf0);

    const QByteArray ok = amf::encodeReply({amf::acknowledgeBody(call, amf::Value("abc"))});
    // This searches the whole packet, lengths included, so it holds only for a short answer like
    // this one: a text of 17 characters would have 0x11 in its length.
    QVERIFY(!ok.contains('\x11'));  // answered in AMF 0, as asked
    // No message id is passed, since a call of this style has none to compare.
    const auto reply = amf::decodeRemotingReply(ok, 1);
    QVERIFY2(reply.ok(), qPrintable(reply.error()));
    QCOMPARE(reply->result, amf::Value("abc"));

    amf::ServerFault fault;
    fault.faultCode = QStringLiteral("Server.NoSuchMethod");
    fault.faultString = QStringLiteral("no method");
    const auto bad = amf::decodeRemotingReply(amf::encodeReply({amf::errorBody(call, fault)}), 1);
    QVERIFY(bad.ok());
    QVERIFY(bad->isFault);
    QCOMPARE(bad->fault.codeText(), QStringLiteral("Server.NoSuchMethod"));
    QCOMPARE(bad->fault.stringText(), QStringLiteral("no method"));

    // Every captured AMF 0 call is understood by the server side and can be answered.
    for (const char* f : {"boolTrueAmf0Request.bin", "stringAmf0Request.bin", "typedObjectAmf0Request.bin",
                          "credentialsheaderAmf0.bin", "byteArrayAmf3Request.bin"}) {
        const auto cap =
            amf::decodeIncomingRequest(readFixture(QStringLiteral("flex-client-captures/") + QString::fromUtf8(f)));
        QVERIFY2(cap.ok(), f);
        const amf::IncomingCall& c = cap->calls.at(0);
        // The index is what follows the slash, so "/7" gives 7. Text that is no number would give
        // 0, and the reply would then not be found.
        const int n = c.responseUri.mid(1).toInt();
        // Each capture is answered with its own first argument, so it needs at least one. Whatever
        // type it holds must come back equal after encoding and decoding.
        const auto r = amf::decodeRemotingReply(amf::encodeReply({amf::acknowledgeBody(c, c.arguments.at(0))}), n);
        QVERIFY2(r.ok(), f);
        QCOMPARE(r->result, c.arguments.at(0));
    }
}

// Requests the server must refuse, each for a different reason: a body that holds no message, a
// well-formed message of a class only a server sends, and bytes that are no packet at all.
void TestAmfRemoting::serverRejects_data()
{
    QTest::addColumn<QByteArray>("packet");
    // target "null" with a plain number; an AcknowledgeMessage sent to a server.
    QTest::newRow("no message") << QByteArray::fromHex(
        "0003 0000 0001 0004 6e756c6c 0002 2f31 00000000 00 3ff0000000000000");
    QTest::newRow("acknowledge to server")
        << (QByteArray::fromHex("0003 0000 0001 0004 6e756c6c 0002 2f31 00000000 0a 00000001 11")
            + amf::encodeAmf3(object(amf::MessageClass::Acknowledge, {{"body", 1}})));
    QTest::newRow("garbage") << QByteArray("POST / HTTP/1.1\r\n");
}

void TestAmfRemoting::serverRejects()
{
    QFETCH(QByteArray, packet);
    const auto req = amf::decodeIncomingRequest(packet);
    QVERIFY(!req.ok());
    // A refusal without a text would leave nothing to log.
    QVERIFY(!req.error().isEmpty());
}

// The form of the ids, and the one deterministic part behind them: uuidFromBytes.
void TestAmfRemoting::ids()
{
    QVERIFY(kUpperUuid.match(amf::newMessageId()).hasMatch());
    QVERIFY(amf::newMessageId() != amf::newMessageId());
    // The bytes are written in the order given, with no swapping within a group: 8a 7b 6c 5d
    // becomes 8A7B6C5D.
    QCOMPARE(amf::uuidFromBytes(QByteArray::fromHex("8a7b6c5d4e3f4a1b9c8d7e6f5a4b3c2d")),
             QStringLiteral("8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D"));
    // An id needs 16 bytes. With 15 the result is empty, neither padded nor cut.
    QVERIFY(amf::uuidFromBytes(QByteArray(15, 'x')).isEmpty());
}

// The message layer needs no window system, so the test runs on a core application alone.
QTEST_GUILESS_MAIN(TestAmfRemoting)
#include "tst_amfremoting.moc"
