#pragma once
// Base of the service proxies: one remote destination at the gateway address that was current
// when the proxy was built (a screen built before the address changed keeps talking to the old one).

#include "AsyncToken.h"
#include "ResultType.h"

#include <QObject>
#include <QVariant>

namespace orvanta {

class RemoteService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString destination READ destination CONSTANT)
    Q_PROPERTY(QString gatewayUrl READ gatewayUrl CONSTANT)

public:
    // Reads the gateway address from ipClass, once.
    explicit RemoteService(const QString& destination, QObject* parent = nullptr);
    RemoteService(const QString& destination, const QString& gatewayUrl, QObject* parent = nullptr);

    const QString& destination() const { return m_destination; }
    const QString& gatewayUrl() const { return m_gatewayUrl; }

    // Sends a call and returns its token (a child of this proxy) at once. The answer is converted
    // to the operation's declared result type (untyped for an operation we do not declare).
    AsyncToken* invoke(const QString& operation, const QVariantList& arguments);
    AsyncToken* invoke(const QString& operation, const QVariantList& arguments, const ResultType& resultType);

protected:
    // A proxy's call of one of its declared operations, whose answer it hands as a T.
    template <typename T> Call<T> call(const QString& operation, const QVariantList& arguments)
    {
        return Call<T>(invoke(operation, arguments, TypedResult<T>::declared()));
    }

private:
    QString m_destination;
    QString m_gatewayUrl;
};

}  // namespace orvanta
