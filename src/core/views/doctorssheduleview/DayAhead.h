#pragma once
// The day the schedule opens with, asked for by the sign-in beside the rooms: the schedule screen,
// built once the rooms are in, takes up that call (or its answer, when the day came first)
// instead of sending its own a round trip later. A schedule that asks for anything else sends its
// own call.

#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/remoting/CallResponder.h"

#include <QString>
#include <QVariantList>

namespace orvanta {

class DayAhead {
public:
    // The schedule call of the shown day for the signed-in doctor and his working hours.
    static QVariantList arguments();
    // Sends that call through `service`; what was sent before is forgotten.
    static void send(OrvantaMobileDoctorService* service);
    // When the call sent was for exactly these arguments to this gateway, its answer goes to
    // `responder` (from the event loop when it is in already) and true is returned, once.
    static bool take(const QString& gatewayUrl, const QVariantList& arguments,
                     Responder<OrvantaMobileDoctorService::TaskPatients>* responder);
    // Forgets what was sent: the sign-in it was for did not get through.
    static void drop();
};

}  // namespace orvanta
