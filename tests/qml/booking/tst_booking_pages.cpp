// The four booking pages in the real app window, with the real controllers and the demo server:
// typing and tapping through them, and a screenshot of every state, in Ukrainian and English.
#include "AppFixture.h"
#include "BookingServerSteps.h"
#include "BookingTestRooms.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"
#include "QmlHarness.h"

#include "views/FaultMeaning.h"

#include "LoggedUser.h"
#include "views/addtask/BookingForm.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/regular/createRegularTaskView.h"

#include <QQuickItem>
#include <QTest>

using namespace orvanta;
using namespace bookingtest;
using namespace Qt::StringLiterals;

class BookingPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newPatientThroughTheDetails_data() { locales(); }
    void newPatientThroughTheDetails();
    void registeredPatientPickedFromTheList_data() { locales(); }
    void registeredPatientPickedFromTheList();
    void errorNoticeFadesAndComesBack();
    void offStepPresetShownAsIs();
    void whyNothingWasSent_data() { locales(); }
    void whyNothingWasSent();

private:
    static void locales();
    // Signs in, shows the booking choice for a free slot and waits for its page.
    bool openChoice(testsupport::QmlHarness& ui);
    QString shot(testsupport::QmlHarness& ui, const QString& state);
    static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    // A list's rows (and a popup's) are children of the list only as items, not as objects.
    static QQuickItem* shownRow(testsupport::QmlHarness& ui, const QString& objectName);
    static bool clickRow(testsupport::QmlHarness& ui, const QString& objectName);
    // The text on a time wheel's middle band: its current item, where the wheel really stands.
    static QString wheelText(testsupport::QmlHarness& ui, const QString& wheel);

    testsupport::DemoServerProcess m_server;
    testsupport::GatewayRelay m_relay;
    QString m_locale;
    int m_addTasksBefore = 0;  // the relay counts the requests of earlier cases too
};

void BookingPagesTest::locales()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("uk_UA") << u"uk_UA"_s;
    QTest::newRow("ru_RU") << u"ru_RU"_s;
    QTest::newRow("en_US") << u"en_US"_s;
}

void BookingPagesTest::initTestCase()
{
    testsupport::useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    QVERIFY(m_relay.listen(m_server.port()));
}

void BookingPagesTest::init()
{
    testsupport::resetAll();
    testsupport::pointAt(m_relay.serverIp());
    m_relay.clearRules();
    m_addTasksBefore = m_relay.count("addTask");
    m_locale = u"uk_UA"_s;
    if (QTest::currentDataTag() && *QTest::currentDataTag())
        m_locale = QString::fromLatin1(QTest::currentDataTag());
    Setting::writeStore(u"locale"_s, m_locale);
}

bool BookingPagesTest::openChoice(testsupport::QmlHarness& ui)
{
    if (!ui.start() || !signInAsDemo() || !chooseFreeSlot())
        return false;
    ui.stack().push(Screen::addtaskView);
    return QTest::qWaitFor([&] { return ui.page() && ui.page()->objectName() == u"addtaskView"; },
                           testsupport::kStateMs);
}

QQuickItem* BookingPagesTest::shownRow(testsupport::QmlHarness& ui, const QString& objectName)
{
    QList<QQuickItem*> todo{ui.window()->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem* i = todo.takeFirst();
        if (i->objectName() == objectName && i->isVisible() && i->opacity() > 0)
            return i;
        todo += i->childItems();
    }
    return nullptr;
}

bool BookingPagesTest::clickRow(testsupport::QmlHarness& ui, const QString& objectName)
{
    QQuickItem* row = shownRow(ui, objectName);
    return row && ui.clickAt(row, QPointF(row->width() / 2, row->height() / 2));
}

QString BookingPagesTest::wheelText(testsupport::QmlHarness& ui, const QString& wheel)
{
    QQuickItem* w = ui.item(wheel);
    auto* current = w ? w->property("currentItem").value<QQuickItem*>() : nullptr;
    if (!current)
        return {};
    const qreal middle = current->mapToItem(w, QPointF(0, current->height() / 2)).y();
    return qAbs(middle - w->height() / 2) < 2 ? current->property("text").toString() : u"off the band"_s;
}

QString BookingPagesTest::shot(testsupport::QmlHarness& ui, const QString& state)
{
    return ui.screenshot(u"booking/"_s + state + u'_' + m_locale);
}

void BookingPagesTest::newPatientThroughTheDetails()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    QVERIFY(!shot(ui, u"choice"_s).isEmpty());

    QVERIFY(ui.click(u"primaryPatientCreateTaskButton"_s));
    QTRY_COMPARE(ui.stack().topName(), u"addPrimaryPatientView"_s);
    QTRY_VERIFY(ui.item(u"patient_lname_textInput"_s));
    QVERIFY(!ui.item(u"nextButton"_s)->isEnabled());
    QVERIFY(!textOf(ui.item(u"patient_lname_textInputError"_s)).trimmed().isEmpty());
    shot(ui, u"details_empty"_s);

    QVERIFY(ui.typeInto(u"patient_lname_textInput"_s, u"Ярошенко-Квітка"_s));
    // Enter walks on to the next input.
    ui.key(Qt::Key_Return);
    QTRY_VERIFY(ui.item(u"patient_fname_textInput"_s)->hasActiveFocus());
    QVERIFY(!ui.item(u"nextButton"_s)->isEnabled());
    QVERIFY(ui.typeInto(u"patient_fname_textInput"_s, u"Мар'яна"_s));
    QTRY_VERIFY(ui.item(u"nextButton"_s)->isEnabled());
    QVERIFY(ui.typeInto(u"patient_phone_textInput"_s, u"+380671234567"_s));
    shot(ui, u"details_filled"_s);

    ui.key(Qt::Key_Return);
    QTRY_COMPARE(ui.stack().topName(), u"createPrimaryTaskView"_s);
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"createPrimaryTaskView");
    QCOMPARE(textOf(ui.item(u"patientNameLabel"_s)), u"Ярошенко-Квітка Мар'яна"_s);
    // The wheels stand at the slot's times, though the page was there before the presets.
    const int start = minutesOf(Task::selectedItem()->task_startTime());
    const int end = minutesOf(Task::selectedItem()->task_endTime());
    QTRY_COMPARE(wheelText(ui, u"startTaskTimeHours"_s), u"%1"_s.arg(start / 60, 2, 10, QLatin1Char('0')));
    QCOMPARE(wheelText(ui, u"startTaskTimeMinutes"_s), u"%1"_s.arg(start % 60, 2, 10, QLatin1Char('0')));
    QCOMPARE(wheelText(ui, u"endTaskTimeHours"_s), u"%1"_s.arg(end / 60, 2, 10, QLatin1Char('0')));
    QCOMPARE(wheelText(ui, u"endTaskTimeMinutes"_s), u"%1"_s.arg(end % 60, 2, 10, QLatin1Char('0')));
    shot(ui, u"primary_form"_s);

    // No default room: create puts the focus on the room list and sends nothing.
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"workRoomDropDownList"_s)->hasActiveFocus());
    QCOMPARE(m_relay.count("addTask"), m_addTasksBefore);

    QVERIFY(ui.click(u"workRoomDropDownList"_s));
    QTRY_VERIFY(shownRow(ui, u"workRoom0"_s));
    shot(ui, u"primary_rooms"_s);
    QVERIFY(clickRow(ui, u"workRoom0"_s));
    QTRY_COMPARE(ui.stack().top()->property("workRoomSelectedIndex").toInt(), 0);
    // Room 101 has two chairs: the doctor may choose; the first is taken unless he does.
    QTRY_VERIFY(ui.item(u"workplaceDropDownList"_s)->isVisible());
    QTRY_VERIFY(!shownRow(ui, u"workRoom0"_s));  // the room list has closed
    QVERIFY(ui.click(u"workplaceDropDownList"_s));
    QTRY_VERIFY(shownRow(ui, u"workplace1"_s));
    shot(ui, u"primary_workplaces"_s);
    QVERIFY(clickRow(ui, u"workplace1"_s));
    QTRY_COMPARE(ui.stack().top()->property("workplaceSelectedIndex").toInt(), 1);
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topName(), u"doctorsSheduleView"_s, kAnswerMs);
    QVERIFY(!PrimaryTask::task());
}

void BookingPagesTest::registeredPatientPickedFromTheList()
{
    Setting::setDefaultroomid(QVariant());
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    const QString fio = someRegisteredPatient();
    QVERIFY(!fio.isEmpty());

    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"createRegularTaskView");
    auto* form = qobject_cast<createRegularTaskView*>(ui.stack().top());
    QVERIFY(form);
    QQuickItem* background = ui.item(u"patientsComboBoxBackground"_s);
    QCOMPARE(background->property("color").value<QColor>(), QColor(0xFFFFFF));
    shot(ui, u"regular_open"_s);

    // The surname in capitals, as a doctor with caps lock on would type it.
    const QString surname = fio.left(fio.indexOf(u' '));
    QVERIFY(ui.typeInto(u"patientsComboBoxText"_s, surname.toUpper()));
    QCOMPARE(background->property("color").value<QColor>(), QColor(0xFCD4CF));
    QTRY_VERIFY_WITH_TIMEOUT(shownRow(ui, u"patientHit0"_s), kAnswerMs);
    shot(ui, u"regular_hits"_s);
    int row = -1;
    const QVariantList shown = form->patientsShownItems();
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].toMap().value(u"label"_s).toString() == fio)
            row = i;
    }
    QVERIFY(row >= 0);
    QVERIFY(clickRow(ui, u"patientHit%1"_s.arg(row)));
    QTRY_COMPARE(background->property("color").value<QColor>(), QColor(0xCFFCD0));
    QCOMPARE(textOf(ui.item(u"patientsComboBoxText"_s)), fio);
    QTRY_VERIFY(!shownRow(ui, u"patientHit0"_s));
    shot(ui, u"regular_chosen"_s);

    // No room yet: the form goes to its top and the room list takes the focus.
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"workRoomDropDownList"_s)->hasActiveFocus());
    QCOMPARE(ui.item(u"scroller"_s)->property("contentY").toReal(), 0.0);
    QVERIFY(ui.click(u"workRoomDropDownList"_s));
    QTRY_VERIFY(shownRow(ui, u"workRoom1"_s));
    QVERIFY(clickRow(ui, u"workRoom1"_s));
    QTRY_COMPARE(form->workRoomSelectedIndex(), 1);

    // The server is out of reach: the notice, the retry label, the focus on the button.
    m_relay.failWhen("addTask");
    const QString addLabel = textOf(ui.item(u"createtaskButton"_s));
    QVERIFY(ui.click(u"createtaskButton"_s));
    QQuickItem* notice = ui.item(u"serverMessanger"_s);
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    QCOMPARE(textOf(ui.item(u"messageLabel"_s)), u"ERROR"_s);
    QVERIFY(textOf(ui.item(u"createtaskButton"_s)) != addLabel);
    QTRY_VERIFY(ui.item(u"createtaskButton"_s)->hasActiveFocus());
    shot(ui, u"regular_error"_s);

    // Refused: the form says why, in the doctor's language, and offers no retry that cannot help.
    m_relay.clearRules();
    QVERIFY(bookElsewhere(ShowDate::date().date(), u"12:00"_s, u"12:45"_s, someRegisteredPatientId()));
    form->setStartTime(12, 0);
    form->setEndTime(12, 30);
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(ui.item(u"noticeLabel"_s)), FaultMeaning::text("faults.refused.conflict"),
                              kAnswerMs);
    QTRY_COMPARE(textOf(ui.item(u"createtaskButton"_s)), addLabel);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.item(u"serverMessanger"_s)->isVisible(), 5000);
    shot(ui, u"regular_refused"_s);

    form->setStartTime(9, 0);
    form->setEndTime(9, 30);
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topName(), u"doctorsSheduleView"_s, kAnswerMs);
}

void BookingPagesTest::errorNoticeFadesAndComesBack()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    QVERIFY(ui.click(u"primaryPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"addPrimaryPatientView");
    QVERIFY(ui.typeInto(u"patient_lname_textInput"_s, u"Коваль"_s));
    QVERIFY(ui.typeInto(u"patient_fname_textInput"_s, u"Іван"_s));
    QVERIFY(ui.click(u"nextButton"_s));
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"createPrimaryTaskView");
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());
    form->setWorkRoomSelectedIndex(0);
    m_relay.failWhen("addTask");

    QQuickItem* notice = ui.item(u"serverMessanger"_s);
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    // In the bottom-right corner of the window, 70 by 35, above the form.
    const QRectF box(notice->mapToScene(QPointF(0, 0)), QSizeF(notice->width(), notice->height()));
    QCOMPARE(box.size(), QSizeF(70, 35));
    QCOMPARE(box.right(), qreal(ui.window()->width()));
    QCOMPARE(box.bottom(), qreal(ui.window()->height()));
    QCOMPARE(notice->property("color").value<QColor>(), QColor(0xD56134));
    QCOMPARE(ui.item(u"messageLabel"_s)->property("color").value<QColor>(), QColor(0x7B0707));

    // It leaves by itself; the form stays as it was.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 5000);
    QVERIFY(!form->serverMessanger()->isShown());
    QCOMPARE(ui.stack().topName(), u"createPrimaryTaskView"_s);
    QVERIFY(PrimaryTask::task());

    // A second failure shows it again in the same place.
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    QCOMPARE(QRectF(notice->mapToScene(QPointF(0, 0)), QSizeF(notice->width(), notice->height())), box);

    // While the answer is out: the busy indicator, the form disabled, home still there.
    m_relay.clearRules();
    m_relay.holdWhen("addTask");
    QTRY_VERIFY(ui.item(u"createtaskButton"_s)->isEnabled());
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"busyIndicator"_s)->isVisible());
    QVERIFY(!ui.item(u"taskCreateGroup"_s)->isEnabled());
    QVERIFY(ui.item(u"homeButton"_s)->isEnabled());
    shot(ui, u"primary_busy"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_relay.heldCount(), 1, kAnswerMs);
    m_relay.release();
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topName(), u"doctorsSheduleView"_s, kAnswerMs);
}

void BookingPagesTest::offStepPresetShownAsIs()
{
    testsupport::QmlHarness ui;
    QVERIFY(ui.start());
    QVERIFY(signInAsDemo());
    chooseSlot(u"9:07"_s, u"9:52"_s);
    ui.stack().push(Screen::addtaskView);
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"addtaskView");
    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"createRegularTaskView");
    const auto wheelShows = [&](const QString& wheel) { return wheelText(ui, wheel); };
    QTRY_COMPARE(wheelShows(u"startTaskTimeHours"_s), u"09"_s);
    QCOMPARE(wheelShows(u"startTaskTimeMinutes"_s), u"07"_s);
    QCOMPARE(wheelShows(u"endTaskTimeHours"_s), u"09"_s);
    QCOMPARE(wheelShows(u"endTaskTimeMinutes"_s), u"52"_s);
    shot(ui, u"regular_offstep"_s);

    // Turning the minutes one row on, slowly and without a flick, reaches the controller.
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());
    QQuickItem* minutes = ui.item(u"startTaskTimeMinutes"_s);
    const QPointF from = minutes->mapToScene(QPointF(minutes->width() / 2, minutes->height() / 2));
    const qreal row = minutes->height() / 3;
    QTest::mousePress(ui.window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(ui.window(), (from - QPointF(0, row * step / 12)).toPoint(), 20);
    QTest::qWait(150);
    QTest::mouseRelease(ui.window(), Qt::LeftButton, Qt::NoModifier, (from - QPointF(0, row)).toPoint(), 20);
    QTRY_COMPARE(form->startMinutes(), 10);
    QCOMPARE(form->startHours(), 9);
    QTRY_COMPARE(wheelShows(u"startTaskTimeMinutes"_s), u"10"_s);
}

void BookingPagesTest::whyNothingWasSent()
{
    testsupport::QmlHarness ui;
    QVERIFY(ui.start());
    LoggedUser::setUser_id(u"11"_s);
    setClinicRooms();  // the third room has no workplace
    chooseSlot(u"10:00"_s, u"10:30"_s);
    auto prepared = OrvantaMobileDoctorService_Task::create();
    prepared->set_patient_lname(u"Коваль"_s);
    prepared->set_patient_fname(u"Олена"_s);
    PrimaryTask::set_task(prepared);
    ui.stack().push(Screen::createPrimaryTaskView);
    QTRY_VERIFY(ui.page() && ui.page()->objectName() == u"createPrimaryTaskView");
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());

    form->setWorkRoomSelectedIndex(2);
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"noticeLabel"_s)->isVisible());
    QCOMPARE(textOf(ui.item(u"noticeLabel"_s)), form->noticeText());
    shot(ui, u"primary_noWorkplace"_s);

    // Back here past the details screen's home: nothing is prepared any more.
    PrimaryTask::set_task({});
    form->setWorkRoomSelectedIndex(0);
    QVERIFY(ui.click(u"createtaskButton"_s));
    QTRY_COMPARE(textOf(ui.item(u"noticeLabel"_s)), form->noticeText());
    QVERIFY(ui.item(u"noticeLabel"_s)->isVisible());
    QCOMPARE(textOf(ui.item(u"patientNameLabel"_s)), QString());
    shot(ui, u"primary_noPreparedTask"_s);
    QCOMPARE(m_relay.count("addTask"), m_addTasksBefore);
}

QTEST_MAIN(BookingPagesTest)
#include "tst_booking_pages.moc"
