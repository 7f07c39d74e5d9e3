// Every text of every screen of the screen table, in each offered language, as the build compiled
// the Linguist files in: a key without a text would show as the key itself.

#include "views/Localizer.h"
#include "views/Screens.h"
#include "views/addtask/addtaskView.h"
#include "views/addtask/primary/addPrimaryPatientView.h"
#include "views/addtask/primary/createPrimaryTaskView.h"
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/doctorsSheduleView.h"
#include "views/loginView.h"
#include "views/settingsView.h"

#include <QRegularExpression>
#include <QtTest>

using namespace orvanta;

class TextsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Localizer::instance()->setLocaleChain(QStringLiteral("uk_UA")); }
    void everyScreenHasEveryText_data();
    void everyScreenHasEveryText();
    void theFreeTimeKeepsItsDurationWhole_data();
    void theFreeTimeKeepsItsDurationWhole();
};

namespace {

struct ScreenTexts {
    Screen screen;
    QList<const char*> keys;
};

const QList<ScreenTexts>& screenTexts()
{
    static const QList<ScreenTexts> all{
#define ORVANTA_SCREEN_TEXTS(name, controller, page, bundle) {Screen::name, controller::textKeys()},
        ORVANTA_SCREENS(ORVANTA_SCREEN_TEXTS)
#undef ORVANTA_SCREEN_TEXTS
    };
    return all;
}

const char* const kLocales[] = {"uk_UA", "ru_RU", "en_US"};

}  // namespace

void TextsTest::everyScreenHasEveryText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("screen");
    for (const char* locale : kLocales) {
        for (const ScreenTexts& s : screenTexts())
            QTest::addRow("%s %s", locale, qPrintable(screenName(s.screen))) << QString::fromLatin1(locale) << int(s.screen);
    }
}

void TextsTest::everyScreenHasEveryText()
{
    QFETCH(QString, locale);
    QFETCH(int, screen);
    Localizer::instance()->setLocaleChain(locale);
    const ScreenTexts& s = screenTexts().at(screen);
    QVERIFY(!s.keys.isEmpty());
    const char* bundle = screenTextBundle(s.screen);
    for (const char* key : s.keys) {
        const QString text = Localizer::text(bundle, key);
        QVERIFY2(!text.isEmpty() && text != QLatin1String(key), key);
        // A text with a count has each of the language's forms.
        if (!text.contains(QStringLiteral("%n")))
            continue;
        for (int n : {1, 2, 5, 21}) {
            const QString form = Localizer::text(bundle, key, n);
            QVERIFY2(form.contains(QString::number(n)) && form.contains(u' '), key);
        }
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
        const QString text = Localizer::text(bundle, key).arg(5).arg(45);
        // From the first number to the end of the unit after the last.
        const qsizetype first = text.indexOf(digit);
        qsizetype end = text.lastIndexOf(digit) + 1;
        QVERIFY2(first >= 0 && end < text.size(), qPrintable(text));
        QCOMPARE(text.at(end), QChar(0x00A0));
        while (++end < text.size() && text.at(end).isLetter()) { }
        QVERIFY2(!text.mid(first, end - first).contains(u' '), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
