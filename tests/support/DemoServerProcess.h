#pragma once
// Test support, shared by every screen group's tests (include tests/support/support.cmake).
//
//   DemoServerProcess server;           // the real orvanta-demo-server, free port, temporary db
//   QVERIFY2(server.start(), qPrintable(server.errorText()));
//   testsupport::pointAt(server.serverIp());   // AppFixture.h: store "serverip", initEndPoints()
//
// The demonstration data has the accounts below; colleagues sign in with staffPassword. The
// server only answers doctor-service calls for a client that signed in with check first.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

    // Starts it (seeded around Clock::today()) and waits until it listens; extra arguments go to its command line.
    bool start(const QStringList& extraArguments = {});
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    // The server address as the app stores it, "127.0.0.1:PORT" (it answers any path prefix).
    QString serverIp() const;
    QString errorText() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

}  // namespace testsupport
