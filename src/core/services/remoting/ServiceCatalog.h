#pragma once
// What we know of our own remote services: their operations' declared result types, and the
// rule that turns a stored server address into the gateway URL.

#include "ResultType.h"

#include <QString>
#include <vector>

namespace orvanta {

struct OperationInfo {
    QString name;
    ResultType result;
    QString arguments;  // in declared order, as the command-line help shows them
};

// The declared result type of one of our services' operations; untyped for anything else.
ResultType declaredResultType(QStringView service, QStringView operation);
// Our services and their operations, in declared order (for the command-line tool and tests).
const std::vector<OperationInfo>* serviceOperations(QStringView service);

}  // namespace orvanta
