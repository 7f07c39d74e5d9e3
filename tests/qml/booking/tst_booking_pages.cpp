// The four booking pages in the real app window, with the real controllers and the demo server:
// typing and tapping through them, and a screenshot of every state, in Ukrainian and English.
#include "AppFixture.h"
#include "BookingServerSteps.h"
#include "BookingTestRooms.h"
#include "DemoServerProcess.h"
#include "GatewayRelay.h"
#include "QmlHarness.h"

#include "views/FaultMeaning.h"
#include "views/Localizer.h"

#include "LoggedUser.h"
#include "views/addtask/BookingForm.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/addtask/regular/createRegularTaskView.h"

#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace orvanta;
using namespace bookingtest;
using namespace Qt::StringLiterals;

// Each case builds its own QmlHarness, drives the window by object names and reads results from
// the shown items or from the page's controller. The demo server and the relay in front of it live
// as long as the class; the relay lets a case fail, hold or count addTask requests. init() puts
// the relay rules, the address and the locale back before every case and every data row, so a case
// may leave its own rules standing.
class BookingPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Qt Test pairs a slot with the one named the same plus _data and runs the case once per row.
    // The cases without such a partner run once, in uk_UA.
    void newPatientThroughTheDetails_data() { locales(); }
    void newPatientThroughTheDetails();
    void registeredPatientPickedFromTheList_data() { locales(); }
    void registeredPatientPickedFromTheList();
    void errorNoticeFadesAndComesBack();
    void offStepPresetShownAsIs();
    void whyNothingWasSent_data() { locales(); }
    void whyNothingWasSent();
    void dayAndQuickLengths_data() { locales(); }
    void dayAndQuickLengths();
    void choosingARoomMovesNothingBelowIt();
    void whatIsMissingSaidAtItsField_data() { locales(); }
    void whatIsMissingSaidAtItsField();
    void searchLeadsOnToANewPatient_data() { locales(); }
    void searchLeadsOnToANewPatient();
    void errorNoticeCoversNothingOnASmallPhone_data() { locales(); }
    void errorNoticeCoversNothingOnASmallPhone();
    void firstVisitPhoneCalledThroughTheLandline_data() { locales(); }
    void firstVisitPhoneCalledThroughTheLandline();
    void smallPhoneShowsEveryWordInside_data() { locales(); }
    void smallPhoneShowsEveryWordInside();

private:
    static void locales();
    // Signs in, shows the booking choice for a free slot and waits for its page.
    bool openChoice(testsupport::QmlHarness& ui);
    QString shot(testsupport::QmlHarness& ui, const QString& state);
    // A missing item reads as an empty text, so a comparison with a real text fails instead of
    // dereferencing null.
    static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    // A list's rows (and a popup's) are children of the list only as items, not as objects.
    static QQuickItem* shownRow(testsupport::QmlHarness& ui, const QString& objectName);
    static bool clickRow(testsupport::QmlHarness& ui, const QString& objectName);
    // The text on a time wheel's middle band: its current item, where the wheel really stands.
    static QString wheelText(testsupport::QmlHarness& ui, const QString& wheel);
    // A tap as the doctor makes it: the form is scrolled first until the control is on the screen.
    static bool tap(testsupport::QmlHarness& ui, const QString& objectName);
    // The size is the item's own, so scaling is not counted in; a missing item gives an empty
    // rectangle at the origin.
    static QRectF sceneRect(QQuickItem* item)
    {
        return item ? QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height())) : QRectF();
    }
    // Every shown part of the item that lies outside it (a label cut off, an arrow pushed past the edge).
    static QStringList outside(QQuickItem* item);
    // From the booking choice through the details (names typed, phone as given) to the new-patient form.
    bool openPrimaryForm(testsupport::QmlHarness& ui, const QString& phone = QString());

    testsupport::DemoServerProcess m_server;
    // Stands between the app and m_server: init() gives the app the relay's address, not the
    // server's.
    testsupport::GatewayRelay m_relay;
    QString m_locale;
    int m_addTasksBefore = 0;  // the relay counts the requests of earlier cases too
};

// The row names carry the locale: init() takes it from the current data tag, so a new row needs a
// tag that is itself a locale name.
void BookingPagesTest::locales()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("uk_UA") << u"uk_UA"_s;
    QTest::newRow("ru_RU") << u"ru_RU"_s;
    QTest::newRow("en_US") << u"en_US"_s;
}

// Runs once, before the first case. The server has to be up before the relay can be told its port,
// and a failed check here makes Qt Test skip all the cases.
void BookingPagesTest::initTestCase()
{
    testsupport::useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    QVERIFY(m_relay.listen(m_server.port()));
}

// Qt Test calls this before every case and again for every data row, before the case builds its
// harness.
void BookingPagesTest::init()
{
    testsupport::resetAll();
    testsupport::pointAt(m_relay.serverIp());
    m_relay.clearRules();
    // The relay's count is never put back to zero here, so a case compares with this baseline: if
    // earlier cases sent 3, a count still at 3 proves that this one sent nothing.
    m_addTasksBefore = m_relay.count("addTask");
    m_locale = u"uk_UA"_s;
    // The tag is null in a case without data rows, which then keeps uk_UA.
    if (QTest::currentDataTag() && *QTest::currentDataTag())
        m_locale = QString::fromLatin1(QTest::currentDataTag());
    Setting::writeStore(u"locale"_s, m_locale);
}

// The steps run in this order and the first failure ends them, so the page is pushed only with a
// signed-in user and a chosen slot. It answers with a bool because QVERIFY returns without a value
// and cannot stand in a function that has one; callers wrap the call in QVERIFY.
bool BookingPagesTest::openChoice(testsupport::QmlHarness& ui)
{
    if (!ui.start() || !signInAsDemo() || !chooseFreeSlot())
        return false;
    ui.stack().push(Screen::addtaskView);
    return ui.waitShown(Screen::addtaskView);
}

// Walks the window's item tree breadth first from its content item and returns the first match.
// isVisible() already takes hidden ancestors into account, while opacity is the item's own. Null
// means no such row is shown now, which the cases also use to tell that a list has closed.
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

// Clicks the row's middle, in the row's own coordinates. It does not wait, so callers first wait
// for shownRow() to find the row.
bool BookingPagesTest::clickRow(testsupport::QmlHarness& ui, const QString& objectName)
{
    QQuickItem* row = shownRow(ui, objectName);
    return row && ui.clickAt(row, QPointF(row->width() / 2, row->height() / 2));
}

// The current item alone is not enough: its middle must lie within 2 pixels of the wheel's middle.
// In a wheel 120 high the band's middle is 60, so an item centred at 59 gives its text and one at
// 63 gives "off the band". A missing wheel or current item gives an empty string. While a wheel
// may still be turning, call it through QTRY_COMPARE.
QString BookingPagesTest::wheelText(testsupport::QmlHarness& ui, const QString& wheel)
{
    QQuickItem* w = ui.item(wheel);
    auto* current = w ? w->property("currentItem").value<QQuickItem*>() : nullptr;
    if (!current)
        return {};
    const qreal middle = current->mapToItem(w, QPointF(0, current->height() / 2)).y();
    return qAbs(middle - w->height() / 2) < 2 ? current->property("text").toString() : u"off the band"_s;
}

// Scrolls by setting contentY directly and only as far as needed; a control already in view leaves
// it alone. On a page without a scroller this is a plain click.
bool BookingPagesTest::tap(testsupport::QmlHarness& ui, const QString& objectName)
{
    QQuickItem* target = ui.item(objectName);
    QQuickItem* scroller = ui.item(u"scroller"_s);
    if (target && scroller) {
        // Measured against the scroller's frame, so the present scroll position is already in it.
        // With a scroller 500 high at contentY 100, a control from 520 to 568 moves contentY to
        // 168 and ends at the lower edge; one starting at -30 moves it to 70.
        const qreal top = target->mapToItem(scroller, QPointF(0, 0)).y();
        const qreal bottom = top + target->height();
        const qreal y = scroller->property("contentY").toReal();
        if (bottom > scroller->height())
            scroller->setProperty("contentY", y + bottom - scroller->height());
        else if (top < 0)
            scroller->setProperty("contentY", y + top);
        // Gives the window time to take over the new position before the click is aimed.
        QTest::qWait(50);
    }
    return ui.click(objectName);
}

// The state "choice" in Ukrainian becomes "booking/choice_uk_UA"; the locale at the end keeps the
// data rows from sharing a name.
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
    QTRY_COMPARE(ui.stack().topScreenOrStart(), Screen::addPrimaryPatientView);
    QTRY_VERIFY(ui.item(u"patient_lname_textInput"_s));
    // Next waits for both names: it is still disabled after the surname and comes alive with the
    // first name, before a phone is typed, so the phone is optional.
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

    // Enter in the phone input, with both names in, opens the booking form without a tap on Next.
    ui.key(Qt::Key_Return);
    QTRY_COMPARE(ui.stack().topScreenOrStart(), Screen::createPrimaryTaskView);
    QTRY_VERIFY(ui.shows(Screen::createPrimaryTaskView));
    QCOMPARE(textOf(ui.item(u"patientNameLabel"_s)), u"Ярошенко-Квітка Мар'яна"_s);
    // The wheels stand at the slot's times, though the page was there before the presets.
    const int start = minutesOf(Task::selectedItem()->task_startTime());
    const int end = minutesOf(Task::selectedItem()->task_endTime());
    // Waited for, since the wheel takes its place after the page is shown; the other three are
    // then read at once.
    QTRY_COMPARE(wheelText(ui, u"startTaskTimeHours"_s), u"%1"_s.arg(start / 60, 2, 10, QLatin1Char('0')));
    QCOMPARE(wheelText(ui, u"startTaskTimeMinutes"_s), u"%1"_s.arg(start % 60, 2, 10, QLatin1Char('0')));
    QCOMPARE(wheelText(ui, u"endTaskTimeHours"_s), u"%1"_s.arg(end / 60, 2, 10, QLatin1Char('0')));
    QCOMPARE(wheelText(ui, u"endTaskTimeMinutes"_s), u"%1"_s.arg(end % 60, 2, 10, QLatin1Char('0')));
    shot(ui, u"primary_form"_s);

    // No default room: create puts the focus on the room list and sends nothing.
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"workRoomDropDownList"_s)->hasActiveFocus());
    // Counted after the focus has arrived, when the tap has already been dealt with; counted
    // earlier, a request still on its way could be missed.
    QCOMPARE(m_relay.count("addTask"), m_addTasksBefore);

    QVERIFY(ui.click(u"workRoomDropDownList"_s));
    QTRY_VERIFY(shownRow(ui, u"workRoom0"_s));
    shot(ui, u"primary_rooms"_s);
    QVERIFY(clickRow(ui, u"workRoom0"_s));
    QTRY_COMPARE(ui.stack().top()->property("workRoomSelectedIndex").toInt(), 0);
    // Room 101 has two chairs: the doctor may choose; the first is taken unless he does.
    QTRY_VERIFY(ui.item(u"workplaceDropDownList"_s)->isVisible());
    // The workplace list is opened after the room list is gone, so that the click does not land on
    // a popup still closing.
    QTRY_VERIFY(!shownRow(ui, u"workRoom0"_s));  // the room list has closed
    QVERIFY(ui.click(u"workplaceDropDownList"_s));
    QTRY_VERIFY(shownRow(ui, u"workplace1"_s));
    shot(ui, u"primary_workplaces"_s);
    QVERIFY(clickRow(ui, u"workplace1"_s));
    // The second chair is taken on purpose: index 0 would also stand there if the tap had done
    // nothing.
    QTRY_COMPARE(ui.stack().top()->property("workplaceSelectedIndex").toInt(), 1);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
    // Once booked, the prepared patient is dropped, so the next first visit does not begin with
    // this one.
    QVERIFY(!PrimaryTask::task());
}

void BookingPagesTest::registeredPatientPickedFromTheList()
{
    // Cleared before the window opens, so that the form comes up without a room and the first
    // create has to stop at the room list.
    Setting::setDefaultroomid(QVariant());
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    const QString fio = someRegisteredPatient();
    QVERIFY(!fio.isEmpty());

    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::createRegularTaskView));
    auto* form = qobject_cast<createRegularTaskView*>(ui.stack().top());
    QVERIFY(form);
    // The box's colour tells the state of the search: neutral while empty, reddish with text but
    // no patient chosen, green once a hit is picked. Each is checked below, in the dark or the
    // light variant the app runs with.
    QQuickItem* background = ui.item(u"patientsComboBoxBackground"_s);
    // The form's colour as the look draws it: darkened in the dark look, the open box a field like
    // the others.
    const bool dark = ui.app().darkTheme();
    QCOMPARE(background->property("color").value<QColor>(), dark ? QColor(0x1C2628) : QColor(0xFFFFFF));
    shot(ui, u"regular_open"_s);

    // The surname in capitals, as a doctor with caps lock on would type it.
    const QString surname = fio.left(fio.indexOf(u' '));
    QVERIFY(ui.typeInto(u"patientsComboBoxText"_s, surname.toUpper()));
    // Read straight after typing, without waiting for hits: typed text alone chooses nobody.
    QCOMPARE(background->property("color").value<QColor>(), dark ? QColor(0x4A2522) : QColor(0xFCD4CF));
    QTRY_VERIFY_WITH_TIMEOUT(shownRow(ui, u"patientHit0"_s), kAnswerMs);
    shot(ui, u"regular_hits"_s);
    // Several patients may share the surname, so the hit is looked up by its full name. Its index
    // in patientsShownItems() is the number in the row's object name: index 2 is tapped as
    // patientHit2. The -1 stays if the name is not among the hits, and the check after the loop
    // fails.
    int row = -1;
    const QVariantList shown = form->patientsShownItems();
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].toMap().value(u"label"_s).toString() == fio)
            row = i;
    }
    QVERIFY(row >= 0);
    QVERIFY(clickRow(ui, u"patientHit%1"_s.arg(row)));
    QTRY_COMPARE(background->property("color").value<QColor>(), dark ? QColor(0x1E4424) : QColor(0xCFFCD0));
    QCOMPARE(textOf(ui.item(u"patientsComboBoxText"_s)), fio);
    QTRY_VERIFY(!shownRow(ui, u"patientHit0"_s));
    shot(ui, u"regular_chosen"_s);

    // No room yet: the form goes to its top and the room list takes the focus.
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"workRoomDropDownList"_s)->hasActiveFocus());
    QCOMPARE(ui.item(u"scroller"_s)->property("contentY").toReal(), 0.0);
    QVERIFY(ui.click(u"workRoomDropDownList"_s));
    QTRY_VERIFY(shownRow(ui, u"workRoom1"_s));
    QVERIFY(clickRow(ui, u"workRoom1"_s));
    QTRY_COMPARE(form->workRoomSelectedIndex(), 1);

    // The server is out of reach: the notice, the retry label, the focus on the button.
    m_relay.failWhen("addTask");
    // Kept from before the failure: the button must show another label after it, and this one
    // again once the server has refused.
    const QString addLabel = textOf(ui.item(u"createtaskButton"_s));
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QQuickItem* notice = ui.item(u"serverMessanger"_s);
    // Full opacity means that the notice has finished fading in, so the screenshot below shows it
    // whole.
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    QCOMPARE(textOf(ui.item(u"messageLabel"_s)), u"ERROR"_s);
    QVERIFY(textOf(ui.item(u"createtaskButton"_s)) != addLabel);
    QTRY_VERIFY(ui.item(u"createtaskButton"_s)->hasActiveFocus());
    shot(ui, u"regular_error"_s);

    // Refused: the form says why, in the doctor's language, and offers no retry that cannot help.
    m_relay.clearRules();
    // Takes 12:00 to 12:45 on the shown day from outside the form, which then asks for 12:00 to
    // 12:30, inside that time. The relay's rule is cleared first, so that the form's request gets
    // through to the server and is refused there.
    QVERIFY(bookElsewhere(ShowDate::date().date(), u"12:00"_s, u"12:45"_s, someRegisteredPatientId()));
    form->setStartTime(12, 0);
    form->setEndTime(12, 30);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    // The expected words come from the same lookup in the app's current language, so the check
    // holds in every row.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(ui.item(u"noticeLabel"_s)), FaultMeaning::text("faults.refused.conflict"),
                              kAnswerMs);
    QTRY_COMPARE(textOf(ui.item(u"createtaskButton"_s)), addLabel);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.item(u"serverMessanger"_s)->isVisible(), 5000);
    shot(ui, u"regular_refused"_s);

    // Clear of the 12:00 to 12:45 booking, so the same form, after a failure and a refusal, can
    // still book.
    form->setStartTime(9, 0);
    form->setEndTime(9, 30);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
}

// Follows the notice through one form: failure, fading out, second failure, then a held request
// that goes through in the end.
void BookingPagesTest::errorNoticeFadesAndComesBack()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    QVERIFY(ui.click(u"primaryPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::addPrimaryPatientView));
    QVERIFY(ui.typeInto(u"patient_lname_textInput"_s, u"Коваль"_s));
    QVERIFY(ui.typeInto(u"patient_fname_textInput"_s, u"Іван"_s));
    QVERIFY(ui.click(u"nextButton"_s));
    QTRY_VERIFY(ui.shows(Screen::createPrimaryTaskView));
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());
    // Set on the controller, since the room list is not what this case is about; without a room,
    // create would send nothing and no notice would come.
    form->setWorkRoomSelectedIndex(0);
    m_relay.failWhen("addTask");

    QQuickItem* notice = ui.item(u"serverMessanger"_s);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    // In the bottom-right corner of the window, 70 by 35, above the form.
    const QRectF box(notice->mapToScene(QPointF(0, 0)), QSizeF(notice->width(), notice->height()));
    QCOMPARE(box.size(), QSizeF(70, 35));
    // QRectF takes right as x plus width and bottom as y plus height, so both equal the window's
    // size exactly: in a window 400 wide the notice spans 330 to 400.
    QCOMPARE(box.right(), qreal(ui.window()->width()));
    QCOMPARE(box.bottom(), qreal(ui.window()->height()));
    QCOMPARE(notice->property("color").value<QColor>(), QColor(0xD56134));
    QCOMPARE(ui.item(u"messageLabel"_s)->property("color").value<QColor>(), QColor(0x7B0707));

    // It leaves by itself; the form stays as it was.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 5000);
    // The controller's flag must go down too, not just the item on the screen.
    QVERIFY(!form->serverMessanger()->isShown());
    QCOMPARE(ui.stack().topScreenOrStart(), Screen::createPrimaryTaskView);
    // The prepared patient outlives a failed request; without it the next tap would have nothing
    // to send.
    QVERIFY(PrimaryTask::task());

    // A second failure shows it again in the same place.
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    QCOMPARE(QRectF(notice->mapToScene(QPointF(0, 0)), QSizeF(notice->width(), notice->height())), box);

    // While the answer is out: the busy indicator, the form disabled, home still there.
    m_relay.clearRules();
    // A held request stays unanswered until release(), so the busy state lasts as long as the
    // checks need.
    m_relay.holdWhen("addTask");
    // The button has to be enabled again after the last failure, or the tap would be lost.
    QTRY_VERIFY(ui.item(u"createtaskButton"_s)->isEnabled());
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"busyIndicator"_s)->isVisible());
    QVERIFY(!ui.item(u"taskCreateGroup"_s)->isEnabled());
    QVERIFY(ui.item(u"homeButton"_s)->isEnabled());
    shot(ui, u"primary_busy"_s);
    // The busy look may come before the request reaches the relay, so release() waits until one is
    // held.
    QTRY_COMPARE_WITH_TIMEOUT(m_relay.heldCount(), 1, kAnswerMs);
    m_relay.release();
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);
}

void BookingPagesTest::offStepPresetShownAsIs()
{
    testsupport::QmlHarness ui;
    QVERIFY(ui.start());
    QVERIFY(signInAsDemo());
    // Neither minute is a multiple of five, and the wheels must show both as they are, not rounded
    // to a row nearby.
    chooseSlot(u"9:07"_s, u"9:52"_s);
    ui.stack().push(Screen::addtaskView);
    QTRY_VERIFY(ui.shows(Screen::addtaskView));
    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::createRegularTaskView));
    const auto wheelShows = [&](const QString& wheel) { return wheelText(ui, wheel); };
    QTRY_COMPARE(wheelShows(u"startTaskTimeHours"_s), u"09"_s);
    QCOMPARE(wheelShows(u"startTaskTimeMinutes"_s), u"07"_s);
    QCOMPARE(wheelShows(u"endTaskTimeHours"_s), u"09"_s);
    QCOMPARE(wheelShows(u"endTaskTimeMinutes"_s), u"52"_s);
    shot(ui, u"regular_offstep"_s);

    // Turning the minutes one row on, slowly and without a flick, reaches the controller.
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());
    // The wheel shows three rows, so a third of its height is one row. The press starts at its
    // middle, and dragging upwards brings the next row onto the band.
    QQuickItem* minutes = ui.item(u"startTaskTimeMinutes"_s);
    const QPointF from = minutes->mapToScene(QPointF(minutes->width() / 2, minutes->height() / 2));
    const qreal row = minutes->height() / 3;
    QTest::mousePress(ui.window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // Twelve small moves of a twelfth of a row, 20 ms apart: with rows 40 high, the third move
    // stands 10 pixels above the start.
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(ui.window(), (from - QPointF(0, row * step / 12)).toPoint(), 20);
    // Holding still before letting go takes the speed out of the drag; otherwise the release could
    // count as a flick and carry the wheel past the next row.
    QTest::qWait(150);
    QTest::mouseRelease(ui.window(), Qt::LeftButton, Qt::NoModifier, (from - QPointF(0, row)).toPoint(), 20);
    // The row after 07 is 10. The hour stays at 9, so turning one wheel leaves the other alone.
    QTRY_COMPARE(form->startMinutes(), 10);
    QCOMPARE(form->startHours(), 9);
    QTRY_COMPARE(wheelShows(u"startTaskTimeMinutes"_s), u"10"_s);
}

// Needs no sign-in: the user, the rooms, the slot and the prepared patient are set by hand, and
// the form is pushed directly. Both attempts must end in a notice and send nothing.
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
    // Set before the page is pushed, so that the form finds its patient when it opens.
    PrimaryTask::set_task(prepared);
    ui.stack().push(Screen::createPrimaryTaskView);
    QTRY_VERIFY(ui.shows(Screen::createPrimaryTaskView));
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());

    form->setWorkRoomSelectedIndex(2);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"noticeLabel"_s)->isVisible());
    // Compared with the controller's own text rather than fixed words, so it holds in every
    // language.
    QCOMPARE(textOf(ui.item(u"noticeLabel"_s)), form->noticeText());
    shot(ui, u"primary_noWorkplace"_s);

    // Back here past the details screen's home: nothing is prepared any more.
    PrimaryTask::set_task({});
    // Another room than the one without a workplace, so that the lost patient is what stops this
    // attempt.
    form->setWorkRoomSelectedIndex(0);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_COMPARE(textOf(ui.item(u"noticeLabel"_s)), form->noticeText());
    QVERIFY(ui.item(u"noticeLabel"_s)->isVisible());
    QCOMPARE(textOf(ui.item(u"patientNameLabel"_s)), QString());
    shot(ui, u"primary_noPreparedTask"_s);
    // Covers both taps on create above.
    QCOMPARE(m_relay.count("addTask"), m_addTasksBefore);
}

// Starts from the booking choice, so openChoice() comes first. It stops at the first step that
// fails and returns false. An empty phone leaves that input untouched. The surname typed here is
// the one firstVisitPhoneCalledThroughTheLandline() looks for in the schedule.
bool BookingPagesTest::openPrimaryForm(testsupport::QmlHarness& ui, const QString& phone)
{
    if (!ui.click(u"primaryPatientCreateTaskButton"_s) || !ui.waitShown(Screen::addPrimaryPatientView, 3000))
        return false;
    if (!ui.typeInto(u"patient_lname_textInput"_s, u"Коваль"_s) || !ui.typeInto(u"patient_fname_textInput"_s, u"Іван"_s))
        return false;
    if (!phone.isEmpty() && !ui.typeInto(u"patient_phone_textInput"_s, phone))
        return false;
    return ui.click(u"nextButton"_s) && ui.waitShown(Screen::createPrimaryTaskView, 3000);
}

void BookingPagesTest::dayAndQuickLengths()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::createRegularTaskView));
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());
    const QDate day = ShowDate::date().date();
    // The label begins with the date and names the weekday in the row's language; case is ignored,
    // since the label may capitalise it differently from QLocale.
    QTRY_VERIFY(textOf(ui.item(u"dayLabel"_s)).startsWith(day.toString(u"dd.MM.yyyy"_s)));
    QVERIFY(textOf(ui.item(u"dayLabel"_s)).contains(QLocale(m_locale).dayName(day.dayOfWeek()), Qt::CaseInsensitive));

    // The slot's start stays; 30 minutes set the end, and the wheel shows it.
    const int start = minutesOf(Task::selectedItem()->task_startTime());
    const int slotEnd = minutesOf(Task::selectedItem()->task_endTime());
    QVERIFY(ui.click(u"quickLength30"_s));
    // For a slot from 10:00 this is 10:30. It needs a slot of at least 30 minutes, as a length is
    // cut at the slot's end.
    QTRY_COMPARE(form->endHours() * 60 + form->endMinutes(), start + 30);
    QTRY_COMPARE(wheelText(ui, u"endTaskTimeMinutes"_s), u"%1"_s.arg((start + 30) % 60, 2, 10, QLatin1Char('0')));
    QVERIFY(ui.item(u"quickLength30"_s)->property("checked").toBool());
    QVERIFY(!ui.item(u"quickLength15"_s)->property("checked").toBool());
    // Every length button is a whole touch target and fits the form's width.
    for (int length : BookingForm::quickLengthMinutes()) {
        QQuickItem* b = ui.item(u"quickLength%1"_s.arg(length));
        QVERIFY(b && b->height() >= 48);
        QVERIFY(sceneRect(b).right() <= ui.window()->width());
        // The label's natural width has to leave at least 4 pixels free: on a button 60 wide the
        // text may need 56.
        QVERIFY(b->property("implicitContentWidth").toReal() <= b->width() - 4);
    }
    shot(ui, u"regular_quickLength"_s);
    // Near the slot's end a length stops there.
    form->setStartTime((slotEnd - 20) / 60, (slotEnd - 20) % 60);
    // With a slot ending at 11:00 the start is now 10:40; 90 minutes would reach 12:10, but the
    // end stays at 11:00.
    QVERIFY(ui.click(u"quickLength90"_s));
    QTRY_COMPARE(form->endHours() * 60 + form->endMinutes(), slotEnd);
}

void BookingPagesTest::choosingARoomMovesNothingBelowIt()
{
    Setting::setDefaultroomid(QVariant());
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    QVERIFY(openPrimaryForm(ui));
    // Measured before any room is chosen, so the first choice is held to it as well as the later
    // changes.
    const qreal before = sceneRect(ui.item(u"startTaskTime"_s)).top();
    // Room 101 has two chairs, room 102 one: the workplace field is there already for both.
    for (int room : {0, 1, 0}) {
        QVERIFY(ui.click(u"workRoomDropDownList"_s));
        QTRY_VERIFY(shownRow(ui, u"workRoom%1"_s.arg(room)));
        QVERIFY(clickRow(ui, u"workRoom%1"_s.arg(room)));
        QTRY_COMPARE(ui.stack().top()->property("workRoomSelectedIndex").toInt(), room);
        // The list must be closed before positions are measured and before the next turn clicks
        // the field again.
        QTRY_VERIFY(!shownRow(ui, u"workRoom%1"_s.arg(room)));
        QCOMPARE(sceneRect(ui.item(u"startTaskTime"_s)).top(), before);
        // With a single chair there is nothing to choose: the field keeps its place but is
        // disabled. The order 0, 1, 0 checks the change in both directions.
        QCOMPARE(ui.item(u"workplaceDropDownList"_s)->isEnabled(), room == 0);
    }
    shot(ui, u"primary_roomChosen"_s);
}

void BookingPagesTest::whatIsMissingSaidAtItsField()
{
    Setting::setDefaultroomid(QVariant());
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));

    // The details: Next with the first name missing goes to it, where its message stands.
    QVERIFY(ui.click(u"primaryPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::addPrimaryPatientView));
    QVERIFY(ui.typeInto(u"patient_lname_textInput"_s, u"Коваль"_s));
    QVERIFY(ui.typeInto(u"patient_phone_textInput"_s, u"0671234567"_s));
    QVERIFY(!ui.item(u"nextButton"_s)->isEnabled());
    // Next itself is disabled here; the tap goes to the separate item nextButtonRefused, which
    // leads to the empty input.
    QVERIFY(ui.click(u"nextButtonRefused"_s));
    QTRY_VERIFY(ui.item(u"patient_fname_textInput"_s)->hasActiveFocus());
    QVERIFY(!textOf(ui.item(u"patient_fname_textInputError"_s)).trimmed().isEmpty());
    QCOMPARE(ui.stack().topScreenOrStart(), Screen::addPrimaryPatientView);
    shot(ui, u"details_nameMissing"_s);

    // The registered-patient form: no patient, then no room, each said at its own field.
    ui.stack().push(Screen::createRegularTaskView);
    QTRY_VERIFY(ui.shows(Screen::createRegularTaskView));
    auto* form = qobject_cast<createRegularTaskView*>(ui.stack().top());
    // Patient and room are both missing, and the patient comes first: the focus goes to the search
    // box.
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"patientsComboBoxText"_s)->hasActiveFocus());
    QTRY_VERIFY(ui.item(u"patientHintLabel"_s)->isVisible());
    QCOMPARE(textOf(ui.item(u"patientHintLabel"_s)), form->patientHintText());
    QCOMPARE(ui.item(u"scroller"_s)->property("contentY").toReal(), 0.0);
    shot(ui, u"regular_patientMissing"_s);

    const QString fio = someRegisteredPatient();
    // Whichever patient comes first with this surname will do, as the case needs just some chosen
    // patient.
    QVERIFY(ui.typeInto(u"patientsComboBoxText"_s, fio.left(fio.indexOf(u' '))));
    QTRY_VERIFY_WITH_TIMEOUT(shownRow(ui, u"patientHit0"_s), kAnswerMs);
    QVERIFY(clickRow(ui, u"patientHit0"_s));
    QTRY_VERIFY(!ui.item(u"patientHintLabel"_s)->isVisible());
    QTest::qWait(100);  // the layout takes the hidden hint out
    // Caption and position are read before the tap: the message has to take the caption's place
    // without moving the room list.
    const QString caption = textOf(ui.item(u"roomCaption"_s));
    const qreal roomTop = sceneRect(ui.item(u"workRoomDropDownList"_s)).top();
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_VERIFY(ui.item(u"workRoomDropDownList"_s)->hasActiveFocus());
    QTRY_COMPARE(textOf(ui.item(u"roomCaption"_s)), form->roomMissingText());
    // Makes sure that the message was not standing there from the start, which would let the check
    // above pass for nothing.
    QVERIFY(caption != form->roomMissingText());
    QCOMPARE(sceneRect(ui.item(u"workRoomDropDownList"_s)).top(), roomTop);
    shot(ui, u"regular_roomMissing"_s);
    QCOMPARE(m_relay.count("addTask"), m_addTasksBefore);
}

void BookingPagesTest::searchLeadsOnToANewPatient()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::createRegularTaskView));
    auto* form = qobject_cast<createRegularTaskView*>(ui.stack().top());

    // Two letters are too few for a search; the hint says so, and a new patient is offered
    // already.
    QVERIFY(ui.typeInto(u"patientsComboBoxText"_s, u"Шв"_s));
    QTRY_VERIFY(ui.item(u"patientHintLabel"_s)->isVisible());
    QCOMPARE(textOf(ui.item(u"patientHintLabel"_s)), form->patientHintText());
    QVERIFY(ui.item(u"newPatientOfferButton"_s)->isVisible());
    shot(ui, u"regular_tooShort"_s);

    // A name nobody at the clinic has.
    QVERIFY(ui.typeInto(u"patientsComboBoxText"_s, u"Шварценберг-Ґудзь Яромира"_s));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(ui.item(u"patientHintLabel"_s)),
                              Localizer::text("addtaskView", "createRegularTaskView.search.nothingFound"), kAnswerMs);
    QQuickItem* offer = ui.item(u"newPatientOfferButton"_s);
    // The button must be at least 48 high, a whole touch target, and carry the typed name.
    QVERIFY(offer->isVisible() && offer->height() >= 48);
    QVERIFY(textOf(offer).contains(u"Шварценберг-Ґудзь Яромира"_s));
    shot(ui, u"regular_nothingFound"_s);

    QVERIFY(ui.click(u"newPatientOfferButton"_s));
    QTRY_VERIFY(ui.shows(Screen::addPrimaryPatientView));
    // The typed name is divided at the space: the hyphenated surname stays in one piece and the
    // rest becomes the first name. With both filled, Next is enabled without more typing.
    QTRY_COMPARE(textOf(ui.item(u"patient_lname_textInput"_s)), u"Шварценберг-Ґудзь"_s);
    QCOMPARE(textOf(ui.item(u"patient_fname_textInput"_s)), u"Яромира"_s);
    QTRY_VERIFY(ui.item(u"nextButton"_s)->isEnabled());
    shot(ui, u"details_fromSearch"_s);
}

void BookingPagesTest::errorNoticeCoversNothingOnASmallPhone()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    // Resized once the choice is shown, so the pages that follow open at the small size.
    ui.window()->resize(360, 640);
    QVERIFY(openPrimaryForm(ui));
    auto* form = qobject_cast<BookingForm*>(ui.stack().top());
    form->setWorkRoomSelectedIndex(0);
    m_relay.failWhen("addTask");
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QQuickItem* notice = ui.item(u"serverMessanger"_s);
    QTRY_COMPARE_WITH_TIMEOUT(notice->opacity(), 1.0, kAnswerMs);
    // The answer has been dealt with: no longer busy, and the controller has a reason to show. The
    // line itself may still have to be laid out.
    QTRY_VERIFY_WITH_TIMEOUT(!form->busyIndicatorVisible() && !form->noticeText().isEmpty(), kAnswerMs);
    QCOMPARE(textOf(ui.item(u"messageLabel"_s)), u"ERROR"_s);
    // The badge as it always stands, 70 by 35 in the corner; the retry and the line that says why on
    // the screen and out from under it, once the form has laid the new line out and scrolled to it
    // (on a busy machine some frames after the answer).
    const QRectF screen(0, 0, 360, 640);
    QQuickItem* scroller = ui.item(u"scroller"_s);
    QVERIFY(scroller);
    // Measures everything afresh on each call and names what is wrong, so that a timeout reports
    // which item stood where it should not.
    const auto misplaced = [&] {
        QStringList wrong;
        const QRectF badge = sceneRect(notice);
        if (badge.size() != QSizeF(70, 35) || badge.bottomRight() != QPointF(360, 640))
            wrong << u"the badge"_s;
        for (const QString& name : {u"createtaskButton"_s, u"noticeLabel"_s}) {
            const QRectF r = sceneRect(ui.item(name));
            // The whole item must be on the screen, not just a part of it. Touching the badge's
            // edge is allowed, as QRectF::intersects() wants a real overlap.
            if (!screen.contains(r))
                wrong << name + u" off the screen"_s;
            if (r.intersects(badge))
                wrong << name + u" under the badge"_s;
        }
        return wrong;
    };
    // Layouts are worked out in the window's polish step, so positions count only when none is
    // scheduled and the scroller is at rest.
    const auto settled = [&] {
        return !QQuickTest::qIsPolishScheduled(ui.window()) && !scroller->property("moving").toBool();
    };
    // Both are asked in one condition, so a good position seen halfway through a layout does not
    // count.
    QTRY_VERIFY2_WITH_TIMEOUT(settled() && misplaced().isEmpty(), qPrintable(misplaced().join(u", "_s)), kAnswerMs);
    shot(ui, u"primary_error_360"_s);
}

void BookingPagesTest::firstVisitPhoneCalledThroughTheLandline()
{
    Setting::setDefaultroomid(QVariant());
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    // Kept now, because the selected item is replaced by the booked entry further down while the
    // slot's start is still needed to find that entry.
    const auto slot = Task::selectedItem();
    QVERIFY(openPrimaryForm(ui, u"+380671234567"_s));
    // The room with a single chair, so no workplace has to be chosen.
    qobject_cast<BookingForm*>(ui.stack().top())->setWorkRoomSelectedIndex(1);
    QVERIFY(tap(ui, u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(ui.stack().topScreenOrStart(), Screen::doctorsSheduleView, kAnswerMs);

    // The number typed as the phone is the entry's phone: the record sends no other.
    OrvantaMobileDoctorService_TaskPatientPtr booked;
    for (const auto& e : scheduleOfShownDay()) {
        // The surname is not enough, since other cases type the same one; the start time ties the
        // entry to this slot.
        if (e->is_plus_object() == 1 && e->patient_lname().toString() == u"Коваль"
            && minutesOf(e->task_startTime()) == minutesOf(slot->task_startTime()))
            booked = e;
    }
    QVERIFY(booked);
    QCOMPARE(booked->patient_phone().toString(), u"+380671234567"_s);
    // Selected before the push, so that the details page opens on the booked entry.
    Task::set_selectedItem(booked);
    ui.stack().push(Screen::detailedSheduleView);
    QTRY_VERIFY(ui.shows(Screen::detailedSheduleView));
    // The call button keeps its rule (a mobile only) and sends the doctor to the phone's link.
    QQuickItem* call = ui.item(u"callButton"_s);
    QTRY_VERIFY(call && call->isVisible());
    // The button is shown but disabled, and its label points to the landline; the underlined
    // number is the link to use instead.
    QVERIFY(!call->isEnabled());
    QCOMPARE(textOf(call), Localizer::text("detailedSheduleView", "detailedSheduleView.callButton.label.landline"));
    QVERIFY(ui.item(u"phoneLabel"_s)->property("font").value<QFont>().underline());
    shot(ui, u"detail_firstVisitPhone"_s);
}

// Returns one line for each fault, with class, text, place in the scene and size, so an empty list
// means that all is inside. It goes down through all shown descendants, not just the direct
// children.
QStringList BookingPagesTest::outside(QQuickItem* item)
{
    QStringList out;
    // Half a pixel of slack on each side for rounding: in an item ending at 100, a part reaching
    // 100.4 passes and one reaching 101 is listed.
    const QRectF bounds = sceneRect(item).adjusted(-0.5, -0.5, 0.5, 0.5);
    QList<QQuickItem*> todo = item->childItems();
    while (!todo.isEmpty()) {
        QQuickItem* i = todo.takeFirst();
        // Skips the item with everything beneath it, as nothing in there can be seen.
        if (!i->isVisible() || i->opacity() == 0)
            continue;
        // Items without an area are not measured, but their children are still looked at below,
        // since they may draw outside a parent of no size.
        if (i->width() > 0 && i->height() > 0 && !bounds.contains(sceneRect(i)))
            out << u"%1 %2 at %3,%4 %5x%6"_s.arg(QString::fromLatin1(i->metaObject()->className()),
                                                 textOf(i))
                       .arg(sceneRect(i).x()).arg(sceneRect(i).y()).arg(i->width()).arg(i->height());
        // A Text sets truncated when it has shortened its words; such a label lies within the
        // bounds and would otherwise go unnoticed.
        if (i->property("truncated").toBool())
            out << u"cut: "_s + textOf(i);
        todo += i->childItems();
    }
    return out;
}

void BookingPagesTest::smallPhoneShowsEveryWordInside()
{
    testsupport::QmlHarness ui;
    QVERIFY(openChoice(ui));
    ui.window()->resize(360, 640);
    // Lets the page lay itself out at the new size before anything is measured.
    QTest::qWait(100);
    for (const QString& name : {u"regularPatientCreateTaskButton"_s, u"primaryPatientCreateTaskButton"_s}) {
        const QStringList out = outside(ui.item(name));
        QVERIFY2(out.isEmpty(), qPrintable(name + u": "_s + out.join(u"; "_s)));
    }
    shot(ui, u"choice_360"_s);

    // The longest names the clinic has among its hits are read whole, not cut at the box's edge.
    QVERIFY(ui.click(u"regularPatientCreateTaskButton"_s));
    QTRY_VERIFY(ui.shows(Screen::createRegularTaskView));
    // Three letters, enough to start a search, where two are answered with a hint.
    QVERIFY(ui.typeInto(u"patientsComboBoxText"_s, u"Шев"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shownRow(ui, u"patientHit0"_s), kAnswerMs);
    QTest::qWait(100);
    // Goes through patientHit0, patientHit1 and so on until a number has no shown row; the wait
    // above has already seen row 0.
    for (int row = 0; QQuickItem* hit = shownRow(ui, u"patientHit%1"_s.arg(row)); ++row) {
        const QStringList out = outside(hit);
        QVERIFY2(out.isEmpty(), qPrintable(textOf(hit) + u": "_s + out.join(u"; "_s)));
    }
    shot(ui, u"regular_hits_360"_s);
}

// Supplies main(), which runs the private slots in the order they are declared. The moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(BookingPagesTest)
#include "tst_booking_pages.moc"
