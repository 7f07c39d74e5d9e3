#pragma once
// Flex-style remoting messages on top of the packet: the client's RemotingMessage request and the
// parsing of its AcknowledgeMessage / ErrorMessage answer, and the server's side of the same
// exchange (used by the bundled demo server). Members are always bound by name, never by position.

#include "AmfPacket.h"

#include <optional>

namespace amf {

// Wire class names of the messages.
namespace MessageClass {
inline constexpr char16_t Remoting[] = u"flex.messaging.messages.RemotingMessage";
inline constexpr char16_t Command[] = u"flex.messaging.messages.CommandMessage";
inline constexpr char16_t Acknowledge[] = u"flex.messaging.messages.AcknowledgeMessage";
inline constexpr char16_t Error[] = u"flex.messaging.messages.ErrorMessage";
inline constexpr char16_t Async[] = u"flex.messaging.messages.AsyncMessage";
}  // namespace MessageClass

// CommandMessage operations the server acts on.
namespace CommandOperation {
inline constexpr int Subscribe = 0;
inline constexpr int ClientPing = 5;
inline constexpr int Login = 8;
inline constexpr int Logout = 9;
inline constexpr int Disconnect = 12;
}  // namespace CommandOperation

// A new upper-case UUID text, the form message ids take.
QString newMessageId();
// The canonical upper-case UUID text of 16 bytes (small messages carry ids that way); empty when
// the size is not 16.
QString uuidFromBytes(QByteArrayView bytes);

// ---------------------------------------------------------------------------------------------
// Client side

// One remote call, as the HTTP channel describes it.
struct RemotingCall {
    QString destination;  // the service, e.g. "OrvantaMobileDoctorService"
    QString source;  // empty: same as destination
    QString operation;  // e.g. "getPatientsShedule"
    std::vector<Value> arguments;
    int responseIndex = 1;  // N of the body's response "/N": count calls per channel from 1
    QString messageId;  // empty: a new one is made
    QString dsId;  // empty: "nil" (no id assigned by the server yet)
    std::optional<QString> endpoint;  // DSEndpoint header; nullopt sends null
};

// What the channel posts, and what it needs to recognise the answer.
struct EncodedCall {
    QByteArray bytes;  // the POST body (Content-Type application/x-amf)
    QString messageId;  // to match the answer's correlationId
    int responseIndex = 1;
};

// Encodes the request packet: version 3, no headers, one body with target "null" and response
// "/N", value a strict array holding 0x11 + a sealed, non-dynamic RemotingMessage.
EncodedCall encodeRemotingCall(const RemotingCall& call);
// The same packet around a CommandMessage of the operation (CommandOperation), e.g. a logout.
EncodedCall encodeCommand(int operation, int responseIndex, const QString& dsId);

// The fault of an answer, values kept as decoded (faultCode may be a number or a string).
struct RemotingFault {
    Value faultCode;
    Value faultString;
    Value faultDetail;
    Value rootCause;  // undefined when not sent
    Value extendedData;  // undefined when not sent

    // Text forms for display and logs: a string as is, an integral number in decimal.
    QString codeText() const;
    QString stringText() const;
    QString detailText() const;
};

// The decoded answer to one call.
struct RemotingReply {
    bool isFault = false;
    Value result;  // onResult: the message's body
    RemotingFault fault;  // onStatus
    Value message;  // the whole message as decoded (AcknowledgeMessage, ErrorMessage, ...)
    QString messageClass;  // its class name; small messages are reported by their full name
    QString messageId;
    QString clientId;
    QString correlationId;
    QString dsId;  // the DSId header the server sent; empty when none. Send it back.
    QString appendToGatewayUrl;  // value of the packet header AppendToGatewayUrl, empty when none
    quint16 packetVersion = 0;
};

// Finds the body "/N/onResult" or "/N/onStatus" for the call and reads it. An answer whose
// correlationId is present and differs from `expectedMessageId` (compared case-insensitively) is an
// error, as is a packet without a body for this call. A body that holds no message at all (an
// AMF 0 style gateway) is taken as the result itself, or for onStatus as a fault object.
Result<RemotingReply> decodeRemotingReply(QByteArrayView packet, int responseIndex, QStringView expectedMessageId = {},
                                          const DecodeOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Server side

// One call found in a request packet.
struct IncomingCall {
    enum class Kind : quint8 {
        Remoting,  // a RemotingMessage
        Command,  // a CommandMessage (operation 5 is a ping)
        Amf0Call,  // an AMF 0 style call: target "Service.method", value the argument array
    };
    Kind kind = Kind::Remoting;
    QString target;  // the body's target as sent
    QString responseUri;  // the body's response, "/N": the answer goes to responseUri + "/onResult"
    QString destination;  // Remoting; for Amf0Call the part of the target before the last '.'
    QString source;
    QString operation;  // Remoting and Amf0Call
    int commandOperation = -1;  // Command
    std::vector<Value> arguments;
    QString messageId;  // Remoting and Command
    QString clientId;
    QString dsId;  // headers.DSId; "nil" or empty before the server assigned one
    Value headers;  // the message headers object
    Value message;  // the message as decoded
    ObjectEncoding encoding = ObjectEncoding::Amf3;  // how the call arrived; answers use the same
};

// A decoded request packet, as the server sees it.
struct IncomingRequest {
    quint16 version = 3;
    std::vector<Header> headers;
    std::vector<IncomingCall> calls;  // one per body, in order
};

// Decodes a request packet. A body whose value is neither a Remoting/CommandMessage nor an AMF 0
// style call is an error.
Result<IncomingRequest> decodeIncomingRequest(QByteArrayView packet, const DecodeOptions& options = {});

// What the server adds to every answer it builds.
struct ReplyInfo {
    QString dsId;  // sent back in the message headers as DSId
    QString clientId;  // empty: dsId
    QString messageId;  // empty: a new one
    double timestampMs = -1;  // < 0: now
};

// The server's description of a fault.
struct ServerFault {
    Value faultCode = QStringLiteral("Server.Processing");
    QString faultString;
    Value faultDetail = nullptr;
    Value rootCause;  // undefined: not sent
};

// "/N/onResult" body with an AcknowledgeMessage (correlationId = the call's messageId, body = result).
// For an Amf0Call the value is the result itself.
Body acknowledgeBody(const IncomingCall& call, const Value& result, const ReplyInfo& info = {});
// "/N/onStatus" body with an ErrorMessage. For an Amf0Call an anonymous fault object
// {code, description, level, faultCode, faultString, faultDetail}.
Body errorBody(const IncomingCall& call, const ServerFault& fault, const ReplyInfo& info = {});
// The answer packet (version 3, no headers unless given).
QByteArray encodeReply(const std::vector<Body>& bodies, const std::vector<Header>& headers = {});

}  // namespace amf
