// The settings store when the process dies mid-write: a child writes settings in a loop and is
// killed with SIGKILL at random moments. Afterwards the store must still read, keys written before
// the burst must be intact, every burst key must hold a whole value, the store must not stay
// locked, and the remembered password must never have reached the plain files.
#include "LoggedUser.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace orvanta;

namespace {

const char kWriterMode[] = "--write-settings-forever";
const char kReaderMode[] = "--read-settings-once";

// Only ever written to protected storage; its ASCII head is what the plain files are searched for.
const QString kPasswordHead = QStringLiteral("Kill-Pw-");
QString passwordOf(qint64 i)
{
    return kPasswordHead + QString::number(i) + QStringLiteral("-Пароль");
}

// A burst value carries its own check, so a torn or mixed value cannot pass for a written one.
// The padding makes each write long enough for a kill to land inside it now and then.
QString sealedValue(qint64 i)
{
    const qint64 check = (i * 7919) % 10007;
    return QStringLiteral("%1|%2|").arg(i).arg(check) + QString(240, QChar(u'a' + int(i % 26)));
}

bool isSealedValue(const QString& v)
{
    const QStringList parts = v.split(u'|');
    if (parts.size() != 3)
        return false;
    bool ok1 = false, ok2 = false;
    const qint64 i = parts[0].toLongLong(&ok1);
    const qint64 check = parts[1].toLongLong(&ok2);
    return ok1 && ok2 && check == (i * 7919) % 10007 && parts[2] == QString(240, QChar(u'a' + int(i % 26)));
}

const QStringList kLocales{QStringLiteral("uk_UA"), QStringLiteral("en_US"), QStringLiteral("ru_RU")};

// The child: every kind of write the app makes, as fast as it can, reporting each finished round.
int runWriter()
{
    LoggedUser::setUser_id(QStringLiteral("77"));
    Setting::setRememberflag(true);
    for (qint64 i = 1;; ++i) {
        Setting::setLocale(kLocales[int(i % kLocales.size())]);
        Setting::setRememberlogin(QStringLiteral("login-%1").arg(i));
        if (!Setting::setRememberpassword(passwordOf(i)))
            return 3;
        Setting::setStartworktime(QStringLiteral("%1:%2").arg(7 + i % 3).arg(i % 60, 2, 10, QChar(u'0')));
        Setting::setDefaultroomid(QString::number(i));
        Setting::writeStore(QStringLiteral("burst/k%1").arg(i % 40), sealedValue(i));
        std::printf("%lld\n", i);
        std::fflush(stdout);
    }
}

// A fresh process after the crash: reads the store as the app does at start-up, prints what it
// holds, then writes once (a lock left by the killed writer would hang it here).
int runReader()
{
    Setting::initSettings();
    std::printf("flag=%s\nlogin=%s\npassword=%s\n", Setting::rememberflag().toBool() ? "true" : "false",
                qPrintable(Setting::rememberlogin().toString()),
                Setting::rememberpassword().toString().toUtf8().constData());
    Setting::writeStore(QStringLiteral("after/crash"), QStringLiteral("written"));
    std::printf("wrote=%s\n", qPrintable(Setting::readStore(QStringLiteral("after/crash")).toString()));
    std::fflush(stdout);
    return 0;
}

}  // namespace

class SettingsKillTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedDuringWriteBurst_data();
    void killedDuringWriteBurst();

private:
    QStringList runChild(const char* mode, int timeoutMs);
    void startFromBaseline();
    void verifyStoreAfterKill(const QString& round);

    QTemporaryDir m_configHome;
    QProcessEnvironment m_childEnv;
};

void SettingsKillTest::initTestCase()
{
    if (!qEnvironmentVariableIsSet("ORVANTA_SCRATCH_KEYRING"))
        QSKIP("needs protected storage: run under scripts/with-keyring");
    QVERIFY(m_configHome.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
    QVERIFY2(Setting::storeFileName().startsWith(m_configHome.path()), qPrintable(Setting::storeFileName()));
    m_childEnv = QProcessEnvironment::systemEnvironment();
    m_childEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configHome.path());
}

// An empty store and protected storage, then keys the burst never touches: another doctor's hours
// and room, the server address.
void SettingsKillTest::startFromBaseline()
{
    QCOMPARE(ProtectedStore::remove(Setting::passwordKey()), ProtectedStore::Status::Ok);
    QSettings s(Setting::storeFileName(), QSettings::IniFormat);
    s.clear();
    s.setValue(QStringLiteral("serverip"), QStringLiteral("clinic.example:8080/orvanta-server"));
    s.setValue(QStringLiteral("12.userstartworktime"), QStringLiteral("08:30"));
    s.setValue(QStringLiteral("12.userendworktime"), QStringLiteral("17:15"));
    s.setValue(QStringLiteral("12.defaultroom"), QStringLiteral("5"));
    s.sync();
    QCOMPARE(s.status(), QSettings::NoError);
}

QStringList SettingsKillTest::runChild(const char* mode, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(m_childEnv);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        QStringList files;
        QDirIterator it(m_configHome.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files << path.mid(m_configHome.path().size() + 1)
                    + QStringLiteral(" (%1 bytes)").arg(QFileInfo(path).size());
        }
        return {QStringLiteral("timeout"), QStringLiteral("files: ") + files.join(u' '),
                QStringLiteral("stderr: ") + QString::fromUtf8(p.readAllStandardError())};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void SettingsKillTest::killedDuringWriteBurst_data()
{
    QTest::addColumn<int>("roundsBeforeKill");
    QTest::addColumn<int>("maxDelayUs");
    QTest::addColumn<int>("repetitions");

    QTest::newRow("while starting or in the first round") << 0 << 60000 << 6;
    QTest::newRow("early in the burst") << 3 << 2000 << 8;
    QTest::newRow("deep in the burst") << 40 << 5000 << 8;
}

void SettingsKillTest::killedDuringWriteBurst()
{
    QFETCH(int, roundsBeforeKill);
    QFETCH(int, maxDelayUs);
    QFETCH(int, repetitions);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill delays from seed %u", seed);

    for (int rep = 0; rep < repetitions; ++rep) {
        const QString round = QStringLiteral("repetition %1 (seed %2)").arg(rep).arg(seed);
        startFromBaseline();
        if (QTest::currentTestFailed())
            return;
        QProcess writer;
        writer.setProcessEnvironment(m_childEnv);
        writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kWriterMode)});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

        qint64 lastRound = 0;
        QByteArray pending;
        while (lastRound < roundsBeforeKill && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(100);
            pending += writer.readAllStandardOutput();
            const qsizetype nl = pending.lastIndexOf('\n');
            if (nl >= 0) {
                const QList<QByteArray> lines = pending.left(nl).split('\n');
                lastRound = lines.last().trimmed().toLongLong();
                pending.remove(0, nl + 1);
            }
        }
        QVERIFY2(writer.state() == QProcess::Running,
                 qPrintable(round + QStringLiteral(": the writer stopped by itself: ")
                            + QString::fromUtf8(writer.readAllStandardError())));
        const int delayUs = int(random.bounded(maxDelayUs + 1));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        writer.kill();  // SIGKILL
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        verifyStoreAfterKill(round + QStringLiteral(", killed %1 us after round %2").arg(delayUs).arg(lastRound));
        if (QTest::currentTestFailed())
            return;
    }
}

void SettingsKillTest::verifyStoreAfterKill(const QString& round)
{
    const QString file = Setting::storeFileName();
    QSettings s(file, QSettings::IniFormat);
    QVERIFY2(s.status() == QSettings::NoError, qPrintable(round + QStringLiteral(": the store does not read")));

    QCOMPARE(s.value(QStringLiteral("serverip")).toString(), QStringLiteral("clinic.example:8080/orvanta-server"));
    QCOMPARE(s.value(QStringLiteral("12.userstartworktime")).toString(), QStringLiteral("08:30"));
    QCOMPARE(s.value(QStringLiteral("12.userendworktime")).toString(), QStringLiteral("17:15"));
    QCOMPARE(s.value(QStringLiteral("12.defaultroom")).toString(), QStringLiteral("5"));

    // Whatever the burst reached the disk with is whole.
    s.beginGroup(QStringLiteral("burst"));
    for (const QString& key : s.childKeys())
        QVERIFY2(isSealedValue(s.value(key).toString()), qPrintable(round + QStringLiteral(": torn value in ") + key));
    s.endGroup();
    static const QRegularExpression loginForm(QStringLiteral("^login-(\\d+)$"));
    const QString storedLogin = s.value(QStringLiteral("rememberlogin")).toString();
    if (s.contains(QStringLiteral("rememberlogin")))
        QVERIFY2(loginForm.match(storedLogin).hasMatch(), qPrintable(round + QStringLiteral(": login ") + storedLogin));
    if (s.contains(QStringLiteral("locale")))
        QVERIFY2(kLocales.contains(s.value(QStringLiteral("locale")).toString()), qPrintable(round));

    // The plain store folder, temporary and lock files left by the kill included.
    const QByteArray head = kPasswordHead.toLatin1();
    QDirIterator it(m_configHome.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains(head), qPrintable(round + QStringLiteral(": password in plain file ") + path));
    }

    // A new start reads the store as the app does, finds the password in protected storage, and
    // can write again.
    const QStringList out = runChild(kReaderMode, 20000);
    QVERIFY2(!out.contains(QStringLiteral("timeout")),
             qPrintable(round + QStringLiteral(": the store stayed locked; ") + out.join(u"; ")));
    QVERIFY2(out.contains(QStringLiteral("wrote=written")), qPrintable(round + u' ' + out.join(u';')));
    const QString password = out.filter(QRegularExpression(QStringLiteral("^password="))).value(0).mid(9);
    const QString login = out.filter(QRegularExpression(QStringLiteral("^login="))).value(0).mid(6);
    const qint64 loginRound = loginForm.match(login).captured(1).toLongLong();
    const QString detail =
        round + QStringLiteral(": login '%1' with password '%2'; ").arg(login, password) + out.join(u';');
    if (loginRound > 0)
        QVERIFY2(out.contains(QStringLiteral("flag=true")), qPrintable(detail));
    // The kill may fall between the login and the password of one round; before the first
    // password there is none.
    const QString before = loginRound > 1 ? passwordOf(loginRound - 1) : QString();
    QVERIFY2(password == passwordOf(loginRound) || password == before, qPrintable(detail));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], kWriterMode) == 0)
        return runWriter();
    if (argc == 2 && qstrcmp(argv[1], kReaderMode) == 0)
        return runReader();
    SettingsKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_kill.moc"
