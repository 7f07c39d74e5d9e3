// libFuzzer target: answers read straight into records must come to exactly what the generic
// reading makes of them (records, faults and their texts), for a list of flat records and for a
// list of records that hold lists; and neither reading may fail in any other way.
#include "../unit/remoting/OutcomeDifference.h"

#include "services/amf/AmfPacket.h"
#include "valueObjects/Records.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// N of the first body's "/N/onResult", so a mutated index still meets its body.
int responseIndexOf(QByteArrayView bytes)
{
    const amf::Result<amf::Packet> p = amf::decodePacket(bytes);
    if (!p || p->bodies.empty())
        return 1;
    const QString& target = p->bodies.front().target;
    const qsizetype slash = target.indexOf(u'/', 1);
    return slash > 1 ? target.mid(1, slash - 1).toInt() : 1;
}

void compare(QByteArrayView bytes, int index, const orvanta::RecordKind& kind)
{
    const orvanta::ResultType type = orvanta::ResultType::listOf(kind);
    const orvanta::CallOutcome direct = orvanta::decodeAnswer(bytes, index, {}, type);
    const orvanta::CallOutcome generic = orvanta::decodeAnswer(bytes, index, {}, type, orvanta::ListReading::Generic);
    const QString difference = remotingtest::outcomeDifference(direct, generic);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "the readings differ: %s\n", qPrintable(difference));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int index = responseIndexOf(bytes);
    compare(bytes, index, orvanta::OrvantaMobileDoctorService_TaskPatient::staticKind());
    compare(bytes, index, orvanta::OrvantaMobileDoctorService_Room::staticKind());
    return 0;
}
