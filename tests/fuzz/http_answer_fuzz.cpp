// libFuzzer target: the channel's answer reader on any byte stream, then the close. Fed whole and
// fed in pieces cut where the first bytes say, it must come to the same answer or the same
// failure; it must always make progress and never hold a body over its cap.
#include "CutsAgree.h"
#include "HttpWire.h"

#include <cstdint>

namespace {

using orvanta::wire::AnswerReader;

constexpr orvanta::wire::AnswerLimits limits{.maxBodyBytes = 4000, .maxHeadBytes = 800, .maxChunkLine = 64};

void check(bool ok, const char* what)
{
    fuzzcuts::check(ok, "answer reader", what);
}

QByteArray readStream(QByteArrayView stream, const std::vector<qsizetype>& cuts)
{
    AnswerReader reader(limits);
    qsizetype at = 0;
    qsizetype taken = 0;
    for (size_t piece = 0; piece <= cuts.size(); ++piece) {
        const qsizetype end = piece < cuts.size() ? cuts[piece] : stream.size();
        QByteArrayView data = stream.sliced(at, end - at);
        at = end;
        while (!data.isEmpty() && reader.phase() != AnswerReader::Phase::Complete
               && reader.phase() != AnswerReader::Phase::Failed) {
            const qsizetype used = reader.feed(data);
            check(used > 0 && used <= data.size(), "no progress, or more taken than given");
            check(reader.body().size() <= limits.maxBodyBytes, "a body over the cap");
            data = data.sliced(used);
            taken += used;
        }
    }
    reader.closed();
    QByteArray outcome = QByteArray::number(int(reader.phase())) + ' ' + QByteArray::number(int(reader.failure()));
    if (reader.phase() == AnswerReader::Phase::Failed)
        return outcome + ' ' + reader.failureText().toUtf8();
    check(reader.phase() != AnswerReader::Phase::Complete || (reader.status() >= 200 && reader.status() < 1000),
          "complete without a final status");
    outcome += ' ' + QByteArray::number(reader.status()) + ' ' + reader.reasonPhrase() + ' '
        + QByteArray::number(reader.keepAlive()) + ' ' + QByteArray::number(taken) + ' ' + reader.body().toHex();
    for (const auto& [name, value] : reader.headers())
        outcome += '\n' + name + ": " + value;
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView stream(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzzcuts::checkCutsAgree(stream, "answer reader", readStream);
    return 0;
}
