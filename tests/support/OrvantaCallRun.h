#pragma once
// Test support: runs the orvanta-call program while the test's event loop keeps serving (its
// servers may live in the test itself).

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStringList>

namespace testsupport {

struct CallRun {
    int exitCode = -1;  // -1: crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// The program's standard input is `input`, then closed; `environment` replaces the test's own.
inline CallRun runOrvantaCall(const QStringList& args, const QByteArray& input = {},
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(ORVANTA_CALL_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    CallRun r;
    if (!p.waitForStarted(5000) || !finished.wait(20000)) {
        p.kill();
        p.waitForFinished();
        qWarning("orvanta-call did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace testsupport
