/*
 * Declares a remote proxy with a single operation, which takes a login and password and answers
 * with a user record.
 */
#pragma once
// Proxy of the sign-in service.

#include "services/remoting/RemoteService.h"
#include "services/remoting/ServiceCatalog.h"
#include "valueObjects/Records.h"

namespace orvanta {

class OrvantaMobileServiceModule : public RemoteService {
    Q_OBJECT

public:
    explicit OrvantaMobileServiceModule(QObject* parent = nullptr);
    // The parent has no default here, so a lone string cannot select this constructor.
    OrvantaMobileServiceModule(const QString& gatewayUrl, QObject* parent);

    static QString serviceName() { return QStringLiteral("OrvantaMobileServiceModule"); }
    static const std::vector<OperationInfo>& operations();

    // Its err_msg tells a refusal apart.
    Call<OrvantaMobileServiceModuleUserObjectPtr> check(const QVariant& login, const QVariant& password);
};

}  // namespace orvanta
