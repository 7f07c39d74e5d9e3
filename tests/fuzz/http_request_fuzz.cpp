// libFuzzer target: the demo server's request reader on any byte stream. Fed whole and fed in
// pieces cut where the first bytes say, it must read the same requests (pipelined ones too) and
// end in the same refusal; it must always make progress and never take more than its limits.
#include "CutsAgree.h"
#include "HttpWire.h"

#include <cstdint>

namespace {

using orvanta::wire::RequestReader;

constexpr orvanta::wire::RequestLimits limits{.maxHeadBytes = 600, .maxBodyBytes = 3000};

void check(bool ok, const char* what)
{
    fuzzcuts::check(ok, "request reader", what);
}

// Each request read as one line of text, and the refusal at the end.
QByteArray readStream(QByteArrayView stream, const std::vector<qsizetype>& cuts)
{
    RequestReader reader(limits);
    QByteArray outcome;
    qsizetype at = 0;
    for (size_t piece = 0; piece <= cuts.size(); ++piece) {
        QByteArrayView data = stream.sliced(at, (piece < cuts.size() ? cuts[piece] : stream.size()) - at);
        at += data.size();
        while (!data.isEmpty()) {
            const qsizetype used = reader.feed(data);
            check(used >= 0 && used <= data.size(), "took more than it was given");
            const bool moved = used > 0 || reader.phase() != RequestReader::Phase::Head;
            data = data.sliced(used);
            switch (reader.phase()) {
            case RequestReader::Phase::Complete:
                check(reader.body().size() == reader.contentLength(), "a body of another length");
                check(reader.contentLength() <= limits.maxBodyBytes, "a body over the limit");
                check(orvanta::wire::isToken(reader.method()) && reader.target().startsWith('/'), "a bad request line");
                outcome += reader.method() + ' ' + reader.target() + ' ' + QByteArray::number(reader.keepAlive())
                    + ' ' + QByteArray::number(reader.headers().size()) + ' ' + reader.body().toHex() + '\n';
                reader.next();
                break;
            case RequestReader::Phase::Failed:
                check(reader.failureStatus() >= 400 && reader.failureStatus() < 600, "a refusal without a status");
                return outcome + "refused " + QByteArray::number(reader.failureStatus());
            case RequestReader::Phase::Head:
            case RequestReader::Phase::Body: check(moved, "no progress"); break;
            }
        }
    }
    return outcome + "open " + QByteArray::number(int(reader.phase())) + ' ' + QByteArray::number(reader.started());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView stream(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzzcuts::checkCutsAgree(stream, "request reader", readStream);
    return 0;
}
