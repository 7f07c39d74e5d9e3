/*
 * Holds one schedule call in a static slot shared by the whole program, so that a call sent early
 * can be claimed later. send() fills the slot and puts a keeper on the token in case the answer
 * lands first. take() empties it and either replays the stored answer or attaches the caller's
 * responder to the running call, while drop() just clears it.
 */
#include "DayAhead.h"

#include "LoggedUser.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace orvanta {

namespace {

struct Answer {
    bool isFault = false;
    QVariant value;
    Fault fault;
};

struct Sent {
    QPointer<AsyncToken> token;  // goes with the proxy that made it
    QString gatewayUrl;
    QVariantList arguments;
    std::unique_ptr<CallResponder> keeper;  // takes the answer that comes before the schedule
    std::optional<Answer> answer;
};

Sent& sent()
{
    static Sent s;
    return s;
}

}  // namespace

QVariantList DayAhead::arguments()
{
    return {LoggedUser::user_id(), ToolsForFirebird::dateToFirebirdDateString(ShowDate::date()),
            Setting::startworktime(), Setting::endworktime()};
}

void DayAhead::send(OrvantaMobileDoctorService* service)
{
    const QVariantList day = arguments();
    Sent& s = sent();
    // The old keeper is destroyed here, so a late answer to the earlier call can't be written into
    // the new slot.
    s = Sent{};
    s.token = service->getPatientsShedule(day[0], day[1], day[2], day[3]);
    s.gatewayUrl = service->gatewayUrl();
    s.arguments = day;
    s.keeper = std::make_unique<CallResponder>();
    QObject::connect(s.keeper.get(), &CallResponder::result, [](const QVariant& v) {
        sent().answer = Answer{false, v, {}};
    });
    QObject::connect(s.keeper.get(), &CallResponder::fault, [](const Fault& f) {
        sent().answer = Answer{true, {}, f};
    });
    s.keeper->handle(s.token);
}

bool DayAhead::take(const QString& gatewayUrl, const QVariantList& arguments,
                    Responder<OrvantaMobileDoctorService::TaskPatients>* responder)
{
    // Emptied before the comparison, so a mismatch uses the call up too.
    Sent s = std::exchange(sent(), Sent{});
    if (s.gatewayUrl != gatewayUrl || s.arguments != arguments)
        return false;
    if (s.answer) {
        // As an answer comes: after the caller's own steps.
        QTimer::singleShot(0, responder, [responder, answer = *s.answer] {
            if (answer.isFault)
                emit responder->fault(answer.fault);
            else
                emit responder->result(answer.value);
        });
        return true;
    }
    // A token that is gone or already delivered would leave the responder waiting for good; false
    // lets the caller send its own call.
    if (!s.token || s.token->isDelivered())
        return false;
    // The keeper goes with `s` on return, leaving the answer to the responder.
    responder->handle(Call<OrvantaMobileDoctorService::TaskPatients>(s.token));
    return true;
}

void DayAhead::drop()
{
    sent() = Sent{};
}

}  // namespace orvanta
