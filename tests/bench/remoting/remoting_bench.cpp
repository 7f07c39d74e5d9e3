// From the bytes of the largest real answer (1000 schedule entries) to our list of records, the
// way the channel reads every answer; beside it, in the same run, the generic reading it replaced
// and a plain reference reader (PlainReference.h) of the same bytes, with the ratios printed last.
#include "Fixtures.h"
#include "PlainReference.h"

#include "services/amf/AmfCodec.h"
#include "services/remoting/RemotingAnswer.h"
#include "valueObjects/Records.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

QByteArray fixture(const char* relative)
{
    return testsupport::readFixture(QString::fromUtf8(relative));
}

void BM_DecodeSchedule1000(benchmark::State& state)
{
    const QByteArray packet = fixture("amfphp/schedule_1000.response.amf");
    const orvanta::ResultType type =
        orvanta::ResultType::listOf(orvanta::OrvantaMobileDoctorService_TaskPatient::staticKind());
    for (auto _ : state) {
        const orvanta::CallOutcome outcome = orvanta::decodeAnswer(packet, 6, {}, type);
        if (outcome.isFault || outcome.value.value<orvanta::ListPtr>()->items.size() != 1000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DecodeSchedule1000)->Unit(benchmark::kMillisecond);

// The same answer through the generic value and then into records, as it was read before.
void BM_DecodeSchedule1000Generic(benchmark::State& state)
{
    const QByteArray packet = fixture("amfphp/schedule_1000.response.amf");
    const orvanta::ResultType type =
        orvanta::ResultType::listOf(orvanta::OrvantaMobileDoctorService_TaskPatient::staticKind());
    for (auto _ : state) {
        const orvanta::CallOutcome outcome = orvanta::decodeAnswer(packet, 6, {}, type, orvanta::ListReading::Generic);
        if (outcome.isFault || outcome.value.value<orvanta::ListPtr>()->items.size() != 1000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DecodeSchedule1000Generic)->Unit(benchmark::kMillisecond);

// Where the AMF 3 message of the packet's one body starts (after its 0x11 switch).
qsizetype messageOffset(const QByteArray& packet)
{
    auto u16 = [&packet](qsizetype at) { return qsizetype(qFromBigEndian<quint16>(packet.constData() + at)); };
    qsizetype pos = 4;
    for (qsizetype h = u16(2); h > 0; --h) {
        pos += 2 + u16(pos) + 1 + 4;
        qsizetype consumed = 0;
        if (!amf::decodeAmf0(QByteArrayView(packet).sliced(pos), &consumed).ok())
            return -1;
        pos += consumed;
    }
    pos += 2;  // body count
    pos += 2 + u16(pos);  // target
    pos += 2 + u16(pos);  // response
    pos += 4;  // length
    return packet.at(pos) == 0x11 ? pos + 1 : -1;
}

// The reference reading the same message into plain vectors.
void BM_PlainReference1000(benchmark::State& state)
{
    const QByteArray packet = fixture("amfphp/schedule_1000.response.amf");
    const qsizetype at = messageOffset(packet);
    if (at < 0) {
        state.SkipWithError("no AMF 3 message in the fixture");
        return;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(packet.constData()) + at;
    const size_t size = size_t(packet.size() - at);
    for (auto _ : state) {
        plainref::Reader reader(data, size);
        const plainref::Item message = reader.item();
        const plainref::Item* body = plainref::member(message, "body");
        if (!body || !body->node || body->node->dense.size() != 1000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(message);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_PlainReference1000)->Unit(benchmark::kMillisecond);

// The codec's share of the above: packet and message only, no records.
void BM_DecodeSchedule1000EnvelopeOnly(benchmark::State& state)
{
    const QByteArray packet = fixture("amfphp/schedule_1000.response.amf");
    for (auto _ : state) {
        amf::Result<amf::RemotingReply> reply = amf::decodeRemotingReply(packet, 6);
        if (!reply || reply->result.asArray()->size() != 1000)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DecodeSchedule1000EnvelopeOnly)->Unit(benchmark::kMillisecond);

// The console's rows, and the time of each for the ratios: the median of the repetitions when
// there are several, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) { }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    const auto reference = t.find("BM_PlainReference1000");
    if (reference != t.end()) {
        for (const char* name :
             {"BM_DecodeSchedule1000", "BM_DecodeSchedule1000Generic", "BM_DecodeSchedule1000EnvelopeOnly"}) {
            const auto it = t.find(name);
            if (it != t.end())
                std::printf("%-36s %.2fx the plain reference\n", name, it->second / reference->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
