// orvanta-demo-server: the bundled clinic server that the app, the tests and the benchmarks talk to.

#include "ClinicDatabase.h"
#include "ClinicFault.h"
#include "ClinicService.h"
#include "GatewayDispatcher.h"
#include "GatewayServer.h"
#include "SignInRegistry.h"
#include "SignInThrottle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Self-pipe: the signal handler only writes a byte; the event loop does the shutting down.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where few functions may be called; write() is one of them, while Qt
// calls, allocation and stdio are not.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool installSignalHandlers()
{
    // A connected pair of sockets serves as the pipe: the handler writes to end 1 and the event
    // loop watches end 0. It has to exist before the handlers are installed, or an early signal
    // would write to descriptor -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed instead of failing with EINTR, so the rest
    // of the program need not expect that.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// Returns the exit status as well as printing, so that main() can leave with "return fail(...)" at
// every check.
int fail(const QString& message)
{
    std::fprintf(stderr, "orvanta-demo-server: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

// All options are checked before the database is opened further down, so a mistyped value ends the
// program before --reset or seeding can touch any data.
int main(int argc, char* argv[])
{
    // First of all: a stop request that comes during start-up is kept and acted on once running.
    if (!installSignalHandlers())
        return fail(QStringLiteral("cannot install the signal handlers"));
    QCoreApplication app(argc, argv);
    // The name is also part of the AppDataLocation path used for the default database; with
    // another name the server would look for clinic.sqlite in another folder.
    QCoreApplication::setApplicationName(QStringLiteral("orvanta-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTA_CLINIC_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Clinic server with demonstration data for the Orvanta app.\n"
        "It answers POST <any prefix>/orvanta/gateway.php?<client id> and runs until SIGINT or SIGTERM.\n"
        "Environment: ORVANTA_STAFF_PASSWORD is the password of the seeded doctors besides the\n"
        "demonstration account (a random one when unset); ORVANTA_TEST_PBKDF2_ITERATIONS lowers the\n"
        "password hashing cost, for tests only."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port (default %1); 0 takes any free port.").arg(ORVANTA_DEMO_SERVER_PORT),
        QStringLiteral("port"), QString::number(ORVANTA_DEMO_SERVER_PORT));
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("SQLite database file (default: clinic.sqlite in the user's"
                                                     " application data folder); made and seeded when missing."),
                                      QStringLiteral("path"));
    const QCommandLineOption resetOption(QStringLiteral("reset"),
                                         QStringLiteral("Start again from fresh demonstration data."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Log every request."));
    const QCommandLineOption todayOption(QStringLiteral("today"),
                                         QStringLiteral("The day to seed a new database around and to count patients'"
                                                        " ages on (default: the system's today)."),
                                         QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption tlsCertOption(
        QStringLiteral("tls-cert"), QStringLiteral("Serve https with this PEM certificate chain (with --tls-key)."),
        QStringLiteral("file"));
    const QCommandLineOption tlsKeyOption(QStringLiteral("tls-key"),
                                          QStringLiteral("The PEM private key of --tls-cert, unencrypted."),
                                          QStringLiteral("file"));
    const QCommandLineOption maxConnectionsOption(
        QStringLiteral("max-connections"),
        QStringLiteral("Open connections at most (default: 1000, or fewer when the descriptor limit is lower)."),
        QStringLiteral("count"));
    const QCommandLineOption perAddressOption(
        QStringLiteral("max-connections-per-address"),
        QStringLiteral("Open connections from one address (an IPv6 /64) at most (default 64)."),
        QStringLiteral("count"));
    const QCommandLineOption idleTimeoutOption(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a kept-alive connection may wait for its next request."), QStringLiteral("seconds"));
    const QCommandLineOption headerTimeoutOption(QStringLiteral("header-timeout"),
                                                 QStringLiteral("Seconds a request's headers may take to arrive."),
                                                 QStringLiteral("seconds"));
    const QCommandLineOption bodyTimeoutOption(QStringLiteral("body-timeout"),
                                               QStringLiteral("Seconds a request's body may take to arrive."),
                                               QStringLiteral("seconds"));
    const QCommandLineOption newPatientsOption(
        QStringLiteral("max-new-patients-per-hour"),
        QStringLiteral("First-visit patients one doctor may register in any hour (default %1).")
            .arg(ClinicService::defaultMaxNewPatientsPerHour),
        QStringLiteral("count"));
    parser.addOptions({listenOption, portOption, dbOption, resetOption, verboseOption, todayOption, tlsCertOption,
                       tlsKeyOption, maxConnectionsOption, perAddressOption, idleTimeoutOption, headerTimeoutOption,
                       bodyTimeoutOption, newPatientsOption});
    // process() ends the program itself for --help, --version and unknown options, so the code
    // below sees only a well-formed command line.
    parser.process(app);

    QHostAddress address;
    if (!address.setAddress(parser.value(listenOption)))
        return fail(QStringLiteral("not an IP address: %1").arg(parser.value(listenOption)));
    bool portOk = false;
    // Negative numbers and plain text fail the conversion, and 65536 fails the range check, so the
    // later cast to quint16 loses nothing. Port 0 passes on purpose, as the request for any free
    // port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(QStringLiteral("not a port: %1").arg(parser.value(portOption)));

    std::optional<TlsIdentity> tls;
    // Unequal means that exactly one of the two was given; neither is plain http, both are https.
    if (parser.isSet(tlsCertOption) != parser.isSet(tlsKeyOption))
        return fail(QStringLiteral("--tls-cert and --tls-key go together"));
    if (parser.isSet(tlsCertOption)) {
        QString error;
        // The files are read here, before the database is opened, and a failed load leaves tls
        // empty with the reason in error.
        tls = TlsIdentity::load(parser.value(tlsCertOption), parser.value(tlsKeyOption), &error);
        if (!tls)
            return fail(error);
    }
    // Zero survives only when the option is absent, because a given count below 1 is refused in
    // the loop.
    int maxConnections = 0;
    int maxPerAddress = 64;
    // Each option is paired with the variable it fills, so one loop applies the same check to
    // both; an option that is not set leaves its default in place.
    for (const auto& [option, field] :
         {std::pair{&maxConnectionsOption, &maxConnections}, std::pair{&perAddressOption, &maxPerAddress}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        *field = parser.value(*option).toInt(&ok);
        if (!ok || *field < 1)
            return fail(QStringLiteral("not a connection count: %1").arg(parser.value(*option)));
    }
    int maxNewPatients = ClinicService::defaultMaxNewPatientsPerHour;
    if (parser.isSet(newPatientsOption)) {
        bool ok = false;
        maxNewPatients = parser.value(newPatientsOption).toInt(&ok);
        // Zero is accepted here, unlike for the connection counts; only negative numbers and text
        // are refused.
        if (!ok || maxNewPatients < 0)
            return fail(QStringLiteral("not a patient count: %1").arg(parser.value(newPatientsOption)));
    }
    HttpLimits limits;
    for (const auto& [option, field] : {std::pair{&idleTimeoutOption, &limits.idleTimeoutMs},
                                        std::pair{&headerTimeoutOption, &limits.headerTimeoutMs},
                                        std::pair{&bodyTimeoutOption, &limits.bodyTimeoutMs}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        // Fractions are allowed: 2.5 becomes 2500 ms. The upper limit of one hour gives 3,600,000
        // ms.
        const double seconds = parser.value(*option).toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 3600)
            return fail(QStringLiteral("not a number of seconds: %1").arg(parser.value(*option)));
        *field = int(seconds * 1000);
    }

    ClinicDatabase::Options options;
    options.path = parser.value(dbOption);
    // An empty --db value ends up here too and means the default file, just as leaving the option
    // out does.
    if (options.path.isEmpty()) {
        options.path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                           .filePath(QStringLiteral("clinic.sqlite"));
    }
    options.reset = parser.isSet(resetOption);
    // Stays a null date without --today and is handed to setToday() in that state; with the
    // option, the same day serves for seeding and for the service.
    QDate today;
    if (parser.isSet(todayOption)) {
        today = QDate::fromString(parser.value(todayOption), Qt::ISODate);
        // A day that is not in the calendar, such as 2023-02-30, gives an invalid date and is
        // refused here.
        if (!today.isValid())
            return fail(QStringLiteral("not a date: %1").arg(parser.value(todayOption)));
        options.seedDay = today;
    }
    // The colleagues' password comes from the environment only, never from the command line,
    // where every user of the machine could read it.
    options.staffPassword = qEnvironmentVariable("ORVANTA_STAFF_PASSWORD");
    // Tests lower the hashing cost to seed quickly; production keeps the default.
    const int testIterations = qEnvironmentVariableIntValue("ORVANTA_TEST_PBKDF2_ITERATIONS");
    // An unset variable and one that is no number both read as 0, so they leave the default cost
    // alone.
    if (testIterations > 0) {
        options.hashIterations = testIterations;
        std::fprintf(stderr, "orvanta-demo-server: password hashing cost lowered for tests\n");
    }

    // A byte written since the handlers were installed still waits in the socket, so the notifier
    // fires as soon as the event loop runs.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        // The byte has to be taken out, because the notifier goes on firing while there is
        // something to read.
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });

    std::unique_ptr<ClinicDatabase> db;
    try {
        // Opening and seeding happen in the constructor, and a ClinicFault from there is reported
        // like a wrong option, with status 1.
        db = std::make_unique<ClinicDatabase>(options);
    } catch (const ClinicFault& fault) {
        return fail(fault.message());
    }
    if (db->wasSeeded())
        std::fprintf(stderr, "orvanta-demo-server: new database with demonstration data\n");

    // The objects below hold on to the ones above them. Being locals, they are destroyed in
    // reverse order, so the server goes first and the database last; keep that order when adding
    // one.
    SignInRegistry signIns;
    signIns.attach(*db);
    ClinicService service(*db, signIns);
    service.setToday(today);
    service.setMaxNewPatientsPerHour(maxNewPatients);
    SignInThrottle throttle;
    GatewayDispatcher dispatcher(service, signIns, throttle);
    GatewayServer server(dispatcher);
    // Everything from here to setTls() is set before start(), so that the first connection already
    // meets the configured limits.
    server.setVerbose(parser.isSet(verboseOption));
    server.limits() = limits;
    server.setMaxConnections(maxConnections);
    server.setMaxConnectionsPerAddress(maxPerAddress);
    if (tls)
        server.setTls(*tls);
    // The returned port differs from the requested one when that was 0, which is why the line
    // printed below uses it. A result of 0 means that listening failed.
    const quint16 actualPort = server.start(address, quint16(port));
    if (actualPort == 0)
        return fail(
            QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server.errorString()));

    const QString host =
        address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']' : address.toString();
    // Notices and errors of main() go to standard error, so a script that started the server with
    // port 0 can read the address and port from standard output.
    std::printf("listening on %s://%s:%u\n", tls ? "https" : "http", qPrintable(host), unsigned(actualPort));
    // Standard output is block-buffered when it is a pipe, and a waiting script would not see the
    // line without this flush.
    std::fflush(stdout);

    const int code = app.exec();
    std::fprintf(stderr, "orvanta-demo-server: stopped\n");
    return code;
}
