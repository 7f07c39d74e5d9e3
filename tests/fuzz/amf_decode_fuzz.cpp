// libFuzzer target: the same bytes as a remoting packet (client and server view) and as raw AMF 3
// and AMF 0 values. Whatever decodes must encode again, and the re-encoding must be stable.
#include "AmfCodec.h"
#include "AmfJson.h"
#include "AmfPacket.h"
#include "AmfRemoting.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts so that libFuzzer records the input as a crash; unlike assert, it also works with NDEBUG
// defined.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Rejected input is a normal result and ends the check; only input that decodes has to meet the
// conditions below.
template <typename Decode, typename Encode> void valueRoundTrip(QByteArrayView data, Decode decode, Encode encode)
{
    qsizetype consumed = -1;
    const amf::Result<amf::Value> v = decode(data, &consumed);
    if (!v.ok())
        return;
    // Starting at -1 makes a decoder that succeeds without setting consumed fail here.
    check(consumed > 0 && consumed <= data.size());
    const QByteArray once = encode(v.value());
    const amf::Result<amf::Value> again = decode(once, nullptr);
    check(again.ok());
    // Compares the two encodings, not the input, which may spell the same value differently: in
    // AMF 3, 0x80 0x01 and 0x01 are both the integer 1.
    check(encode(again.value()) == once);
    (void)amf::toJson(v.value(), 8);
    (void)amf::toDebugString(v.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Packets only have to decode again; their bytes are not compared.
    if (const auto p = amf::decodePacket(bytes); p.ok())
        check(amf::decodePacket(amf::encodePacket(p.value())).ok());
    if (const auto r = amf::decodeRemotingReply(bytes, 1, u"C271F0A0-EE32-4935-8E15-3350669ABB5B"); r.ok())
        (void)r->fault.codeText();
    if (const auto q = amf::decodeIncomingRequest(bytes); q.ok()) {
        std::vector<amf::Body> answers;
        // Echoes the first argument, so decoded values also pass through the reply encoder; a call
        // without arguments gets a default Value, since front() needs an element.
        for (const amf::IncomingCall& c : q->calls)
            answers.push_back(amf::acknowledgeBody(c, c.arguments.empty() ? amf::Value() : c.arguments.front()));
        check(amf::decodePacket(amf::encodeReply(answers)).ok());
    }

    valueRoundTrip(
        bytes, [](QByteArrayView d, qsizetype* n) { return amf::decodeAmf3(d, n); },
        [](const amf::Value& v) { return amf::encodeAmf3(v); });
    valueRoundTrip(
        bytes, [](QByteArrayView d, qsizetype* n) { return amf::decodeAmf0(d, n); },
        [](const amf::Value& v) { return amf::encodeAmf0(v); });
    return 0;
}
