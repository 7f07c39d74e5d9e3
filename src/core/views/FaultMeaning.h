#pragma once
// What a failed call means to the doctor: whether the server may have carried it out all the same,
// whether trying again can help, and a sentence in the interface language that says why.

#include "services/remoting/Fault.h"
#include "services/remoting/FaultCause.h"

#include <QString>

namespace orvanta {

struct FaultMeaning {
    // The server surely did nothing (it refused, or the call never reached it), or nobody knows:
    // the answer was lost after the call went out, so a write may have been done.
    bool outcomeUnknown = false;
    // A lost connection or a timeout: the same call may go through later. Not for a refusal.
    bool retryHelps = false;
    QString reason;

    static FaultMeaning of(const Fault& fault);
    // The call got no answer at all (not reachable, none in time, the connection lost): the way
    // to the server failed, not the server. A kept copy may stand in.
    static bool noAnswer(const Fault& fault);

    // Why a sign-in did not get through (FaultCause::causeOf).
    using Cause = FaultCause::Cause;
    // The line under the sign-in message: the cause and the address tried.
    static QString causeText(Cause cause, const Fault& fault, const QString& address);
    // A text of the "faults" bundle.
    static QString text(const char* key);
};

}  // namespace orvanta
