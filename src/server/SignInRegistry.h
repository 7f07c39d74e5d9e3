#pragma once
// Which doctor each client installation has signed in as, for a limited time. In memory, or in
// the clinic database once attached, so that a restart of the server signs nobody out.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

class ClinicDatabase;

class SignInRegistry {
public:
    explicit SignInRegistry(std::chrono::milliseconds lifetime = std::chrono::hours(12));

    // From now on the bindings live in the database's sign_ins table, on the wall clock.
    void attach(ClinicDatabase& db) { m_db = &db; }

    // Binds the client to the doctor, replacing any earlier binding of that client.
    void bind(const QString& clientId, qint64 doctorId);
    void unbind(const QString& clientId);
    // The doctor the client is signed in as, while the binding lasts.
    std::optional<qint64> doctorOf(const QString& clientId) const;

    // The client identifier when it is in the one form the app makes (a non-nil upper-case UUID
    // without braces), or empty: other spellings are no identifier at all, not the same one.
    static QString acceptedClientId(QStringView raw);

private:
    struct Binding {
        qint64 doctorId;
        qint64 expiresAtMs;
    };
    void dropExpired();

    std::chrono::milliseconds m_lifetime;
    QElapsedTimer m_clock;
    QHash<QString, Binding> m_bindings;
    ClinicDatabase* m_db = nullptr;
};
