#include "RemotingAnswer.h"

#include "RecordMapping.h"

namespace orvanta {

amf::EncodedCall encodeRequest(const QString& destination, const QString& operation, const QVariantList& arguments,
                               int responseIndex, const QString& dsId)
{
    amf::RemotingCall call;
    call.destination = destination;
    call.source = destination;
    call.operation = operation;
    call.arguments.reserve(size_t(arguments.size()));
    for (const QVariant& a : arguments)
        call.arguments.push_back(toAmf(a));
    call.responseIndex = responseIndex;
    call.dsId = dsId;
    return amf::encodeRemotingCall(call);
}

CallOutcome decodeAnswer(QByteArrayView body, int responseIndex, QStringView messageId, const ResultType& type)
{
    CallOutcome out;
    amf::Result<amf::RemotingReply> reply = amf::decodeRemotingReply(body, responseIndex, messageId);
    if (!reply) {
        out.isFault = true;
        out.fault = makeFault(FaultCode::BadAnswer, QStringLiteral("The answer could not be read"), reply.error());
        return out;
    }
    out.envelopeRead = true;
    out.dsId = reply->dsId;
    out.appendToGatewayUrl = reply->appendToGatewayUrl;
    if (reply->isFault) {
        out.isFault = true;
        out.fault.faultCode = faultText(reply->fault.faultCode);
        out.fault.faultString = faultText(reply->fault.faultString);
        out.fault.faultDetail = faultText(reply->fault.faultDetail);
        return out;
    }
    AmfReader reader;
    if (!reader.convert(reply->result, type, &out.value)) {
        out.isFault = true;
        out.fault = makeFault(FaultCode::UnexpectedAnswer, QStringLiteral("unexpected answer"), reader.error());
    }
    return out;
}

}  // namespace orvanta
