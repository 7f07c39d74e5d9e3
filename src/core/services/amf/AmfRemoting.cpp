/*
 * Builds and reads Flex messages inside AMF packets, for both ends of the exchange. On the client
 * side a call becomes a message object, is wrapped into a packet with one body and comes back with
 * its message id and response index; the caller hands those two to the reply decoder, which uses
 * them to pick the body and check it. On the server side a request packet becomes a list of calls,
 * and the answer builders take the response address, message id and encoding from such a call. The
 * finished bodies then go together into one answer packet. Nothing is remembered between calls, so
 * pairing an answer with its request rests on the values the caller keeps.
 */
#include "AmfRemoting.h"

#include <QDateTime>
#include <QUuid>

namespace amf {
namespace {

QString str(const char16_t* s)
{
    return QStringView(s).toString();
}

// Tests only the package prefix, so any Flex message class passes and callers compare the exact
// name afterwards. An anonymous object or an application class fails and is treated as plain data.
bool isMessageClass(const QString& cls)
{
    return cls.startsWith(u"flex.messaging.messages.");
}

// Text of an id member: a string as is; anything else (null, undefined) empty.
QString idText(const Value& v)
{
    if (v.isString())
        return v.asString();
    // Raw ids become text here, so that later comparisons deal with one form. A length other than
    // 16 gives an empty id, which counts as absent.
    if (v.isByteArray())
        return uuidFromBytes(v.asByteArray());
    return {};
}

QString valueText(const Value& v)
{
    switch (v.type()) {
    case Type::String:
    case Type::Xml:
    case Type::XmlDocument: return v.asString();
    case Type::Integer: return QString::number(v.toInteger());
    case Type::Double: {
        const double d = v.toDouble();
        // The range test must come before the cast, because converting a double that does not fit
        // qint64 is undefined. The limit lies just below 2^53, so integers inside it are exact.
        // NaN fails the comparisons and falls through. 5.0 gives "5", while 5.5 goes on to the
        // next line.
        if (d > -9e15 && d < 9e15 && d == double(qint64(d)))
            return QString::number(qint64(d));
        // 17 significant digits are enough to restore any double exactly, at the price of texts
        // such as 0.10000000000000001 for 0.1.
        return QString::number(d, 'g', 17);
    }
    case Type::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Undefined:
    case Type::Null: return {};
    default: return toDebugString(v);
    }
}

// Brings the forms a body can take down to one list: an array gives its dense elements, null or
// undefined gives no arguments, and a lone value such as "a" becomes a single argument.
std::vector<Value> argumentsOf(const Value& body)
{
    if (const Array* a = body.asArray())
        return a->dense;
    if (body.isNullish())
        return {};
    return {body};
}

// The first member present among the names, else undefined.
const Value& firstOf(const Object& o, std::initializer_list<const char16_t*> names)
{
    // Order is priority, and presence decides rather than content: a member found holding null
    // still ends the search. The returned reference can point into the object, so copy the value
    // before the object goes away.
    for (const char16_t* n : names) {
        if (const Value* v = o.find(QStringView(n)))
            return *v;
    }
    return Value::undefined();
}

// Milliseconds since the epoch are far below 2^53, so the double holds them exactly.
double nowMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace

QString newMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// ---- client ---------------------------------------------------------------------------------

namespace {

// The id is passed beside the message and must equal its messageId member, since the caller later
// compares the answer's correlationId with this copy.
EncodedCall encodeMessage(Object msg, int responseIndex, const QString& messageId)
{
    EncodedCall out;
    out.messageId = messageId;
    out.responseIndex = responseIndex;
    Packet p;
    p.version = 3;
    Body body;
    body.target = QStringLiteral("null");
    // The answer's target is built on this text: index 3 sends "/3", and the reply decoder then
    // looks for "/3/onResult" or "/3/onStatus".
    body.response = u'/' + QString::number(responseIndex);
    body.value = Array{Value(std::move(msg))};
    body.encoding = ObjectEncoding::Amf3;
    p.bodies.push_back(std::move(body));
    out.bytes = encodePacket(p);
    return out;
}

}  // namespace

EncodedCall encodeRemotingCall(const RemotingCall& call)
{
    // Fixed once up front, because the same id goes into the message and into the returned
    // EncodedCall.
    const QString messageId = call.messageId.isEmpty() ? newMessageId() : call.messageId;

    Object headers;  // anonymous, dynamic
    // The member is written even without an endpoint. An endpoint that is set but empty goes out
    // as an empty string, not as null.
    headers.set(QStringLiteral("DSEndpoint"), call.endpoint ? Value(*call.endpoint) : Value(nullptr));
    headers.set(QStringLiteral("DSId"), call.dsId.isEmpty() ? QStringLiteral("nil") : call.dsId);

    // Sealed and not dynamic: a gateway fails on a message that is both.
    Object msg(str(MessageClass::Remoting));
    msg.set(QStringLiteral("body"), Array(call.arguments));
    msg.set(QStringLiteral("clientId"), nullptr);
    msg.set(QStringLiteral("destination"), call.destination);
    msg.set(QStringLiteral("headers"), std::move(headers));
    msg.set(QStringLiteral("messageId"), messageId);
    msg.set(QStringLiteral("operation"), call.operation);
    msg.set(QStringLiteral("source"), call.source.isEmpty() ? call.destination : call.source);
    msg.set(QStringLiteral("timeToLive"), 0);
    msg.set(QStringLiteral("timestamp"), 0);
    return encodeMessage(std::move(msg), call.responseIndex, messageId);
}

// Differs from a remoting call in that the id is always new, the body is an empty object instead
// of an argument array, and no DSEndpoint header is sent. The operation number is passed on
// unchecked.
EncodedCall encodeCommand(int operation, int responseIndex, const QString& dsId)
{
    const QString messageId = newMessageId();
    Object headers;
    headers.set(QStringLiteral("DSId"), dsId.isEmpty() ? QStringLiteral("nil") : dsId);
    Object msg(str(MessageClass::Command));
    msg.set(QStringLiteral("body"), Object());
    msg.set(QStringLiteral("clientId"), nullptr);
    msg.set(QStringLiteral("destination"), QStringLiteral(""));
    msg.set(QStringLiteral("headers"), std::move(headers));
    msg.set(QStringLiteral("messageId"), messageId);
    msg.set(QStringLiteral("operation"), operation);
    msg.set(QStringLiteral("timeToLive"), 0);
    msg.set(QStringLiteral("timestamp"), 0);
    return encodeMessage(std::move(msg), responseIndex, messageId);
}

QString RemotingFault::codeText() const
{
    // A numeric code of 404.0 reads "404". Null and undefined both read as empty text, so use the
    // stored value to tell them from an empty string.
    return valueText(faultCode);
}

QString RemotingFault::stringText() const
{
    return valueText(faultString);
}

QString RemotingFault::detailText() const
{
    return valueText(faultDetail);
}

Result<RemotingReply> decodeRemotingReply(QByteArrayView bytes, int responseIndex, QStringView expectedMessageId,
                                          const DecodeOptions& options)
{
    // An Error result means the answer could not be used: decoding failed, no body matched or the
    // ids differ. A fault reported by the server is a successful result with isFault set, so
    // callers have to check both.
    const QString prefix = u'/' + QString::number(responseIndex);
    const QString onResult = prefix + QStringLiteral("/onResult");
    // Copied so that resultTarget can be set for this call; a value the caller put there is
    // replaced.
    DecodeOptions packetOptions = options;
    packetOptions.resultTarget = onResult;
    Result<Packet> packet = decodePacket(bytes, packetOptions);
    if (!packet)
        return Error{packet.error()};

    const QString onStatus = prefix + QStringLiteral("/onStatus");
    const Body* body = nullptr;
    bool status = false;
    // The first match wins and the comparison is exact, so call 1 does not pick up "/10/onResult".
    // Bodies for other calls are passed over.
    for (const Body& b : packet->bodies) {
        if (b.target == onResult || b.target == onStatus) {
            body = &b;
            status = b.target == onStatus;
            break;
        }
    }
    if (!body)
        return Error{QStringLiteral("the answer holds no body for call %1").arg(prefix)};

    RemotingReply reply;
    reply.packetVersion = packet->version;
    // Comes from the packet's headers, not the message's, so it is filled for answers without a
    // message too.
    if (const Header* h = packet->header(u"AppendToGatewayUrl"))
        reply.appendToGatewayUrl = h->value.asString();
    reply.message = body->value;

    // Points into the decoded packet, which lives until this function returns.
    const Object* msg = body->value.asObject();
    if (msg && isMessageClass(msg->className())) {
        reply.messageClass = msg->className();
        reply.messageId = idText(msg->value(u"messageId"));
        reply.clientId = idText(msg->value(u"clientId"));
        reply.correlationId = idText(msg->value(u"correlationId"));
        const Value& headers = msg->value(u"headers");
        reply.dsId = headers[u"DSId"].asString();
        // An empty id on either side skips the check, leaving the target as the only match. It
        // runs before the fault is read, so an error meant for another call is not reported as
        // this one's.
        if (!expectedMessageId.isEmpty() && !reply.correlationId.isEmpty()
            && reply.correlationId.compare(expectedMessageId, Qt::CaseInsensitive) != 0)
            return Error{QStringLiteral("the answer's correlationId %1 does not match the call's messageId %2")
                             .arg(reply.correlationId, expectedMessageId)};
        // Either sign is enough: an ErrorMessage sent to onResult is a fault, and so is any
        // message sent to onStatus. The result member is left unset in both cases.
        if (status || msg->className() == QStringView(MessageClass::Error)) {
            reply.isFault = true;
            reply.fault.faultCode = msg->value(u"faultCode");
            reply.fault.faultString = msg->value(u"faultString");
            reply.fault.faultDetail = msg->value(u"faultDetail");
            reply.fault.rootCause = msg->value(u"rootCause");
            reply.fault.extendedData = msg->value(u"extendedData");
        } else {
            reply.result = msg->value(u"body");
        }
        return reply;
    }

    // Not a message: an AMF 0 style answer.
    if (!status) {
        reply.result = body->value;
        return reply;
    }
    reply.isFault = true;
    if (msg) {
        reply.messageClass = msg->className();
        // Gateways name these members differently, and errorBody writes both "code" and
        // "faultCode". The Flex name is tried first.
        reply.fault.faultCode = firstOf(*msg, {u"faultCode", u"code"});
        reply.fault.faultString = firstOf(*msg, {u"faultString", u"description", u"message"});
        reply.fault.faultDetail = firstOf(*msg, {u"faultDetail", u"details", u"detail"});
        reply.fault.rootCause = msg->value(u"rootCause");
    } else {
        // A bare value, often just a text, becomes the fault string; the other fault members keep
        // their initial state.
        reply.fault.faultString = body->value;
    }
    return reply;
}

// ---- server ---------------------------------------------------------------------------------

Result<IncomingRequest> decodeIncomingRequest(QByteArrayView bytes, const DecodeOptions& options)
{
    Result<Packet> packet = decodePacket(bytes, options);
    if (!packet)
        return Error{packet.error()};

    IncomingRequest req;
    req.version = packet->version;
    req.headers = std::move(packet->headers);
    req.calls.reserve(packet->bodies.size());
    for (size_t i = 0; i < packet->bodies.size(); ++i) {
        Body& b = packet->bodies[i];
        IncomingCall call;
        call.target = b.target;
        call.responseUri = b.response;
        call.encoding = b.encoding;

        // A message travels as the only element of the argument array (or, from lax clients, bare).
        const Object* msg = nullptr;
        // Declared outside the tests below because msg points into it and is used until the end of
        // this pass.
        Value msgValue;
        // Only an array of exactly one object is unwrapped. If that object is not a message, msg
        // stays null and the whole array is later read as call arguments.
        if (const Array* a = b.value.asArray(); a && a->dense.size() == 1 && a->dense[0].isObject())
            msgValue = a->dense[0];
        else if (b.value.isObject())
            msgValue = b.value;
        if (const Object* o = msgValue.asObject(); o && isMessageClass(o->className()))
            msg = o;

        if (msg) {
            const QString& cls = msg->className();
            if (cls == QStringView(MessageClass::Remoting)) {
                call.kind = IncomingCall::Kind::Remoting;
                call.destination = msg->value(u"destination").asString();
                call.source = msg->value(u"source").asString();
                call.operation = msg->value(u"operation").asString();
                call.arguments = argumentsOf(msg->value(u"body"));
            } else if (cls == QStringView(MessageClass::Command)) {
                call.kind = IncomingCall::Kind::Command;
                const Value& op = msg->value(u"operation");
                // A missing or non-numeric operation becomes -1, which equals none of the
                // CommandOperation values.
                call.commandOperation = op.isNumber() ? int(op.toInteger()) : -1;
                call.destination = msg->value(u"destination").asString();
                call.arguments = argumentsOf(msg->value(u"body"));
            } else {
                // Bodies are counted from 1 in the text. Returning here drops the calls already
                // read, so one unusable body fails the whole request.
                return Error{QStringLiteral("body %1 holds a %2, which a server does not take").arg(i + 1).arg(cls)};
            }
            call.messageId = idText(msg->value(u"messageId"));
            call.clientId = idText(msg->value(u"clientId"));
            call.headers = msg->value(u"headers");
            call.dsId = call.headers[u"DSId"].asString();
            call.message = msgValue;
        } else if (!b.target.isEmpty() && b.target != u"null") {
            // The target "null" is what message requests carry, so it cannot name a method and is
            // excluded by the condition above.
            call.kind = IncomingCall::Kind::Amf0Call;
            const qsizetype dot = b.target.lastIndexOf(u'.');
            // Splits at the last dot, so "a.b.Service.find" gives destination "a.b.Service" and
            // operation "find". Without a dot, or with only a leading one, the whole target is the
            // operation and the destination stays empty.
            if (dot > 0) {
                call.destination = b.target.left(dot);
                call.operation = b.target.mid(dot + 1);
            } else {
                call.operation = b.target;
            }
            call.source = call.destination;
            call.arguments = argumentsOf(b.value);
            call.message = b.value;
        } else {
            return Error{QStringLiteral("body %1 holds neither a message nor a call").arg(i + 1)};
        }
        req.calls.push_back(std::move(call));
    }
    return req;
}

namespace {

// With no id the DSId member is left out altogether, unlike client requests, which send "nil".
Object messageHeaders(const ReplyInfo& info)
{
    Object h;
    if (!info.dsId.isEmpty())
        h.set(QStringLiteral("DSId"), info.dsId);
    return h;
}

// Sends a missing id or name as null instead of an empty string; idText turns null back into empty
// text on the reading side.
Value textOrNull(const QString& s)
{
    return s.isEmpty() ? Value(nullptr) : Value(s);
}

}  // namespace

Body acknowledgeBody(const IncomingCall& call, const Value& result, const ReplyInfo& info)
{
    Body b;
    // The response address is reused unchanged: "/3" becomes "/3/onResult", which is what the
    // client searches for.
    b.target = call.responseUri + QStringLiteral("/onResult");
    b.response = QStringLiteral("null");
    b.encoding = call.encoding;
    if (call.kind == IncomingCall::Kind::Amf0Call) {
        // No message surrounds the result here, so nothing from info is sent and the encoding of
        // the call stays in force.
        b.value = result;
        return b;
    }
    Object ack(str(MessageClass::Acknowledge));
    ack.set(QStringLiteral("body"), result);
    // Falls back from the client id to dsId, and to null when both are empty.
    ack.set(QStringLiteral("clientId"), textOrNull(info.clientId.isEmpty() ? info.dsId : info.clientId));
    ack.set(QStringLiteral("correlationId"), textOrNull(call.messageId));
    ack.set(QStringLiteral("destination"), textOrNull(call.destination));
    ack.set(QStringLiteral("headers"), messageHeaders(info));
    ack.set(QStringLiteral("messageId"), info.messageId.isEmpty() ? newMessageId() : info.messageId);
    ack.set(QStringLiteral("timeToLive"), 0);
    // Any negative time means now, while 0 is sent as 0.
    ack.set(QStringLiteral("timestamp"), info.timestampMs < 0 ? nowMs() : info.timestampMs);
    b.value = std::move(ack);
    // Replaces the encoding copied from the call: a message answer goes out as AMF 3 however the
    // call arrived.
    b.encoding = ObjectEncoding::Amf3;
    return b;
}

// Mirrors acknowledgeBody in addressing, ids, timestamp and encoding, so a change to those has to
// be made in both.
Body errorBody(const IncomingCall& call, const ServerFault& fault, const ReplyInfo& info)
{
    Body b;
    b.target = call.responseUri + QStringLiteral("/onStatus");
    b.response = QStringLiteral("null");
    b.encoding = call.encoding;
    if (call.kind == IncomingCall::Kind::Amf0Call) {
        Object o;
        // Code and text are each stored under two names, so readers of either convention find
        // them. The root cause is not part of this form.
        o.set(QStringLiteral("code"), fault.faultCode);
        o.set(QStringLiteral("description"), fault.faultString);
        o.set(QStringLiteral("level"), QStringLiteral("error"));
        o.set(QStringLiteral("faultCode"), fault.faultCode);
        o.set(QStringLiteral("faultString"), fault.faultString);
        o.set(QStringLiteral("faultDetail"), fault.faultDetail);
        b.value = std::move(o);
        return b;
    }
    Object err(str(MessageClass::Error));
    err.set(QStringLiteral("body"), nullptr);
    err.set(QStringLiteral("clientId"), textOrNull(info.clientId.isEmpty() ? info.dsId : info.clientId));
    err.set(QStringLiteral("correlationId"), textOrNull(call.messageId));
    err.set(QStringLiteral("destination"), textOrNull(call.destination));
    err.set(QStringLiteral("extendedData"), nullptr);
    err.set(QStringLiteral("faultCode"), fault.faultCode);
    err.set(QStringLiteral("faultDetail"), fault.faultDetail);
    err.set(QStringLiteral("faultString"), fault.faultString);
    err.set(QStringLiteral("headers"), messageHeaders(info));
    err.set(QStringLiteral("messageId"), info.messageId.isEmpty() ? newMessageId() : info.messageId);
    // An undefined cause is written as null, so the member is present in each ErrorMessage.
    err.set(QStringLiteral("rootCause"), fault.rootCause.isUndefined() ? Value(nullptr) : fault.rootCause);
    err.set(QStringLiteral("timeToLive"), 0);
    err.set(QStringLiteral("timestamp"), info.timestampMs < 0 ? nowMs() : info.timestampMs);
    b.value = std::move(err);
    b.encoding = ObjectEncoding::Amf3;
    return b;
}

// The version is 3 whatever the request had. Each body carries its own target, so
// decodeRemotingReply finds its answer regardless of the order given here.
QByteArray encodeReply(const std::vector<Body>& bodies, const std::vector<Header>& headers)
{
    Packet p;
    p.version = 3;
    p.headers = headers;
    p.bodies = bodies;
    return encodePacket(p);
}

}  // namespace amf
