#pragma once
// The AMF 0 remoting packet (what an HTTP POST to the gateway carries): version, headers, bodies.
// Each header and body value has its own reference tables, as every gateway expects.

#include "AmfCodec.h"

namespace amf {

// A packet header (e.g. "Credentials", "AppendToGatewayUrl").
struct Header {
    QString name;
    bool mustUnderstand = false;
    Value value;
    ObjectEncoding encoding = ObjectEncoding::Amf0;
};

// A packet body: a call (target "Service.method" or "null", response "/N") or its answer
// (target "/N/onResult" or "/N/onStatus").
struct Body {
    QString target;
    QString response;
    Value value;
    // When decoding: Amf3 if the value switched to AMF 3 (0x11) anywhere. When encoding: how to lay
    // the value (see ObjectEncoding).
    ObjectEncoding encoding = ObjectEncoding::Amf3;
};

// One HTTP request or response body of the gateway.
struct Packet {
    quint16 version = 3;  // 3 for AMF 3 aware peers; some gateways answer with 0 regardless
    std::vector<Header> headers;
    std::vector<Body> bodies;

    // First header / body with that name / target, null when none.
    const Header* header(QStringView name) const noexcept;
    const Body* body(QStringView target) const noexcept;
};

// Decodes a whole packet. The header and body length fields are ignored (gateways write the real
// length, 0 or 0xFFFFFFFF); every value is decoded in place. Bytes after the last body are ignored
// (scripted gateways sometimes append output of their own).
Result<Packet> decodePacket(QByteArrayView data, const DecodeOptions& options = {});

// Encodes a packet; length fields carry the real lengths. Names and targets longer than 65535
// UTF-8 bytes are cut (AMF 0 cannot carry them).
QByteArray encodePacket(const Packet& packet);

}  // namespace amf
