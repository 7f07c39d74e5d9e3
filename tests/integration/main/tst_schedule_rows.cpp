// The schedule's two row kinds as the list draws them: which kind, label, message, colour,
// height and picture, for entries made by hand (the server never sends some of these shapes).
#include "AppFixture.h"

#include "views/Localizer.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "statics/Setting.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"

#include <QSignalSpy>
#include <QTest>
#include <QTime>

using namespace orvanta;
using namespace Qt::StringLiterals;

namespace orvanta {
}
using Row = TasksListModel::Role;
// The day as the schedule call hands it.
using Day = RecordList<OrvantaMobileDoctorService_TaskPatient>;

namespace {

// An invalid QVariant, passed as isPlus to make an entry whose is_plus_object holds no value, as
// opposed to one holding 0.
const QVariant absent;

// Builds the field map for entry(). Keys go through fromLatin1, so they must stay plain ASCII
// field names, while the values may hold any text. If a key is given twice, the later value
// replaces the earlier one.
QVariantMap fields(std::initializer_list<std::pair<const char*, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [key, value] : items)
        m.insert(QString::fromLatin1(key), value);
    return m;
}

// Makes one record by hand. The kind goes through its own setter and everything else by field
// name, so a test can leave a field out altogether. A field that is not in the map is never set,
// which is a different case from setting it to an empty string.
OrvantaMobileDoctorService_TaskPatientPtr entry(const QVariant& isPlus, const QVariantMap& values)
{
    auto e = OrvantaMobileDoctorService_TaskPatient::create();
    e->set_is_plus_object(isPlus);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        e->set(it.key(), it.value());
    return e;
}

// Wraps the entries as the model's list type. Each pointer is converted to RecordPtr before it
// goes into the QVariant, because a QVariant remembers the exact type it was given and the
// concrete pointer type would be stored as something else.
ListPtr listOf(const QList<OrvantaMobileDoctorService_TaskPatientPtr>& entries)
{
    QVariantList items;
    for (const auto& e : entries)
        items << QVariant::fromValue(RecordPtr(e));
    return makeList(items);
}

// The lookup happens at the time of the call, so the result is in whatever language is set then.
// That is why the data table carries a %m mark instead of the text itself.
QString minutes()
{
    return Localizer::text("doctorsSheduleView", "taskpatient_itemrenderer.task_interval_minutesLabel");
}

}  // namespace

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data, so the two names must be changed together. A test with a table runs once
// for each of its rows.
class ScheduleRowsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, so that the scratch store is in place before anything else
    // uses the store.
    void initTestCase() { testsupport::useScratchStore(); }
    // Runs before each test and also before each row of a table, so a language, clock or setting
    // changed by one case is meant to be put back before the next.
    void init() { testsupport::resetAll(); }

    void rowKindAndTexts_data();
    void rowKindAndTexts();
    void colours();
    void emptyAndAbsentAnswers();
    void textsFollowTheLanguage();
    void emptyOrAbsentAnswer_data();
    void emptyOrAbsentAnswer();
    void dayAtAGlance_data();
    void dayAtAGlance();
    void timesOfDay_data();
    void timesOfDay();
    void rowsAsAScreenReaderSaysThem();
    void nowLineFollowsTheClock();
    void comingBackAfterAWhile();
};

// The values streamed into a row must follow the order and the exact types of the columns added
// here. That is why the kind is wrapped in QVariant by hand.
void ScheduleRowsTest::rowKindAndTexts_data()
{
    QTest::addColumn<QVariant>("isPlus");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("message");  // %m stands for the localised minutes text

    const QString slotRenderer = QStringLiteral("addtask_itemrenderer");
    const QString taskRenderer = QStringLiteral("taskpatient_itemrenderer");
    QTest::newRow("slot with an end") << QVariant(0)
                                      << fields({{"task_startTime", u"10:00"_s}, {"task_endTime", u"10:30"_s}})
                                      << slotRenderer << QStringLiteral("10:00 - 10:30");
    // With no task_endTime the text changes form: a prefix and the start alone, with no dash and
    // no gap where the end would be.
    QTest::newRow("slot to the end of the day")
        << QVariant(0) << fields({{"task_startTime", u"18:00"_s}}) << slotRenderer << QStringLiteral("c 18:00");
    // The start has a one-digit hour and the end a padded one. Both must come out untouched, so
    // the model may not parse and reformat the times.
    QTest::newRow("slot, times as the server sent them")
        << QVariant(0) << fields({{"task_startTime", u"9:05"_s}, {"task_endTime", u"09:40"_s}}) << slotRenderer
        << QStringLiteral("9:05 - 09:40");
    // This row and the next fix the rule for unusual kinds: of the values tried here, only 1 makes
    // an appointment, while 0, 2 and no value at all make a slot.
    QTest::newRow("is_plus_object absent: a slot")
        << absent << fields({{"task_startTime", u"12:00"_s}}) << slotRenderer << QStringLiteral("c 12:00");
    QTest::newRow("is_plus_object 2: a slot")
        << QVariant(2) << fields({{"task_startTime", u"12:00"_s}}) << slotRenderer << QStringLiteral("c 12:00");
    QTest::newRow("appointment with work") << QVariant(1)
                                           << fields({{"patient_fio", u"Бондар Олена Іванівна"_s},
                                                      {"task_range", u"9:00 - 9:30"_s},
                                                      {"task_interval_minutes", 30},
                                                      {"task_workdescription", u"Пломба"_s}})
                                           << taskRenderer << QStringLiteral("9:00 - 9:30 (30 %m) : Пломба");
    // Empty work text must drop the " : " separator too, so the message ends at the closing
    // bracket. The next row expects the same when the field is missing.
    QTest::newRow("appointment, empty work") << QVariant(1)
                                             << fields({{"patient_fio", u"Бондар Олена"_s},
                                                        {"task_range", u"9:00 - 10:15"_s},
                                                        {"task_interval_minutes", 75},
                                                        {"task_workdescription", u""_s}})
                                             << taskRenderer << QStringLiteral("9:00 - 10:15 (75 %m)");
    QTest::newRow("appointment, no work")
        << QVariant(1)
        << fields(
               {{"patient_fio", u"Бондар Олена"_s}, {"task_range", u"11:00 - 11:20"_s}, {"task_interval_minutes", 20}})
        << taskRenderer << QStringLiteral("11:00 - 11:20 (20 %m)");
}

// Puts one entry into a fresh model and reads the row back role by role. The fetched variable
// named fields hides the helper function of that name inside this method, so entries with other
// fields have to be built elsewhere.
void ScheduleRowsTest::rowKindAndTexts()
{
    QFETCH(QVariant, isPlus);
    QFETCH(QVariantMap, fields);
    QFETCH(QString, renderer);
    QFETCH(QString, message);

    const auto e = entry(isPlus, fields);
    TasksListModel model;
    model.setList(listOf({e}));
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, Row::RendererRole).toString(), renderer);
    // The mark is replaced in a copy, because replace() changes the string it is called on. With
    // 30 minutes, "9:00 - 9:30 (30 %m)" becomes the same text with the localised minutes word in
    // place of %m.
    QCOMPARE(model.data(row, Row::MessageRole).toString(), QString(message).replace(QStringLiteral("%m"), minutes()));
    // Checked outside the branch because both kinds share the same minimum height.
    QCOMPARE(model.data(row, Row::MinHeightRole).toInt(), 65);
    if (renderer == QStringLiteral("addtask_itemrenderer")) {
        QCOMPARE(model.data(row, Row::LabelRole).toString(),
                 Localizer::text("doctorsSheduleView", "addtask_itemrenderer.getLabelString"));
        QCOMPARE(model.data(row, Row::IconSourceRole).toString(), QStringLiteral("qrc:/images/addIcon.png"));
        QCOMPARE(model.data(row, Row::IconWidthRole).toInt(), 50);
        QCOMPARE(model.data(row, Row::IconHeightRole).toInt(), 50);
    } else {
        QCOMPARE(model.data(row, Row::LabelRole).toString(), fields.value(QStringLiteral("patient_fio")).toString());
        // A null and an empty string compare equal here, so the check only asks that an
        // appointment names no picture.
        QCOMPARE(model.data(row, Row::IconSourceRole).toString(), QString());
    }
}

// Seven rows mix the three cases so that each colour rule meets different positions, counted from
// 0. First visits stand at 0 and 4, slots at 2 and 5, regular patients at 1, 3 and 6. Only the
// regular rows may depend on position: odd colour at 1 and 3, even colour at 6.
void ScheduleRowsTest::colours()
{
    // The helpers are functions, not shared entries, so every row gets a record of its own.
    const auto firstVisit = [] {
        return entry(1, fields({{"patient_fio", u"Перший Візит"_s}, {"patient_primaryflag", 0}}));
    };
    const auto regular = [] { return entry(1, fields({{"patient_fio", u"Постійний"_s}, {"patient_primaryflag", 1}})); };
    const auto slot = [] { return entry(0, fields({{"task_startTime", u"10:00"_s}})); };
    TasksListModel model;
    model.setList(listOf({firstVisit(), regular(), slot(), regular(), firstVisit(), slot(), regular()}));
    const QStringList expected{
        QStringLiteral("#74C9FF"),  // first visit, even position
        TasksListModel::ODD_ROW_COLOR,  // regular rows take the list's alternating colours
        QStringLiteral("#BAFE90"),  // every free slot
        TasksListModel::ODD_ROW_COLOR,
        QStringLiteral("#74C9FF"),  // first visit, even again: same colour
        QStringLiteral("#BAFE90"),     TasksListModel::EVEN_ROW_COLOR,
    };
    // Both sides are put in upper case because the hex digits of a colour may be written either
    // way.
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(model.data(model.index(r), Row::BackgroundColorRole).toString().toUpper(), expected.at(r).toUpper());
    // A first visit at an odd position keeps its colour too.
    model.setList(listOf({regular(), firstVisit()}));
    QCOMPARE(model.data(model.index(1), Row::BackgroundColorRole).toString().toUpper(), QStringLiteral("#74C9FF"));
}

void ScheduleRowsTest::emptyAndAbsentAnswers()
{
    TasksListModel model;
    // The model starts with one row, so the count of 0 below shows that a null list clears it and
    // is not just the state of a new model.
    model.setList(listOf({entry(1, {})}));
    model.setList(ListPtr());
    QCOMPARE(model.rowCount(), 0);
    model.setList(makeList());
    QCOMPARE(model.rowCount(), 0);
    // An element that is no entry is kept as a row but opens nothing.
    model.setList(makeList({QVariant()}));
    QCOMPARE(model.rowCount(), 1);
    // entryAt() gives an empty result both for a row whose element is no entry and for a position
    // past the end. Callers have to test the result before using it.
    QVERIFY(!model.entryAt(0));
    QVERIFY(!model.entryAt(5));
}

// A language switch redraws the rows of a schedule already on screen.
void ScheduleRowsTest::textsFollowTheLanguage()
{
    ScreenStack stack;
    // Both screens are registered before start(), which then makes the schedule the top screen.
    // The cast below gives null if another type of screen is on top.
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    QVERIFY(view);
    // The answer is handed straight to the result handler, so the rows appear without waiting for
    // a server.
    view->getPatientsSheduleResult_resultHandler(
        Day(listOf({entry(0, fields({{"task_startTime", u"10:00"_s}})),
                    entry(1, fields({{"task_range", u"9:00 - 9:30"_s}, {"task_interval_minutes", 30}}))})));
    TasksListModel* model = view->tasksModel();
    // The spy is attached after the rows are in, so the count of 1 below belongs to the language
    // switch alone.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    const QString label = model->data(model->index(0), Row::LabelRole).toString();
    const QString message = model->data(model->index(1), Row::MessageRole).toString();
    testsupport::useLocale(QStringLiteral("en_US"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model->data(model->index(0), Row::LabelRole).toString(), u"Free slot"_s);
    QVERIFY(model->data(model->index(1), Row::MessageRole).toString() != message);
    // Proves that the test did not start in English. Without this, the label check above could
    // pass even if the switch had changed nothing.
    QVERIFY(label != u"Free slot"_s);
}

void ScheduleRowsTest::emptyOrAbsentAnswer_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::newRow("empty list") << QVariant::fromValue(makeList());
    // An invalid QVariant gives a null ListPtr when the test asks for its value, while the row
    // above gives a real list with no elements.
    QTest::newRow("no list") << QVariant();
}

// The answer is taken as it is: nothing to show is a shown, usable, empty day.
void ScheduleRowsTest::emptyOrAbsentAnswer()
{
    QFETCH(QVariant, answer);
    // Requests go to a local port instead of a real server. It is set before the screen starts, so
    // that whatever the screen asks for on its way up goes there too.
    testsupport::pointAt(u"127.0.0.1:1"_s);
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    // One row is shown first, so the later count of 0 means the new answer really replaced the old
    // day.
    view->getPatientsSheduleResult_resultHandler(Day(listOf({entry(1, {})})));
    // getData() must put the screen into the loading state, which the handler then has to leave.
    // Without this step STATE_SHOWN could simply be left over from the first answer.
    view->getData();
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_LOADING);
    view->getPatientsSheduleResult_resultHandler(Day(answer.value<ListPtr>()));
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    QCOMPARE(view->biVisible(), false);
    QCOMPARE(view->viewContentEnabled(), true);
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
}

namespace {

// A day of free slots and appointments as "F 9:00 9:30" / "A 9:30 10:15" / "P ..." (first visit).
ListPtr dayOf(const QStringList& rows)
{
    // Each row string is split at single spaces into kind, start and an optional end. "P 10:15
    // 11:30" becomes an entry with is_plus_object 1, patient_primaryflag 0 and both times; the
    // same row with "A" gets flag 1.
    QList<OrvantaMobileDoctorService_TaskPatientPtr> entries;
    for (const QString& row : rows) {
        const QStringList p = row.split(u' ');
        // Every letter other than F makes an appointment, so a mistyped kind passes silently as
        // one with flag 1.
        const bool appointment = p[0] != u"F"_s;
        QVariantMap f = fields({{"task_startTime", p[1]}, {"patient_primaryflag", p[0] == u"P"_s ? 0 : 1}});
        // For "F 13:45" the end field is left out, not set to an empty string. This is how the
        // open slot cases are made.
        if (p.size() > 2)
            f.insert(u"task_endTime"_s, p[2]);
        entries << entry(appointment ? 1 : 0, f);
    }
    return listOf(entries);
}

}  // namespace

void ScheduleRowsTest::dayAtAGlance_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("dayEnd");
    QTest::addColumn<int>("appointments");
    QTest::addColumn<int>("firstVisits");
    QTest::addColumn<int>("freeMinutes");
    // The shared day holds free slots of 30 and 90 minutes, which gives 120, and three
    // appointments, of which the one marked P is a first visit. The open slot added below runs
    // from 13:45 to 18:00, 255 minutes more, which gives 375.
    const QStringList day{u"F 9:00 9:30"_s, u"A 9:30 10:15"_s, u"P 10:15 11:30"_s, u"F 11:30 13:00"_s,
                          u"A 13:00 13:45"_s};
    QTest::newRow("a working day") << day << u"18:00"_s << 3 << 1 << 120;
    // A slot without an end runs to the end of the working day; without a known end it counts 0.
    QTest::newRow("open slot") << (QStringList(day) << u"F 13:45"_s) << u"18:00"_s << 3 << 1 << 375;
    // An empty day end cannot be read as a time, so the open slot adds nothing and the sum stays
    // at 120.
    QTest::newRow("open slot, no day end") << (QStringList(day) << u"F 13:45"_s) << u""_s << 3 << 1 << 120;
    // A start that is no time and an end before its start both add 0; the second must not take 60
    // minutes off the sum. The appointment with unreadable times is still counted, because
    // counting does not depend on its times.
    QTest::newRow("unreadable times") << QStringList{u"F nine 10:00"_s, u"F 10:00 9:00"_s, u"A x y"_s} << u"18:00"_s
                                      << 1 << 0 << 0;
    QTest::newRow("nothing") << QStringList() << u"18:00"_s << 0 << 0 << 0;
}

void ScheduleRowsTest::dayAtAGlance()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, dayEnd);
    QFETCH(int, appointments);
    QFETCH(int, firstVisits);
    QFETCH(int, freeMinutes);
    // The summary is first checked on its own, with the day end passed in. The same numbers are
    // then expected from the screen, so a failure shows which of the two is wrong.
    const DaySummary summary = DayAtAGlance::summarize(dayOf(rows), DayAtAGlance::minutesOf(dayEnd));
    QCOMPARE(summary.appointments, appointments);
    QCOMPARE(summary.firstVisits, firstVisits);
    QCOMPARE(summary.freeMinutes, freeMinutes);

    // The screen's line, in the plural forms of each language.
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    QVERIFY(view);
    // The screen is given no day end directly; it comes from this setting. It has to be in place
    // before the answer, or the open slot row could not reach 375.
    Setting::setEndworktime(dayEnd);
    QVERIFY(view->daySummaryText().isEmpty());  // nothing is known before the answer
    view->getPatientsSheduleResult_resultHandler(Day(dayOf(rows)));
    QCOMPARE(view->freeMinutes(), freeMinutes);
    testsupport::useLocale(u"en_US"_s);
    const QString en = view->daySummaryText();
    QVERIFY2(
        en.startsWith(QString::number(appointments) + (appointments == 1 ? u" appointment "_s : u" appointments"_s)),
        qPrintable(en));
    // First visits are mentioned only when there are some; a count of 0 is left out of the line
    // instead of being written.
    QCOMPARE(en.contains(u"first visit"_s), firstVisits > 0);
    // The duration is held on one line (no-break spaces); "free" may go to the next.
    const QString free = freeMinutes % 60 == 0 && freeMinutes > 0 ? u"%1\u00A0h free"_s.arg(freeMinutes / 60)
        : freeMinutes < 60                                        ? u"%1\u00A0min free"_s.arg(freeMinutes)
                           : u"%1\u00A0h\u00A0%2\u00A0min free"_s.arg(freeMinutes / 60).arg(freeMinutes % 60);
    // The expected ending has three forms: 120 gives "2 h free", 375 gives "6 h 15 min free" and 0
    // gives "0 min free". Zero divides evenly by 60, so it needs the extra test above to stay out
    // of the hours form.
    QVERIFY2(en.endsWith(free), qPrintable(en));
    // The text is asked for again after the switch, so the screen must build it in the new
    // language without a new answer.
    testsupport::useLocale(u"uk_UA"_s);
    const QString uk = view->daySummaryText();
    const QString records = appointments == 1    ? u" запис "_s
        : appointments >= 2 && appointments <= 4 ? u" записи "_s
                                                 : u" записів "_s;
    // The three endings cover the counts in this table: 1, then 2 to 4, then the rest including 0.
    // Ukrainian repeats the pattern from 21 on, so a data row with that many appointments would
    // need a fuller rule here.
    QVERIFY2(uk.startsWith(QString::number(appointments) + records), qPrintable(uk));
}

void ScheduleRowsTest::timesOfDay_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<int>("minutes");  // -1: not a time of day
    // Minutes count from midnight: 9 * 60 + 5 = 545. The padded form below must give the same
    // number.
    QTest::newRow("one-digit hour") << QVariant(u"9:05"_s) << 545;
    QTest::newRow("two-digit hour") << QVariant(u"09:05"_s) << 545;
    QTest::newRow("spaces around") << QVariant(u" 13:45 "_s) << 825;
    // Midnight is 0, a valid time, which is why "not a time" is marked by -1 and not by 0.
    QTest::newRow("midnight") << QVariant(u"0:00"_s) << 0;
    QTest::newRow("last minute") << QVariant(u"23:59"_s) << 1439;
    QTest::newRow("hour past the day") << QVariant(u"24:00"_s) << -1;
    QTest::newRow("minute past the hour") << QVariant(u"9:60"_s) << -1;
    // The hour may have one digit but the minute needs two.
    QTest::newRow("one-digit minute") << QVariant(u"9:5"_s) << -1;
    QTest::newRow("seconds") << QVariant(u"9:05:00"_s) << -1;
    QTest::newRow("no colon") << QVariant(u"905"_s) << -1;
    QTest::newRow("sign") << QVariant(u"+9:05"_s) << -1;
    QTest::newRow("letters") << QVariant(u"9:o5"_s) << -1;
    // This is 9:05 in Arabic-Indic digits. Unicode counts them as digits, but only 0 to 9 are
    // accepted.
    QTest::newRow("other digits") << QVariant(u"\u0669:\u0660\u0665"_s) << -1;
    QTest::newRow("empty") << QVariant(u""_s) << -1;
    // 545 is the right minute count for 9:05, yet it is refused: the value has to be text, and a
    // number is not taken as minutes already worked out.
    QTest::newRow("a number") << QVariant(545) << -1;
}

void ScheduleRowsTest::timesOfDay()
{
    QFETCH(QVariant, text);
    QFETCH(int, minutes);
    const std::optional<int> read = DayAtAGlance::minutesOf(text);
    QCOMPARE(read.value_or(-1), minutes);
    // The same as Qt's reading of "H:mm", which the row times always went through.
    if (text.typeId() == QMetaType::QString) {
        // QTime does not skip the surrounding spaces in this format, so they are trimmed here to
        // compare like with like. The row that holds a number has no text to parse and is left out
        // of this second check.
        const QTime t = QTime::fromString(text.toString().trimmed(), u"H:mm"_s);
        QCOMPARE(read.value_or(-1), t.isValid() ? t.hour() * 60 + t.minute() : -1);
    }
}

void ScheduleRowsTest::rowsAsAScreenReaderSaysThem()
{
    // Has every part a spoken appointment can carry. The expected order is times, name, first
    // visit, work, joined by commas.
    auto first = entry(1,
                       fields({{"task_startTime", u"9:30"_s},
                               {"task_endTime", u"10:15"_s},
                               {"patient_fio", u"Шевченко Тарас Григорович"_s},
                               {"patient_primaryflag", 0},
                               {"task_workdescription", u"Лікування карієсу 36"_s}}));
    // A known patient without work text: both parts must vanish together with their commas,
    // leaving only times and name.
    auto registered = entry(1,
                            fields({{"task_startTime", u"10:15"_s},
                                    {"task_endTime", u"11:00"_s},
                                    {"patient_fio", u"Коваль Ірина"_s},
                                    {"patient_primaryflag", 1}}));
    auto free = entry(0, fields({{"task_startTime", u"11:30"_s}, {"task_endTime", u"13:00"_s}}));
    // Without an end the wording changes to "from 17:00" instead of showing a range with one side
    // missing.
    auto open = entry(0, fields({{"task_startTime", u"17:00"_s}}));
    testsupport::useLocale(u"en_US"_s);
    // The text is built from the record alone, with no model or clock, so it cannot say that an
    // appointment is the next one. The model's AccessibleTextRole adds that, as the now line test
    // checks.
    QCOMPARE(TasksListModel::accessibleText(*first),
             u"9:30\u201310:15, Шевченко Тарас Григорович, first visit, Лікування карієсу 36"_s);
    QCOMPARE(TasksListModel::accessibleText(*registered), u"10:15\u201311:00, Коваль Ірина"_s);
    QCOMPARE(TasksListModel::accessibleText(*free), u"free slot 11:30\u201313:00, book"_s);
    QCOMPARE(TasksListModel::accessibleText(*open), u"free slot from 17:00, book"_s);
    testsupport::useLocale(u"uk_UA"_s);
    QCOMPARE(TasksListModel::accessibleText(*free), u"вільний час 11:30\u201313:00, записати"_s);
}

// Today's line crosses the row of the current time and the next appointment is marked; both move
// on with the clock, and another day has neither.
void ScheduleRowsTest::nowLineFollowsTheClock()
{
    // The date is read once and used for every later setNow(), so the test stays on one day even
    // if it runs across midnight.
    const QDate today = Clock::today();
    // The clock is set before the screen starts, because the screen opens on the day it finds
    // there.
    Clock::setNow(QDateTime(today, QTime(10, 0)));
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    QVERIFY(view);
    QVERIFY(view->todayShown());
    // Attached before the answer is handed in, since it is the arrival of today's rows that asks
    // for the scroll.
    QSignalSpy scroll(view, &doctorsSheduleView::scrollToNowRequested);
    view->getPatientsSheduleResult_resultHandler(
        Day(dayOf({u"F 9:00 9:30"_s, u"A 9:30 10:15"_s, u"P 10:15 11:30"_s, u"F 11:30 13:00"_s, u"A 13:00 13:45"_s})));
    TasksListModel* model = view->tasksModel();
    const auto at = [&](int row, Row role) { return model->data(model->index(row), role); };
    QCOMPARE(scroll.size(), 1);  // today opened: the list brings the line into view
    // 10:00 falls in row 1, which runs from 9:30 to 10:15, so the line stands 30 of 45 minutes
    // down. Rows without the line report -1, because 0 already means the top edge.
    QCOMPARE(view->nowRowIndex(), 1);
    QCOMPARE(at(1, Row::NowFractionRole).toDouble(), 30.0 / 45.0);
    QCOMPARE(at(0, Row::NowFractionRole).toDouble(), -1.0);
    QCOMPARE(at(2, Row::IsNextRole).toBool(), true);
    QVERIFY(at(2, Row::AccessibleTextRole)
                .toString()
                .endsWith(Localizer::text("doctorsSheduleView", "row.accessible.next")));
    QVERIFY(!view->nowText().isEmpty());

    QSignalSpy moved(view, &doctorsSheduleView::nowChanged);
    // Moving the clock is enough: no new answer is handed in. 12:15 is 45 minutes into the 90 of
    // row 3, hence 0.5, and the next mark passes from row 2 to the 13:00 appointment in row 4.
    Clock::setNow(QDateTime(today, QTime(12, 15)));
    QCOMPARE(moved.size(), 1);
    QCOMPARE(view->nowRowIndex(), 3);
    QCOMPARE(at(3, Row::NowFractionRole).toDouble(), 0.5);
    QCOMPARE(at(2, Row::IsNextRole).toBool(), false);
    QCOMPARE(at(4, Row::IsNextRole).toBool(), true);
    // After the last appointment: the line at the bottom, nothing next.
    Clock::setNow(QDateTime(today, QTime(19, 0)));
    // 19:00 lies past the last end, 13:45, so the line is held at the bottom of the last row and
    // does not disappear.
    QCOMPARE(view->nowRowIndex(), 4);
    QCOMPARE(at(4, Row::NowFractionRole).toDouble(), 1.0);
    QCOMPARE(at(4, Row::IsNextRole).toBool(), false);
    // Before the first row: at its top.
    Clock::setNow(QDateTime(today, QTime(7, 0)));
    QCOMPARE(view->nowRowIndex(), 0);
    QCOMPARE(at(0, Row::NowFractionRole).toDouble(), 0.0);
    // Row 0 is a free slot, so the next mark skips it and goes to the first appointment, in row 1.
    QCOMPARE(at(1, Row::IsNextRole).toBool(), true);

    // A reload of the same day keeps the list where the doctor has it.
    view->refreshButton_clickHandler();
    view->getPatientsSheduleResult_resultHandler(Day(dayOf({u"A 9:30 10:15"_s})));
    QCOMPARE(scroll.size(), 1);
    // Another day: no line, no mark.
    view->swipe_eventHandler(-1);
    view->getPatientsSheduleResult_resultHandler(Day(dayOf({u"A 9:30 10:15"_s})));
    QVERIFY(!view->todayShown());
    QCOMPARE(view->nowRowIndex(), -1);
    QCOMPARE(at(0, Row::NowFractionRole).toDouble(), -1.0);
    QCOMPARE(at(0, Row::IsNextRole).toBool(), false);
    QVERIFY(view->nowText().isEmpty());
    // Today in one tap: the line again, brought into view.
    view->todayButton_clickHandler();
    view->getPatientsSheduleResult_resultHandler(Day(dayOf({u"A 9:30 10:15"_s})));
    QVERIFY(view->todayShown());
    QCOMPARE(scroll.size(), 2);
    QCOMPARE(view->nowRowIndex(), 0);
}

// Back in the foreground after a while the shown day is read again; today left open over midnight
// becomes the new today. A short absence reads nothing.
void ScheduleRowsTest::comingBackAfterAWhile()
{
    testsupport::pointAt(u"127.0.0.1:1"_s);
    const QDate today = Clock::today();
    Clock::setNow(QDateTime(today, QTime(23, 50)));
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    QVERIFY(view);
    // Hands in an empty answer, which ends the loading state. Without it, loading() could still be
    // true from an earlier request and would prove nothing about the return.
    const auto shown = [&] { view->getPatientsSheduleResult_resultHandler(Day(makeList())); };
    // Plays one absence. The clock has to move between the two state changes, since the time away
    // is what decides whether the day is read again.
    const auto away = [&](const QDateTime& back) {
        view->application_stateHandler(Qt::ApplicationSuspended);
        Clock::setNow(back);
        view->application_stateHandler(Qt::ApplicationActive);
    };
    shown();
    // One minute away is too short for a new read. The absence of ten minutes further down is long
    // enough, so the limit lies somewhere between the two.
    away(QDateTime(today, QTime(23, 51)));
    QVERIFY(!view->loading());
    away(QDateTime(today.addDays(1), QTime(8, 0)));
    QVERIFY(view->loading());
    QCOMPARE(view->showDate().date(), today.addDays(1));
    shown();
    // Another day stays the day shown; it is only read again.
    view->swipe_eventHandler(-1);
    shown();
    away(QDateTime(today.addDays(1), QTime(8, 10)));
    QVERIFY(view->loading());
    QCOMPARE(view->showDate().date(), today.addDays(2));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(ScheduleRowsTest)
#include "tst_schedule_rows.moc"
