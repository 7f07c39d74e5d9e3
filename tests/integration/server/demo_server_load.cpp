// Load and memory soak of the demo server process: several network managers keep schedule
// requests in flight for a bounded time, then a fixed number of bookings (each written to the disk
// before its answer), then a fixed number of mixed reads runs while the server's resident memory
// is read before and after. Prints its figures; fails only on failures.

#include "GatewayClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Starts a demo server, signs one client in and puts it through up to three phases: schedule reads
// for a set time, bookings, and mixed reads between two memory readings. Packets are encoded
// before a phase starts, so encoding stays out of the measured times. Each phase has its own
// LoadRun, which posts the packets in turn from several network managers on one event loop, an
// answer triggering the next request. The phases follow one another on the same server process and
// sign-in, and their failures decide the exit code once the server has stopped.
struct Request {
    QByteArray bytes;
    // Handed to the decoder with the answer to this packet; a packet sent many times repeats the
    // same id.
    QString messageId;
};

// Packs a single call into a packet, which is why send() decodes response index 1.
Request encode(const QString& service, const QString& operation, std::vector<amf::Value> arguments)
{
    amf::RemotingCall call;
    call.destination = service;
    call.operation = operation;
    call.arguments = std::move(arguments);
    const amf::EncodedCall encoded = amf::encodeRemotingCall(call);
    return Request{encoded.bytes, encoded.messageId};
}

// Keeps `inflight` requests going on each manager until `stopAfter` requests were sent or the
// deadline passed; counts answers that are not a successful result as failures.
class LoadRun {
public:
    // `requests` must not be empty, since send() takes an index modulo its size. A manager opens
    // six connections to a host, so with 8 in flight two wait inside the manager, and that wait
    // counts as latency.
    LoadRun(const QUrl& url, QList<Request> requests, int managers, int inflight)
        : m_url(url), m_requests(std::move(requests)), m_inflight(inflight)
    {
        for (int i = 0; i < managers; ++i)
            m_managers.push_back(std::make_unique<QNetworkAccessManager>());
    }

    // Blocks until the last answer is in, not just until the limit is reached. A `stopAfter` of 0
    // leaves the deadline as the one limit. The counters are not reset, so an object serves one
    // run.
    void run(qint64 durationMs, qint64 stopAfter)
    {
        m_deadlineMs = durationMs;
        m_stopAfter = stopAfter;
        m_timer.start();
        // Starts the chains of requests, 4 x 8 = 32 with the defaults; from here each finished
        // answer continues its own chain.
        for (auto& manager : m_managers) {
            for (int i = 0; i < m_inflight; ++i)
                send(manager.get());
        }
        // With a duration of 0 nothing is posted, and no answer would ever come to end the loop.
        if (m_running > 0)
            m_loop.exec();
        // Includes the time spent waiting for the last answers after the deadline, so the rates
        // cover each request sent.
        m_elapsedMs = m_timer.elapsed();
    }

    qint64 sent() const { return m_sent; }
    qint64 failures() const { return m_failures; }
    double seconds() const { return double(m_elapsedMs) / 1000.0; }
    // `p` runs from 0 to 1, and the index is rounded down: of 200 samples, 0.99 takes index 197
    // (0.99 x 199 = 197.01). Sorts the samples in place, so it is for use after run().
    double latencyPercentileMs(double p)
    {
        if (m_latenciesUs.isEmpty())
            return 0;
        std::sort(m_latenciesUs.begin(), m_latenciesUs.end());
        return double(m_latenciesUs[qsizetype(p * double(m_latenciesUs.size() - 1))]) / 1000.0;
    }

private:
    void send(QNetworkAccessManager* manager)
    {
        // m_sent is shared by all managers, so `stopAfter` limits their total. Requests already
        // out are still waited for.
        if (m_timer.elapsed() >= m_deadlineMs || (m_stopAfter > 0 && m_sent >= m_stopAfter)) {
            if (m_running == 0)
                m_loop.quit();
            return;
        }
        // Goes round the list by the number sent so far; when the list is as long as `stopAfter`,
        // no packet goes out twice.
        const Request& request = m_requests[qsizetype(m_sent % m_requests.size())];
        QNetworkRequest http(m_url);
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
        QNetworkReply* reply = manager->post(http, request.bytes);
        ++m_sent;
        ++m_running;
        const qint64 startedUs = m_timer.nsecsElapsed() / 1000;
        const QString messageId = request.messageId;
        // The handler uses `this`, which stays valid because run() does not return while an answer
        // is outstanding.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, manager, reply, startedUs, messageId] {
            // Taken before decoding, so the client's own decoding of this answer is not in its
            // latency.
            m_latenciesUs << m_timer.nsecsElapsed() / 1000 - startedUs;
            const auto decoded = amf::decodeRemotingReply(reply->readAll(), 1, messageId);
            // A fault can come in a sound HTTP answer, so the transport, the decoding and the
            // reply itself are each checked.
            if (reply->error() != QNetworkReply::NoError || !decoded || decoded->isFault) {
                // The first few say what failed, so that a failing run can be read.
                if (++m_failures <= 3)
                    std::fprintf(stderr, "failure: HTTP %d, %s%s\n",
                                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                 qPrintable(reply->errorString()),
                                 decoded && decoded->isFault ? qPrintable(u", fault "_qs + decoded->fault.codeText()) : "");
            }
            // The reply is still emitting its signal here, so it is deleted later from the event
            // loop.
            reply->deleteLater();
            // Leaves the count before a successor enters it; a zero after send() then means that
            // no chain is left and the loop may end.
            --m_running;
            send(manager);
            if (m_running == 0)
                m_loop.quit();
        });
    }

    QUrl m_url;
    QList<Request> m_requests;
    int m_inflight;
    // Held by pointer, as the answer handlers keep the manager's address.
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_managers;
    QEventLoop m_loop;
    QElapsedTimer m_timer;
    // Counted from the start of m_timer in run().
    qint64 m_deadlineMs = 0;
    qint64 m_stopAfter = 0;
    qint64 m_sent = 0;
    // Posted and not yet answered; the loop ends when it falls to 0.
    qint64 m_running = 0;
    qint64 m_failures = 0;
    qint64 m_elapsedMs = 0;
    // One entry per finished reply, failed ones included.
    QList<qint64> m_latenciesUs;
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Load and soak of the demo server."));
    parser.addHelpOption();
    const QCommandLineOption durationOption(QStringLiteral("duration"), QStringLiteral("Load phase, seconds."),
                                            QStringLiteral("s"), QStringLiteral("5"));
    const QCommandLineOption managersOption(QStringLiteral("managers"), QStringLiteral("Network managers."),
                                            QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption inflightOption(QStringLiteral("inflight"),
                                            QStringLiteral("Requests in flight per manager."), QStringLiteral("n"),
                                            QStringLiteral("8"));
    const QCommandLineOption bookingsOption(QStringLiteral("bookings"),
                                            QStringLiteral("Bookings of the write phase (0: none)."),
                                            QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption soakOption(QStringLiteral("soak"), QStringLiteral("Requests of the soak phase (0: none)."),
                                        QStringLiteral("n"), QStringLiteral("10000"));
    parser.addOptions({durationOption, managersOption, inflightOption, bookingsOption, soakOption});
    parser.process(app);
    const qint64 durationMs = qint64(parser.value(durationOption).toDouble() * 1000);
    // Text that is no number reads as 0 and is raised to 1.
    const int managers = std::clamp(parser.value(managersOption).toInt(), 1, 64);
    const int inflight = std::clamp(parser.value(inflightOption).toInt(), 1, 64);
    const qint64 soak = std::max<qint64>(0, parser.value(soakOption).toLongLong());
    const int bookings = std::clamp(parser.value(bookingsOption).toInt(), 0, 100000);

    DemoServerProcess server;
    // Every client of the load speaks from this one address, and each phase's new connections
    // meet the last phase's still closing on a slow machine: the cap per address is not measured.
    if (!server.start({QStringLiteral("--max-connections-per-address"), QStringLiteral("1000")})) {
        std::fprintf(stderr, "cannot start the server: %s\n", qPrintable(server.errorText()));
        return 1;
    }
    const qint64 rssAtStart = server.residentKb();
    GatewayClient client(server);
    const CallOutcome signedIn = client.signIn(accounts::demoLogin, accounts::demoPassword);
    if (!signedIn.isResult()) {
        std::fprintf(stderr, "cannot sign in: %s\n", qPrintable(signedIn.decodeError));
        return 1;
    }
    const QString doctor = signedIn.reply.result[u"user_id"].asString();
    // The first weekday after today: run on a Friday, tomorrow is day 6, so it moves on to Monday.
    QDate day = QDate::currentDate().addDays(1);
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");
    const Request schedule =
        encode(doctorService, QStringLiteral("getPatientsShedule"),
               {doctor, day.toString(Qt::ISODate), QStringLiteral("09:00"), QStringLiteral("21:00")});
    // Carries the signed-in client id, so requests from the other managers count as the same
    // client.
    const QUrl url = server.gatewayUrl(client.clientId());

    int failed = 0;
    LoadRun load(url, {schedule}, managers, inflight);
    // Subtracted from the reading after the run, which leaves out the CPU time of start-up and
    // sign-in.
    const double cpuBefore = server.cpuSeconds();
    load.run(durationMs, 0);
    const double cpuUsed = server.cpuSeconds() - cpuBefore;
    std::printf("load: %d managers x %d in flight for %.1f s: %lld getPatientsShedule, %.0f requests/s, "
                "%lld failures, latency p50 %.2f ms, p99 %.2f ms; server CPU %.0f%% of one core, %.3f ms per request\n",
                managers, inflight, load.seconds(), load.sent(), double(load.sent()) / load.seconds(), load.failures(),
                load.latencyPercentileMs(0.5), load.latencyPercentileMs(0.99), 100.0 * cpuUsed / load.seconds(),
                1000.0 * cpuUsed / double(std::max<qint64>(1, load.sent())));
    failed += load.failures() > 0;

    if (bookings > 0) {
        // A registered patient into distinct ten-minute slots of days a year and more ahead.
        QList<Request> tasks;
        const QDate first = day.addDays(400);
        for (int i = 0; i < bookings; ++i) {
            // Slots run from 09:00 (i = 0) to 20:50 (i = 71, 540 + 710 = 1250 minutes); i = 72
            // starts the next day at 09:00. Neighbours only touch, so the bookings do not collide
            // with each other although doctor, patient and room stay the same.
            const int start = 9 * 60 + 10 * (i % 72);
            // Pads the minutes but not the hour: 545 gives "9:05".
            const auto time = [](int minutes) {
                return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
            };
            amf::Object task(QStringLiteral("OrvantaMobileDoctorService_Task"));
            task.set(QStringLiteral("task_date"), first.addDays(i / 72).toString(Qt::ISODate));
            task.set(QStringLiteral("task_begin"), time(start));
            task.set(QStringLiteral("task_end"), time(start + 10));
            task.set(QStringLiteral("patient_id"), QStringLiteral("3001"));
            task.set(QStringLiteral("doctor_id"), doctor);
            task.set(QStringLiteral("task_room_id"), QStringLiteral("1"));
            task.set(QStringLiteral("task_workplace_id"), nullptr);
            task.set(QStringLiteral("task_wd"), QStringLiteral("load"));
            task.set(QStringLiteral("task_cm"), QString());
            tasks << encode(doctorService, QStringLiteral("addTask"), {amf::Value(std::move(task))});
        }
        LoadRun writes(url, tasks, managers, inflight);
        // The count is meant to end this run; the 240 seconds keep a slow server from holding it
        // longer.
        writes.run(240000, bookings);
        std::printf("bookings: %lld in %.1f s, %.0f a second, %lld failures, latency p50 %.2f ms, p99 %.2f ms\n",
                    writes.sent(), writes.seconds(), double(writes.sent()) / writes.seconds(), writes.failures(),
                    writes.latencyPercentileMs(0.5), writes.latencyPercentileMs(0.99));
        failed += writes.failures() > 0;
    }

    if (soak > 0) {
        // Read after the earlier phases, so memory they made the server take is not put down to
        // the soak.
        const qint64 rssBefore = server.residentKb();
        // The schedule is listed twice and so makes up half of the requests: 5000 of 10000.
        LoadRun mixed(url,
                      {schedule, encode(doctorService, QStringLiteral("getLazyPatients"), {QStringLiteral("шев")}),
                       encode(doctorService, QStringLiteral("getRooms"), {}), schedule},
                      managers, inflight);
        mixed.run(240000, soak);
        const qint64 rssAfter = server.residentKb();
        std::printf("soak: %lld mixed reads in %.1f s, %lld failures; server VmRSS %lld kB at start, %lld kB before "
                    "the soak, %lld kB after it (%+lld kB)\n",
                    mixed.sent(), mixed.seconds(), mixed.failures(), rssAtStart, rssBefore, rssAfter,
                    rssAfter - rssBefore);
        // A soak cut short by its time limit fails too, even when each answer was good.
        failed += mixed.failures() > 0 || mixed.sent() < soak;
    }
    std::fflush(stdout);
    // An unclean stop gives exit code 1 whatever the phases found.
    if (!server.stop()) {
        std::fprintf(stderr, "the server did not stop cleanly\n");
        return 1;
    }
    return failed ? 1 : 0;
}
