#pragma once
// The wire side of one call, without the network: the request body we POST and the reading of
// the answer body into a result or a fault. The channel, the tests and the benchmark share these.

#include "Fault.h"
#include "ResultType.h"

#include "services/amf/AmfRemoting.h"

#include <QVariant>

namespace orvanta {

// What an answer body comes to.
struct CallOutcome {
    bool isFault = false;
    QVariant value;  // the result converted to the declared type
    Fault fault;
    bool envelopeRead = false;  // the body was an answer to this call (result or server fault)
    QString dsId;  // DSId the server sent, empty when none
    QString appendToGatewayUrl;  // the packet's AppendToGatewayUrl header, empty when none
};

// The POST body of a call: arguments in declared order, destination and source the service.
amf::EncodedCall encodeRequest(const QString& destination, const QString& operation, const QVariantList& arguments,
                               int responseIndex, const QString& dsId);

// How a list of records is read: straight from the bytes into the records where the answer has
// the plain shape of a list (falling back to the generic value otherwise), or through the generic
// value always, which the direct reading is measured and checked against.
enum class ListReading : quint8 { Direct, Generic };

// Reads the answer to call "/responseIndex" (`messageId` empty: no correlation check).
// `readDirectly`, when given, tells whether the direct reading gave the outcome.
CallOutcome decodeAnswer(QByteArrayView body, int responseIndex, QStringView messageId, const ResultType& type,
                         ListReading reading = ListReading::Direct, bool* readDirectly = nullptr);

}  // namespace orvanta
