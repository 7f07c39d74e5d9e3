/*
 * Turns a fault's code into what the doctor is told: a localised reason and two flags, whether the
 * call may have been carried out and whether a repeat can help. of() walks a chain of codes in
 * which the first match wins; both flags start false, and a refusal by the server leaves them so.
 * causeText() words the sign-in line from a cause the caller has already determined, and borrows
 * the reason from of() when the cause has no sentence of its own.
 */
#include "FaultMeaning.h"

#include "services/ServerAddress.h"
#include "views/Localizer.h"

namespace orvanta {

QString FaultMeaning::text(const char* key)
{
    return Localizer::text("faults", key);
}

// HttpStatus is not counted here although of() words it like a lost answer: a status means that
// something did reply.
bool FaultMeaning::noAnswer(const Fault& fault)
{
    return fault.faultCode == FaultCode::MessageSend || fault.faultCode == FaultCode::RequestTimeout
        || fault.faultCode == FaultCode::DeliveryInDoubt;
}

FaultMeaning FaultMeaning::of(const Fault& fault)
{
    const QString& code = fault.faultCode;
    FaultMeaning m;
    if (code == FaultCode::MessageSend) {
        // outcomeUnknown stays false here, unlike for a timeout: a write that ended this way
        // counts as not done.
        m.retryHelps = true;
        m.reason = text(QT_TRANSLATE_NOOP("faults", "faults.unreachable"));
    } else if (code == FaultCode::InvalidUrl) {
        m.reason = text(QT_TRANSLATE_NOOP("faults", "faults.invalidUrl"));
    } else if (code == FaultCode::Certificate) {
        // Refused before anything was sent; it stays refused until the certificate changes.
        m.reason = text(QT_TRANSLATE_NOOP("faults", "faults.certificate"));
    } else if (code == FaultCode::NotGateway) {
        // A page may be a broken gateway's own error: what it did is not known.
        m.outcomeUnknown = true;
        m.reason = text(QT_TRANSLATE_NOOP("faults", "faults.notGateway"));
    } else if (code == FaultCode::RequestTimeout || code == FaultCode::DeliveryInDoubt
               || code == FaultCode::HttpStatus) {
        m.outcomeUnknown = true;
        m.retryHelps = true;
        m.reason = text(QT_TRANSLATE_NOOP("faults", "faults.lost"));
    } else if (code.startsWith(QStringLiteral("Client.Error."))) {
        // Something came back, but not an answer this app can read.
        m.outcomeUnknown = true;
        // The prefix is tested after the named codes, so a code with its own branch above never
        // ends here. retryHelps stays false.
        m.reason = text(QT_TRANSLATE_NOOP("faults", "faults.badAnswer"));
    } else {
        // The clinic server's own refusal, by the codes of the bundled server; another server's
        // refusal speaks for itself.
        static const struct {
            const char* code;
            const char* key;
        } refusals[] = {
            {"Client.Conflict", QT_TRANSLATE_NOOP("faults", "faults.refused.conflict")},
            {"Client.NotFound", QT_TRANSLATE_NOOP("faults", "faults.refused.notFound")},
            {"Client.Authorization", QT_TRANSLATE_NOOP("faults", "faults.refused.authorization")},
            {"Client.Authentication", QT_TRANSLATE_NOOP("faults", "faults.refused.authentication")},
            {"Client.Argument", QT_TRANSLATE_NOOP("faults", "faults.refused.argument")},
            {"Client.Request", QT_TRANSLATE_NOOP("faults", "faults.refused.argument")},
            {"Server.Processing", QT_TRANSLATE_NOOP("faults", "faults.refused.processing")},
        };
        for (const auto& r : refusals) {
            // The whole code must match: "Client.Conflict.Room" would miss the table and go on to
            // the fallback below.
            if (code == QLatin1String(r.code)) {
                m.reason = text(r.key);
                break;
            }
        }
        // A code outside the table leaves the reason empty. The fault's own text then stands in,
        // untranslated, and the general sentence only when that is empty too.
        if (m.reason.isEmpty())
            m.reason = fault.faultString.isEmpty() ? text(QT_TRANSLATE_NOOP("faults", "faults.refused.other")) : fault.faultString;
    }
    return m;
}

QString FaultMeaning::causeText(Cause cause, const Fault& fault, const QString& address)
{
    const ServerAddress parsed = ServerAddress::parse(address);
    // An address that parses is shown in its stored form, any other as it was typed, less the
    // outer spaces.
    const QString shown = parsed.ok() ? parsed.stored : address.trimmed();
    switch (cause) {
    case Cause::NoAddress: return text(QT_TRANSLATE_NOOP("faults", "faults.cause.noAddress"));
    case Cause::InvalidAddress: {
        // The cause can be InvalidAddress even though the address parses; there is no parse
        // problem to name then, so the general sentence is used.
        const QString why = parsed.ok() ? text(QT_TRANSLATE_NOOP("faults", "faults.invalidUrl"))
                                        : Localizer::text("serverAddress", ServerAddress::reasonKey(parsed.problem));
        // Both values go in through one arg() call, so a "%2" typed in the address is not mistaken
        // for the place of the reason.
        return text(QT_TRANSLATE_NOOP("faults", "faults.cause.invalidAddress")).arg(shown, why);
    }
    case Cause::Unreachable:
        // Over https the server may well be up, only not speaking https at that port.
        return text(parsed.secure ? QT_TRANSLATE_NOOP("faults", "faults.cause.unreachableSecure")
                                   : QT_TRANSLATE_NOOP("faults", "faults.cause.unreachable")).arg(shown);
    case Cause::NoAnswer: return text(QT_TRANSLATE_NOOP("faults", "faults.cause.noAnswer")).arg(shown);
    case Cause::Certificate: return text(QT_TRANSLATE_NOOP("faults", "faults.cause.certificate")).arg(shown);
    case Cause::NotGateway: return text(QT_TRANSLATE_NOOP("faults", "faults.cause.notGateway")).arg(shown);
    case Cause::Other: break;
    }
    return text(QT_TRANSLATE_NOOP("faults", "faults.cause.other")).arg(shown, of(fault).reason);
}

}  // namespace orvanta
