#pragma once
// Which doctor each client installation has signed in as, for a limited time. Kept in memory:
// a server restart signs everyone out, which the client survives by signing in again.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

class SignInRegistry
{
public:
    explicit SignInRegistry(std::chrono::milliseconds lifetime = std::chrono::hours(12));

    // Binds the client to the doctor, replacing any earlier binding of that client.
    void bind(const QString &clientId, qint64 doctorId);
    void unbind(const QString &clientId);
    // The doctor the client is signed in as, while the binding lasts.
    std::optional<qint64> doctorOf(const QString &clientId) const;

    // The client identifier in its one accepted form (an upper-case UUID without braces), or empty.
    static QString normalizeClientId(QStringView raw);

private:
    struct Binding {
        qint64 doctorId;
        qint64 expiresAtMs;
    };
    void dropExpired();

    std::chrono::milliseconds m_lifetime;
    QElapsedTimer m_clock;
    QHash<QString, Binding> m_bindings;
};
