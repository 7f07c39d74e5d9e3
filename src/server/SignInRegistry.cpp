/*
 * Remembers which doctor each client id is signed in as until the binding expires, in the sign_ins
 * table when m_db is set and otherwise in a map. The table stores wall-clock times; the map stores
 * times counted from the registry's construction, so the two must not be mixed.
 */
#include "SignInRegistry.h"

#include "ClinicDatabase.h"

#include <QDateTime>

#include <QUuid>

namespace {
// Above this many bindings expired ones are swept on the next sign-in.
constexpr qsizetype sweepThreshold = 1024;
}  // namespace

SignInRegistry::SignInRegistry(std::chrono::milliseconds lifetime) : m_lifetime(lifetime)
{
    m_clock.start();
}

// Signing in again replaces the doctor and restarts the lifetime. An empty id, as
// acceptedClientId() returns for a refused one, is never bound.
void SignInRegistry::bind(const QString& clientId, qint64 doctorId)
{
    if (clientId.isEmpty())
        return;
    if (m_db) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto sweep = m_db->prepare(QStringLiteral("DELETE FROM sign_ins WHERE expires_at_ms <= ?"));
        sweep.addBindValue(now);
        ClinicDatabase::exec(sweep);
        auto upsert =
            m_db->prepare(QStringLiteral("INSERT INTO sign_ins (client_id, doctor_id, expires_at_ms) VALUES (?, ?, ?)"
                                         " ON CONFLICT (client_id) DO UPDATE SET doctor_id = excluded.doctor_id, "
                                         "expires_at_ms = excluded.expires_at_ms"));
        upsert.addBindValue(clientId);
        upsert.addBindValue(doctorId);
        upsert.addBindValue(now + qint64(m_lifetime.count()));
        ClinicDatabase::exec(upsert);
        return;
    }
    // Smaller maps may keep expired entries, which doctorOf() ignores.
    if (m_bindings.size() >= sweepThreshold)
        dropExpired();
    m_bindings.insert(clientId, Binding{doctorId, m_clock.elapsed() + m_lifetime.count()});
}

void SignInRegistry::unbind(const QString& clientId)
{
    if (m_db) {
        auto remove = m_db->prepare(QStringLiteral("DELETE FROM sign_ins WHERE client_id = ?"));
        remove.addBindValue(clientId);
        ClinicDatabase::exec(remove);
        return;
    }
    m_bindings.remove(clientId);
}

// Looking up does not extend a binding. One made at 500 ms with a lifetime of 1000 ms holds at
// 1499 and is gone at 1500.
std::optional<qint64> SignInRegistry::doctorOf(const QString& clientId) const
{
    if (m_db) {
        auto find =
            m_db->prepare(QStringLiteral("SELECT doctor_id FROM sign_ins WHERE client_id = ? AND expires_at_ms > ?"));
        find.addBindValue(clientId);
        find.addBindValue(QDateTime::currentMSecsSinceEpoch());
        ClinicDatabase::exec(find);
        if (!find.next())
            return std::nullopt;
        return find.value(0).toLongLong();
    }
    const auto it = m_bindings.constFind(clientId);
    if (it == m_bindings.constEnd() || it->expiresAtMs <= m_clock.elapsed())
        return std::nullopt;
    return it->doctorId;
}

QString SignInRegistry::acceptedClientId(QStringView raw)
{
    const QUuid id = QUuid::fromString(raw);
    if (id.isNull())
        return {};
    // Only the upper-case form without braces is accepted, so one UUID cannot appear under several
    // spellings. The null UUID is refused as well.
    const QString canonical = id.toString(QUuid::WithoutBraces).toUpper();
    return raw == canonical ? canonical : QString();
}

void SignInRegistry::dropExpired()
{
    // Read once, so that all entries are judged by the same moment.
    const qint64 now = m_clock.elapsed();
    m_bindings.removeIf([now](const auto& entry) { return entry.value().expiresAtMs <= now; });
}
