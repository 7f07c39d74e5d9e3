/*
 * Reads, writes and removes secrets in the platform's keyring through QtKeychain, turning its
 * asynchronous jobs into blocking calls. Each request goes through runJob(), which waits in a
 * local event loop until the job answers or the timeout passes. What a request or the background
 * probe() finds out is kept in g_availability. Once that is Silent, later requests return
 * Unavailable at once instead of waiting again.
 */
#include "statics/ProtectedStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <type_traits>

namespace orvanta {

namespace {

Q_LOGGING_CATEGORY(lcProtected, "orvanta.protectedstore")

enum class Availability { Unknown, Answers, Silent };
// Put back by resetForTests(), which the process-wide reset calls: the keyring sits below the
// base library and registers nothing with it.
Availability g_availability = Availability::Unknown;
Availability& availability()
{
    return g_availability;
}
// Not part of the reset: a probe still running clears it when it ends.
bool g_probing = false;

// Ok and NotFound both show that the store answers; only Unavailable marks it Silent.
void learn(ProtectedStore::Status status)
{
    availability() = status == ProtectedStore::Status::Unavailable ? Availability::Silent : Availability::Answers;
}

// Runs a keychain job to its end or to the timeout. On timeout the job is left to delete itself
// whenever it finishes: the backend may still call back into it.
template <typename JobT, typename Prepare>
ProtectedStore::Status runJob(const QString& key, Prepare prepare, QString* secret = nullptr)
{
    if (!QCoreApplication::instance()) {
        qCWarning(lcProtected) << "no application object, protected storage not reachable";
        return ProtectedStore::Status::Unavailable;
    }
    if (availability() == Availability::Silent)
        return ProtectedStore::Status::Unavailable;
    auto* job = new JobT(ProtectedStore::service());
    // The job has to outlive its finished signal, since its error and text are read after the
    // loop; deleteLater() below frees it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // the fallback would put the secret into a plain file
    job->setKey(key);
    prepare(*job);

    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // The loop is the timer's context, so a job that answers first takes the pending timeout away
    // with the loop.
    QTimer::singleShot(ProtectedStore::timeoutMs(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() would then come before exec() and have no
    // effect, and the wait would last the full timeout. While the loop runs, user input is held
    // back but other events are still delivered.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!done) {
        // The handler writes to locals of this call, so it must not run once the call has
        // returned.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        qCWarning(lcProtected) << "protected storage gave no answer in time for" << key;
        learn(ProtectedStore::Status::Unavailable);
        return ProtectedStore::Status::Unavailable;
    }

    const QKeychain::Error error = job->error();
    ProtectedStore::Status status = ProtectedStore::Status::Unavailable;
    if (error == QKeychain::NoError) {
        status = ProtectedStore::Status::Ok;
        if (secret) {
            // Only the read job has textData(); the constexpr test keeps this line out of the
            // write and delete instantiations.
            if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
                *secret = job->textData();
        }
    } else if (error == QKeychain::EntryNotFound) {
        status = ProtectedStore::Status::NotFound;
    } else {
        // The error text comes from the backend and never contains the secret.
        qCWarning(lcProtected) << "protected storage failed for" << key << "code" << int(error) << job->errorString();
    }
    job->deleteLater();
    learn(status);
    return status;
}

}  // namespace

const QString& ProtectedStore::service()
{
    static const QString s = QStringLiteral("orvanta");
    return s;
}

int ProtectedStore::timeoutMs()
{
    return 5000;
}

void ProtectedStore::probe()
{
    // Asks only while nothing is known and no other probe runs. The application object is needed
    // as the parent of watch.
    if (availability() != Availability::Unknown || g_probing || !QCoreApplication::instance())
        return;
    g_probing = true;
    auto* job = new QKeychain::ReadPasswordJob(service());
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QStringLiteral("probe"));
    // Context of both handlers below. Whichever runs first clears g_probing and deletes watch, so
    // an answer after the timeout changes nothing.
    auto* watch = new QObject(QCoreApplication::instance());
    QObject::connect(job, &QKeychain::Job::finished, watch, [watch](QKeychain::Job* finished) {
        if (g_probing) {
            const QKeychain::Error e = finished->error();
            learn(e == QKeychain::NoError || e == QKeychain::EntryNotFound ? Status::Ok : Status::Unavailable);
        }
        g_probing = false;
        watch->deleteLater();
    });
    QTimer::singleShot(timeoutMs(), watch, [watch] {
        // A runJob() call may have settled the availability in the meantime; its finding then
        // stands.
        if (g_probing && availability() == Availability::Unknown) {
            qCWarning(lcProtected) << "protected storage gave no answer in time";
            learn(Status::Unavailable);
        }
        g_probing = false;
        watch->deleteLater();
    });
    job->start();
}

bool ProtectedStore::knownSilent()
{
    return availability() == Availability::Silent;
}

void ProtectedStore::resetForTests()
{
    g_availability = Availability::Unknown;
}

ProtectedStore::ReadResult ProtectedStore::read(const QString& key)
{
    ReadResult r{Status::Unavailable, {}};
    r.status = runJob<QKeychain::ReadPasswordJob>(
        key, [](auto&) {}, &r.secret);
    if (r.status != Status::Ok)
        r.secret.clear();
    return r;
}

ProtectedStore::Status ProtectedStore::write(const QString& key, const QString& secret)
{
    return runJob<QKeychain::WritePasswordJob>(key, [&](QKeychain::WritePasswordJob& j) { j.setTextData(secret); });
}

ProtectedStore::Status ProtectedStore::remove(const QString& key)
{
    const Status s = runJob<QKeychain::DeletePasswordJob>(key, [](auto&) {});
    // A key that was not there is as good as removed, so callers see Ok.
    return s == Status::NotFound ? Status::Ok : s;
}

}  // namespace orvanta
