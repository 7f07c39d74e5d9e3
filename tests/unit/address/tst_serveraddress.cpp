// The server address as every program reads it: the parser's table, the gateway URL built from
// what it stores, and the settings screen, which refuses at save what cannot work.
#include "AppFixture.h"
#include "ServerAddressCases.h"

#include "services/ServerAddress.h"
#include "services/ipClass.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/Screens.h"
#include "views/settingsView.h"

#include <QSet>
#include <QTest>
#include <QUrl>

using namespace orvanta;
using namespace testsupport;

// Lets a Problem travel through QVariant, as the columns of a test table and QFETCH need.
Q_DECLARE_METATYPE(orvanta::ServerAddress::Problem)

namespace {
// Takes the place of "{port}" in the table. Nothing has to listen on it, as these tests only
// parse, build and store addresses.
constexpr quint16 port = 8531;

// Feeds three tests, so the parser, the gateway URL and the settings screen are held to the same
// rows. A row added to addressCases() reaches them all.
void addressTable()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // "" when refused
    QTest::addColumn<ServerAddress::Problem>("problem");
    for (const AddressCase& c : addressCases())
        QTest::newRow(c.name) << c.typed(port) << c.stored(port) << c.problem;
}

QString storedAddress()
{
    // Reads the setting itself, not what the screen shows, so a refusal can be told from a save.
    return Setting::readStore(QStringLiteral("serverip")).toString();
}

// The settings screen as the login screen opens it.
settingsView* openSettings(ScreenStack& stack)
{
    // The login screen lies underneath, so that a successful save has a screen to return to. The
    // cast gives null when another screen is on top, which is why callers verify the result first.
    registerScreens(stack, {Screen::settingsView});
    stack.start(Screen::loginView);
    SettingState::set_currentState(settingsView::STATE_LOGOUT);
    stack.push(Screen::settingsView);
    return qobject_cast<settingsView*>(stack.top());
}
}  // namespace

class ServerAddressTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useScratchStore(); }
    // QtTest runs this before each row of a table, not just once per test function.
    void init() { resetAll(); }

    void parser_data() { addressTable(); }
    void parser();
    void gatewayUrlOfTheStoredForm_data() { addressTable(); }
    void gatewayUrlOfTheStoredForm();
    void everyReasonIsTextInEveryLanguage_data();
    void everyReasonIsTextInEveryLanguage();
    void settingsSaveTakesTheTable_data() { addressTable(); }
    void settingsSaveTakesTheTable();
    void settingsRefusalClearsWhenTheAddressIsEdited();
};

void ServerAddressTest::parser()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(ServerAddress::Problem, problem);
    const ServerAddress a = ServerAddress::parse(typed);
    QCOMPARE(a.problem, problem);
    QCOMPARE(a.stored, stored);
    // A refused row has an empty stored form, so the verdict and the stored text must agree in
    // both directions.
    QCOMPARE(a.ok(), !stored.isEmpty());
    if (!a.ok()) {
        QVERIFY(!ServerAddress::reasonText(a.problem).isEmpty());
        return;
    }
    // The stored form reads back as itself: saving it again changes nothing.
    const ServerAddress again = ServerAddress::parse(a.stored);
    QVERIFY(again.ok());
    QCOMPARE(again.stored, a.stored);
    QCOMPARE(again.secure, a.secure);
    QCOMPARE(a.port, int(port));
}

void ServerAddressTest::gatewayUrlOfTheStoredForm()
{
    QFETCH(QString, stored);
    QFETCH(ServerAddress::Problem, problem);
    if (problem != ServerAddress::Problem::None)
        QSKIP("refused: nothing is stored");
    // Parsed only for its parts, against which the finished URL is checked below.
    const ServerAddress a = ServerAddress::parse(stored);
    const QString id = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    const QString url = ipClass::gatewayUrl(stored, id);
    QCOMPARE(url,
             (a.secure ? QString() : QStringLiteral("http://")) + stored + QStringLiteral("/orvanta/gateway.php?")
                 + id);
    // Strict mode reports a malformed URL instead of quietly mending it.
    const QUrl parsed(url, QUrl::StrictMode);
    QVERIFY2(parsed.isValid(), qPrintable(parsed.errorString()));
    QCOMPARE(parsed.scheme(), a.secure ? QStringLiteral("https") : QStringLiteral("http"));
    // QUrl gives an IPv6 host without its brackets, so for "[::1]:8531" the parser's host must be
    // "::1".
    QCOMPARE(parsed.host(), a.host);
    QCOMPARE(parsed.port(), a.port);
    QCOMPARE(parsed.path(), a.prefix + QStringLiteral("/orvanta/gateway.php"));
    QCOMPARE(parsed.query(), id);
}

void ServerAddressTest::everyReasonIsTextInEveryLanguage_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* l : {"uk_UA", "ru_RU", "en_US"})
        QTest::newRow(l) << QString::fromLatin1(l);
}

void ServerAddressTest::everyReasonIsTextInEveryLanguage()
{
    QFETCH(QString, locale);
    useLocale(locale);
    // Rows refused for the same reason add one text between them, as the five port rows do. The
    // table holds nine different problems, so two that shared a wording would leave fewer than
    // nine texts. A new kind of refusal in the table changes that number.
    QSet<QString> seen;
    for (const AddressCase& c : addressCases()) {
        if (c.accepted())
            continue;
        const char* key = ServerAddress::reasonKey(c.problem);
        const QString text = Localizer::text("serverAddress", key);
        // A text equal to its key counts as a missing translation.
        QVERIFY2(!text.isEmpty() && text != QLatin1String(key), key);
        seen.insert(text);
    }
    // Each refusal says its own reason.
    QCOMPARE(seen.size(), 9);
}

void ServerAddressTest::settingsSaveTakesTheTable()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(ServerAddress::Problem, problem);
    const QString before = QStringLiteral("clinic.example/before");
    // Stored before the screen opens, as the field must start with it; after a refusal the same
    // address shows that nothing was overwritten.
    ipClass::storeServerIpDirect(before);
    ScreenStack stack;
    auto* settings = openSettings(stack);
    QVERIFY(settings);
    QCOMPARE(settings->serverAddressText(), before);

    settings->setServerAddressText(typed);
    settings->saveSettingsButton_clickHandler();
    if (problem == ServerAddress::Problem::None) {
        QCOMPARE(storedAddress(), stored);
        QCOMPARE(settings->serverAddressError(), QString());
        // An accepted save also closes the screen, leaving only the login screen on the stack.
        QCOMPARE(stack.screens(), QList<Screen>{Screen::loginView});
        return;
    }
    // Refused: nothing stored, the screen stays with the reason at the field, which has the focus.
    QCOMPARE(storedAddress(), before);
    QCOMPARE(stack.topScreenOrStart(), Screen::settingsView);
    QCOMPARE(settings->serverAddressError(), Localizer::text("serverAddress", ServerAddress::reasonKey(problem)));
    QCOMPARE(settings->focusedControl(), settingsView::Control::ServerAddressInput);
    // The text stays exactly as typed, outer blanks included, so the user can correct it.
    QCOMPARE(settings->serverAddressText(), typed);
}

void ServerAddressTest::settingsRefusalClearsWhenTheAddressIsEdited()
{
    ScreenStack stack;
    auto* settings = openSettings(stack);
    QVERIFY(settings);
    // 70000 is above 65535, so the save is refused for its port.
    settings->setServerAddressText(QStringLiteral("clinic.example:70000"));
    settings->saveSettingsButton_clickHandler();
    QVERIFY(!settings->serverAddressError().isEmpty());
    // The reason follows the language.
    useLocale(QStringLiteral("en_US"));
    QCOMPARE(settings->serverAddressError(), QStringLiteral("The port must be a number from 1 to 65535."));
    // The edit alone clears the reason; no second save is made.
    settings->setServerAddressText(QStringLiteral("clinic.example:7000"));
    QCOMPARE(settings->serverAddressError(), QString());
    // The demonstration button clears it too.
    settings->setServerAddressText(QStringLiteral("a b"));
    settings->saveSettingsButton_clickHandler();
    QVERIFY(!settings->serverAddressError().isEmpty());
    settings->quellonModeButton_clickHandler();
    QCOMPARE(settings->serverAddressError(), QString());
    // The button stores its address without a click on save, and the refused "a b" never gets
    // there.
    QCOMPARE(storedAddress(), ipClass::DEMO_IP);
}

// Runs on a QCoreApplication: the screens are driven through their controllers, with no window.
QTEST_GUILESS_MAIN(ServerAddressTest)
#include "tst_serveraddress.moc"
