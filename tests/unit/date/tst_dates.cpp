// Date and time texts: our pattern letters, the database's timestamp reading with calendar
// carry-over, display conversions, and times of day.
#include "Clock.h"
#include "LoggedUser.h"
#include "ProcessState.h"
#include "components/date/DatePattern.h"
#include "components/date/OrvantaDate.h"
#include "components/date/TimeOfDay.h"
#include "components/date/ToolsForFirebird.h"
#include "configurations/ConstantSettings.h"
#include "statics/Setting.h"
#include "statics/ShowDate.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace orvanta;

namespace {

// Builds a local-time value, so the result depends on the TZ in force. The time defaults to
// midnight, and tests name just the parts they need.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Month, day, hour and minute all have one digit, so lost zero padding would show: JJ must give 09
// where J gives 9.
const QDateTime kSample = at(2014, 3, 5, 9, 7, 30);  // a Wednesday

}  // namespace

// QTest runs the private slots in the order declared, initTestCase() first and init() before each
// test function and each data row. A slot ending in _data fills the table that the slot of the
// same name reads with QFETCH. The cases share the process: the zone, the settings, the shown day
// and the clock. Tests that move the zone or the clock put them back through a scope guard,
// because the zone set in initTestCase() is expected to hold for the whole run.
class DatesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each row too, so a locale or display pattern left by one row, even a failed one,
    // does not reach the next.
    void init() { resetProcessState(); }

    void databaseAndDisplayTexts_data();
    void databaseAndDisplayTexts();
    void patternLetters_data();
    void patternLetters();
    void weekdayFollowsTheInterfaceLanguage_data();
    void weekdayFollowsTheInterfaceLanguage();
    void changedDisplayPatternTakesEffect();

    void readingTimestamps_data();
    void readingTimestamps();
    void nowWhenNoTimestamp_data();
    void nowWhenNoTimestamp();
    void displayFromDatabaseText_data();
    void displayFromDatabaseText();

    void timeOfDayText_data();
    void timeOfDayText();
    void readingTimeOfDay_data();
    void readingTimeOfDay();
    void readingTimeOfDayStartsFromNow();
    void clockCanBeSet();
    void timesInAClockChangeGap_data();
    void timesInAClockChangeGap();

private:
    // Lives as long as the test object, since XDG_CONFIG_HOME points into it for the whole run.
    // The directory is removed when the object is destroyed.
    QTemporaryDir m_config;
};

// Prepares what the whole run relies on. A failed check here makes QTest skip the test functions,
// so they do not run with the wrong store or zone.
void DatesTest::initTestCase()
{
    // The interface language is a setting, and setting it writes the store: keep that private.
    QVERIFY(m_config.isValid());
    // Has to come before the first use of a setting, or the store could already be resolved to the
    // user's own directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // A zone with a day-saving change on 2014-03-30 at 03:00, to tell wall-clock arithmetic from
    // elapsed-seconds arithmetic.
    qputenv("TZ", "Europe/Kyiv");
    // The C library reads TZ again here. Without it, a zone cached earlier could stay in use.
    tzset();
    // Kyiv is at +2 hours on 29 March and +3 on 30 March, so the noon offsets differ by 10800 -
    // 7200 = 3600. Without zone data both would usually come out as UTC and differ by 0, and the
    // gap tests would prove nothing.
    QVERIFY2(at(2014, 3, 30, 12).offsetFromUtc() - at(2014, 3, 29, 12).offsetFromUtc() == 3600,
             "time zone data for Europe/Kyiv is missing");
}

void DatesTest::databaseAndDisplayTexts_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("dbDate");
    QTest::addColumn<QString>("dbTimestamp");
    QTest::addColumn<QString>("shownDate");
    QTest::addColumn<QString>("shownTimestamp");

    QTest::newRow("sample") << kSample << "2014-03-05"
                            << "2014-03-05 09:07:30"
                            << "05.03.2014"
                            << "05.03.2014 09:07:30";
    QTest::newRow("midnight") << at(2000, 1, 1) << "2000-01-01"
                              << "2000-01-01 00:00:00"
                              << "01.01.2000"
                              << "01.01.2000 00:00:00";
    // The 999 milliseconds must be cut off. Rounding up would carry to 2000-01-01 00:00:00 and
    // change every part of the text.
    QTest::newRow("last second") << at(1999, 12, 31, 23, 59, 59, 999) << "1999-12-31"
                                 << "1999-12-31 23:59:59"
                                 << "31.12.1999"
                                 << "31.12.1999 23:59:59";
    // The year is padded to four digits in both forms: 987 becomes 0987.
    QTest::newRow("year below 1000") << at(987, 6, 7, 8, 9, 10) << "0987-06-07"
                                     << "0987-06-07 08:09:10"
                                     << "07.06.0987"
                                     << "07.06.0987 08:09:10";
    // An invalid date gives an empty text in all four forms.
    QTest::newRow("none") << QDateTime() << ""
                          << ""
                          << ""
                          << "";
}

// Checks one date against the database forms and the display forms side by side. The display forms
// depend on the patterns in ConstantSettings, which init() has put back to their start values.
void DatesTest::databaseAndDisplayTexts()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, dbDate);
    QFETCH(QString, dbTimestamp);
    QFETCH(QString, shownDate);
    QFETCH(QString, shownTimestamp);
    QCOMPARE(ToolsForFirebird::dateToFirebirdDateString(date), dbDate);
    QCOMPARE(ToolsForFirebird::dateToFirebirdTimestampString(date), dbTimestamp);
    QCOMPARE(OrvantaDate::dateToOrvantaDateString(date), shownDate);
    QCOMPARE(OrvantaDate::dateToOrvantaTimestampString(date), shownTimestamp);
    // The day-name form is checked here just for an invalid date, since its text for a real date
    // depends on the interface language and has its own test.
    if (!date.isValid())
        QCOMPARE(OrvantaDate::dateToOrvantaDateStringWithDayName(date), QString());
}

void DatesTest::patternLetters_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");

    // Every part has a different value, so letters that are mixed up show. MM (11) and NN (04) are
    // the likely pair, as month and minutes.
    const QDateTime evening = at(2014, 11, 23, 21, 4, 5);
    QTest::newRow("all letters") << "YYYY|MM|DD|JJ|J|NN|SS" << evening << "2014|11|23|21|21|04|05";
    // A single J is a letter in its own right, unlike a single Y, M, D, N or S.
    QTest::newRow("hour without zero") << "J" << at(2014, 3, 5, 7) << "7";
    // Letters are taken from the left, the longest first: at 7 o'clock JJ gives 07 and the J left
    // over gives 7, hence 077.
    QTest::newRow("three J are JJ then J") << "JJJ" << at(2014, 3, 5, 7) << "077";
    QTest::newRow("lone letters stand for themselves") << "Y M D N S E" << evening << "Y M D N S E";
    // The year needs four Y. Three stay as text and are not cut down to a shorter year.
    QTest::newRow("three Y are no year") << "YYY" << evening << "YYY";
    QTest::newRow("other text kept") << "at JJ h, day DD (ok)" << evening << "at 21 h, day 23 (ok)";
    // Qt's own format letters are lower case here, so handing the pattern to QDateTime::toString()
    // unchanged would fail this row.
    QTest::newRow("lower case is text") << "yyyy-mm-dd hh" << evening << "yyyy-mm-dd hh";
    QTest::newRow("empty") << "" << evening << "";
}

void DatesTest::patternLetters()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    QCOMPARE(DatePattern::format(date, pattern), expected);
}

void DatesTest::weekdayFollowsTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("uk Wednesday") << "uk_UA" << kSample << QString::fromUtf8("05.03.2014 середа");
    // Sunday and Monday are the two ends of the week, where a weekday number that is off by one or
    // counted from another first day would pick the wrong name. 23:59 also checks that the day
    // does not tip over into Monday.
    QTest::newRow("uk Sunday") << "uk_UA" << at(2014, 3, 9, 23, 59) << QString::fromUtf8("09.03.2014 неділя");
    QTest::newRow("en Wednesday") << "en_US" << kSample << "05.03.2014 Wednesday";
    QTest::newRow("en Sunday") << "en_US" << at(2014, 3, 9) << "09.03.2014 Sunday";
    QTest::newRow("en Monday") << "en_US" << at(2014, 3, 10) << "10.03.2014 Monday";
}

void DatesTest::weekdayFollowsTheInterfaceLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    // Setting the locale is enough: the next text must already use the new language, with no
    // restart or extra call.
    Setting::setLocale(locale);
    QCOMPARE(OrvantaDate::dateToOrvantaDateStringWithDayName(date), expected);
}

// Display patterns are looked up at the time of each call, so a change must show in the next text,
// and a reset must bring the old form back.
void DatesTest::changedDisplayPatternTakesEffect()
{
    Setting::setLocale(QStringLiteral("en_US"));
    // The spy has to exist before the first set call, as it records just what is emitted after it
    // is made.
    QSignalSpy spy(ConstantSettings::notifier(), &HolderNotifier::changed);
    ConstantSettings::set_ORVANTA_DATA_FORMAT(QStringLiteral("YYYY/MM/DD"));
    ConstantSettings::set_ORVANTA_DATA_FORMAT(QStringLiteral("YYYY/MM/DD"));
    ConstantSettings::set_ORVANTA_TIMESTAMP_FORMAT(QStringLiteral("J:NN, DD/MM"));
    ConstantSettings::set_ORVANTA_DATA_SEPARATOR(QStringLiteral("/"));

    // Four calls but three signals: setting the date pattern to the value it already has is
    // silent.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("ORVANTA_DATA_FORMAT"));
    // The signal carries the name, the old value and the new value, in that order. The old one
    // here is the default pattern.
    QCOMPARE(spy[0][1].toString(), QStringLiteral("DD.MM.YYYY"));
    QCOMPARE(spy[0][2].toString(), QStringLiteral("YYYY/MM/DD"));
    QCOMPARE(ConstantSettings::ORVANTA_DATA_SEPARATOR(), QStringLiteral("/"));

    QCOMPARE(OrvantaDate::dateToOrvantaDateString(kSample), QStringLiteral("2014/03/05"));
    // The day name is put after whatever the date pattern yields, so it needs no letter of its
    // own.
    QCOMPARE(OrvantaDate::dateToOrvantaDateStringWithDayName(kSample), QStringLiteral("2014/03/05 Wednesday"));
    // J:NN, DD/MM on the sample gives hour 9, minute 07, day 05 and month 03. The year and seconds
    // are left out because the pattern has no letters for them.
    QCOMPARE(OrvantaDate::dateToOrvantaTimestampString(kSample), QStringLiteral("9:07, 05/03"));
    // Goes both ways: the database text is read into a date, then written with the changed display
    // pattern.
    QCOMPARE(OrvantaDate::stringFirebirdTimestampToOrvantaStringDate(QStringLiteral("2014-03-05 09:07:30")),
             QStringLiteral("2014/03/05"));
    // The database's own forms never change.
    QCOMPARE(ToolsForFirebird::dateToFirebirdTimestampString(kSample), QStringLiteral("2014-03-05 09:07:30"));

    // Resets by hand, so that the return to the default can be checked within this test.
    ConstantSettings::resetForTests();
    QCOMPARE(OrvantaDate::dateToOrvantaDateString(kSample), QStringLiteral("05.03.2014"));
}

void DatesTest::readingTimestamps_data()
{
    // A QVariant column can tell a missing value from an empty text. Both must read as no
    // timestamp.
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: none

    // Wraps the text in a QVariant, because QTest requires the type streamed into a row to match
    // its column exactly.
    const auto row = [](const char* name, const QString& text, const QDateTime& expected) {
        QTest::newRow(name) << QVariant(text) << expected;
    };
    row("plain", QStringLiteral("2014-03-05 09:07:30"), kSample);
    row("inside other text", QStringLiteral("visit: 2014-03-05 09:07:30 (room 2)"), kSample);
    // The match may begin in the middle of a run of digits: the leading 1 is skipped and 2014 is
    // taken as the year.
    row("digits right before", QStringLiteral("12014-03-05 09:07:30"), kSample);
    row("fraction behind", QStringLiteral("2014-03-05 09:07:30.1250"), kSample);
    row("first of two", QStringLiteral("2014-03-05 09:07:30 / 2015-01-01 00:00:00"), kSample);
    // The first candidate has an hour of one digit and does not fit, so the search goes on to the
    // second one.
    row("first complete run", QStringLiteral("2014-03-05 9:07:30, 2014-03-05 09:07:30"), kSample);
    row("date only", QStringLiteral("2014-03-05"), QDateTime());
    row("hour of one digit", QStringLiteral("2014-03-05 9:07:30"), QDateTime());
    row("T between", QStringLiteral("2014-03-05T09:07:30"), QDateTime());
    row("two blanks", QStringLiteral("2014-03-05  09:07:30"), QDateTime());
    row("no seconds", QStringLiteral("2014-03-05 09:07"), QDateTime());
    // These are Arabic-Indic digits. Only the ASCII digits 0 to 9 count, though Unicode calls both
    // decimal digits.
    row("other digits", QString::fromUtf8("٢٠١٤-٠٣-٠٥ ٠٩:٠٧:٣٠"), QDateTime());
    row("empty", QString(), QDateTime());
    // Added without the helper, which would turn the missing value into a QVariant holding a text.
    QTest::newRow("none") << QVariant() << QDateTime();

    // The numbers carry over as a calendar does.
    row("day 30 of February", QStringLiteral("2014-02-30 00:00:00"), at(2014, 3, 2));
    row("day 29 of February, leap year", QStringLiteral("2016-02-29 12:00:00"), at(2016, 2, 29, 12));
    // Day 0 is the day before the 1st: one day back from 1 March 2014 is 28 February.
    row("day 00", QStringLiteral("2014-03-00 10:00:00"), at(2014, 2, 28, 10));
    row("month 13", QStringLiteral("2014-13-05 00:00:00"), at(2015, 1, 5));
    row("month 00", QStringLiteral("2014-00-05 00:00:00"), at(2013, 12, 5));
    // The month is settled before the day: month 0 of 2014 is December 2013, which has 31 days, so
    // the 31st stays.
    row("day 31 of month 00", QStringLiteral("2014-00-31 08:00:00"), at(2013, 12, 31, 8));
    row("hour 24", QStringLiteral("2014-03-05 24:00:00"), at(2014, 3, 6));
    // One second carries through minute, hour, day, month and year.
    row("second 60 at year end", QStringLiteral("2014-12-31 23:59:60"), at(2015, 1, 1));
    // 99 seconds are 1 minute 39, which makes 100 minutes, or 1 hour 40. Added to 10 hours that is
    // 11:40:39.
    row("minutes and seconds 99", QStringLiteral("2014-03-05 10:99:99"), at(2014, 3, 5, 11, 40, 39));
    // Month 99 is 8 years and 3 months on, so March 2022. Day 99 counted from 1 March is 7 June.
    // 99:99:99 is 100:40:39, or 4 days and 4:40:39, which ends on 11 June.
    row("all at the top", QStringLiteral("2014-99-99 99:99:99"), at(2022, 6, 11, 4, 40, 39));
    // 36 hours from 29 March crosses the clock change: still noon on the wall clock.
    row("hours across the clock change", QStringLiteral("2014-03-29 36:00:00"), at(2014, 3, 30, 12));
}

void DatesTest::readingTimestamps()
{
    QFETCH(QVariant, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = ToolsForFirebird::stringFirebirdTimestampToDate(text);
    // Validity is compared first, since an invalid result has no time or zone kind worth checking.
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        // QDateTime compares moments in time, so an equal UTC value would pass the line above. The
        // kind of time needs its own check.
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
        QCOMPARE(got.time().msec(), 0);
    }
}

void DatesTest::nowWhenNoTimestamp_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::newRow("none") << QVariant();
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("date only") << QVariant(QStringLiteral("2014-03-05"));
}

void DatesTest::nowWhenNoTimestamp()
{
    QFETCH(QVariant, text);
    const QDateTime before = QDateTime::currentDateTime();
    // With true as the second argument, text without a full timestamp gives the current time
    // instead of an invalid date. The two readings around the call bound the result without a
    // fixed tolerance.
    const QDateTime got = ToolsForFirebird::stringFirebirdTimestampToDate(text, true);
    QVERIFY(got >= before && got <= QDateTime::currentDateTime());
    // A timestamp that is there wins over the flag.
    QCOMPARE(ToolsForFirebird::stringFirebirdTimestampToDate(QStringLiteral("2014-03-05 09:07:30"), true), kSample);
}

void DatesTest::displayFromDatabaseText_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QString>("date");
    QTest::newRow("timestamp") << QVariant(QStringLiteral("2014-03-05 09:07:30")) << "05.03.2014 09:07:30"
                               << "05.03.2014";
    // 30 February 2014 is 2 March, and hour 24 moves it on to 3 March at 0:00.
    QTest::newRow("carried over") << QVariant(QStringLiteral("2014-02-30 24:00:00")) << "03.03.2014 00:00:00"
                                  << "03.03.2014";
    // Even the date form stays empty, because both forms need a complete timestamp to read from.
    QTest::newRow("date only") << QVariant(QStringLiteral("2014-03-05")) << ""
                               << "";
    QTest::newRow("empty") << QVariant(QString()) << ""
                           << "";
    QTest::newRow("none") << QVariant() << ""
                          << "";
}

void DatesTest::displayFromDatabaseText()
{
    QFETCH(QVariant, text);
    QFETCH(QString, timestamp);
    QFETCH(QString, date);
    QCOMPARE(OrvantaDate::stringFirebirdTimestampToOrvantaStringTimestamp(text), timestamp);
    QCOMPARE(OrvantaDate::stringFirebirdTimestampToOrvantaStringDate(text), date);
}

void DatesTest::timeOfDayText_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    // The 59 seconds are dropped, not rounded up to 9:06. The hour has no leading zero, while the
    // minutes keep theirs.
    QTest::newRow("9:05") << at(2014, 3, 5, 9, 5, 59) << "9:05";
    QTest::newRow("0:00") << at(2014, 3, 5, 0, 0) << "0:00";
    QTest::newRow("21:30") << at(2014, 3, 5, 21, 30) << "21:30";
    QTest::newRow("10:00") << at(2014, 3, 5, 10, 0) << "10:00";
    QTest::newRow("none") << QDateTime() << "";
}

void DatesTest::timeOfDayText()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    QCOMPARE(TimeOfDay::toText(date), expected);
}

void DatesTest::readingTimeOfDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expected");

    // Seconds and milliseconds always stay those of now.
    const QDateTime now = at(2014, 3, 5, 14, 22, 33, 456);
    // Carries the seconds and milliseconds of now (33 and 456), so each row gives just the hour
    // and minute it expects.
    const auto today = [](int h, int m) { return at(2014, 3, 5, h, m, 33, 456); };
    QTest::newRow("09:00") << "09:00" << now << today(9, 0);
    QTest::newRow("9:00") << "9:00" << now << today(9, 0);
    QTest::newRow("21:00") << "21:00" << now << today(21, 0);
    QTest::newRow("0:00") << "0:00" << now << today(0, 0);
    QTest::newRow("seconds piece ignored") << "8:30:59" << now << today(8, 30);
    QTest::newRow("25:00 is tomorrow") << "25:00" << now << at(2014, 3, 6, 1, 0, 33, 456);
    QTest::newRow("minutes carry") << "9:75" << now << today(10, 15);
    // 2014 is no leap year, so the day after 28 February is 1 March.
    QTest::newRow("24:00 at month end") << "24:00" << at(2014, 2, 28, 8, 0, 1, 2) << at(2014, 3, 1, 0, 0, 1, 2);
    // Minus one hour counts back from midnight of the day of now, which gives 23:00 on 4 March.
    QTest::newRow("negative hour is yesterday") << "-1:00" << now << at(2014, 3, 4, 23, 0, 33, 456);
    QTest::newRow("no minutes") << "9" << now << today(9, 0);
    // A piece that is no number counts as 0 and does not spoil the other: the 15 minutes are still
    // read.
    QTest::newRow("letters count as 0") << "x:15" << now << today(0, 15);
    QTest::newRow("empty") << "" << now << today(0, 0);
    // The clock skips from 3:00 to 4:00 that day, so 12 elapsed hours after midnight would read
    // 13:00. The text means the wall clock.
    QTest::newRow("noon on the clock-change day")
        << "12:00" << at(2014, 3, 30, 1, 0, 7, 8) << at(2014, 3, 30, 12, 0, 7, 8);
}

void DatesTest::readingTimeOfDay()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expected);
    QCOMPARE(TimeOfDay::fromText(text, now), expected);
}

void DatesTest::readingTimeOfDayStartsFromNow()
{
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime got = TimeOfDay::fromText(QStringLiteral("9:05"));
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(got.time().hour(), 9);
    QCOMPARE(got.time().minute(), 5);
    // Midnight may pass between the two readings, so the date of either one is accepted.
    QVERIFY(got.date() == before.date() || got.date() == after.date());
}

void DatesTest::clockCanBeSet()
{
    // Runs on every way out, a failed check included. The variable must go before the reset,
    // because the reset reads it again and would set the clock from it once more.
    const auto restore = qScopeGuard([] {
        qunsetenv("ORVANTA_NOW");
        Clock::resetForTests();
    });
    // Set, it stands still there: a run that crosses midnight keeps one today.
    const QDateTime at(QDate(2026, 12, 31), QTime(23, 59, 59));
    // The local at hides the helper of the same name inside this test.
    Clock::setNow(at);
    QCOMPARE(Clock::now(), at);
    // Waits past the midnight one second ahead. A clock that ran on would report 1 January 2027
    // below.
    QTest::qWait(1100);
    QCOMPARE(Clock::today(), QDate(2026, 12, 31));
    // Reset, it reads the system clock again.
    Clock::setNow(QDateTime());
    // The two clock readings are not simultaneous, so a difference of less than two seconds is
    // allowed.
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 2);
    // A scripted run sets it for the whole process.
    qputenv("ORVANTA_NOW", "2028-02-29T08:30");
    // The variable takes effect through this reset. Its text has no seconds, and they count as 0.
    Clock::resetForTests();
    QCOMPARE(Clock::now(), QDateTime(QDate(2028, 2, 29), QTime(8, 30)));
}

void DatesTest::timesInAClockChangeGap_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("wall");
    QTest::addColumn<QTime>("expected");  // a time the clock skips moves on by the gap

    const QDate santiago(2026, 9, 6);  // 0:00 becomes 1:00
    const QDate beirut(2026, 3, 29);  // 0:00 becomes 1:00
    const QDate kyiv(2026, 3, 29);  // 3:00 becomes 4:00
    QTest::newRow("Santiago, midnight") << QByteArray("America/Santiago") << santiago << QTime(0, 0) << QTime(1, 0);
    QTest::newRow("Santiago, in the gap") << QByteArray("America/Santiago") << santiago << QTime(0, 30) << QTime(1, 30);
    // A time after the gap must stay as it is, so the shift may not be applied to the whole day.
    QTest::newRow("Santiago, after the gap")
        << QByteArray("America/Santiago") << santiago << QTime(9, 0) << QTime(9, 0);
    QTest::newRow("Beirut, midnight") << QByteArray("Asia/Beirut") << beirut << QTime(0, 0) << QTime(1, 0);
    // Same date as Beirut, but Kyiv changes at 3:00, so its midnight exists and must not move.
    QTest::newRow("Kyiv, midnight is no gap") << QByteArray("Europe/Kyiv") << kyiv << QTime(0, 0) << QTime(0, 0);
    // The time moves by the length of the gap, not to its end: 3:15 becomes 4:15, not 4:00.
    QTest::newRow("Kyiv, in the gap") << QByteArray("Europe/Kyiv") << kyiv << QTime(3, 15) << QTime(4, 15);
}

void DatesTest::timesInAClockChangeGap()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    QFETCH(QTime, wall);
    QFETCH(QTime, expected);
    // Puts back the zone from initTestCase() even when a check fails, as the other tests count on
    // it.
    const auto restore = qScopeGuard([] {
        qputenv("TZ", "Europe/Kyiv");
        tzset();
    });
    qputenv("TZ", zone);
    tzset();

    const QDateTime local = TimeOfDay::local(day, wall);
    QVERIFY(local.isValid());
    // A skipped midnight has to move forward. Moved back, it would be 23:00 of the day before and
    // the date would be wrong.
    QCOMPARE(local.date(), day);
    QCOMPARE(local.time(), expected);
    // The day survives into every text the server is sent.
    QCOMPARE(ToolsForFirebird::dateToFirebirdDateString(local), day.toString(Qt::ISODate));
    // Built from the wall time asked for, not the expected one, so the reader is given a time that
    // the clock skips, such as 2026-09-06 00:00:00.
    const QString stamp = day.toString(Qt::ISODate) + u' ' + wall.toString(u"HH:mm:ss");
    QCOMPARE(ToolsForFirebird::stringFirebirdTimestampToDate(stamp).time(), expected);

    // The shown day put to its midnight, as the schedule does before asking for it.
    ShowDate::setDate(QDateTime(day, QTime(12, 0)));
    // The shown day starts from noon, which exists in these zones. This call is what meets the
    // missing midnight in Santiago and Beirut.
    ShowDate::setMidnightInPlace();
    QVERIFY(ShowDate::date().isValid());
    QCOMPARE(ToolsForFirebird::dateToFirebirdDateString(ShowDate::date()), day.toString(Qt::ISODate));
}

// Runs with a QCoreApplication and no GUI, so no display is needed. That is enough for the wait in
// clockCanBeSet().
QTEST_GUILESS_MAIN(DatesTest)
#include "tst_dates.moc"
