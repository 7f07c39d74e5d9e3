#include "services/remoting/FaultCause.h"

#include "services/ServerAddress.h"

namespace orvanta {

FaultCause::Cause FaultCause::causeOf(const Fault& fault, const QString& address)
{
    const ServerAddress parsed = ServerAddress::parse(address);
    if (parsed.problem == ServerAddress::Problem::Empty)
        return Cause::NoAddress;
    if (!parsed.ok() || fault.faultCode == FaultCode::InvalidUrl)
        return Cause::InvalidAddress;
    const QString& code = fault.faultCode;
    if (code == FaultCode::MessageSend)
        return Cause::Unreachable;
    if (code == FaultCode::RequestTimeout || code == FaultCode::DeliveryInDoubt)
        return Cause::NoAnswer;
    if (code == FaultCode::Certificate)
        return Cause::Certificate;
    // An answer no gateway gives: a page, bytes that are not HTTP, or far too many of them.
    if (code == FaultCode::NotGateway || code == FaultCode::BadAnswer || code == FaultCode::ResponseTooLarge)
        return Cause::NotGateway;
    return Cause::Other;
}

}  // namespace orvanta
