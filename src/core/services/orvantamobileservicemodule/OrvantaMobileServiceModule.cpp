/*
 * Sends the sign-in call and describes it in a one-row table. check() passes login and password in
 * that order to the inherited call() and types the answer as a user record.
 */
#include "OrvantaMobileServiceModule.h"

namespace orvanta {

OrvantaMobileServiceModule::OrvantaMobileServiceModule(QObject* parent) : RemoteService(serviceName(), parent) { }

OrvantaMobileServiceModule::OrvantaMobileServiceModule(const QString& gatewayUrl, QObject* parent)
    : RemoteService(serviceName(), gatewayUrl, parent)
{
}

// The row's record kind and the pointer type in check() name the same record; change them
// together.
const std::vector<OperationInfo>& OrvantaMobileServiceModule::operations()
{
    static const std::vector<OperationInfo> ops{
        {QStringLiteral("check"), ResultType::record(OrvantaMobileServiceModuleUserObject::staticKind()),
         QStringLiteral("LOGIN PASSWORD (texts)")},
    };
    return ops;
}

Call<OrvantaMobileServiceModuleUserObjectPtr> OrvantaMobileServiceModule::check(const QVariant& login,
                                                                                const QVariant& password)
{
    return call<OrvantaMobileServiceModuleUserObjectPtr>(QStringLiteral("check"), {login, password});
}

}  // namespace orvanta
