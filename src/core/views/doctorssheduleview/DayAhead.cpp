#include "DayAhead.h"

#include "LoggedUser.h"
#include "components/date/ToolsForFirebird.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"

#include <QPointer>

namespace orvanta {

namespace {

struct Sent {
    QPointer<AsyncToken> token;  // goes with the proxy that made it
    QString gatewayUrl;
    QVariantList arguments;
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
    sent() = {service->getPatientsShedule(day[0], day[1], day[2], day[3]), service->gatewayUrl(), day};
}

AsyncToken* DayAhead::take(const QString& gatewayUrl, const QVariantList& arguments)
{
    Sent s = std::exchange(sent(), {});
    if (!s.token || s.token->isDelivered() || s.gatewayUrl != gatewayUrl || s.arguments != arguments)
        return nullptr;
    return s.token;
}

}  // namespace orvanta
