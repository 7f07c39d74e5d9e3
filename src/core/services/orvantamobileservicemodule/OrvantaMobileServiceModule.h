#pragma once
// Proxy of the sign-in service.

#include "services/remoting/RemoteService.h"
#include "services/remoting/ServiceCatalog.h"

namespace orvanta {

class OrvantaMobileServiceModule : public RemoteService {
    Q_OBJECT

public:
    explicit OrvantaMobileServiceModule(QObject* parent = nullptr);
    OrvantaMobileServiceModule(const QString& gatewayUrl, QObject* parent);

    static QString serviceName() { return QStringLiteral("OrvantaMobileServiceModule"); }
    static const std::vector<OperationInfo>& operations();

    // Result: an OrvantaMobileServiceModuleUserObject; its err_msg tells a refusal apart.
    Q_INVOKABLE orvanta::AsyncToken* check(const QVariant& login, const QVariant& password);
};

}  // namespace orvanta
