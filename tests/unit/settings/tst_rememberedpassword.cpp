// The remembered password against a real Secret Service: it lives in protected storage only, a new
// process finds it there, and when the storage cannot be reached nobody is signed in automatically.
#include "StoreFixture.h"

#include "LoggedUser.h"
#include "ProcessState.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace orvanta;
using namespace storefixture;

namespace {

// Every message the process logs, to prove the password never appears in one.
QStringList& logged()
{
    // One list for the whole process: recordMessage() appends to it, init() empties it,
    // anyMessageContains() searches it. Being created on first use, it is there for a message that
    // arrives early.
    static QStringList l;
    return l;
}
// The handler that recordMessage() replaced, null until installRecorder() runs. Passing messages
// on to it keeps them in the normal test output.
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    logged() << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

bool anyMessageContains(const QString& needle)
{
    // A plain substring search, so a message that quotes the password inside a longer text counts
    // too.
    for (const QString& m : logged()) {
        if (m.contains(needle))
            return true;
    }
    return false;
}

QString login()
{
    return QStringLiteral("ivanenko");
}

// A password whose every byte sequence is unique to this run.
struct Secret {
    // A fresh UUID of 36 ASCII characters. Searches use it instead of the whole text, so escaping
    // or re-encoding of the Cyrillic part cannot hide a leak. It must stay declared before text,
    // whose initializer reads it.
    QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Seven characters plus 36 make 43, but 49 bytes in UTF-8: a storage that mixes up lengths or
    // encodings does not give this text back intact.
    QString text = QStringLiteral("Пароль ") + marker;
};

void installRecorder()
{
    // Call this once per process. A second call would get recordMessage() back as the previous
    // handler, and the first message after it would recurse without end.
    previousHandler = qInstallMessageHandler(recordMessage);
}

// Owns the secret service's name and never answers: a keyring stuck behind an unseen prompt.
class SilentService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // True tells Qt D-Bus that the message was dealt with, so it sends no error reply of its own.
    // The caller gets nothing at all and has to run into its own time limit; false would end the
    // call at once with an error.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// main() looks only at whether this is set, not at its value.
const char* kChildVar = "ORVANTA_TEST_CHILD";
// Carries the parent's password text to a child that has to compare against it. The silent-storage
// children are started without it.
const char* kSecretVar = "ORVANTA_TEST_SECRET";

}  // namespace

// The parent side. Each case starts from an empty store, no password entry and a new secret, and
// leaves what needs a process without any earlier state to a case of ChildCases, which works on
// the same store file.
class RememberedPasswordTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void passwordIsOnlyInProtectedStorage();
    void aNewProcessRemembers();
    void signOutKeepsCredentialsButNextStartDoesNotRemember();
    void forgettingThePasswordDeletesTheEntry();
    void storedFlag_data();
    void storedFlag();
    void unreachableStorageSignsNobodyIn();
    void silentStorageCountsAsUnreachable();

private:
    // Runs one of ChildCases in a new process of this program; true when it passed.
    static bool runChild(const char* testFunction, const QProcessEnvironment& env)
    {
        // Qualified on purpose: inside the class the plain name finds this two-argument member,
        // not the fixture's function.
        return storefixture::runChild(testFunction, kChildVar, env);
    }
    Secret m_secret;
};

void RememberedPasswordTest::initTestCase()
{
    // The cases write to whatever keyring they find: only a throw-away one will do.
    if (!qEnvironmentVariableIsSet("ORVANTA_SCRATCH_KEYRING"))
        QFAIL("needs a scratch keyring: run under scripts/with-keyring (or exclude the label keyring)");
    useScratchStore();
    installRecorder();
    // Checks before the first case that the storage answers. init() removes the entry again
    // straight afterwards, so removing an absent entry is expected to report Ok as well.
    QCOMPARE(ProtectedStore::remove(Setting::passwordKey()), ProtectedStore::Status::Ok);
}

void RememberedPasswordTest::init()
{
    // Three places can carry a password or choice over from the previous case: the settings file,
    // the values held in this process and the protected storage. All three are emptied here.
    clearStore();
    resetProcessState();
    QCOMPARE(ProtectedStore::remove(Setting::passwordKey()), ProtectedStore::Status::Ok);
    m_secret = Secret{};
    logged().clear();
}

void RememberedPasswordTest::cleanup()
{
    // Runs after a failed case as well. init() emptied the list and made a new marker, so a hit
    // belongs to the case that just ran.
    QVERIFY2(!anyMessageContains(m_secret.marker), "the password was logged");
}

// Saves through the setters, then looks for the password where it must not be (settings file,
// folders of the run) and where it must be (protected storage), and finally repeats the start to
// see it come back.
void RememberedPasswordTest::passwordIsOnlyInProtectedStorage()
{
    Setting::initSettings();
    Setting::setRememberflag(true);
    Setting::setRememberlogin(login());
    // Created after the flag and the login are set, so the single notification counted below is
    // the password's.
    QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
    QVERIFY(Setting::setRememberpassword(m_secret.text));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(Setting::rememberpassword().toString(), m_secret.text);

    QVERIFY(!onDisk(Setting::passwordKey()).isValid());
    // Variables that are not set give empty strings here, and filesContaining() skips those roots.
    const QStringList roots{configHome().path(),
                            qEnvironmentVariable("HOME"),
                            qEnvironmentVariable("XDG_DATA_HOME"),
                            qEnvironmentVariable("XDG_CONFIG_HOME"),
                            qEnvironmentVariable("XDG_CACHE_HOME"),
                            qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            QDir::tempPath() + QStringLiteral("/.")};
    const QStringList hits = filesContaining(m_secret.marker, roots);
    QVERIFY2(hits.isEmpty(), qPrintable(hits.join(u'\n')));

    // Read past Setting, whose held value could answer even if nothing had reached the storage.
    const ProtectedStore::ReadResult r = ProtectedStore::read(Setting::passwordKey());
    QCOMPARE(r.status, ProtectedStore::Status::Ok);
    QVERIFY(r.secret == m_secret.text);

    // Stands in for a restart inside this process: with the held values dropped, what is compared
    // next has to come from the file and the storage.
    resetProcessState();
    Setting::initSettings();
    QCOMPARE(Setting::rememberflag(), QVariant(true));
    QCOMPARE(Setting::rememberlogin(), QVariant(login()));
    QVERIFY(Setting::rememberpassword() == QVariant(m_secret.text));
}

// Goes further than the restart imitated in the previous case: the child shares nothing with this
// process but the settings file, the storage and its environment, so no leftover static can supply
// the password.
void RememberedPasswordTest::aNewProcessRemembers()
{
    Setting::setRememberflag(true);
    Setting::setRememberlogin(login());
    QVERIFY(Setting::setRememberpassword(m_secret.text));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSecretVar), m_secret.text);
    QVERIFY(runChild("freshStart", env));
}

void RememberedPasswordTest::signOutKeepsCredentialsButNextStartDoesNotRemember()
{
    // Somebody has to be signed in for the sign-out below to mean anything.
    LoggedUser::setUser_id(QStringLiteral("17"));
    Setting::initSettings();
    Setting::setRememberflag(true);
    Setting::setRememberlogin(login());
    QVERIFY(Setting::setRememberpassword(m_secret.text));

    LoggedUser::logOut();
    // Signing out changes the stored choice alone; the login and the password entry have to
    // survive it.
    QCOMPARE(onDisk(QStringLiteral("rememberflag")).toString(), QStringLiteral("false"));
    QCOMPARE(onDisk(QStringLiteral("rememberlogin")).toString(), login());
    QCOMPARE(ProtectedStore::read(Setting::passwordKey()).status, ProtectedStore::Status::Ok);

    resetProcessState();
    Setting::initSettings();
    QCOMPARE(Setting::rememberflag(), QVariant(false));
    // The login is still in the file, but with a stored false it must not be handed out.
    QVERIFY(!Setting::rememberlogin().isValid());
    QVERIFY(!Setting::rememberpassword().isValid());
    // Still kept for the doctor's next "remember me".
    QCOMPARE(onDisk(QStringLiteral("rememberlogin")).toString(), login());
    QCOMPARE(ProtectedStore::read(Setting::passwordKey()).status, ProtectedStore::Status::Ok);
}

void RememberedPasswordTest::forgettingThePasswordDeletesTheEntry()
{
    QVERIFY(Setting::setRememberpassword(m_secret.text));
    QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
    QVERIFY(Setting::setRememberpassword(QVariant()));
    QCOMPARE(spy.size(), 1);
    // The notification carries the name, the old value and the new one, in this order. Here the
    // old one is the password and the new one is none.
    QVERIFY(spy[0][1] == QVariant(m_secret.text));
    QVERIFY(!spy[0][2].isValid());
    QCOMPARE(ProtectedStore::read(Setting::passwordKey()).status, ProtectedStore::Status::NotFound);

    // The empty text is a password like any other, not a deletion.
    QVERIFY(Setting::setRememberpassword(QString()));
    const ProtectedStore::ReadResult r = ProtectedStore::read(Setting::passwordKey());
    QCOMPARE(r.status, ProtectedStore::Status::Ok);
    // isEmpty() accepts a null string as well as an empty one; the Ok status above is what tells a
    // stored empty password from a missing entry.
    QVERIFY(r.secret.isEmpty());
}

// The password is held only if the stored flag reads as true and an entry exists. A missing entry
// leaves the flag true, unlike storage that cannot be reached, and a text such as "yes" counts as
// false.
void RememberedPasswordTest::storedFlag_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("passwordStored");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("passwordHeld");

    // Must end with a line break and stay in [General], because storedFlag() appends one more key.
    const QByteArray withTrue = "[General]\nrememberflag=true\nrememberlogin=ivanenko\n";
    QTest::newRow("true, password stored") << withTrue << true << true << true;
    QTest::newRow("true, no password entry") << withTrue << false << true << false;
    QTest::newRow("false") << QByteArray("[General]\nrememberflag=false\nrememberlogin=ivanenko\n") << true << false
                           << false;
    QTest::newRow("not a boolean") << QByteArray("[General]\nrememberflag=yes\nrememberlogin=ivanenko\n") << true
                                   << false << false;
}

void RememberedPasswordTest::storedFlag()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, passwordStored);
    QFETCH(bool, flag);
    QFETCH(bool, passwordHeld);
    if (passwordStored)
        QCOMPARE(ProtectedStore::write(Setting::passwordKey(), m_secret.text), ProtectedStore::Status::Ok);
    // File and entry are written around Setting, so no setter has left a held value that could
    // stand in for what is read.
    QSaveFile f(Setting::storeFileName());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Without a stored locale initSettings() would write its default and notify, and the count of
    // zero below would fail.
    f.write(file + "locale=uk_UA\n");
    QVERIFY(f.commit());

    QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
    Setting::initSettings();
    QCOMPARE(spy.size(), 0);
    QCOMPARE(Setting::rememberflag(), QVariant(flag));
    // Every row has the login in the file; the flag alone decides whether it is handed out.
    QCOMPARE(Setting::rememberlogin(), flag ? QVariant(login()) : QVariant());
    QCOMPARE(Setting::rememberpassword().isValid(), passwordHeld);
    if (passwordHeld)
        QVERIFY(Setting::rememberpassword() == QVariant(m_secret.text));
}

void RememberedPasswordTest::unreachableStorageSignsNobodyIn()
{
    Setting::initSettings();
    Setting::setRememberflag(true);
    Setting::setRememberlogin(login());
    QVERIFY(Setting::setRememberpassword(m_secret.text));

    // An empty folder: the socket named below does not exist, so connecting to the bus fails. The
    // folder has to outlive the child.
    QTemporaryDir nowhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
    env.insert(QString::fromLatin1(kSecretVar), m_secret.text);
    QVERIFY(runChild("unreachableStorage", env));

    // With the storage back, the next start does not sign in by itself.
    resetProcessState();
    Setting::initSettings();
    // The false comes from the file: the child signed out at the end of its case and so replaced
    // the true stored above.
    QCOMPARE(Setting::rememberflag(), QVariant(false));

    // Nothing was taken away from the storage meanwhile.
    const ProtectedStore::ReadResult r = ProtectedStore::read(Setting::passwordKey());
    QCOMPARE(r.status, ProtectedStore::Status::Ok);
    QVERIFY(r.secret == m_secret.text);
}

void RememberedPasswordTest::silentStorageCountsAsUnreachable()
{
    // The children start from this stored true, so the false they hold afterwards is due to the
    // silent storage and not to the file.
    Setting::initSettings();
    Setting::setRememberflag(true);
    Setting::setRememberlogin(login());

    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // Guards run in reverse order, also when a check returns early: the connection is closed
    // first, then the service object goes, and the bus is stopped last.
    const auto stopBus = qScopeGuard([&] {
        bus.terminate();
        bus.waitForFinished(10000);
    });
    QVERIFY2(bus.waitForStarted() && bus.waitForReadyRead(10000), "dbus-daemon did not start");
    // The daemon prints its address as one line; the line break has to go before the text can be
    // used as an address.
    const QString address = QString::fromUtf8(bus.readLine().trimmed());
    const QString name = QStringLiteral("silent-secrets");
    SilentService silent;
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    const auto closeConnection = qScopeGuard([&] { QDBusConnection::disconnectFromBus(name); });
    QVERIFY(connection.isConnected());
    // Owning the name makes the bus deliver the child's calls here. With no owner they would fail
    // quickly, which is the unreachable case and not the silent one.
    QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.secrets")));
    // SubPath extends the handler to the object paths below "/", so calls to those are swallowed
    // too.
    QVERIFY(connection.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QVERIFY(runChild("silentStorage", env));
    // A second process, because the first one has already found the storage silent and would not
    // ask again.
    QVERIFY(runChild("silentStorageProbe", env));
}

// Cases that must run in a process of their own: started by the cases above, never alone.
class ChildCases : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installRecorder();
        // The parent's store, handed down through XDG_CONFIG_HOME.
        QVERIFY(Setting::storeFileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        // The parent must have saved something before it starts a child; a missing file would make
        // the child test a first start instead.
        QVERIFY(QFile::exists(Setting::storeFileName()));
    }
    // The empty check is needed: each string contains the empty one, so without a handed-down
    // secret any logged message would count as a leak.
    void cleanup() { QVERIFY2(secret().isEmpty() || !anyMessageContains(secret()), "the password was logged"); }

    void freshStart()
    {
        Setting::initSettings();
        QCOMPARE(Setting::rememberflag(), QVariant(true));
        QCOMPARE(Setting::rememberlogin(), QVariant(login()));
        QVERIFY2(Setting::rememberpassword() == QVariant(secret()), "the remembered password was not found");
    }

    void unreachableStorage()
    {
        QElapsedTimer clock;
        clock.start();
        QSignalSpy spy(Setting::notifier(), &HolderNotifier::changed);
        Setting::initSettings();
        QVERIFY(clock.elapsed() < 2 * ProtectedStore::timeoutMs());

        // No password to send: no automatic sign-in, and the stored choice is left for later.
        QCOMPARE(Setting::rememberflag(), QVariant(false));
        QVERIFY(!Setting::rememberpassword().isValid());
        // The login is handed out here although the flag held is false, because the file still
        // says true; with a stored false it would be none.
        QCOMPARE(Setting::rememberlogin(), QVariant(login()));
        QCOMPARE(onDisk(QStringLiteral("rememberflag")).toString(), QStringLiteral("true"));
        QCOMPARE(spy.size(), 0);

        // A password that cannot be kept is not held either.
        QVERIFY(!Setting::setRememberpassword(QStringLiteral("новий ") + secret()));
        QVERIFY(!Setting::rememberpassword().isValid());
        QCOMPARE(spy.size(), 0);
        QVERIFY(!onDisk(Setting::passwordKey()).isValid());

        // Signing out must clear the stored choice although false is held already, or the next
        // start with the storage back would sign in with the old credentials.
        LoggedUser::logOut();
        QCOMPARE(onDisk(QStringLiteral("rememberflag")).toString(), QStringLiteral("false"));
        // False was held before and after, so observers hear nothing even though the file changed.
        QCOMPARE(spy.size(), 0);
    }

    void silentStorage()
    {
        QElapsedTimer clock;
        clock.start();
        Setting::initSettings();
        // Taken before anything else runs, so it measures initSettings() alone. With a limit of
        // 1000 ms, for example, 900 to 1999 would pass below.
        const qint64 waited = clock.elapsed();
        // Long enough to show that the wait ran out rather than the storage refusing.
        QVERIFY2(waited >= ProtectedStore::timeoutMs() * 9 / 10 && waited < 2 * ProtectedStore::timeoutMs(),
                 qPrintable(QString::number(waited)));
        QCOMPARE(Setting::rememberflag(), QVariant(false));
        QVERIFY(!Setting::rememberpassword().isValid());

        // Storage that did not answer once is not asked again in this run: no second wait.
        clock.restart();
        QVERIFY(!Setting::setRememberpassword(QStringLiteral("новий ") + secret()));
        QVERIFY2(clock.elapsed() < ProtectedStore::timeoutMs() / 5, qPrintable(QString::number(clock.elapsed())));
    }

    void silentStorageProbe()
    {
        // Asked in the background while the splash shows: the interface never waits on it.
        QElapsedTimer clock;
        clock.start();
        ProtectedStore::probe();
        QVERIFY(clock.elapsed() < 200);
        // Runs the event loop while it polls, so the outcome of the background question can
        // arrive.
        QTRY_VERIFY_WITH_TIMEOUT(ProtectedStore::knownSilent(), 2 * ProtectedStore::timeoutMs());
        clock.restart();
        // The silence is known by now, so this start has to finish without a wait of its own.
        Setting::initSettings();
        QVERIFY2(clock.elapsed() < ProtectedStore::timeoutMs() / 5, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Setting::rememberflag(), QVariant(false));
    }

private:
    static QString secret() { return qEnvironmentVariable(kSecretVar); }
};

// One program with two roles. The arguments go to qExec() in both, which is how a child runs just
// the case that runChild() named.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(kChildVar)) {
        ChildCases child;
        return QTest::qExec(&child, argc, argv);
    }
    RememberedPasswordTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rememberedpassword.moc"
