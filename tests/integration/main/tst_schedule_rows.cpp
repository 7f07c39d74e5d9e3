// The schedule's two row kinds as the list draws them: which kind, label, message, colour,
// height and picture, for entries made by hand (the server never sends some of these shapes).
#include "AppFixture.h"

#include "views/Localizer.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"

#include "LoggedUser.h"
#include "views/ScreenStack.h"
#include "views/doctorsSheduleView.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvanta;
using namespace Qt::StringLiterals;

namespace orvanta {
}
using Row = TasksListModel::Role;

namespace {

const QVariant absent;

QVariantMap fields(std::initializer_list<std::pair<const char*, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [key, value] : items)
        m.insert(QString::fromLatin1(key), value);
    return m;
}

OrvantaMobileDoctorService_TaskPatientPtr entry(const QVariant& isPlus, const QVariantMap& values)
{
    auto e = OrvantaMobileDoctorService_TaskPatient::create();
    e->set_is_plus_object(isPlus);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        e->set(it.key(), it.value());
    return e;
}

ListPtr listOf(const QList<OrvantaMobileDoctorService_TaskPatientPtr>& entries)
{
    QVariantList items;
    for (const auto& e : entries)
        items << QVariant::fromValue(RecordPtr(e));
    return makeList(items);
}

QString minutes()
{
    return Localizer::text("doctorsSheduleView", "taskpatient_itemrenderer.task_interval_minutesLabel");
}

}  // namespace

class ScheduleRowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::useScratchStore(); }
    void init() { testsupport::resetAll(); }

    void rowKindAndTexts_data();
    void rowKindAndTexts();
    void colours();
    void emptyAndAbsentAnswers();
    void textsFollowTheLanguage();
    void emptyOrAbsentAnswer_data();
    void emptyOrAbsentAnswer();
};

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
    QTest::newRow("slot to the end of the day")
        << QVariant(0) << fields({{"task_startTime", u"18:00"_s}}) << slotRenderer << QStringLiteral("c 18:00");
    QTest::newRow("slot, times as the server sent them")
        << QVariant(0) << fields({{"task_startTime", u"9:05"_s}, {"task_endTime", u"09:40"_s}}) << slotRenderer
        << QStringLiteral("9:05 - 09:40");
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
    QCOMPARE(model.data(row, Row::MessageRole).toString(), QString(message).replace(QStringLiteral("%m"), minutes()));
    QCOMPARE(model.data(row, Row::MinHeightRole).toInt(), 65);
    if (renderer == QStringLiteral("addtask_itemrenderer")) {
        QCOMPARE(model.data(row, Row::LabelRole).toString(),
                 Localizer::text("doctorsSheduleView", "addtask_itemrenderer.getLabelString"));
        QCOMPARE(model.data(row, Row::IconSourceRole).toString(), QStringLiteral("qrc:/images/addIcon.png"));
        QCOMPARE(model.data(row, Row::IconWidthRole).toInt(), 50);
        QCOMPARE(model.data(row, Row::IconHeightRole).toInt(), 50);
    } else {
        QCOMPARE(model.data(row, Row::LabelRole).toString(), fields.value(QStringLiteral("patient_fio")).toString());
        QCOMPARE(model.data(row, Row::IconSourceRole).toString(), QString());
    }
}

void ScheduleRowsTest::colours()
{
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
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(model.data(model.index(r), Row::BackgroundColorRole).toString().toUpper(), expected.at(r).toUpper());
    // A first visit at an odd position keeps its colour too.
    model.setList(listOf({regular(), firstVisit()}));
    QCOMPARE(model.data(model.index(1), Row::BackgroundColorRole).toString().toUpper(), QStringLiteral("#74C9FF"));
}

void ScheduleRowsTest::emptyAndAbsentAnswers()
{
    TasksListModel model;
    model.setList(listOf({entry(1, {})}));
    model.setList(ListPtr());
    QCOMPARE(model.rowCount(), 0);
    model.setList(makeList());
    QCOMPARE(model.rowCount(), 0);
    // An element that is no entry is kept as a row but opens nothing.
    model.setList(makeList({QVariant()}));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.entryAt(0));
    QVERIFY(!model.entryAt(5));
}

// A language switch redraws the rows of a schedule already on screen.
void ScheduleRowsTest::textsFollowTheLanguage()
{
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    QVERIFY(view);
    view->getPatientsSheduleResult_resultHandler(QVariant::fromValue(
        listOf({entry(0, fields({{"task_startTime", u"10:00"_s}})),
                entry(1, fields({{"task_range", u"9:00 - 9:30"_s}, {"task_interval_minutes", 30}}))})));
    TasksListModel* model = view->tasksModel();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    const QString label = model->data(model->index(0), Row::LabelRole).toString();
    const QString message = model->data(model->index(1), Row::MessageRole).toString();
    testsupport::useLocale(QStringLiteral("en_US"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model->data(model->index(0), Row::LabelRole).toString(), u"Free slot"_s);
    QVERIFY(model->data(model->index(1), Row::MessageRole).toString() != message);
    QVERIFY(label != u"Free slot"_s);
}

void ScheduleRowsTest::emptyOrAbsentAnswer_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::newRow("empty list") << QVariant::fromValue(makeList());
    QTest::newRow("no list") << QVariant();
}

// The answer is taken as it is: nothing to show is a shown, usable, empty day.
void ScheduleRowsTest::emptyOrAbsentAnswer()
{
    QFETCH(QVariant, answer);
    testsupport::pointAt(u"127.0.0.1:1"_s);
    ScreenStack stack;
    registerScreens(stack, {Screen::loginView, Screen::doctorsSheduleView});
    stack.start(Screen::doctorsSheduleView);
    auto* view = qobject_cast<doctorsSheduleView*>(stack.top());
    view->getPatientsSheduleResult_resultHandler(QVariant::fromValue(listOf({entry(1, {})})));
    view->getData();
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_LOADING);
    view->getPatientsSheduleResult_resultHandler(answer);
    QCOMPARE(view->tasksModel()->rowCount(), 0);
    QCOMPARE(view->biVisible(), false);
    QCOMPARE(view->viewContentEnabled(), true);
    QCOMPARE(view->viewState(), doctorsSheduleView::STATE_SHOWN);
}

QTEST_GUILESS_MAIN(ScheduleRowsTest)
#include "tst_schedule_rows.moc"
