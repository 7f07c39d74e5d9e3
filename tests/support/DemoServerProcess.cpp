#include "DemoServerProcess.h"

#include "Clock.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace testsupport {

DemoServerProcess::DemoServerProcess() = default;

DemoServerProcess::~DemoServerProcess()
{
    stop();
}

bool DemoServerProcess::start(const QStringList& extraArguments)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Seeding hashes every password; the test cost keeps a start well under a second.
    env.insert(QStringLiteral("ORVANTA_TEST_PBKDF2_ITERATIONS"), QStringLiteral("1000"));
    env.insert(QStringLiteral("ORVANTA_STAFF_PASSWORD"), accounts::staffPassword);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that crashes must not leave its server behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(QStringLiteral(ORVANTA_DEMO_SERVER_PATH),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                m_dir.filePath(QStringLiteral("clinic.sqlite")), QStringLiteral("--today"),
                                Clock::today().toString(Qt::ISODate),
                                // Tests book more first-visit patients than a doctor does in an hour.
                                QStringLiteral("--max-new-patients-per-hour"), QStringLiteral("1000000")}
                        + extraArguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on https?://[^:]+:(\\d+)"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const auto m = listening.match(line);
            if (m.hasMatch()) {
                m_port = quint16(m.captured(1).toUInt());
                return true;
            }
        }
        if (m_process.state() != QProcess::Running)
            break;
        m_process.waitForReadyRead(100);
    }
    m_error = QStringLiteral("the demo server did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
    stop();
    return false;
}

void DemoServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString DemoServerProcess::serverIp() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

}  // namespace testsupport
