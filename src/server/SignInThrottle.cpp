#include "SignInThrottle.h"

#include <QtGlobal>

namespace {

// A doctor mistyping a few times is not locked out; a guesser gets five tries per login, and a
// clinic's shared address room for several doctors' mistakes.
constexpr int loginThreshold = 5;
constexpr int addressThreshold = 30;
constexpr qint64 firstLockMs = 60'000;
constexpr qint64 longestLockMs = 15 * 60'000;
// A count starts again after this long without failures.
constexpr qint64 forgetAfterMs = 15 * 60'000;
// Above this many entries the forgotten ones are swept, so that random logins cannot fill memory.
constexpr qsizetype sweepThreshold = 10'000;

}  // namespace

SignInThrottle::SignInThrottle()
{
    m_clock.start();
}

qint64 SignInThrottle::remainingMs(const QHash<QString, Failures>& table, const QString& key) const
{
    const auto it = table.constFind(key);
    return it == table.constEnd() ? 0 : qMax<qint64>(0, it->lockedUntilMs - m_clock.elapsed());
}

qint64 SignInThrottle::secondsLocked(const QString& login, const QString& address) const
{
    const qint64 ms = qMax(remainingMs(m_logins, login.toCaseFolded()), remainingMs(m_addresses, address));
    return (ms + 999) / 1000;
}

void SignInThrottle::fail(QHash<QString, Failures>& table, const QString& key, int threshold)
{
    const qint64 now = m_clock.elapsed();
    if (table.size() >= sweepThreshold) {
        table.removeIf([now](const auto& entry) {
            return now - entry.value().lastMs > forgetAfterMs && entry.value().lockedUntilMs <= now;
        });
    }
    Failures& failures = table[key];
    if (now - failures.lastMs > forgetAfterMs && failures.lockedUntilMs <= now)
        failures.count = 0;
    failures.lastMs = now;
    if (++failures.count < threshold)
        return;
    const int doublings = qMin(failures.count - threshold, 8);
    failures.lockedUntilMs = now + qMin(firstLockMs << doublings, longestLockMs);
}

void SignInThrottle::attempted(const QString& login, const QString& address)
{
    fail(m_logins, login.toCaseFolded(), loginThreshold);
    fail(m_addresses, address, addressThreshold);
}

void SignInThrottle::succeeded(const QString& login, const QString& address)
{
    m_logins.remove(login.toCaseFolded());
    const auto it = m_addresses.find(address);
    if (it != m_addresses.end() && it->count > 0)
        --it->count;
}
