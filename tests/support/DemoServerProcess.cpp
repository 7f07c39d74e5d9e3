/*
 * Runs the demo server as a child process, so that tests can start, stall, crash and restart it.
 * start() and restart() both go through launch(), which builds the environment and command line
 * and then reads standard output until the server names its address. The scheme and port found
 * there are kept for the URLs handed to tests and for the next restart. Signals and the /proc
 * readings use the process id, so they mean something only while the process runs.
 */
#include "DemoServerProcess.h"

#include "Clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Limits three separate waits: for the process to start, for its port line, and for its end after
// SIGKILL. The first two follow each other, so a launch may take about twice this before it gives
// up.
constexpr int startTimeoutMs = 20000;
}  // namespace

DemoServerProcess::DemoServerProcess() = default;

DemoServerProcess::~DemoServerProcess()
{
    stop();
}

bool DemoServerProcess::start(const QStringList& extraArguments)
{
    m_extraArguments = extraArguments;
    return launch(0);
}

bool DemoServerProcess::restart()
{
    // The port is the one last read from the server's output. The old process must have ended
    // first, since a QProcess does not start a second one while the first runs.
    return launch(m_port);
}

bool DemoServerProcess::launch(quint16 port)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Seeding hashes every password; the test cost keeps a start well under a second.
    env.insert(QStringLiteral("ORVANTA_TEST_PBKDF2_ITERATIONS"), QStringLiteral("1000"));
    env.insert(QStringLiteral("ORVANTA_STAFF_PASSWORD"), accounts::staffPassword);
    // Comes after the defaults, so a test's value replaces a default of the same name.
    for (const QString& name : m_environment.keys())
        env.insert(name, m_environment.value(name));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that crashes must not leave its server behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QStringLiteral(ORVANTA_DEMO_SERVER_PATH),
                    QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"),
                                databasePath(), QStringLiteral("--today"), Clock::today().toString(Qt::ISODate),
                                // Tests book more first-visit patients than a doctor does in an hour.
                                QStringLiteral("--max-new-patients-per-hour"), QStringLiteral("1000000")}
                        + m_extraArguments);
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("^listening on (https?)://[^:]+:(\\d+)$"));
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < startTimeoutMs) {
        // Only whole lines are taken; a line that has arrived in part stays buffered for a later
        // round.
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const auto m = listening.match(line);
            if (m.hasMatch()) {
                m_scheme = m.captured(1);
                m_port = quint16(m.captured(2).toUInt());
                return m_port != 0;
            }
            output += line.toUtf8() + '\n';
        }
        // Checked after the buffered lines, so what a server printed just before it ended is still
        // searched and kept for the error text.
        if (m_process.state() != QProcess::Running)
            break;
        m_process.waitForReadyRead(100);
    }
    // This empties the standard error buffer, so standardError() does not return the same text
    // again.
    m_error = QStringLiteral("the demo server did not report its port; stdout: %1; stderr: %2")
                  .arg(QString::fromUtf8(output), QString::fromUtf8(m_process.readAllStandardError()));
    stop();
    return false;
}

bool DemoServerProcess::stop()
{
    if (!isRunning())
        return false;
    // A process halted by SIGSTOP does not act on SIGTERM until it continues; without this a
    // frozen server would sit out the whole wait and be killed.
    thaw();
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        kill();
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void DemoServerProcess::freeze()
{
    // Without a process the id is 0, and ::kill with 0 signals the caller's whole process group,
    // the test included.
    if (isRunning())
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void DemoServerProcess::thaw()
{
    if (isRunning())
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

void DemoServerProcess::kill()
{
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished(startTimeoutMs);
}

QString DemoServerProcess::serverIp() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QUrl DemoServerProcess::gatewayUrl(const QString& clientId, const QString& prefix) const
{
    QUrl url;
    url.setScheme(m_scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(prefix + QStringLiteral("/orvanta/gateway.php"));
    // The client id is the whole query, without a name: id "AB12" ends the URL in
    // "gateway.php?AB12".
    if (!clientId.isEmpty())
        url.setQuery(clientId);
    return url;
}

qint64 DemoServerProcess::residentKb() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+)\\s+kB"), QRegularExpression::MultilineOption);
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

double DemoServerProcess::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the parenthesised command name; utime and stime are the 12th and 13th of them.
    const QByteArray line = stat.readAll();
    // The command name may itself hold spaces or parentheses, so splitting starts two characters
    // after the last one, at the state field. At 100 ticks a second, utime 250 and stime 50 give
    // 3.0 seconds.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace testsupport
