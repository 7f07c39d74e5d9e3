/*
 * Turns the code of a failed call into a sentence for the doctor and two flags that steer the
 * caller. Exact codes are tested first, then a code prefix, and what remains is looked up as a
 * refusal by the server. Both flags start false, so a branch sets only what differs from a plain
 * refusal. BookingForm reads outcomeUnknown before retryHelps: a timeout sets both, and there the
 * check comes before a new attempt.
 */
#include "FaultMeaning.h"

#include "views/Localizer.h"

namespace orvanta {

QString FaultMeaning::text(const char* key)
{
    return Localizer::text("faults", key);
}

FaultMeaning FaultMeaning::of(const Fault& fault)
{
    const QString& code = fault.faultCode;
    FaultMeaning m;
    if (code == FaultCode::MessageSend) {
        m.retryHelps = true;
        m.reason = text("faults.unreachable");
    } else if (code == FaultCode::InvalidUrl) {
        m.reason = text("faults.invalidUrl");
    } else if (code == FaultCode::RequestTimeout || code == FaultCode::DeliveryInDoubt
               || code == FaultCode::HttpStatus) {
        m.outcomeUnknown = true;
        m.retryHelps = true;
        m.reason = text("faults.lost");
    } else if (code.startsWith(QStringLiteral("Client.Error."))) {
        // Something came back, but not an answer this app can read.
        m.outcomeUnknown = true;
        // retryHelps stays false here, unlike for a lost answer.
        m.reason = text("faults.badAnswer");
    } else {
        // The clinic server's own refusal, by the codes of the bundled server; another server's
        // refusal speaks for itself.
        static const struct {
            const char* code;
            const char* key;
        } refusals[] = {
            {"Client.Conflict", "faults.refused.conflict"},
            {"Client.NotFound", "faults.refused.notFound"},
            {"Client.Authorization", "faults.refused.authorization"},
            {"Client.Authentication", "faults.refused.authentication"},
            {"Client.Argument", "faults.refused.argument"},
            {"Client.Request", "faults.refused.argument"},
            {"Server.Processing", "faults.refused.processing"},
        };
        for (const auto& r : refusals) {
            if (code == QLatin1String(r.code)) {
                m.reason = text(r.key);
                break;
            }
        }
        // No row matched: the server's own sentence is shown, and the general text stands in only
        // when that sentence is empty.
        if (m.reason.isEmpty())
            m.reason = fault.faultString.isEmpty() ? text("faults.refused.other") : fault.faultString;
    }
    return m;
}

}  // namespace orvanta
