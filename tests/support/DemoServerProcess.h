#pragma once
// Test support, shared by every screen group's tests and the server's own (include
// tests/support/support.cmake).
//
//   DemoServerProcess server;           // the real orvanta-demo-server, free port, temporary db
//   QVERIFY2(server.start(), qPrintable(server.errorText()));
//   testsupport::pointAt(server.serverIp());   // AppFixture.h: store "serverip", initEndPoints()
//   server.freeze(); server.kill(); server.restart();   // a stalled, a crashed, a restarted server
//
// The demonstration data has the accounts below; colleagues sign in with staffPassword. The
// server only answers doctor-service calls for a client that signed in with check first.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace testsupport {

namespace accounts {
inline const QString demoLogin = QStringLiteral(ORVANTA_TEST_DEMO_LOGIN);
inline const QString demoPassword = QStringLiteral(ORVANTA_TEST_DEMO_PASSWORD);
inline const QString colleagueLogin = QStringLiteral("melnyk");  // enabled, another doctor
inline const QString disabledLogin = QStringLiteral("savchuk");  // access denied: "x102"
inline const QString staffPassword = QStringLiteral("staff-pass-Ж7");
}  // namespace accounts

class DemoServerProcess {
public:
    DemoServerProcess();
    ~DemoServerProcess();
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    // Starts it on a free port (seeded around Clock::today()) and waits until it listens; extra
    // arguments go to its command line after the tests' own (the last of an option counts).
    bool start(const QStringList& extraArguments = {});
    // Starts it again with the same arguments on the same port and the same database file.
    bool restart();
    // An environment variable for the next start, over the tests' defaults.
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    // SIGTERM, then waits; true when it ended by itself with exit code 0.
    bool stop();
    void freeze();  // SIGSTOP: connections are accepted by the kernel, nothing is answered
    void thaw();  // SIGCONT
    // SIGKILL, as a crash, the power going or the kernel's memory killer would end it; waits until it is gone.
    void kill();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // The server address as the app stores it, "127.0.0.1:PORT" (it answers any path prefix).
    QString serverIp() const;
    QUrl gatewayUrl(const QString& clientId, const QString& prefix = QStringLiteral("/demo")) const;
    QString databasePath() const { return m_dir.filePath(QStringLiteral("clinic.sqlite")); }
    QString errorText() const { return m_error; }
    QByteArray standardError() { return m_process.readAllStandardError(); }

    // Resident memory of the server process, in kB (from /proc/PID/status).
    qint64 residentKb() const;
    // CPU time the server process has used so far, in seconds (from /proc/PID/stat).
    double cpuSeconds() const;

private:
    bool launch(quint16 port);

    QTemporaryDir m_dir;
    QProcess m_process;
    QProcessEnvironment m_environment;
    QStringList m_extraArguments;
    QString m_scheme = QStringLiteral("http");
    quint16 m_port = 0;
    QString m_error;
};

}  // namespace testsupport
