#include "SignInRegistry.h"

#include <QUuid>

namespace {
// Above this many bindings expired ones are swept on the next sign-in.
constexpr qsizetype sweepThreshold = 1024;
}

SignInRegistry::SignInRegistry(std::chrono::milliseconds lifetime) : m_lifetime(lifetime)
{
    m_clock.start();
}

void SignInRegistry::bind(const QString &clientId, qint64 doctorId)
{
    if (clientId.isEmpty())
        return;
    if (m_bindings.size() >= sweepThreshold)
        dropExpired();
    m_bindings.insert(clientId, Binding{doctorId, m_clock.elapsed() + m_lifetime.count()});
}

void SignInRegistry::unbind(const QString &clientId)
{
    m_bindings.remove(clientId);
}

std::optional<qint64> SignInRegistry::doctorOf(const QString &clientId) const
{
    const auto it = m_bindings.constFind(clientId);
    if (it == m_bindings.constEnd() || it->expiresAtMs <= m_clock.elapsed())
        return std::nullopt;
    return it->doctorId;
}

QString SignInRegistry::normalizeClientId(QStringView raw)
{
    const QUuid id = QUuid::fromString(raw);
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void SignInRegistry::dropExpired()
{
    const qint64 now = m_clock.elapsed();
    m_bindings.removeIf([now](const auto &entry) { return entry.value().expiresAtMs <= now; });
}
