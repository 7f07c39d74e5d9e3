/*
 * Finds a service by exact name in a fixed chain of comparisons, then an operation by a linear
 * scan of that service's table, to tell what type its answer is converted into.
 */
#include "ServiceCatalog.h"

#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"

namespace orvanta {

const std::vector<OperationInfo>* serviceOperations(QStringView service)
{
    if (service == OrvantaMobileServiceModule::serviceName())
        return &OrvantaMobileServiceModule::operations();
    if (service == OrvantaMobileDoctorService::serviceName())
        return &OrvantaMobileDoctorService::operations();
    // Null marks an unknown service; declaredResultType() then skips its scan and falls back to
    // untyped.
    return nullptr;
}

ResultType declaredResultType(QStringView service, QStringView operation)
{
    if (const std::vector<OperationInfo>* ops = serviceOperations(service)) {
        for (const OperationInfo& op : *ops) {
            if (op.name == operation)
                return op.result;
        }
    }
    return ResultType::untyped();
}

}  // namespace orvanta
