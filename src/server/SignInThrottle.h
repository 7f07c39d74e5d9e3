#pragma once
// Limits password guessing without handing the guesser a way to lock the real doctor out.
//
// Failures are counted per login and source pair: a few of them lock that pair for a while,
// longer with each further one. A login that fails often is "hunted": from then on a second
// failure locks a source for that login, while a source that has not failed for it still gets
// its tries, so the doctor with the right password signs in from his own phone. A source is
// locked for every login only when it has failed for many distinct logins (one clinic behind one
// address makes a few typing mistakes, not dozens of logins). A source is an IPv4 address or an
// IPv6 /64, the block one subscriber gets.
//
// An attempt counts as failed from its start, so that parallel guesses cannot pass the limit
// before their answers are known; an attempt while locked counts too, so that polling a lock keeps
// it, and costs no hash. A success clears its pair's count.
//
// Memory is bounded: logins are kept as digests, entries a while without failures are swept
// (sweep() on a timer and on every overflow), and past the entry cap the oldest unlocked go first.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

class SignInThrottle {
public:
    // `nowMs`: a monotonic clock in milliseconds; tests pass their own.
    explicit SignInThrottle(std::function<qint64()> nowMs = {});

    // Login and password lengths past which a sign-in is refused before any bookkeeping.
    static constexpr qsizetype maxLoginLength = 256;
    static constexpr qsizetype maxPasswordLength = 1024;
    // Entries kept at most per table (pairs, logins, sources).
    static constexpr qsizetype maxEntries = 50'000;

    // Milliseconds until this login may try again from this address; 0 when it may now. A
    // positive answer is counted as a failed attempt.
    qint64 admit(const QString& login, const QString& address);
    // Counts an attempt as failed until succeeded() says otherwise.
    void attempted(const QString& login, const QString& address);
    // The attempt of that login from that address succeeded.
    void succeeded(const QString& login, const QString& address);
    // Whether the source has failed for any login recently (its sign-ins then queue behind others').
    bool hasRecentFailures(const QString& address) const;

    // Drops what is forgotten by now.
    void sweep();
    qsizetype entryCount() const { return m_pairs.size() + m_logins.size() + m_sources.size(); }

    // The source an address counts as (IPv6 cut to its /64).
    static QString sourceOf(const QString& address);

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
        qint64 lockedUntilMs = 0;
    };
    using Table = QHash<QByteArray, Failures>;

    qint64 now() const { return m_now(); }
    bool forgotten(const Failures& failures, qint64 now) const;
    Failures& entry(Table& table, const QByteArray& key, bool* created = nullptr);
    void fail(Failures& failures, int threshold);
    void makeRoom(Table& table);

    std::function<qint64()> m_now;
    Table m_pairs;  // digest of login + source
    Table m_logins;  // digest of login: failures from every source
    Table m_sources;  // source: count = distinct logins it failed for
    qint64 m_lastSweepMs = 0;
};
