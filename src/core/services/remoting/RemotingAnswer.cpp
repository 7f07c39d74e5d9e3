/*
 * Builds the request body and turns an answer body into a CallOutcome. A list answer is first
 * decoded with a RecordListReader attached; if that attempt fails in any way, its outcome is
 * discarded and the same bytes are decoded again generically. Faults about an unreadable or
 * mismatched answer therefore come only from the second pass.
 */
#include "RemotingAnswer.h"

#include "RecordListReader.h"
#include "RecordMapping.h"

#include "services/amf/AmfReader_p.h"

namespace orvanta {

amf::EncodedCall encodeRequest(const QString& destination, const QString& operation, const QVariantList& arguments,
                               int responseIndex, const QString& dsId)
{
    amf::RemotingCall call;
    call.destination = destination;
    call.source = destination;
    call.operation = operation;
    call.arguments.reserve(size_t(arguments.size()));
    // The position in this list is all that identifies an argument, so the order must be kept.
    for (const QVariant& a : arguments)
        call.arguments.push_back(toAmf(a));
    call.responseIndex = responseIndex;
    call.dsId = dsId;
    return amf::encodeRemotingCall(call);
}

namespace {

// Reads the answer; with `records`, a list result straight into records. False when the answer
// has to be read again generically (see ResultReader): any failure on that path counts, so that
// what a bad answer is told is always the generic reading's word.
bool readAnswer(CallOutcome& out, QByteArrayView body, int responseIndex, QStringView messageId, const ResultType& type,
                RecordListReader* records, AmfReader& reader)
{
    amf::DecodeOptions options;
    options.resultReader = records;
    amf::Result<amf::RemotingReply> reply = amf::decodeRemotingReply(body, responseIndex, messageId, options);
    if (!reply) {
        if (records)
            return false;
        out.isFault = true;
        out.fault = makeFault(FaultCode::BadAnswer, QStringLiteral("The answer could not be read"), reply.error());
        return true;
    }
    // Set before the fault check, because a server fault is also a proper answer to this call and
    // its session details count as well.
    out.envelopeRead = true;
    out.dsId = reply->dsId;
    out.appendToGatewayUrl = reply->appendToGatewayUrl;
    if (reply->isFault) {
        out.isFault = true;
        out.fault.faultCode = faultText(reply->fault.faultCode);
        out.fault.faultString = faultText(reply->fault.faultString);
        out.fault.faultDetail = faultText(reply->fault.faultDetail);
        return true;
    }
    if (records && records->hasResult()) {
        // The decoder puts a marker object in the place of what the reader took. Comparing object
        // identity shows that the list was the reply's result itself and not something found
        // elsewhere in the answer.
        if (reply->result.asObject() != amf::detail::readerResult().asObject())
            return false;  // the records were not the result (an answer of another form)
        out.value = records->result();
        return true;
    }
    // Also reached with a reader attached that took nothing, for example for a null result; a
    // conversion that succeeds here is final and needs no second pass.
    if (!reader.convert(reply->result, type, &out.value)) {
        if (records)
            return false;
        out.isFault = true;
        out.fault = makeFault(FaultCode::UnexpectedAnswer, QStringLiteral("unexpected answer"), reader.error());
    }
    return true;
}

}  // namespace

CallOutcome decodeAnswer(QByteArrayView body, int responseIndex, QStringView messageId, const ResultType& type,
                         ListReading reading, bool* readDirectly)
{
    if (readDirectly)
        *readDirectly = false;
    if (type.shape == ResultType::Shape::List && reading == ListReading::Direct) {
        CallOutcome out;
        // This attempt has its own outcome and AmfReader, so neither half-filled fields nor visits
        // and errors carry over to the generic pass. A body of 1000 bytes allows 2 * 1000 + 1024 =
        // 3024 visits.
        AmfReader reader;
        reader.limitVisits(AmfReader::visitsFor(size_t(body.size())));
        RecordListReader records(*type.kind, reader);
        if (readAnswer(out, body, responseIndex, messageId, type, &records, reader)) {
            if (readDirectly)
                *readDirectly = records.hasResult();
            return out;
        }
    }
    CallOutcome out;
    AmfReader reader;
    reader.limitVisits(AmfReader::visitsFor(size_t(body.size())));
    // Without a record reader each failure becomes a fault and the return value is always true, so
    // it is not looked at.
    readAnswer(out, body, responseIndex, messageId, type, nullptr, reader);
    return out;
}

}  // namespace orvanta
