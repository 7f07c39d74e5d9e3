// Sign-in, the day schedule and the moves between them, through the real controllers and stack
// against the demo server process, without a window.
#include "AppFixture.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "components/date/TimeOfDay.h"
#include "services/amf/AmfRemoting.h"
#include "services/ipClass.h"
#include "statics/AppVersion.h"
#include "statics/ProtectedStore.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace testsupport;
using namespace orvanta;

namespace orvanta {
}

namespace {

// What the gateway answers to a room list asked with this installation's identifier: a fault code,
// or empty for rooms.
QString roomsFaultCode()
{
    // The call is encoded and posted by hand through a network manager of its own, so the answer
    // comes back to this function alone and no screen reacts to a fault in it.
    amf::RemotingCall call;
    call.destination = QStringLiteral("OrvantaMobileDoctorService");
    call.operation = QStringLiteral("getRooms");
    const amf::EncodedCall encoded = amf::encodeRemotingCall(call);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(ipClass::endpointhost())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    QNetworkReply* reply = manager.post(request, encoded.bytes);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The spy can be attached after post() because the reply finishes only once the event loop
    // runs, which is inside this wait. On a timeout the reply needs no deletion here: it is a
    // child of the manager and goes with it.
    if (!finished.wait(10000))
        return QStringLiteral("no answer");
    // The index and message id that came out of the encoding pair the answer with this very call.
    const auto answer = amf::decodeRemotingReply(reply->readAll(), encoded.responseIndex, encoded.messageId);
    reply->deleteLater();
    if (!answer)
        return QStringLiteral("unreadable answer");
    // Rooms give an empty string. The two texts returned earlier are not fault codes, so a
    // comparison with an expected code fails and shows in the test output what went wrong.
    return answer->isFault ? answer->fault.codeText() : QString();
}

// Short names for the stacks the tests expect, such as {login, schedule}.
const auto login = Screen::loginView;
const auto schedule = Screen::doctorsSheduleView;

// Expected labels are looked up by key instead of being written out, so a test fixes which text is
// chosen and survives a rewording.
QString text(const char* bundle, const char* key)
{
    return Localizer::text(bundle, key);
}

// Midnight local time unless an hour is given. Tests pass an hour where they want to see it
// dropped: the schedule keeps its day at 00:00. A text that is not an ISO date would give an
// invalid QDateTime.
QDateTime day(const char* isoDate, int hour = 0)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(isoDate), Qt::ISODate), QTime(hour, 0));
}

// The search starts tomorrow, so the result lies one to seven days ahead and is never today. Asked
// for Tuesday on a Tuesday, it starts at Wednesday and steps six more days to the Tuesday after.
QDate weekdayNear(Qt::DayOfWeek weekday)
{
    QDate d = Clock::today().addDays(1);
    while (d.dayOfWeek() != weekday)
        d = d.addDays(1);
    return d;
}

}  // namespace

// One demo server process serves the whole run, while each test gets a new relay and builds its
// own screens with startApp(). What the relay recorded or was told to do therefore ends with the
// test, but what the server remembers, such as a locked login, reaches into the tests that follow.
class MainFlowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests, and init() and cleanup() around each test
    // function, for a data-driven one around every row.
    void initTestCase();
    void init();
    void cleanup();

    // A slot with the suffix _data fills the table for the test of the same name, which then runs
    // once per row and reads its columns with QFETCH.
    void textsAreRealInEveryLanguage_data();
    void textsAreRealInEveryLanguage();
    void signInOutcomes_data();
    void signInOutcomes();
    void lockedSignInSaysHowLongToWait();
    void inputWaitsForTheRoomsOutsideDemonstration();
    void demonstrationSignInEnablesInputAtOnce();
    void roomsFailingAfterSuccessfulCheck_data();
    void roomsFailingAfterSuccessfulCheck();
    void demonstrationPrefill_data();
    void demonstrationPrefill();
    void rememberedSignIn();
    void rememberedFlagWithoutPassword();
    void rememberedSignInGoesBeforeDemonstration();
    void signOutAndSignInAgain();
    void settingsButtonsSetTheMode();
    void scheduleRequestCarriesDoctorDateAndHours();
    void dayGoesBesideTheRooms_data();
    void dayGoesBesideTheRooms();
    void dayMoves_data();
    void dayMoves();
    void swipesIgnoredWithoutSwipeGesture();
    void todayButton();
    void faultThenReload();
    void secondFaultShowsOnePanel();
    void failedLoadShowsOnlyItsOwnDay();
    void silentLoadCanBeCancelled_data();
    void silentLoadCanBeCancelled();
    void staleAnswerIgnored();
    void openingEntriesByKind();
    void forgottenSignInIsRenewed_data();
    void forgottenSignInIsRenewed();
    void eachSignInAttemptShowsAndCanBeCancelled();

private:
    // A run of the app as its initialize handler starts it, on a fresh stack.
    void startApp();
    // Called from cleanup() and again by startApp(), so it also has to work when no stack exists
    // yet.
    void retireStack();
    // The login screen stays at the bottom of the stack for the whole run. Both accessors need
    // startApp() first, and their pointers die with the stack, so a pointer taken before another
    // startApp() must not be used after it.
    loginView* loginScreen() const { return qobject_cast<loginView*>(m_stack->first()); }
    // Null while another kind of screen is on top. After a push of a new schedule this returns the
    // new one, so a pointer fetched earlier has to be fetched again.
    doctorsSheduleView* scheduleScreen() const { return qobject_cast<doctorsSheduleView*>(m_stack->top()); }
    // True when the sign-in went through to the schedule, false when it ended with a message on
    // the login screen.
    bool signIn(const QString& name, const QString& password, bool remember = false);
    bool waitLoaded();
    // The relay moves to DEMO_IP's own address and port, and the app is pointed there.
    bool serveDemoAddress();

    // Members are destroyed in reverse order: the stack first, then the relay its calls pass
    // through, then the server behind the relay. Keep the declarations in this order.
    DemoServerProcess m_server;
    std::unique_ptr<GatewayRelay> m_relay;
    std::unique_ptr<ScreenStack> m_stack;
};

// A failure here makes Qt Test skip the test functions, so none of them runs without a server.
void MainFlowsTest::initTestCase()
{
    // The scratch store has to be in place before the first test writes a setting.
    useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

// Puts back what a test may have left behind and places a recording relay between the app and the
// server.
void MainFlowsTest::init()
{
    resetAll();
    // The gesture list is static and swipesIgnoredWithoutSwipeGesture() replaces it with one
    // lacking "swipe", so it is set again for each test.
    doctorsSheduleView::setSupportedGesturesForTests({QStringLiteral("swipe")});
    // The calls counted and held here are the doctor's own.
    doctorsSheduleView::setReadAheadForTests(false);
    // A new relay has no recorded requests and no hold or fail rules, so the counts in a test
    // start at zero.
    m_relay = std::make_unique<GatewayRelay>();
    QVERIFY(m_relay->listen(m_server.port()));
    pointAt(m_relay->serverIp());
}

void MainFlowsTest::cleanup()
{
    // The screens go before the relay that their requests pass through.
    retireStack();
    m_relay.reset();
}

void MainFlowsTest::retireStack()
{
    // Calls just made must have started before their screens go: the channel's upload data is
    // owned by the call and must not vanish under a request that has not started yet.
    QCoreApplication::processEvents();
    m_stack.reset();
    // Objects given to deleteLater() would otherwise wait for an event loop to come round to them.
    // Sending the deferred deletions here finishes them before the next stack or the next test
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainFlowsTest::startApp()
{
    // The old screens go before the process-wide state is reset, so none of them sees it change
    // underneath, and the new login screen starts from the reset state. The relay and the stored
    // settings stay, which lets a test call this twice to play a restart. Process state a test
    // needs, such as ShowDate, is set after this call.
    retireStack();
    resetProcessState();
    m_stack = testsupport::startAtLogin({Screen::loginView, Screen::doctorsSheduleView});
}

bool MainFlowsTest::signIn(const QString& name, const QString& password, bool remember)
{
    return testsupport::signInThroughLogin(*m_stack, name, password, remember);
}

bool MainFlowsTest::serveDemoAddress()
{
    // The new relay takes the place of the one from init(), whose recorded requests go with it. If
    // the port is taken this returns false before the app is pointed anywhere new, and the callers
    // skip. Call it before startApp(), since the login screen looks at the address when it starts.
    m_relay = std::make_unique<GatewayRelay>();
    if (!m_relay->listenAtDemoAddress(m_server.port()))
        return false;
    pointAt(ipClass::DEMO_IP);
    return true;
}

bool MainFlowsTest::waitLoaded()
{
    // Works right after a click or a swipe because loading() turns true within the handler; if it
    // did so later, the wait could end before the load began. It says only that no load is
    // running, not that one succeeded, so tests that need rows check the view state or the model
    // as well.
    return QTest::qWaitFor([this] { return scheduleScreen() && !scheduleScreen()->loading(); }, 10000);
}

void MainFlowsTest::textsAreRealInEveryLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("uk_UA") << QStringLiteral("uk_UA");
    QTest::newRow("ru_RU") << QStringLiteral("ru_RU");
    QTest::newRow("en_US") << QStringLiteral("en_US");
}

// The merged translations are embedded and found: a key never shows as itself.
void MainFlowsTest::textsAreRealInEveryLanguage()
{
    QFETCH(QString, locale);
    // The language is set before the screens are built, so their texts are read in it from the
    // start.
    useLocale(locale);
    startApp();
    QCOMPARE(Localizer::instance()->locale(), locale);
    // The second place is filled after the push below, as the schedule screen does not exist
    // before it.
    QObject* screens[] = {loginScreen(), nullptr};
    // Setting the doctor by hand opens the schedule without a sign-in; this test needs the labels,
    // not the day.
    LoggedUser::setUser_id(QStringLiteral("11"));
    m_stack->push(Screen::doctorsSheduleView);
    screens[1] = scheduleScreen();
    for (QObject* screen : screens) {
        const QMetaObject* mo = screen->metaObject();
        // Starting at propertyOffset() leaves out inherited properties, so only those the screen
        // class declares itself are read.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            // Labels are the read-only strings. A writable one may hold typed input, which could
            // look like anything.
            if (p.metaType() != QMetaType::fromType<QString>() || p.isWritable())
                continue;
            const QString value = p.read(screen).toString();
            // A key without a text in this language would show as the key itself.
            static const QRegularExpression key(QStringLiteral("^[A-Za-z_]+(\\.[A-Za-z_]+)+$"));
            // The pattern wants two or more runs of Latin letters or underscores joined by dots
            // and nothing else: "refreshButton.label" matches, while a text with a space, a digit
            // or a Cyrillic letter does not. An empty value does not match either, so a label with
            // nothing to show passes.
            QVERIFY2(!key.match(value).hasMatch(),
                     qPrintable(QStringLiteral("%1.%2 = %3")
                                    .arg(QString::fromLatin1(mo->className()), QString::fromLatin1(p.name()), value)));
        }
    }
    // These texts appear only during or after a sign-in, so the property loop above cannot meet
    // them and they are looked up directly.
    for (const char* key :
         {"autentification.checkuserLabel", "autentification.applysettingsLabel", "autentification.notvalid.label",
          "autentification.deny.label", "autentification.servicenotavaible.label", "autentification.cancelled.label",
          "autentification.sessionEnded.label", "autentification.notRemembered.label", "autentification.locked.label"})
        QVERIFY2(text("loginView", key) != QLatin1String(key), key);
    // Fault texts belong to a bundle of their own rather than to a screen, so they are asked for
    // by key too.
    for (const char* key :
         {"faults.unreachable", "faults.invalidUrl", "faults.lost", "faults.badAnswer", "faults.refused.conflict",
          "faults.refused.notFound", "faults.refused.authorization", "faults.refused.authentication",
          "faults.refused.argument", "faults.refused.processing", "faults.refused.other", "faults.certificate",
          "faults.notGateway", "faults.cause.noAddress", "faults.cause.invalidAddress", "faults.cause.unreachable",
          "faults.cause.unreachableSecure", "faults.cause.noAnswer", "faults.cause.certificate",
          "faults.cause.notGateway", "faults.cause.other"})
        QVERIFY2(text("faults", key) != QLatin1String(key), key);
    for (const char* key : {"taskpatient_itemrenderer.task_interval_minutesLabel",
                            "addtask_itemrenderer.getLabelString", "refreshButton.label", "setNowDate.label"})
        QVERIFY2(text("doctorsSheduleView", key) != QLatin1String(key), key);
}

void MainFlowsTest::signInOutcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("messageKey");  // "" for a sign-in that goes through
    QTest::addColumn<loginView::Control>("focusAfter");  // the focus request after the answer

    // The test puts the focus on the password field before signing in. LoginInput in the last
    // column therefore means the screen moved it, and PasswordInput that it was left alone.
    QTest::newRow("x101: wrong password")
        << accounts::demoLogin << QStringLiteral("wrong") << true << QStringLiteral("autentification.notvalid.label")
        << loginView::Control::LoginInput;
    // Both values are null strings here, which lets the test tell an empty text on the wire from a
    // missing one.
    QTest::newRow("x101: empty fields are sent as they are")
        << QString() << QString() << true << QStringLiteral("autentification.notvalid.label")
        << loginView::Control::LoginInput;
    QTest::newRow("x102: disabled doctor, focus stays")
        << accounts::disabledLogin << accounts::staffPassword << true << QStringLiteral("autentification.deny.label")
        << loginView::Control::PasswordInput;
    QTest::newRow("no server") << accounts::demoLogin << accounts::demoPassword << false
                               << QStringLiteral("autentification.servicenotavaible.label")
                               << loginView::Control::PasswordInput;
    QTest::newRow("success") << accounts::colleagueLogin << accounts::staffPassword << true << QString()
                             << loginView::Control::PasswordInput;
}

// Checks one attempt from three sides: what was sent, how the login screen looks afterwards, and
// what the process-wide holders contain.
void MainFlowsTest::signInOutcomes()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, reachable);
    QFETCH(QString, messageKey);
    QFETCH(loginView::Control, focusAfter);

    // Port 1 on the loopback address stands for a server that is not there. Requests to it do not
    // pass the relay, which is why the check of what was sent runs only for reachable rows.
    if (!reachable)
        pointAt(QStringLiteral("127.0.0.1:1"));
    startApp();
    loginScreen()->setFocusedControl(loginView::Control::PasswordInput);
    const bool signedIn = signIn(name, password);

    QCOMPARE(signedIn, messageKey.isEmpty());
    if (reachable) {
        // Both arguments go as the texts typed; an empty field is "", not null.
        QList<amf::Value> sent;
        for (const QByteArray& body : m_relay->requests()) {
            const auto request = amf::decodeIncomingRequest(body);
            // The conditional yields a copy of the calls, which the loop keeps alive until it
            // ends. A body that does not decode gives an empty vector and is passed over.
            for (const amf::IncomingCall& call : request.ok() ? request->calls : std::vector<amf::IncomingCall>{}) {
                if (call.operation == u"check") {
                    for (const amf::Value& argument : call.arguments)
                        sent.append(argument);
                }
            }
        }
        // The arguments of all check calls are collected together, so with a name and a password
        // in each, a second check would make this four.
        QCOMPARE(sent.size(), 2);
        // QString counts null and empty as equal, so the comparisons below could not tell them
        // apart. This line is what shows that an empty field went out as a string.
        QVERIFY(sent[0].isString() && sent[1].isString());
        QCOMPARE(sent[0].asString(), name.isNull() ? QStringLiteral("") : name);
        QCOMPARE(sent[1].asString(), password.isNull() ? QStringLiteral("") : password);
    }
    // Holds for success as well as for refusal: the login screen stays on the stack under the
    // schedule and must be usable when the doctor returns to it.
    QCOMPARE(loginScreen()->loginGroupEnabled(), true);
    QCOMPARE(loginScreen()->loadingProgressVisible(), false);
    QCOMPARE(loginScreen()->focusedControl(), focusAfter);
    if (!signedIn) {
        QCOMPARE(loginScreen()->messageLabelText(), text("loginView", messageKey.toLatin1().constData()));
        QCOMPARE(m_stack->screens(), QList<Screen>{login});
        // A refused or failed check must leave no doctor and no database version behind.
        QVERIFY(!LoggedUser::user_id().isValid());
        QVERIFY(!AppVersion::databaseversion().isValid());
        return;
    }
    QCOMPARE(m_stack->screens(), (QList<Screen>{login, schedule}));
    // Id 12 belongs to the colleague's account; the demonstration account gets 11. Other tests use
    // the two numbers to tell which account signed in.
    QCOMPARE(LoggedUser::user_id(), QVariant(QStringLiteral("12")));
    QCOMPARE(LoggedUser::user_lname(), QVariant(QStringLiteral("Мельник")));
    QCOMPARE(LoggedUser::user_sname(), QVariant(QStringLiteral("Василівна")));
    QVERIFY(AppVersion::databaseversion().toString().size() > 0);
    QCOMPARE(LoggedUser::rooms().size(), 4);
    // The same hours are expected in the day request by
    // scheduleRequestCarriesDoctorDateAndHours().
    QCOMPARE(Setting::startworktime(), QVariant(QStringLiteral("09:00")));
    QCOMPARE(Setting::endworktime(), QVariant(QStringLiteral("21:00")));
    // Left behind on the first screen: no message, no login name, the password kept.
    QCOMPARE(loginScreen()->messageLabelText(), QString());
    QCOMPARE(loginScreen()->loginText(), QString());
    QCOMPARE(loginScreen()->passwordText(), accounts::staffPassword);
}

void MainFlowsTest::lockedSignInSaysHowLongToWait()
{
    startApp();
    // A login of its own: five refusals lock it, whatever the password.
    const QString login = QStringLiteral("locked-out");
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!signIn(login, QStringLiteral("guess")));
        QCOMPARE(loginScreen()->messageLabelText(), text("loginView", "autentification.notvalid.label"));
    }
    // The sixth attempt is the first to get the other message: attempts one to five each still say
    // that the login is not valid.
    QVERIFY(!signIn(login, QStringLiteral("guess")));
    const QString locked = loginScreen()->messageLabelText();
    QCOMPARE(locked, text("loginView", "autentification.locked.label").arg(1));
    // arg() leaves a text without a placeholder as it is, so the comparison above would pass for a
    // label that never mentions the time. Requiring a "1" and no "%" closes that gap.
    QVERIFY2(locked.contains(u'1') && !locked.contains(u'%'), qPrintable(locked));
}

void MainFlowsTest::inputWaitsForTheRoomsOutsideDemonstration()
{
    startApp();
    // The rule is set before the click, so the room request cannot slip through. The check request
    // does not contain this name and is answered normally.
    m_relay->holdWhen("getRooms");
    loginScreen()->setLoginText(accounts::colleagueLogin);
    loginScreen()->setPasswordText(accounts::staffPassword);
    loginScreen()->loginButton_clickHandler();
    // The state changes within the click handler, so it can be compared without waiting.
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_CHECKING);
    QCOMPARE(loginScreen()->statusQueryText(), text("loginView", "autentification.checkuserLabel"));
    // A held room request proves that the check has been answered, since the rooms are asked for
    // only after it. The screen now stays in this stage until release().
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_FETCHING_ROOMS);
    QCOMPARE(loginScreen()->statusQueryText(), text("loginView", "autentification.applysettingsLabel"));
    QCOMPARE(loginScreen()->loginGroupEnabled(), false);
    QCOMPARE(loginScreen()->loadingProgressVisible(), true);
    QCOMPARE(loginScreen()->actionsEnabled(), false);
    // The doctor is set by the check, before the rooms are in, while the typed login name stays in
    // its field until the sign-in is complete.
    QCOMPARE(LoggedUser::user_id(), QVariant(QStringLiteral("12")));
    QCOMPARE(loginScreen()->loginText(), accounts::colleagueLogin);
    m_relay->release();
    QTRY_COMPARE(m_stack->topScreenOrStart(), schedule);
    QCOMPARE(loginScreen()->loginGroupEnabled(), true);
}

// The counterpart of inputWaitsForTheRoomsOutsideDemonstration(): the room request is held at the
// same point, but here the input is already free and the login name gone.
void MainFlowsTest::demonstrationSignInEnablesInputAtOnce()
{
    if (!serveDemoAddress())
        QSKIP("the demonstration address's port is taken");
    startApp();
    m_relay->holdWhen("getRooms");
    loginScreen()->loginButton_clickHandler();  // the prefilled demonstration account
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QCOMPARE(loginScreen()->loginGroupEnabled(), true);
    QCOMPARE(loginScreen()->loadingProgressVisible(), false);
    QCOMPARE(loginScreen()->loginText(), QString());
    QCOMPARE(loginScreen()->messageLabelText(), QString());
    QCOMPARE(LoggedUser::user_id(), QVariant(QStringLiteral("11")));
    // The doctor's own settings are in before the rooms are asked for.
    QCOMPARE(Setting::startworktime(), QVariant(QStringLiteral("09:00")));
    // checkItems is not read in demonstration mode.
    QVERIFY(!AppVersion::databaseversion().isValid());
    // Freeing the input does not move the app on; the schedule still opens only when the rooms
    // arrive.
    QCOMPARE(m_stack->depth(), 1);
    m_relay->release();
    QTRY_COMPARE(m_stack->screens(), (QList<Screen>{login, schedule}));
}

void MainFlowsTest::roomsFailingAfterSuccessfulCheck_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("demonstration") << true;
    QTest::newRow("clinic server") << false;
}

void MainFlowsTest::roomsFailingAfterSuccessfulCheck()
{
    QFETCH(bool, demo);
    // The address is taken only for the demonstration row, so the clinic row also runs where the
    // port is occupied.
    if (demo && !serveDemoAddress())
        QSKIP("the demonstration address's port is taken");
    startApp();
    // Only the room request fails. The check before it succeeds, which is how a doctor can be set
    // although signIn() returns false.
    m_relay->failWhen("getRooms");
    QVERIFY(!signIn(accounts::demoLogin, accounts::demoPassword));
    QCOMPARE(loginScreen()->messageLabelText(), text("loginView", "autentification.servicenotavaible.label"));
    QCOMPARE(loginScreen()->loginGroupEnabled(), true);
    QCOMPARE(loginScreen()->loadingProgressVisible(), false);
    QCOMPARE(m_stack->screens(), QList<Screen>{login});
    // The doctor stays set from the successful check.
    QCOMPARE(LoggedUser::user_id(), QVariant(QStringLiteral("11")));

    // A new sign-in asks check again, and goes through.
    m_relay->clearRules();
    // Taken after the failed attempt, so the comparison below counts the second one alone. Exactly
    // one more check means that the doctor left over from the first attempt is not used to skip
    // it.
    const int checks = m_relay->count("OrvantaMobileServiceModule");
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QCOMPARE(m_relay->count("OrvantaMobileServiceModule"), checks + 1);
}

void MainFlowsTest::demonstrationPrefill_data()
{
    QTest::addColumn<QString>("serverIp");
    QTest::addColumn<bool>("prefilled");
    QTest::newRow("demonstration address") << ipClass::DEMO_IP << true;
    // The address is compared with its case. The row relies on DEMO_IP containing a lower-case
    // letter; without one, toUpper() would return the same address and this row would contradict
    // the one above.
    QTest::newRow("same address, other case") << ipClass::DEMO_IP.toUpper() << false;
    QTest::newRow("clinic server") << QStringLiteral("clinic.example/orvanta") << false;
}

void MainFlowsTest::demonstrationPrefill()
{
    QFETCH(QString, serverIp);
    QFETCH(bool, prefilled);
    // The address is set before the start because the login screen decides about the prefill when
    // it is shown.
    pointAt(serverIp);
    startApp();
    QCOMPARE(loginScreen()->preLabelVisible(), prefilled);
    QCOMPARE(loginScreen()->loginText(), prefilled ? accounts::demoLogin : QString());
    QCOMPARE(loginScreen()->passwordText(), prefilled ? accounts::demoPassword : QString());
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QTest::qWait(50);
    QCOMPARE(m_relay->requests().size(), 0);
}

void MainFlowsTest::rememberedFlagWithoutPassword()
{
    ORVANTA_REQUIRE_SCRATCH_KEYRING();
    // The flag survived while the protected storage lost the password.
    Setting::writeStore(QStringLiteral("rememberflag"), true);
    Setting::writeStore(QStringLiteral("rememberlogin"), accounts::demoLogin);
    // A password that was not there to begin with is fine too; only a storage that cannot be
    // reached fails the test.
    QVERIFY(ProtectedStore::remove(Setting::passwordKey()) != ProtectedStore::Status::Unavailable);
    startApp();
    // Without the password there is nothing to try, so the screen has to be idle and open for
    // typing rather than stuck in a check.
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QVERIFY(loginScreen()->loginGroupEnabled());
    QTest::qWait(50);
    QCOMPARE(m_relay->requests().size(), 0);
}

// Plays several starts of the app against one store and one relay. The relay keeps counting across
// them, so the counts below are totals for the whole test.
void MainFlowsTest::rememberedSignIn()
{
    ORVANTA_REQUIRE_SCRATCH_KEYRING();
    startApp();
    // Remembered before the answer, so refused credentials are remembered too.
    QVERIFY(!signIn(accounts::demoLogin, QStringLiteral("wrong"), true));
    QCOMPARE(loginScreen()->focusedControl(), loginView::Control::LoginInput);
    // Read from the store itself, since that is what the next start has to go by.
    QCOMPARE(Setting::readStore(QStringLiteral("rememberflag")).toBool(), true);
    QCOMPARE(Setting::readStore(QStringLiteral("rememberlogin")), QVariant(accounts::demoLogin));

    // The next start tries them, without filling in the fields; refused, they are forgotten
    // (the login name is left in its field), so the start after that sends nothing.
    startApp();
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_CHECKING);
    QCOMPARE(loginScreen()->loginGroupEnabled(), false);
    QCOMPARE(loginScreen()->loginText(), QString());
    QTRY_COMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QCOMPARE(loginScreen()->messageLabelText(), text("loginView", "autentification.notvalid.label"));
    // One request comes from the typed attempt and one from the automatic attempt at this start.
    // The start after it must leave the total at 2.
    QCOMPARE(m_relay->count(QByteArray("wrong")), 2);
    QCOMPARE(loginScreen()->loginText(), accounts::demoLogin);
    QCOMPARE(Setting::readStore(QStringLiteral("rememberflag")).toBool(), false);
    // The password has to leave the protected storage as well; clearing the flag alone would leave
    // it lying there.
    QCOMPARE(ProtectedStore::read(Setting::passwordKey()).status, ProtectedStore::Status::NotFound);
    startApp();
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives an
    // unwanted automatic sign-in time to show itself.
    QTest::qWait(50);
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QCOMPARE(m_relay->count(QByteArray("wrong")), 2);

    // Good credentials replace them; the next start signs in by itself.
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword, true));
    startApp();
    // No button is pressed here: the check, the rooms and the move to the schedule all follow from
    // the start, within one wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->screens(), (QList<Screen>{login, schedule}), 10000);

    // Signing out forgets it: the login screen shown again, and the next start, stay put.
    QVERIFY(waitLoaded());
    scheduleScreen()->logoutButton_clickHandler();
    QCOMPARE(m_stack->screens(), QList<Screen>{login});
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    const int checks = m_relay->count("OrvantaMobileServiceModule");
    startApp();
    QTest::qWait(50);
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QCOMPARE(m_relay->count("OrvantaMobileServiceModule"), checks);
}

void MainFlowsTest::rememberedSignInGoesBeforeDemonstration()
{
    ORVANTA_REQUIRE_SCRATCH_KEYRING();
    if (!serveDemoAddress())
        QSKIP("the demonstration address's port is taken");

    // Stored before startApp(), so the login screen has both a remembered account and the
    // demonstration address to choose from.
    Setting::setRememberflag(true);
    Setting::setRememberlogin(accounts::colleagueLogin);
    QVERIFY(Setting::setRememberpassword(accounts::staffPassword));
    startApp();
    // Neither field nor hint of the demonstration prefill may appear, although the address would
    // call for it.
    QCOMPARE(loginScreen()->loginText(), QString());
    QCOMPARE(loginScreen()->preLabelVisible(), false);
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->topScreenOrStart(), schedule, 10000);
    // 12 is the remembered colleague. The demonstration account would have given 11, so the id
    // proves which of the two was sent.
    QCOMPARE(LoggedUser::user_id(), QVariant(QStringLiteral("12")));
}

void MainFlowsTest::signOutAndSignInAgain()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(waitLoaded());
    // Moves that grow the stack: a screen of another group, then a new schedule.
    scheduleScreen()->settingsButton_clickHandler();
    m_stack->push(Screen::doctorsSheduleView);
    // Login, schedule, settings, schedule: signing out has to drop three screens and not just the
    // top one.
    QCOMPARE(m_stack->depth(), 4);
    // A day well away from today, so the reset of the date at sign-out can be seen.
    ShowDate::setDate(day("2024-03-05"));
    QVERIFY(waitLoaded());

    // Together with the Clock::now() read afterwards this brackets the moment of signing out, to
    // which the shown date must be set. The second subtracted below allows for a date stored
    // without its fraction.
    const QDateTime before = Clock::now();
    scheduleScreen()->logoutButton_clickHandler();
    QCOMPARE(m_stack->screens(), QList<Screen>{login});
    // The server was told: the installation's identifier no longer reads anything.
    QTRY_VERIFY(std::any_of(m_relay->requests().begin(), m_relay->requests().end(), [](const QByteArray& body) {
        // Signing out travels as a command message and not as a named operation, so the bodies are
        // decoded to find it. The request leaves after the handler returns, hence the repeated
        // look.
        const auto request = amf::decodeIncomingRequest(body);
        return request.ok() && request->calls.size() == 1
            && request->calls[0].commandOperation == amf::CommandOperation::Logout;
    }));
    // Each try sends a new room request, repeated until the server has dealt with the sign-out and
    // refuses the identifier.
    QTRY_COMPARE(roomsFaultCode(), QStringLiteral("Client.Authentication"));
    QVERIFY(!LoggedUser::user_id().isValid());
    // The id becomes an invalid QVariant, but the name an empty string, so the two need different
    // checks.
    QCOMPARE(LoggedUser::user_lname(), QVariant(QString()));
    QCOMPARE(Setting::rememberflag(), QVariant(false));
    QVERIFY(ShowDate::date() >= before.addSecs(-1) && ShowDate::date() <= Clock::now());
    // The first screen's show handler ran again: outside demonstration mode it empties the inputs.
    QCOMPARE(loginScreen()->passwordText(), QString());

    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QCOMPARE(m_stack->screens(), (QList<Screen>{login, schedule}));
    // The second sign-in opens on today, not on the day in 2024 shown before signing out.
    QCOMPARE(scheduleScreen()->showDate().date(), Clock::today());
}

void MainFlowsTest::settingsButtonsSetTheMode()
{
    startApp();
    loginScreen()->orvantaButton_clickHandler();
    QCOMPARE(SettingState::currentState(), QVariant(QStringLiteral("outloginState")));
    QCOMPARE(m_stack->screens(), (QList<Screen>{login, Screen::settingsView}));
    // Back to the login screen without a restart, so the mode set above is still in place when the
    // doctor signs in.
    m_stack->returnToFirst();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    // Attached after the first change, so it counts only those made from the schedule.
    QSignalSpy changes(SettingState::notifier(), &HolderNotifier::changed);
    scheduleScreen()->settingsButton_clickHandler();
    QCOMPARE(SettingState::currentState(), QVariant(QStringLiteral("inloginState")));
    QCOMPARE(m_stack->topScreenOrStart(), Screen::settingsView);
    m_stack->push(Screen::doctorsSheduleView);
    scheduleScreen()->settingsButton_clickHandler();
    // The second click sets the mode that is already set, and an unchanged value is not announced:
    // two clicks, one signal.
    QCOMPARE(changes.size(), 1);
}

void MainFlowsTest::scheduleRequestCarriesDoctorDateAndHours()
{
    startApp();
    // The hour is there to be dropped: 15:00 goes in, and once the day is loaded ShowDate holds
    // midnight.
    ShowDate::setDate(day("2024-03-05", 15));
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(waitLoaded());
    // The day goes beside the rooms, so either may have arrived last.
    QByteArray request;
    // The last matching body wins. Strings stand in the encoded request as plain bytes, so they
    // can be searched for without decoding it.
    for (const QByteArray& r : m_relay->requests()) {
        if (r.contains("getPatientsShedule"))
            request = r;
    }
    QVERIFY(request.contains("getPatientsShedule"));
    for (const QByteArray& argument : {QByteArray("2024-03-05"), QByteArray("09:00"), QByteArray("21:00")})
        QVERIFY2(request.contains(argument), argument.constData());
    QCOMPARE(ShowDate::date(), day("2024-03-05"));

    // Hours the doctor saved go as stored.
    Setting::setStartworktime(QStringLiteral("9:05"));
    // A newly pushed schedule loads its day at once, with the hours as they are now. No sign-in is
    // involved, so its request is the last one recorded.
    m_stack->push(Screen::doctorsSheduleView);
    QVERIFY(waitLoaded());
    QVERIFY(m_relay->requests().constLast().contains("9:05"));
}

void MainFlowsTest::dayGoesBesideTheRooms_data()
{
    QTest::addColumn<bool>("moveDay");  // the shown day changes before the rooms are in
    QTest::addColumn<int>("dayCalls");
    QTest::newRow("the schedule takes up the sign-in's call") << false << 1;
    QTest::newRow("another day shown meanwhile: asked for anew") << true << 2;
}

// Holds the rooms to open a gap between the sign-in's own day request and the schedule screen that
// is to use its answer.
void MainFlowsTest::dayGoesBesideTheRooms()
{
    QFETCH(bool, moveDay);
    QFETCH(int, dayCalls);
    startApp();
    const QDate first = weekdayNear(Qt::Tuesday);
    ShowDate::setDate(QDateTime(first, QTime(0, 0)));
    m_relay->holdWhen("getRooms");
    loginView* v = loginScreen();
    v->setLoginText(accounts::demoLogin);
    v->setPasswordText(accounts::demoPassword);
    v->loginButton_clickHandler();
    // The day is asked for while the rooms are still out, not a round trip after them.
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QTRY_COMPARE(m_relay->count("getPatientsShedule"), 1);
    QVERIFY(m_relay->requests().constLast().contains(first.toString(Qt::ISODate).toLatin1()));
    QCOMPARE(m_stack->topScreenOrStart(), Screen::loginView);
    // The day already asked for no longer matches the one shown, so the schedule must not take up
    // that answer.
    if (moveDay)
        ShowDate::setDate(QDateTime(first.addDays(1), QTime(0, 0)));
    QCOMPARE(m_relay->release(), 1);
    QTRY_COMPARE(m_stack->topScreenOrStart(), schedule);
    QVERIFY(waitLoaded());
    QCOMPARE(scheduleScreen()->viewState(), doctorsSheduleView::STATE_SHOWN);
    QVERIFY(scheduleScreen()->tasksModel()->rowCount() > 0);
    // Unmoved, the sign-in's single call serves the screen. Moved, that call and the one for the
    // next day make 2, and the next day's date stands in exactly 1 of them.
    QCOMPARE(m_relay->count("getPatientsShedule"), dayCalls);
    QCOMPARE(m_relay->count(first.addDays(1).toString(Qt::ISODate).toLatin1()), moveDay ? 1 : 0);
}

// A positive horizontal offset goes back a day and a negative one goes forward. From 2024-05-01
// 14:00 an offset of 1 leads to 2024-04-30 at 00:00, so the hour is lost along with the day.
void MainFlowsTest::dayMoves_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<QDate>("to");
    QTest::newRow("right on the 1st: last day of the month before") << day("2024-05-01", 14) << 1 << QDate(2024, 4, 30);
    QTest::newRow("right on 1 March of a leap year") << day("2024-03-01") << 1 << QDate(2024, 2, 29);
    QTest::newRow("right on 1 March") << day("2023-03-01") << 1 << QDate(2023, 2, 28);
    QTest::newRow("left on 31 December: the next year") << day("2024-12-31", 23) << -1 << QDate(2025, 1, 1);
    QTest::newRow("right on 1 January: the year before") << day("2025-01-01") << 1 << QDate(2024, 12, 31);
    QTest::newRow("left at a month's end") << day("2024-01-31") << -1 << QDate(2024, 2, 1);
    // The date stays, but 9:00 still becomes midnight: loading the day after the sign-in has cut
    // it already, so the comparison with midnight holds for this row too.
    QTest::newRow("vertical swipe") << day("2024-06-12", 9) << 0 << QDate(2024, 6, 12);
}

void MainFlowsTest::dayMoves()
{
    QFETCH(QDateTime, from);
    QFETCH(int, offsetX);
    QFETCH(QDate, to);
    startApp();
    ShowDate::setDate(from);
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(waitLoaded());
    doctorsSheduleView* view = scheduleScreen();
    // Spy and count start after the first load, so they see the swipe alone: one announcement and
    // one request for a move, none for a vertical swipe.
    QSignalSpy announced(view, &doctorsSheduleView::showDateChanged);
    const int requests = m_relay->count("getPatientsShedule");
    view->swipe_eventHandler(offsetX, offsetX == 0 ? 1 : 0);
    QCOMPARE(ShowDate::date(), QDateTime(to, QTime(0, 0)));
    QCOMPARE(announced.size(), offsetX == 0 ? 0 : 1);
    QVERIFY(waitLoaded());
    QCOMPARE(m_relay->count("getPatientsShedule"), requests + (offsetX == 0 ? 0 : 1));
    if (offsetX != 0)
        QVERIFY(m_relay->requests().constLast().contains(to.toString(Qt::ISODate).toLatin1()));
}

void MainFlowsTest::swipesIgnoredWithoutSwipeGesture()
{
    // Replaces the list from init() before the app starts, so the schedule screen is created
    // without swipe support.
    doctorsSheduleView::setSupportedGesturesForTests({QStringLiteral("pan"), QStringLiteral("pinch")});
    startApp();
    ShowDate::setDate(day("2024-03-05"));
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(!scheduleScreen()->swipeEnabled());
    // The handler is called directly, so this checks its own refusal and not merely that no
    // gesture arrives.
    scheduleScreen()->swipe_eventHandler(-1);
    QCOMPARE(ShowDate::date(), day("2024-03-05"));
    // Every button still works.
    scheduleScreen()->setNowDate_clickHandler();
    QCOMPARE(ShowDate::date().date(), Clock::today());
}

void MainFlowsTest::todayButton()
{
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* view = scheduleScreen();
    QVERIFY(waitLoaded());
    // Today shown: the button is a reload of today.
    QCOMPARE(view->setNowDateLabel(), text("doctorsSheduleView", "refreshButton.label"));
    int requests = m_relay->count("getPatientsShedule");
    view->serviceButton_clickHandler();
    view->setNowDate_clickHandler();
    QVERIFY(!view->serviceCalloutOpen());
    // Still today at midnight: the date did not change, yet the request count below goes up by
    // one, because this button reloads a day that is already shown.
    QCOMPARE(ShowDate::date(), TimeOfDay::local(Clock::today(), QTime(0, 0)));
    QVERIFY(waitLoaded());
    QCOMPARE(m_relay->count("getPatientsShedule"), requests + 1);

    // The spinner hands over a time as well; 17:00 is cut off, and the button's label changes
    // because the day shown is no longer today.
    view->calendarDateSpinner_changeHandler(day("2024-03-05", 17));
    QCOMPARE(ShowDate::date(), day("2024-03-05"));
    QCOMPARE(view->setNowDateLabel(), text("doctorsSheduleView", "setNowDate.label"));
    QVERIFY(waitLoaded());
    // The wheels come back to the day shown: it is not loaded again.
    view->calendarDateSpinner_changeHandler(day("2024-03-05", 9));
    // The same day with another hour is no change of day. A load would already show here, as
    // loading() turns true within the handler.
    QVERIFY(!view->loading());
    view->serviceButton_clickHandler();
    view->setNowDate_clickHandler();
    QCOMPARE(ShowDate::date().date(), Clock::today());
    QCOMPARE(view->setNowDateLabel(), text("doctorsSheduleView", "refreshButton.label"));

    // Refresh reloads the same day and closes the callout too.
    QVERIFY(waitLoaded());
    requests = m_relay->count("getPatientsShedule");
    view->serviceButton_clickHandler();
    view->refreshButton_clickHandler();
    QVERIFY(!view->serviceCalloutOpen());
    QVERIFY(waitLoaded());
    QCOMPARE(m_relay->count("getPatientsShedule"), requests + 1);
}

void MainFlowsTest::faultThenReload()
{
    startApp();
    ShowDate::setDate(QDateTime(weekdayNear(Qt::Tuesday), QTime(0, 0)));
    // Set before signing in, because the first day request goes out during the sign-in. Its
    // failure does not stop the sign-in: the schedule opens and shows the fault itself.
    m_relay->failWhen("getPatientsShedule");
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* view = scheduleScreen();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QCOMPARE(view->errorContainerVisible(), true);
    QCOMPARE(view->biVisible(), false);
    // Nothing was read: no rows, no time they were read, and the list still takes swipes.
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    QCOMPARE(view->staleText(), QString());
    QCOMPARE(view->viewContentEnabled(), true);

    // While the reload runs the panel stays beside the busy indicator.
    m_relay->clearRules();
    // The fail rule has to go first, so that the reload can succeed. Holding the request keeps the
    // reload running long enough to look at the panel and the indicator together.
    m_relay->holdWhen("getPatientsShedule");
    view->reloadButton_clickHandler();
    QCOMPARE(view->biVisible(), true);
    QCOMPARE(view->errorContainerVisible(), true);
    QTRY_COMPARE(m_relay->heldCount(), 1);
    m_relay->release();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
    QCOMPARE(view->errorContainerVisible(), false);
    QCOMPARE(view->viewContentEnabled(), true);
    QVERIFY(view->tasksModel()->rowCount() > 0);
}

void MainFlowsTest::secondFaultShowsOnePanel()
{
    startApp();
    ShowDate::setDate(QDateTime(weekdayNear(Qt::Tuesday), QTime(0, 0)));
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* view = scheduleScreen();
    QVERIFY(waitLoaded());
    const int rows = view->tasksModel()->rowCount();
    QVERIFY(rows > 0);

    m_relay->failWhen("getPatientsShedule");
    view->refreshButton_clickHandler();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QSignalSpy panel(view, &doctorsSheduleView::displayChanged);
    view->refreshButton_clickHandler();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    // The panel never went away in between.
    for (int i = 0; i < panel.size(); ++i)
        QVERIFY(view->errorContainerVisible());
    // Two failures in a row leave the rows of the last good load in place, since it is the same
    // day that was reloaded.
    QCOMPARE(view->tasksModel()->rowCount(), rows);
}

// A failed reload of the day shown keeps its rows in use, marked with the time they were read;
// a failed load of another day never shows the rows of the day before under its date.
void MainFlowsTest::failedLoadShowsOnlyItsOwnDay()
{
    startApp();
    // Hides the helper day() within this test; the dates below are built from this value.
    const QDate day = weekdayNear(Qt::Tuesday);
    ShowDate::setDate(QDateTime(day, QTime(0, 0)));
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* view = scheduleScreen();
    QVERIFY(waitLoaded());
    // Keeps the list itself, so the comparison after the failed reload shows that the screen still
    // uses it and not a refilled one.
    const ListPtr rows = view->tasks_dataprovider();
    QVERIFY(rows && !rows->items.isEmpty());
    const QString readAt = QLocale(QStringLiteral("uk_UA")).toString(Clock::now().time(), QStringLiteral("H:mm"));
    QCOMPARE(view->staleText(), QString());

    m_relay->failWhen("getPatientsShedule");
    view->tasksList_pullHandler();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QCOMPARE(view->tasks_dataprovider(), rows);
    QVERIFY(view->viewContentEnabled());
    QCOMPARE(view->staleText(), text("doctorsSheduleView", "tasksList.readAt").arg(readAt));
    QVERIFY(view->staleText().contains(readAt));
    // Its rows still open.
    int appointment = 0;
    // Looks for the first appointment, the kind marked with 1. The loop has no other end, so the
    // demo data must hold an appointment on this weekday.
    while (view->tasksModel()->entryAt(appointment)->is_plus_object() != 1)
        ++appointment;
    view->tasksList_changeHandler(appointment);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
    QCOMPARE(Task::selectedItem(), view->tasksModel()->entryAt(appointment));

    // The fail rule is still on, so the new screen's own first load fails too. The pointer is
    // fetched again because the old one belongs to the schedule further down.
    m_stack->push(Screen::doctorsSheduleView);
    view = scheduleScreen();
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    m_relay->clearRules();
    view->reloadButton_clickHandler();
    QVERIFY(waitLoaded());
    QVERIFY(view->tasksModel()->rowCount() > 0);

    // Another day, the server down: its date, the panel and no rows, from the moment it loads.
    m_relay->failWhen("getPatientsShedule");
    view->swipe_eventHandler(-1);
    // The date moves to the next day at once, and the old rows must be gone in the same step,
    // before the server has answered anything.
    QCOMPARE(view->showDate().date(), day.addDays(1));
    QVERIFY(view->loading());
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    QCOMPARE(view->staleText(), QString());
    QCOMPARE(view->daySummaryText(), QString());
    // Swipes, the calendar and today go on working from there.
    QVERIFY(view->viewContentEnabled());
    // Back to the first day. Its rows were dropped on leaving it, so this failure has nothing to
    // keep and the list stays empty.
    view->swipe_eventHandler(1);
    QCOMPARE(view->showDate().date(), day);
    QVERIFY(view->loading());
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_FAILED);
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    m_relay->clearRules();
    view->calendarDateSpinner_changeHandler(QDateTime(day.addDays(2), QTime(10, 0)));
    QVERIFY(waitLoaded());
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
    QVERIFY(view->tasksModel()->rowCount() > 0);
}

void MainFlowsTest::silentLoadCanBeCancelled_data()
{
    QTest::addColumn<bool>("otherDay");
    QTest::newRow("another day") << true;
    QTest::newRow("the same day again") << false;
}

// A load the server leaves unanswered offers its cancel after a few seconds; the cancel brings
// back what was shown, and the answer arriving later changes nothing.
void MainFlowsTest::silentLoadCanBeCancelled()
{
    QFETCH(bool, otherDay);
    startApp();
    const QDate day = weekdayNear(Qt::Wednesday);
    ShowDate::setDate(QDateTime(day, QTime(0, 0)));
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* view = scheduleScreen();
    QVERIFY(waitLoaded());
    // The list and the summary are what the cancel has to bring back, for the other day as well as
    // for a reload.
    const ListPtr rows = view->tasks_dataprovider();
    const QString summary = view->daySummaryText();
    QVERIFY(!summary.isEmpty());

    m_relay->holdWhen("getPatientsShedule");
    if (otherDay)
        view->swipe_eventHandler(-1);
    else
        view->refreshButton_clickHandler();
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QVERIFY(view->loading());
    // The button must not appear at once, or it would flash up during ordinary loads.
    QVERIFY(!view->cancelLoadVisible());
    QElapsedTimer waited;
    waited.start();
    QTRY_VERIFY_WITH_TIMEOUT(view->cancelLoadVisible(), doctorsSheduleView::CANCEL_LOAD_AFTER_MS + 2000);
    // The clock started only when the relay had the request, slightly after the load began, so the
    // button may come a little earlier than the full delay by this measure. The 500 ms cover that.
    QVERIFY(waited.elapsed() >= doctorsSheduleView::CANCEL_LOAD_AFTER_MS - 500);

    QSignalSpy reset(view->tasksModel(), &QAbstractItemModel::modelReset);
    view->cancelLoadButton_clickHandler();
    QVERIFY(!view->loading());
    QVERIFY(!view->cancelLoadVisible());
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
    QCOMPARE(view->showDate().date(), day);
    // The screen's date and the shared ShowDate must both return. Otherwise the next load would
    // ask for a day other than the one on display.
    QCOMPARE(ShowDate::date().date(), day);
    QCOMPARE(view->tasks_dataprovider(), rows);
    QCOMPARE(view->daySummaryText(), summary);
    QVERIFY(view->viewContentEnabled());
    // The cancel may reset the model itself while restoring it, so the late answer is measured
    // from this number and not from zero.
    const int resets = reset.size();
    m_relay->clearRules();
    // A result of 1 confirms that the old request was still waiting and that its answer is now
    // really on its way.
    QCOMPARE(m_relay->release(), 1);
    QTest::qWait(400);
    QCOMPARE(reset.size(), resets);
    QCOMPARE(view->tasks_dataprovider(), rows);
    QCOMPARE(view->showDate().date(), day);
}

void MainFlowsTest::staleAnswerIgnored()
{
    const QDate first = weekdayNear(Qt::Tuesday);
    const QDate second = first.addDays(1);
    startApp();
    ShowDate::setDate(QDateTime(first, QTime(0, 0)));
    // The rule matches the first day's date and not the operation, so the request for the second
    // day passes while the first is stuck.
    m_relay->holdWhen(first.toString(Qt::ISODate).toLatin1());
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    doctorsSheduleView* view = scheduleScreen();
    QTRY_COMPARE(m_relay->heldCount(), 1);

    // The doctor swipes on before the first day has answered.
    view->swipe_eventHandler(-1);
    // The second day is complete while the first is still held, which puts the answers in the
    // wrong order.
    QTRY_COMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
    const ListPtr secondDay = view->tasks_dataprovider();
    QVERIFY(secondDay && !secondDay->items.isEmpty());

    QSignalSpy replaced(view->tasksModel(), &QAbstractItemModel::modelReset);
    QCOMPARE(m_relay->release(), 1);
    // The wait is expected to run out: any reset of the model within 400 ms of the release would
    // mean that the late answer replaced the rows.
    QVERIFY(!replaced.wait(400));
    QCOMPARE(view->tasks_dataprovider(), secondDay);
    QCOMPARE(view->showDate().date(), second);
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
}

void MainFlowsTest::openingEntriesByKind()
{
    startApp();
    ShowDate::setDate(QDateTime(weekdayNear(Qt::Wednesday), QTime(0, 0)));
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
    QVERIFY(waitLoaded());
    TasksListModel* model = scheduleScreen()->tasksModel();
    int appointment = -1;
    int slot = -1;
    // Finds the first row of each kind: 1 marks an appointment, any other value a free slot. The
    // day chosen must contain both.
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->entryAt(r)->is_plus_object() == 1 && appointment < 0)
            appointment = r;
        if (model->entryAt(r)->is_plus_object() != 1 && slot < 0)
            slot = r;
    }
    QVERIFY(appointment >= 0 && slot >= 0);

    // A selection of no row moves nowhere.
    scheduleScreen()->tasksList_changeHandler(-1);
    QCOMPARE(m_stack->depth(), 2);

    // Taken before the click, so the selection is compared with the entry chosen and not with
    // whatever the row holds afterwards.
    const auto chosenSlot = model->entryAt(slot);
    scheduleScreen()->tasksList_changeHandler(slot);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::addtaskView);
    QCOMPARE(Task::selectedItem(), chosenSlot);

    m_stack->push(Screen::doctorsSheduleView);
    QVERIFY(waitLoaded());
    // The new screen shows the same day, so the row number found in the first model points to an
    // appointment here as well.
    const auto chosenAppointment = scheduleScreen()->tasksModel()->entryAt(appointment);
    scheduleScreen()->tasksList_changeHandler(appointment);
    QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
    QCOMPARE(Task::selectedItem(), chosenAppointment);
    QCOMPARE(m_stack->screens(),
             (QList<Screen>{login, schedule, Screen::addtaskView, schedule, Screen::detailedSheduleView}));
}

void MainFlowsTest::forgottenSignInIsRenewed_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::newRow("remembered: signed in again, the call goes again") << true;
    QTest::newRow("nothing remembered: back to the login screen") << false;
}

void MainFlowsTest::forgottenSignInIsRenewed()
{
    QFETCH(bool, remembered);
    if (remembered)
        ORVANTA_REQUIRE_SCRATCH_KEYRING();
    startApp();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword, remembered));
    QVERIFY(waitLoaded());
    const int checks = m_relay->count("OrvantaMobileServiceModule");
    const int schedules = m_relay->count("getPatientsShedule");
    // The server has lost this installation's sign-in, as after a restart without its database.
    m_relay->forgetSignInOnce("getPatientsShedule");
    scheduleScreen()->refreshButton_clickHandler();
    if (remembered) {
        // The refused request and its repeat make two, with exactly one check between them. The
        // doctor stays on the schedule and sees only a finished reload.
        QTRY_COMPARE(m_relay->count("getPatientsShedule"), schedules + 2);
        QVERIFY(waitLoaded());
        QCOMPARE(scheduleScreen()->viewState(), doctorsSheduleView::STATE_SHOWN);
        QCOMPARE(m_relay->count("OrvantaMobileServiceModule"), checks + 1);
        QCOMPARE(m_stack->topScreenOrStart(), schedule);
    } else {
        // With nothing to sign in with, no check is tried. The app goes back to the login screen,
        // says that the session ended and clears the doctor.
        QTRY_COMPARE(m_stack->screens(), QList<Screen>{login});
        QCOMPARE(loginScreen()->messageLabelText(), text("loginView", "autentification.sessionEnded.label"));
        QVERIFY(!LoggedUser::user_id().isValid());
        QCOMPARE(m_relay->count("OrvantaMobileServiceModule"), checks);
    }
}

void MainFlowsTest::eachSignInAttemptShowsAndCanBeCancelled()
{
    startApp();
    QVERIFY(!signIn(accounts::demoLogin, QStringLiteral("wrong")));
    const QString refused = text("loginView", "autentification.notvalid.label");
    QCOMPARE(loginScreen()->messageLabelText(), refused);

    // The next attempt starts visibly: the old message goes, the progress shows, and the doctor
    // may give up on a server that does not answer.
    m_relay->holdWhen("OrvantaMobileServiceModule");
    loginScreen()->loginButton_clickHandler();
    QCOMPARE(loginScreen()->messageLabelText(), QString());
    QVERIFY(loginScreen()->loadingProgressVisible());
    QVERIFY(loginScreen()->cancelButtonVisible());
    // The cancel is pressed only once the request has reached the relay, so there really is an
    // answer still to come.
    QTRY_COMPARE(m_relay->heldCount(), 1);
    loginScreen()->cancelButton_clickHandler();
    QCOMPARE(loginScreen()->viewState(), loginView::STATE_IDLE);
    QVERIFY(loginScreen()->loginGroupEnabled());
    QVERIFY(!loginScreen()->cancelButtonVisible());
    const QString cancelled = text("loginView", "autentification.cancelled.label");
    QCOMPARE(loginScreen()->messageLabelText(), cancelled);
    // The answer coming after all changes nothing.
    m_relay->release();
    // Gives the late answer time to arrive. It must neither replace the message nor open the
    // schedule.
    QTest::qWait(200);
    QCOMPARE(loginScreen()->messageLabelText(), cancelled);
    QCOMPARE(m_stack->screens(), QList<Screen>{login});

    // Without this the next check would be held like the cancelled one. The sign-in after it shows
    // that a cancel leaves the screen ready for another attempt.
    m_relay->clearRules();
    QVERIFY(signIn(accounts::demoLogin, accounts::demoPassword));
}

// Runs the tests on a QCoreApplication, so no display is needed. The class is declared in this
// source file, so the moc output has to be included below it.
QTEST_GUILESS_MAIN(MainFlowsTest)
#include "tst_main_flows.moc"
