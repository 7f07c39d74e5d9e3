// From the bytes of the largest real answer (1000 schedule entries) to our list of records, the
// way the channel reads every answer.
#include "services/remoting/RemotingAnswer.h"
#include "valueObjects/Records.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray fixture(const char* relative)
{
    QFile f(QStringLiteral(ORVANTA_AMF_FIXTURES "/") + QString::fromUtf8(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read fixture %s\n", relative);
        std::exit(1);
    }
    return f.readAll();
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

}  // namespace

BENCHMARK_MAIN();
