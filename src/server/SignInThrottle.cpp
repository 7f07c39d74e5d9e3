/*
 * Counts failed sign-ins in three tables, by login and source together, by login and by source,
 * and turns the counts into lock times. A caller asks admit() first, reports attempted() before
 * the outcome is known and succeeded() once the password proved right. Counting goes through
 * entry(), which blanks a stale record or makes room for a new one, and then fail(), which sets
 * the lock. admit() reads no lock from the login table: that count only lowers the pair's
 * threshold in attempted().
 */
#include "SignInThrottle.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

// A doctor mistyping a few times is not locked out; a guesser gets five tries per login and source.
constexpr int pairThreshold = 5;
// Past this many failures of a login from all sources together it is hunted: a second failure
// then locks a source for it (one mistyping doctor is not locked out).
constexpr int huntedAfter = 10;
constexpr int huntedPairThreshold = 2;
// Distinct logins failed from one source before the source is locked for every login.
constexpr int sourceThreshold = 20;
constexpr qint64 firstLockMs = 60'000;
constexpr qint64 longestLockMs = 15 * 60'000;
// A count starts again after this long without failures.
constexpr qint64 forgetAfterMs = 15 * 60'000;
constexpr qint64 sweepEveryMs = 60'000;

QByteArray loginKey(const QString& login)
{
    // Case folding makes "Ivanenko" and "ivanenko" one login, and the fixed 16 bytes keep login
    // and source apart when both are joined into a pair key.
    return QCryptographicHash::hash(login.toCaseFolded().toUtf8(), QCryptographicHash::Sha256).left(16);
}

}  // namespace

SignInThrottle::SignInThrottle(std::function<qint64()> nowMs) : m_now(std::move(nowMs))
{
    if (!m_now) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_now = [clock] { return clock->elapsed(); };
    }
    m_lastSweepMs = now();
}

QString SignInThrottle::sourceOf(const QString& address)
{
    QHostAddress host(address);
    if (host.isNull())
        return address.left(64);
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    if (host.protocol() != QAbstractSocket::IPv6Protocol)
        return host.toString();
    Q_IPV6ADDR bytes = host.toIPv6Address();
    // The last eight bytes are zeroed: 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::/64.
    std::fill(bytes.c + 8, bytes.c + 16, 0);
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

bool SignInThrottle::forgotten(const Failures& failures, qint64 now) const
{
    return now - failures.lastMs > forgetAfterMs && failures.lockedUntilMs <= now;
}

void SignInThrottle::makeRoom(Table& table)
{
    if (table.size() < maxEntries)
        return;
    const qint64 t = now();
    table.removeIf([&](const auto& e) { return forgotten(e.value(), t); });
    // At least a tenth of the table has to be free, or the full scan would soon be repeated for
    // another new key.
    if (table.size() < maxEntries * 9 / 10)
        return;
    // Still full of recent entries: the older half goes, unlocked ones first.
    std::vector<qint64> ages;
    ages.reserve(size_t(table.size()));
    for (const Failures& failures : std::as_const(table))
        ages.push_back(failures.lastMs);
    auto middle = ages.begin() + std::ptrdiff_t(ages.size() / 2);
    std::nth_element(ages.begin(), middle, ages.end());
    // Entries exactly as old as the median go too, so at least half qualify, and all of them when
    // their times are equal.
    const qint64 cutoff = *middle;
    table.removeIf([&](const auto& e) { return e.value().lastMs <= cutoff && e.value().lockedUntilMs <= t; });
    if (table.size() >= maxEntries * 9 / 10)
        table.removeIf([&](const auto& e) { return e.value().lastMs <= cutoff; });
}

SignInThrottle::Failures& SignInThrottle::entry(Table& table, const QByteArray& key, bool* created)
{
    auto it = table.find(key);
    // Room is made before the insertion, since a blank record with lastMs 0 would count as the
    // oldest. The returned reference holds only until the next insertion into the same table.
    if (it == table.end()) {
        makeRoom(table);
        it = table.insert(key, Failures{});
        if (created)
            *created = true;
    } else if (forgotten(*it, now())) {
        *it = Failures{};
        if (created)
            *created = true;
    }
    return *it;
}

void SignInThrottle::fail(Failures& failures, int threshold)
{
    const qint64 t = now();
    failures.lastMs = t;
    if (++failures.count < threshold)
        return;
    // With threshold 5 the fifth failure locks for 60 s, the sixth for 120 s and the ninth for 900
    // s instead of 960 s; the limit of 8 keeps the shift small.
    const int doublings = qMin(failures.count - threshold, 8);
    failures.lockedUntilMs = qMax(failures.lockedUntilMs, t + qMin(firstLockMs << doublings, longestLockMs));
}

qint64 SignInThrottle::admit(const QString& login, const QString& address)
{
    const qint64 t = now();
    const QByteArray login16 = loginKey(login);
    const QByteArray source = sourceOf(address).toUtf8();
    const auto pair = m_pairs.constFind(login16 + source);
    const auto from = m_sources.constFind(source);
    // An unknown pair or source counts as unlocked, and constFind() leaves no record behind for
    // it.
    const qint64 until = qMax(pair == m_pairs.constEnd() ? 0 : pair->lockedUntilMs,
                              from == m_sources.constEnd() ? 0 : from->lockedUntilMs);
    if (until <= t)
        return 0;
    // Polling a lock is a guess that was not let through: it keeps the lock, as a guess would.
    fail(entry(m_pairs, login16 + source), pairThreshold);
    fail(entry(m_logins, login16), huntedAfter);
    return until - t;
}

void SignInThrottle::attempted(const QString& login, const QString& address)
{
    const qint64 t = now();
    if (t - m_lastSweepMs > sweepEveryMs)
        sweep();
    const QByteArray login16 = loginKey(login);
    const QByteArray source = sourceOf(address).toUtf8();
    Failures& ofLogin = entry(m_logins, login16);
    fail(ofLogin, huntedAfter);
    // The count includes this attempt, so the tenth on record already meets the lower threshold.
    const bool hunted = ofLogin.count >= huntedAfter;
    bool newPair = false;
    fail(entry(m_pairs, login16 + source, &newPair), hunted ? huntedPairThreshold : pairThreshold);
    Failures& ofSource = entry(m_sources, source);
    // Only a login new to this source raises the source's count; a repeated one just keeps the
    // source's record from going stale.
    if (newPair)
        fail(ofSource, sourceThreshold);
    else
        ofSource.lastMs = t;
}

void SignInThrottle::succeeded(const QString& login, const QString& address)
{
    const QByteArray login16 = loginKey(login);
    const QByteArray source = sourceOf(address).toUtf8();
    m_pairs.remove(login16 + source);
    // The login gets back the one that attempted() added for this try, and the source the one it
    // was given when the removed pair was new.
    for (auto* table : {&m_sources, &m_logins}) {
        const auto it = table->find(table == &m_sources ? source : login16);
        if (it != table->end() && it->count > 0)
            --it->count;
    }
}

bool SignInThrottle::hasRecentFailures(const QString& address) const
{
    const auto it = m_sources.constFind(sourceOf(address).toUtf8());
    return it != m_sources.constEnd() && it->count > 0 && !forgotten(*it, now());
}

void SignInThrottle::sweep()
{
    const qint64 t = now();
    m_lastSweepMs = t;
    for (Table* table : {&m_pairs, &m_logins, &m_sources}) {
        table->removeIf([&](const auto& e) { return forgotten(e.value(), t); });
        table->squeeze();
    }
}
