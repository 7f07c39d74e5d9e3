#pragma once
// The remoting side of the gateway: decodes a request packet, runs each call on the clinic service
// and encodes the answers. AMF values are mapped onto the clinic records by their field tables,
// as leniently as the client reads them (a number in a text field is its text, and so on).

#include "ClinicFault.h"
#include "ClinicService.h"

#include "AmfRemoting.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class SignInRegistry;
class SignInThrottle;

class GatewayDispatcher {
public:
    static inline const QString authenticationService = QStringLiteral("OrvantaMobileServiceModule");
    static inline const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");

    GatewayDispatcher(ClinicService& service, SignInRegistry& signIns, SignInThrottle& throttle);

    struct Reply {
        bool malformed = false;  // the packet itself could not be read
        QByteArray bytes;  // the answer packet
    };
    // Answers one POSTed packet; `clientId` is the installation's identifier from the URL query,
    // `address` the client's. The calls run in order on this thread, but for their password
    // checks, which run on a pool meanwhile: `done` may be called later, from the event loop.
    void handle(QByteArrayView packet, const QString& clientId, const QString& address,
                std::function<void(const Reply&)> done);

private:
    struct Job;
    void proceed(const std::shared_ptr<Job>& job);
    void startCheck(const std::shared_ptr<Job>& job, const amf::IncomingCall& call);
    // Password hashes wait in a bounded queue: sources without recent failures first, the others
    // in turn by source, so that no source's flood delays another's sign-in by more than its share.
    struct Hash {
        QString source;
        std::function<bool()> compute;  // runs on the pool
        std::function<void(bool)> finish;  // runs on this thread with the result
    };
    // False (nothing queued) when the source has its share waiting or the queue is full.
    bool queueHash(Hash hash, bool preferred);
    void startHashes();

    amf::Body answer(const amf::IncomingCall& call, const QString& clientId, const amf::ReplyInfo& info);
    // The call's result, or the fault its computation throws.
    amf::Body answerWith(const amf::IncomingCall& call, const amf::ReplyInfo& info,
                         const std::function<amf::Value()>& result);
    amf::Value invoke(const amf::IncomingCall& call, const QString& clientId);
    amf::Value invokeDoctorService(const QString& operation, const std::vector<amf::Value>& args,
                                   const QString& clientId);

    ClinicService& m_service;
    SignInRegistry& m_signIns;
    SignInThrottle& m_throttle;
    // Receives the pool's results on this thread; destroyed after the pool has finished.
    QObject m_context;
    QThreadPool m_hashing;
    std::deque<Hash> m_preferred;
    // Per source its waiting hashes; m_turns the sources in the order they are served.
    QHash<QString, std::deque<Hash>> m_waiting;
    std::deque<QString> m_turns;
    QHash<QString, int> m_perSource;  // waiting or running
    qsizetype m_queued = 0;
    int m_running = 0;
    QTimer m_sweep;
};
