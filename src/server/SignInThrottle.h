#pragma once
// Limits password guessing: failed sign-ins are counted per login and per client address, and
// past a few of them that login or address is locked for a while, longer with each further failure.
// An attempt counts as failed from its start, so that parallel guesses cannot pass the limit
// before their answers are known; a success clears its login's count and its own at the address.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <chrono>

class SignInThrottle {
public:
    SignInThrottle();

    // Seconds until the login or the address may try again; 0 when it may now.
    qint64 secondsLocked(const QString& login, const QString& address) const;
    // Counts an attempt as failed until succeeded() says otherwise.
    void attempted(const QString& login, const QString& address);
    // The attempt of that login from that address succeeded.
    void succeeded(const QString& login, const QString& address);

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
        qint64 lockedUntilMs = 0;
    };
    void fail(QHash<QString, Failures>& table, const QString& key, int threshold);
    qint64 remainingMs(const QHash<QString, Failures>& table, const QString& key) const;

    QElapsedTimer m_clock;
    QHash<QString, Failures> m_logins;
    QHash<QString, Failures> m_addresses;
};
