#pragma once
// Why a call to the gateway failed, as the doctor or the clinic's administrator can act on it.
// The one classification, with the channel rather than with the screens, so that orvanta-call's
// exit status says what the sign-in message says.

#include "services/remoting/Fault.h"

#include <QString>

namespace orvanta {

struct FaultCause {
    // Other: the server answered, with a fault of its own or a status.
    enum class Cause { NoAddress, InvalidAddress, Unreachable, NoAnswer, Certificate, NotGateway, Other };
    // The address is the stored one the call went to (or would have gone to).
    static Cause causeOf(const Fault& fault, const QString& address);
};

}  // namespace orvanta
