// Every text of every screen of the screen table, in each offered language, as the build compiled
// the Linguist files in: a key without a text would show as the key itself.

#include "AppFixture.h"

#include "LoggedUser.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/Screens.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/createpatientcardview/Patient.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"
#include "views/settingsView.h"

#include <QRegularExpression>
#include <QtTest>

using namespace orvanta;

// Checks the display texts in Ukrainian, Russian and English. The data functions build one row per
// locale, or per pair of locale and screen, from a table expanded from the application's own
// screen list, so a new screen there is covered without a change here. One test looks the keys up
// directly, one builds the real screen and reads its string properties, and one checks where a
// duration may break across lines. The locale is shared by the process, so cleanup() sets it back
// after each row.
class TextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::useScratchStore(); }
    void cleanup();
    void everyScreenHasEveryText_data();
    void everyScreenHasEveryText();
    // Reuses the rows of the other test, so both must fetch the same two columns, locale and
    // screen.
    void everyShownTextIsTranslated_data() { everyScreenHasEveryText_data(); }
    void everyShownTextIsTranslated();
    void theFreeTimeKeepsItsDurationWhole_data();
    void theFreeTimeKeepsItsDurationWhole();
};

namespace {

struct ScreenTexts {
    Screen screen;
    // Only pointers are kept, so the key strings must outlive the table.
    QList<const char*> keys;
};

const QList<ScreenTexts>& screenTexts()
{
    // Built once, on the first call. The macro turns each entry of the screen list into one row,
    // in list order; the page and bundle arguments are not needed here.
    static const QList<ScreenTexts> all{
#define ORVANTA_SCREEN_TEXTS(name, controller, page, bundle) {Screen::name, controller::textKeys()},
        ORVANTA_SCREENS(ORVANTA_SCREEN_TEXTS)
#undef ORVANTA_SCREEN_TEXTS
    };
    return all;
}

const char* const kLocales[] = {"uk_UA", "ru_RU", "en_US"};

}  // namespace

void TextsTest::cleanup()
{
    // Qt Test calls this after each data row. Without it, the language of one row would still be
    // set when the next one builds its screen.
    Localizer::instance()->setLocaleChain(QStringLiteral("uk_UA"));
    // Runs the deletions posted by deleteLater() now, as no event loop turns between rows to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TextsTest::everyScreenHasEveryText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("screen");
    for (const char* locale : kLocales) {
        // The tag joins locale and screen name, so a failure names both and a single row can be
        // run by its tag.
        for (const ScreenTexts& s : screenTexts())
            QTest::addRow("%s %s", locale, qPrintable(screenName(s.screen)))
                << QString::fromLatin1(locale) << int(s.screen);
    }
}

void TextsTest::everyScreenHasEveryText()
{
    QFETCH(QString, locale);
    QFETCH(int, screen);
    Localizer::instance()->setLocaleChain(locale);
    // The enum value serves as the index into the table, so the rows must stand in the order of
    // the enum, counted from 0.
    const ScreenTexts& s = screenTexts().at(screen);
    QVERIFY(!s.keys.isEmpty());
    const char* bundle = screenTextBundle(s.screen);
    for (const char* key : s.keys) {
        const QString text = Localizer::text(bundle, key);
        // A failed lookup gives back the key itself, so equality with the key counts as a missing
        // text. The key is also the failure message.
        QVERIFY2(!text.isEmpty() && text != QLatin1String(key), key);
        // A text with a count has each of the language's forms.
        if (!text.contains(QStringLiteral("%n")))
            continue;
        // In Ukrainian and Russian 1, 2 and 5 take three different forms, and 21 takes the form of
        // 1 again; English has one form for 1 and another for the rest. Each form must show its
        // number and hold a plain space.
        for (int n : {1, 2, 5, 21}) {
            const QString form = Localizer::text(bundle, key, n);
            QVERIFY2(form.contains(QString::number(n)) && form.contains(u' '), key);
        }
    }
}

// The screen as the doctor reaches it, in each language: every text property holds a text, none
// shows a key of the screen's table, and the switch of language announces them once.
void TextsTest::everyShownTextIsTranslated()
{
    QFETCH(QString, locale);
    QFETCH(int, screen);
    const Screen shown = Screen(screen);
    testsupport::resetAll();
    testsupport::pointAt(QStringLiteral("127.0.0.1:1"));  // nobody answers: nothing changes under the test
    LoggedUser::setUser_id(QStringLiteral("7"));
    ShowDate::setDate(QDateTime(QDate(2031, 3, 5), QTime(0, 0)));
    // The shared statics are filled before the stack exists, so a screen that reads them while it
    // is built finds a patient, a task and a date.
    auto entry = OrvantaMobileDoctorService_TaskPatient::create();
    entry->set_is_plus_object(1);
    entry->set_patient_fio(QStringLiteral("Ткаченко Оксана Петрівна"));
    entry->set_patient_mobile(QStringLiteral("380671234567"));
    entry->set_patient_ages(QStringLiteral("34"));
    entry->set_task_interval_minutes(30);
    entry->set_task_startTime(QStringLiteral("9:00"));
    entry->set_task_endTime(QStringLiteral("9:30"));
    Task::set_selectedItem(entry);
    auto card = OrvantaMobileDoctorService_Patient::create();
    card->set_patient_lname(QStringLiteral("Ткаченко"));
    Patient::set_newpatient(card);
    auto prepared = OrvantaMobileDoctorService_Task::create();
    prepared->set_patient_lname(QStringLiteral("Ткаченко"));
    prepared->set_patient_fname(QStringLiteral("Оксана"));
    PrimaryTask::set_task(prepared);
    ScreenStack stack;
    registerAllScreens(stack);
    stack.start(Screen::loginView);
    // start() has already put the login screen on the stack; pushing it too would test a second
    // copy above the first.
    if (shown != Screen::loginView)
        stack.push(shown);
    ScreenController* controller = stack.top();
    QVERIFY(controller);
    QCOMPARE(controller->screen(), shown);

    // The spy is attached after the screen is built and shown, so only signals from the language
    // switch are counted.
    QSignalSpy announced(controller, &ScreenController::textsChanged);
    Localizer::instance()->setLocaleChain(locale);
    // For uk_UA, cleanup() has usually set the same locale already, and one announcement is still
    // expected.
    QCOMPARE(announced.count(), 1);

    const QList<const char*> keys = screenTexts().at(screen).keys;
    const QMetaObject* meta = controller->metaObject();
    // Starts at 0 and not at propertyOffset(), so properties inherited from the base classes are
    // read too.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.metaType() != QMetaType::fromType<QString>() && p.metaType() != QMetaType::fromType<QStringList>())
            continue;
        const QVariant read = p.read(controller);
        // A list is joined into one string so that a single search covers its entries; the line
        // break keeps two neighbours from forming a key together.
        const QString value =
            p.metaType() == QMetaType::fromType<QStringList>() ? read.toStringList().join(u'\n') : read.toString();
        // Searches inside the value instead of comparing it whole, which also catches a key built
        // into a longer text.
        for (const char* key : keys)
            QVERIFY2(!value.contains(QLatin1String(key)),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(p.name()), value)));
        // The sex switch's labels come from their own bundle.
        QVERIFY2(value != u"female" && value != u"male", p.name());
    }
}

void TextsTest::theFreeTimeKeepsItsDurationWhole_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : kLocales)
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// The header's "5 h 45 min free" may break before or after its duration, never inside it.
void TextsTest::theFreeTimeKeepsItsDurationWhole()
{
    QFETCH(QString, locale);
    Localizer::instance()->setLocaleChain(locale);
    using T = doctorsSheduleView::Texts;
    const char* bundle = screenTextBundle(Screen::doctorsSheduleView);
    const QRegularExpression digit(QStringLiteral("\\d"));
    for (const char* key : {T::daySummaryFreeHoursMinutes, T::daySummaryFreeHours, T::daySummaryFreeMinutes}) {
        // arg() fills the lowest numbered marker left, so the text with hours and minutes takes 5
        // and then 45. A text with one marker takes only the 5.
        const QString text = Localizer::text(bundle, key).arg(5).arg(45);
        // From the first number to the end of the unit after the last.
        const qsizetype first = text.indexOf(digit);
        // One past the last digit, which is where the space before the unit must be. The next
        // check keeps at(end) within the string.
        qsizetype end = text.lastIndexOf(digit) + 1;
        QVERIFY2(first >= 0 && end < text.size(), qPrintable(text));
        // A no-break space has to tie the number to its unit.
        QCOMPARE(text.at(end), QChar(0x00A0));
        // Steps over the no-break space, then over the letters of the unit. In "5 h 45 min free"
        // end goes from 6 to 10, the place after "min".
        while (++end < text.size() && text.at(end).isLetter()) { }
        // For that example the slice is "5 h 45 min". An ordinary space in it would allow a line
        // break; a no-break space is a different character and passes.
        QVERIFY2(!text.mid(first, end - first).contains(u' '), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
