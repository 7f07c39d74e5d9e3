#pragma once
// The day the schedule opens with, asked for by the sign-in together with the rooms: the schedule
// screen, built once the rooms are in, takes up that call instead of sending its own a round trip
// later. Nothing else changes hands: a schedule that asks for anything else sends its own call.

#include <QString>
#include <QVariantList>

namespace orvanta {

class AsyncToken;
class OrvantaMobileDoctorService;

class DayAhead {
public:
    // The schedule call of the shown day for the signed-in doctor and his working hours.
    static QVariantList arguments();
    // Sends that call through `service` (in the caller's Together, when one is open).
    static void send(OrvantaMobileDoctorService* service);
    // The call sent for exactly these arguments to this gateway and not answered to anyone yet,
    // handed out once; null when there is none.
    static AsyncToken* take(const QString& gatewayUrl, const QVariantList& arguments);
};

}  // namespace orvanta
