// Speed of the AMF codec on the largest real answer (1000 schedule entries) and on a typical request.
#include "AmfCodec.h"
#include "AmfPacket.h"
#include "AmfRemoting.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Ends the whole program when the file cannot be read, so callers never get an empty array in
// place of data and no benchmark reports a speed for nothing.
QByteArray fixture(const char* relative)
{
    QFile f(QStringLiteral(ORVANTA_FIXTURES_DIR "/amf/") + QString::fromUtf8(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read fixture %s\n", relative);
        std::exit(1);
    }
    return f.readAll();
}

// The AMF 3 value of the first body: the bytes after its 0x11 marker.
QByteArray firstBodyAmf3(const QByteArray& packet)
{
    // Reads a big-endian length. The casts to uchar matter: a plain char may be signed, and a byte
    // of 0x80 or more would then spoil the sum. The bytes 01 2C give 300.
    auto u16 = [&](qsizetype at) { return (uchar(packet[at]) << 8) | uchar(packet[at + 1]); };
    // Walks over the envelope field by field; each text is a two-byte length and that many bytes.
    // With a target of 11 bytes and a response of 4, p goes 4, 6, 19, 25, 29, and the marker is at
    // 29.
    qsizetype p = 4;  // version, header count (no headers in these answers)
    p += 2;  // body count
    p += 2 + u16(p);  // target
    p += 2 + u16(p);  // response
    p += 4;  // length
    if (packet[p] != 0x11) {
        std::fprintf(stderr, "first body is not AMF 3\n");
        std::exit(1);
    }
    return packet.mid(p + 1);
}

// The file is read on the first call and then shared by the benchmarks that use it. They call this
// before their timed loops, so disk time is not measured.
const QByteArray& schedulePacket()
{
    static const QByteArray b = fixture("amfphp/schedule_1000.response.amf");
    return b;
}

// Times the AMF 3 value alone, with the envelope removed beforehand. Set against
// BM_DecodeSchedulePacket1000, it shows what the envelope adds.
void BM_DecodeScheduleValue1000(benchmark::State& state)
{
    const QByteArray value = firstBodyAmf3(schedulePacket());
    for (auto _ : state) {
        amf::Result<amf::Value> r = amf::decodeAmf3(value);
        // Checks that all 1000 rows came out, so a decoder that stops early cannot pass for a fast
        // one.
        if (!r || r->operator[](u"body").asArray()->size() != 1000)
            state.SkipWithError("decode failed");
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * value.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DecodeScheduleValue1000);

// Decodes the same answer from the whole packet, so the byte rate here counts the envelope too.
void BM_DecodeSchedulePacket1000(benchmark::State& state)
{
    const QByteArray& packet = schedulePacket();
    for (auto _ : state) {
        amf::Result<amf::RemotingReply> r = amf::decodeRemotingReply(packet, 6);
        if (!r || r->result.asArray()->size() != 1000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DecodeSchedulePacket1000);

// Reading every member of every row by name, as a record converter that does not cache would.
void BM_MemberLookupByName1000(benchmark::State& state)
{
    // Decoded once, outside the timing. The rows below refer into this object, so it has to stay
    // alive for the whole benchmark.
    const auto decoded = amf::decodeAmf3(firstBodyAmf3(schedulePacket()));
    const amf::Array& rows = *decoded.value()[u"body"].asArray();
    // The names come from the first row and are looked up in every row, so all rows must have the
    // same members. The count after the loops checks this.
    const std::vector<QString> names = rows.at(0).asObject()->traits().sealedNames;
    for (auto _ : state) {
        size_t found = 0;
        for (const amf::Value& row : rows.dense) {
            const amf::Object& o = *row.asObject();
            for (const QString& n : names)
                found += o.find(n) != nullptr;
        }
        if (found != rows.dense.size() * names.size())
            state.SkipWithError("member missing");
        benchmark::DoNotOptimize(found);
    }
    // An item is one lookup, not one row: with 20 names an iteration counts 20,000.
    // BM_MemberIndex1000 counts the same way, so the two rates compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows.dense.size() * names.size()));
}
BENCHMARK(BM_MemberLookupByName1000);

// The same through MemberIndex: names resolved once per class.
void BM_MemberIndex1000(benchmark::State& state)
{
    const auto decoded = amf::decodeAmf3(firstBodyAmf3(schedulePacket()));
    const amf::Array& rows = *decoded.value()[u"body"].asArray();
    // Built before the timed loop, so its construction is not part of the measured time.
    const amf::MemberIndex index(rows.at(0).asObject()->traits().sealedNames);
    for (auto _ : state) {
        size_t found = 0;
        for (const amf::Value& row : rows.dense) {
            const amf::Object& o = *row.asObject();
            for (qsizetype f = 0; f < index.size(); ++f)
                found += index.find(o, f) != nullptr;
        }
        if (found != rows.dense.size() * size_t(index.size()))
            state.SkipWithError("member missing");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows.dense.size()) * index.size());
}
BENCHMARK(BM_MemberIndex1000);

// The call is filled in once, with a fixed message identifier, so each iteration encodes the same
// input and only the encoding is timed.
void BM_EncodeRequest(benchmark::State& state)
{
    amf::RemotingCall call;
    call.destination = QStringLiteral("OrvantaMobileDoctorService");
    call.operation = QStringLiteral("getPatientsShedule");
    call.arguments = {QStringLiteral("17"), QStringLiteral("2025-03-06"), QStringLiteral("09:00"),
                      QStringLiteral("21:00")};
    call.messageId = QStringLiteral("A7DEF028-402F-4E48-8910-B4A9C5EE8088");
    int64_t bytes = 0;
    for (auto _ : state) {
        amf::EncodedCall e = amf::encodeRemotingCall(call);
        // The encoded size is known only from the result, so it is summed up here instead of being
        // multiplied out at the end.
        bytes += e.bytes.size();
        benchmark::DoNotOptimize(e);
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_EncodeRequest);

}  // namespace

// Supplies main(), which runs the benchmarks registered above.
BENCHMARK_MAIN();
