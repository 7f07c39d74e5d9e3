// The appointment detail, patient card and settings pages in the real app window with the real
// controllers and the demo server: tapping, typing and turning wheels through them, with a
// screenshot of every state in Ukrainian and in English.
#include "AppFixture.h"
#include "DemoServerProcess.h"
#include "DetailServer.h"
#include "GatewayRelay.h"
#include "QmlHarness.h"

#include "LoggedUser.h"
#include "services/ipClass.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/createpatientcardview/Patient.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/settingsView.h"

#include <QDesktopServices>
#include <QFont>
#include <QQuickItem>
#include <QTest>
#include <QUrl>

using namespace orvanta;
using namespace detailtest;
using namespace testsupport;

namespace {

// Stands in for the platform's dialer. QDesktopServices calls the handler's slot by its name,
// "open", with the URL, so the class must stay a QObject with Q_OBJECT and a slot of that name and
// signature.
class Dialer : public QObject {
    Q_OBJECT
public:
    // In the order of the taps, which is how the test tells the three links apart.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Null gives an empty string, as does an item without a `text` property, so a missing label fails
// a comparison instead of crashing the run.
QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

// isVisible() takes the ancestors into account, opacity() is the item's own alone: an item inside
// a faded-out parent still counts as shown. Null counts as not shown, so `!isShown(...)` also
// passes for a name that matches nothing; check the spelling when renaming items.
bool isShown(QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

}  // namespace

// Qt Test runs each test slot once per row of its `_data` slot, with init() before and cleanup()
// after every row. The window and the relay are new for each row, while one demo server process
// serves them all, so what a test deletes or saves there is not undone by cleanup().
class DetailPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void appointmentOfAFirstVisitPatient_data() { locales(); }
    void appointmentOfAFirstVisitPatient();
    void appointmentOfARegisteredPatient_data() { locales(); }
    void appointmentOfARegisteredPatient();
    void patientCardFilledAndSaved_data() { locales(); }
    void patientCardFilledAndSaved();
    void patientCardKeepsMobileAndBirthDate_data() { locales(); }
    void patientCardKeepsMobileAndBirthDate();
    void settingsBeforeSignIn_data() { locales(); }
    void settingsBeforeSignIn();
    void settingsOfASignedInDoctor_data() { locales(); }
    void settingsOfASignedInDoctor();

private:
    static void locales();
    bool startSignedIn();
    detailedSheduleView* openDetail(const std::function<bool(const Entry&)>& matches, Entry* entry = nullptr);
    // A first-visit patient's appointment, as `prepare` leaves it, and its card page from the menu.
    createPatientCardView* openCardPage(Entry* entry, const std::function<void(const Entry&)>& prepare);
    QString shot(const QString& state);
    // Drags a wheel by whole rows (negative: towards later values) and waits until it rests.
    bool turn(const QString& wheel, int rows);
    // Opens the drop-down list and taps its row `index`.
    bool choose(const QString& list, int index);
    QQuickItem* item(const QString& name) const;
    // The menu has finished its opening animation, so a screenshot shows it whole.
    bool calloutOpened() const;

    // Members are destroyed in reverse order, window before relay before server, so nothing loses
    // the layer below it while still alive. cleanup() keeps the same order; keep it when adding
    // members.
    DemoServerProcess m_server;
    std::unique_ptr<GatewayRelay> m_relay;
    std::unique_ptr<QmlHarness> m_ui;
    // The locale of the current row. init() sets it, shot() puts it into the file name and
    // settingsBeforeSignIn() picks the other language by it.
    QString m_locale;
};

// init() reads the row's tag, not the `locale` column, so the tag itself has to be a valid locale
// name. A new row here adds a run of every test in the class.
void DetailPagesTest::locales()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("uk_UA") << QStringLiteral("uk_UA");
    QTest::newRow("ru_RU") << QStringLiteral("ru_RU");
    QTest::newRow("en_US") << QStringLiteral("en_US");
}

// A failure here makes Qt Test skip all the tests, so none of them has to check that the server is
// up.
void DetailPagesTest::initTestCase()
{
    useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

// Builds the chain from the server upwards: the relay has to listen before its address can be
// handed out, and both the address and the locale are set before the window starts, so the pages
// come up with them.
void DetailPagesTest::init()
{
    resetAll();
    m_relay = std::make_unique<GatewayRelay>();
    // The relay sits between the application and the demo server. That is what lets a test fail,
    // hold or count single requests without touching the server.
    QVERIFY(m_relay->listen(m_server.port()));
    pointAt(m_relay->serverIp());
    m_locale = QStringLiteral("uk_UA");
    // Without a data row the tag is null or empty, and the Ukrainian default stands.
    if (QTest::currentDataTag() && *QTest::currentDataTag())
        m_locale = QString::fromLatin1(QTest::currentDataTag());
    Setting::writeStore(QStringLiteral("locale"), m_locale);
    m_ui = std::make_unique<QmlHarness>();
    QVERIFY(m_ui->start());
}

// Runs after failed rows too, so it must cope with a test that stopped halfway, on any page.
void DetailPagesTest::cleanup()
{
    m_ui.reset();
    // Objects handed to deleteLater() would otherwise wait for an event loop and could outlive
    // this row. They go now, while the relay still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_relay.reset();
}

// The rooms are fetched after the sign-in, and an empty list counts as failure, so a caller that
// gets true may take rooms().first() without a further check.
bool DetailPagesTest::startSignedIn()
{
    if (!signIn(accounts::demoLogin, accounts::demoPassword))
        return false;
    Setting::initSettings();
    LoggedUser::setCabinets(fetchRooms());
    return !LoggedUser::rooms().isEmpty();
}

// Signs in, finds an appointment that satisfies `matches` and opens its page. Returns null if the
// sign-in fails, nothing matches or the page does not appear; `entryOut` is written only once the
// page is shown, so on failure it keeps its old value.
detailedSheduleView* DetailPagesTest::openDetail(const std::function<bool(const Entry&)>& matches, Entry* entryOut)
{
    if (!startSignedIn())
        return nullptr;
    QDate day;
    const Entry entry = findAppointment(matches, &day);
    if (!entry)
        return nullptr;
    // The tests later look the appointment up by ShowDate::date().date(), so this has to be the
    // appointment's own day. Both the date and the selected item are set before the push, for the
    // page to find them when it opens.
    ShowDate::setDate(QDateTime(day, QTime(0, 0)));
    // The selected item and the caller's entry point to the same appointment: what a test sets
    // through its entry is what the page shows.
    Task::set_selectedItem(entry);
    m_ui->stack().push(Screen::detailedSheduleView);
    if (!m_ui->waitShown(Screen::detailedSheduleView))
        return nullptr;
    if (entryOut)
        *entryOut = entry;
    return qobject_cast<detailedSheduleView*>(m_ui->stack().top());
}

// `entry` must not be null here, unlike in openDetail(), because it is passed on to `prepare`. The
// patient has to be a first-visit one (flag 0), since a registered patient's page has no menu to
// start from.
createPatientCardView* DetailPagesTest::openCardPage(Entry* entry, const std::function<void(const Entry&)>& prepare)
{
    if (!openDetail([](const Entry& e) { return e->patient_primaryflag() == 0; }, entry))
        return nullptr;
    // Runs while the detail page is open and before the card is asked for, so that the card is
    // made from the changed appointment.
    prepare(*entry);
    // Each step needs the one before it: the card button can be tapped only after the menu shows
    // it. The first step that fails ends the chain and the caller gets null.
    if (!m_ui->click(QStringLiteral("menuCalloutButton"))
        || !QTest::qWaitFor([this] { return isShown(item(QStringLiteral("createPatientCardButton"))); })
        || !m_ui->click(QStringLiteral("createPatientCardButton"))
        || !m_ui->waitShown(Screen::createPatientCardView, 10000))
        return nullptr;
    return qobject_cast<createPatientCardView*>(m_ui->stack().top());
}

// State "appointment_menu" under uk_UA becomes "detail/appointment_menu_uk_UA". Without the locale
// the rows would share one name. An empty result means there is no screenshot.
QString DetailPagesTest::shot(const QString& state)
{
    return m_ui->screenshot(QStringLiteral("detail/") + state + u'_' + m_locale);
}

// Moves the wheel by real mouse events, so it also tests that the wheel can be dragged. A positive
// `rows` drags downwards and brings earlier rows to the middle. False means the wheel is not shown
// or did not come to rest in time.
bool DetailPagesTest::turn(const QString& wheelName, int rows)
{
    QQuickItem* wheel = item(wheelName);
    if (!isShown(wheel))
        return false;
    const int visible = wheel->property("visibleItemCount").toInt();
    // A wheel 120 high with 3 visible rows has rows of 40, so `rows` = -3 drags 120 upwards. qMax
    // keeps the division valid if the count is missing and reads as 0.
    const qreal row = wheel->height() / qMax(1, visible);
    const QPointF from = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2));
    const QPointF to = from + QPointF(0, rows * row);
    QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // The way is cut into small moves, as a finger would make them. For a drag of -120 each step
    // is -10, and with 30 ms before each the whole drag takes about 360 ms.
    const int steps = 12;
    for (int s = 1; s <= steps; ++s)
        QTest::mouseMove(m_ui->window(), (from + (to - from) * s / steps).toPoint(), 30);
    // A pause before letting go: a drag, not a flick, so the wheel stops where it was let go.
    QTest::qWait(150);
    QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, to.toPoint(), 10);
    // After the release the wheel may still glide to the nearest row; its current index is worth
    // reading only once `moving` is false.
    return QTest::qWaitFor([wheel] { return !wheel->property("moving").toBool(); }, kStateMs);
}

// The row is found by its label, not its position, so the labels of a list have to differ from one
// another. The list's `model` must be readable as a list of strings.
bool DetailPagesTest::choose(const QString& listName, int index)
{
    QQuickItem* list = item(listName);
    if (!m_ui->click(listName))
        return false;
    QObject* popup = qvariant_cast<QObject*>(list->property("popup"));
    // `opened` turns true only when the opening transition is over. A tap on rows that are still
    // moving could miss.
    if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, kStateMs))
        return false;
    const QString label = list->property("model").toStringList().value(index);
    // The popup's rows hang under the overlay, as delegates with the item's text.
    QQuickItem* row = nullptr;
    QList<QQuickItem*> todo{m_ui->window()->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem* candidate = todo.takeFirst();
        // There is no early exit: the walk is breadth-first, so among several shown buttons with
        // this label the last one met wins, which is the deepest in the tree.
        if (candidate->inherits("QQuickAbstractButton") && textOf(candidate) == label && isShown(candidate))
            row = candidate;
        todo += candidate->childItems();
    }
    if (!row || !m_ui->clickAt(row, QPointF(row->width() / 2, row->height() / 2)))
        return false;
    // Waits until the popup is gone, not just closing, so it neither catches the next tap nor
    // shows up in the next screenshot.
    return QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); }, kStateMs);
}

// Looks for the name breadth-first and prefers a shown item; failing that, it gives the first
// hidden one, and last of all whatever the harness finds. The result may therefore be hidden, or
// null if nothing matches, which is why callers pass it through isShown().
QQuickItem* DetailPagesTest::item(const QString& name) const
{
    // Rows a Repeater made, and a popup's items, are in the item tree but not the object tree.
    QList<QQuickItem*> todo{m_ui->window()->contentItem()};
    QQuickItem* hidden = nullptr;
    while (!todo.isEmpty()) {
        QQuickItem* i = todo.takeFirst();
        if (i->objectName() == name) {
            if (i->isVisible() && i->opacity() > 0)
                return i;
            // Keeps the first hidden match and walks on, because a shown item of the same name may
            // still follow deeper in the tree.
            hidden = hidden ? hidden : i;
        }
        todo += i->childItems();
    }
    return hidden ? hidden : m_ui->item(name);
}

// A Qt Quick popup is a QObject but not an item, so item() cannot find it and the object tree is
// searched, first under the window, then under the page. Each loop answers for its first match; no
// match at all means false.
bool DetailPagesTest::calloutOpened() const
{
    for (QObject* o : m_ui->window()->findChildren<QObject*>(QStringLiteral("menuCallout")))
        return o->property("opened").toBool();
    for (QObject* o : m_ui->page()->findChildren<QObject*>(QStringLiteral("menuCallout")))
        return o->property("opened").toBool();
    return false;
}

// ---- appointment detail -------------------------------------------------------------------------

void DetailPagesTest::appointmentOfAFirstVisitPatient()
{
    Entry entry;
    // The mobile number has to be there because the links are compared with it below.
    auto* detail = openDetail(
        [](const Entry& e) { return e->patient_primaryflag() == 0 && !e->patient_mobile().toString().isEmpty(); },
        &entry);
    QVERIFY(detail);
    // Every optional section, so the screenshot shows the whole screen.
    entry->set_task_comment(QStringLiteral("Просить зателефонувати за день до прийому."));
    entry->set_patient_notes(QStringLiteral("Алергія на лідокаїн. Підвищений тиск."));
    entry->set_patient_phone(QStringLiteral("044 233-16-62"));
    // The page was already open when the sections were filled in, so its show handler is run again
    // to take them over.
    detail->detailedView_showHandler();
    QTRY_VERIFY(isShown(item(QStringLiteral("patientnotesGroup"))));
    QVERIFY(isShown(item(QStringLiteral("commentsGroup"))));
    QVERIFY(isShown(item(QStringLiteral("primaryPatientNotice"))));
    QVERIFY(!isShown(item(QStringLiteral("patientCardGroup"))));
    QVERIFY(!isShown(item(QStringLiteral("confirmDeleteGroup"))));
    // The sections stand in their fixed order down the screen.
    QTRY_VERIFY(item(QStringLiteral("workdescriptionGroup"))->y() < item(QStringLiteral("commentsGroup"))->y());
    QTRY_VERIFY(item(QStringLiteral("commentsGroup"))->y() < item(QStringLiteral("patientnotesGroup"))->y());
    QCOMPARE(textOf(item(QStringLiteral("patientNameLabel"))), entry->patient_fio().toString());
    QVERIFY(!shot(QStringLiteral("appointment_first_visit")).isEmpty());

    // The call is on the screen, one tap away; both numbers are links, the landline as written.
    QVERIFY(isShown(item(QStringLiteral("callButton"))));
    QVERIFY(item(QStringLiteral("callButton"))->isEnabled());
    // While this handler is registered, tel: links are recorded here instead of reaching the
    // system.
    Dialer dialer;
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &dialer, "open");
    QVERIFY(m_ui->click(QStringLiteral("callButton")));
    QVERIFY(m_ui->click(QStringLiteral("mobileLabel")));
    QVERIFY(m_ui->click(QStringLiteral("phoneLabel")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
    // The appointment holds the mobile as bare digits and the link adds the plus: 380966573910
    // would be dialled as tel:+380966573910.
    const QString mobile = QStringLiteral("tel:+") + entry->patient_mobile().toString();
    QCOMPARE(dialer.opened.size(), 3);
    QCOMPARE(dialer.opened.at(0).toString(), mobile);
    QCOMPARE(dialer.opened.at(1).toString(), mobile);
    // Spaces and hyphens are dropped for dialling only: 044 233-16-62 becomes 0442331662, with no
    // plus since the number is in its local form, while the label keeps the written form.
    QCOMPARE(dialer.opened.at(2).toString(), QStringLiteral("tel:0442331662"));
    QCOMPARE(item(QStringLiteral("phoneLabel"))->property("text").toString(), QStringLiteral("044 233-16-62"));

    // The menu holds what is left: the first-visit patient's card.
    QVERIFY(m_ui->click(QStringLiteral("menuCalloutButton")));
    QTRY_VERIFY(isShown(item(QStringLiteral("createPatientCardButton"))));
    QTRY_VERIFY(calloutOpened());
    shot(QStringLiteral("appointment_menu"));
    // The menu has to be closed before the next step, or it would lie over the delete button.
    m_ui->key(Qt::Key_Escape);
    QTRY_VERIFY(!detail->menuCalloutOpen());

    QVERIFY(m_ui->click(QStringLiteral("deleteButton")));
    QTRY_VERIFY(isShown(item(QStringLiteral("confirmDeleteGroup"))));
    QVERIFY(!isShown(item(QStringLiteral("deleteGroup"))));
    // While the question stands, the patient's section is disabled, so no other action can be
    // started from it; cancelling enables it again.
    QVERIFY(!item(QStringLiteral("patientContainer"))->isEnabled());
    shot(QStringLiteral("appointment_confirm_delete"));
    QVERIFY(m_ui->click(QStringLiteral("cancelDeletButton")));
    QTRY_VERIFY(isShown(item(QStringLiteral("deleteGroup"))));
    QVERIFY(item(QStringLiteral("patientContainer"))->isEnabled());

    // A deletion that never reached the server: the screen says the appointment is still there.
    m_relay->failWhen("deletePatients");
    QVERIFY(m_ui->click(QStringLiteral("deleteButton")));
    QTRY_VERIFY(isShown(item(QStringLiteral("confirmDeleteButton"))));
    QVERIFY(m_ui->click(QStringLiteral("confirmDeleteButton")));
    // The answer has to come back through the relay first, hence 10 seconds instead of the 5 that
    // QTRY_VERIFY waits by default.
    QTRY_VERIFY_WITH_TIMEOUT(isShown(item(QStringLiteral("deleteFaultLabel"))), 10000);
    QTRY_VERIFY(isShown(item(QStringLiteral("deleteGroup"))));
    shot(QStringLiteral("appointment_delete_failed"));
    // With the rule gone, the same two taps now reach the server, which also shows that a failed
    // deletion can be repeated from the same page.
    m_relay->clearRules();

    QVERIFY(m_ui->click(QStringLiteral("deleteButton")));
    QTRY_VERIFY(isShown(item(QStringLiteral("confirmDeleteButton"))));
    QVERIFY(m_ui->click(QStringLiteral("confirmDeleteButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    // Leaving the page is not proof enough: the appointment must also be gone from its day.
    QVERIFY(!findById(ShowDate::date().date(), entry->task_id()));
}

void DetailPagesTest::appointmentOfARegisteredPatient()
{
    Entry entry;
    // The opposite case to the test above: a registered patient, and one without a mobile, so that
    // the disabled call button can be checked.
    auto* detail = openDetail(
        [](const Entry& e) { return e->patient_primaryflag() != 0 && e->patient_mobile().toString().isEmpty(); },
        &entry);
    QVERIFY(detail);
    QTRY_VERIFY(isShown(item(QStringLiteral("patientCardGroup"))));
    QVERIFY(!isShown(item(QStringLiteral("primaryPatientNotice"))));
    QCOMPARE(textOf(item(QStringLiteral("cardNumberLabel"))), entry->patient_fullcardnumber().toString());
    QCOMPARE(item(QStringLiteral("rangeLabel"))->property("color").value<QColor>(), QColor(0x0D, 0xB6, 0x00));
    shot(QStringLiteral("appointment_registered"));

    // No mobile number: nothing to dial, and the number is no link; a registered patient has his
    // card already, so there is no menu at all.
    QVERIFY(isShown(item(QStringLiteral("callButton"))));
    QVERIFY(!item(QStringLiteral("callButton"))->isEnabled());
    QCOMPARE(item(QStringLiteral("mobileLabel"))->property("font").value<QFont>().underline(), false);
    QVERIFY(!isShown(item(QStringLiteral("menuCalloutButton"))));
    QVERIFY(!isShown(item(QStringLiteral("createPatientCardButton"))));

    QVERIFY(m_ui->click(QStringLiteral("deleteButton")));
    QTRY_VERIFY(isShown(item(QStringLiteral("confirmDeleteGroup"))));
    // The back key calls the deletion off first, then goes where the home button goes.
    m_ui->key(Qt::Key_Escape);
    QTRY_VERIFY(!isShown(item(QStringLiteral("confirmDeleteGroup"))));
    QCOMPARE(m_ui->stack().topScreenOrStart(), Screen::detailedSheduleView);
    m_ui->key(Qt::Key_Escape);
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView);
    // Two presses of the back key, and the appointment is still there: calling the question off
    // deleted nothing.
    QVERIFY(findById(ShowDate::date().date(), entry->task_id()));
}

// ---- patient card -------------------------------------------------------------------------------

void DetailPagesTest::patientCardFilledAndSaved()
{
    Entry entry;
    // A patient whose birth date the clinic does not hold: the doctor sets it on the wheels.
    auto* form = openCardPage(&entry, [](const Entry& e) { e->set_patient_birthday(QVariant()); });
    QVERIFY(form);
    // The card the form edits. Reading it directly shows that typing reaches the data and not just
    // the fields. A successful save clears it, so it is not used after that point.
    const auto card = Patient::newpatient();
    QVERIFY(card);
    // The card comes with the patient's notes; whatever the seeded patient has, this one has some.
    const QString notes = QStringLiteral("Алергія на лідокаїн");
    form->setPatient_comment_text(notes);
    QCOMPARE(textOf(item(QStringLiteral("patient_lname_textInput"))), entry->patient_lname().toString());
    QVERIFY(item(QStringLiteral("saveButton"))->isEnabled());
    QVERIFY(!form->dobChosen());
    // The keyboards a phone shows: digits for the phones, no word guessing for the names.
    QVERIFY(item(QStringLiteral("patient_mphone_textInput"))->property("inputMethodHints").toInt()
            & Qt::ImhDialableCharactersOnly);
    QVERIFY(item(QStringLiteral("patient_lname_textInput"))->property("inputMethodHints").toInt()
            & Qt::ImhNoPredictiveText);
    shot(QStringLiteral("card_prepared"));

    // An empty last name stops the save and says why.
    QVERIFY(m_ui->typeInto(QStringLiteral("patient_lname_textInput"), QString()));
    // typeInto() replaces what the field held, so an empty string clears it.
    QTRY_VERIFY(!item(QStringLiteral("saveButton"))->isEnabled());
    QVERIFY(!textOf(item(QStringLiteral("patient_lname_textInputError"))).trimmed().isEmpty());
    shot(QStringLiteral("card_invalid"));

    // A name with an apostrophe and a hyphen has to pass the check that has just refused the empty
    // one.
    QVERIFY(m_ui->typeInto(QStringLiteral("patient_lname_textInput"), QStringLiteral("Д'яченко-Стрілецька")));
    QTRY_VERIFY(item(QStringLiteral("saveButton"))->isEnabled());
    QCOMPARE(card->patient_lname().toString(), QStringLiteral("Д'яченко-Стрілецька"));
    // Return leads through the names: last, first, middle. After the middle name the field gives
    // up the focus.
    m_ui->key(Qt::Key_Return);
    QTRY_VERIFY(item(QStringLiteral("patient_fname_textInput"))->hasActiveFocus());
    m_ui->key(Qt::Key_Return);
    QTRY_VERIFY(item(QStringLiteral("patient_sname_textInput"))->hasActiveFocus());
    QVERIFY(m_ui->typeInto(QStringLiteral("patient_sname_textInput"), QStringLiteral("Олегівна")));
    m_ui->key(Qt::Key_Return);
    QTRY_VERIFY(!item(QStringLiteral("patient_sname_textInput"))->hasActiveFocus());
    // The middle name tells the sex; the switch follows while the doctor has not touched it.
    QTRY_VERIFY(item(QStringLiteral("sexToggleSwitch"))->property("checked").toBool());

    // Three years back on the wheel: the date is set only now.
    const int startYear = form->dobYear();
    QVERIFY(!card->patient_birthday().isValid());
    // The year wheel runs from the latest year down, so later rows are earlier years: with a
    // maximum of 2024, index 3 is 2021. The check below asks for an earlier year, not for exactly
    // three years less.
    QVERIFY(turn(QStringLiteral("dobDateSpinnerYear"), -3));
    QTRY_VERIFY(form->dobChosen());
    const int year = form->dobYear();
    QVERIFY2(year < startYear, qPrintable(QString::number(year)));
    QCOMPARE(item(QStringLiteral("dobDateSpinnerYear"))->property("currentIndex").toInt(),
             form->dobMaximumYear() - year);
    // Turning the year alone already gives a full date, with month and day at 01.
    QCOMPARE(card->patient_birthday().toString(), QStringLiteral("%1-01-01").arg(year));
    QVERIFY(turn(QStringLiteral("dobDateSpinnerMonth"), -2));
    QTRY_VERIFY(form->dobMonth() > 1);
    const int month = form->dobMonth();
    // The index counts from 0 and the month from 1: March is month 3 at index 2.
    QCOMPARE(item(QStringLiteral("dobDateSpinnerMonth"))->property("currentIndex").toInt(), month - 1);
    const QString born = QDate(year, month, 1).toString(Qt::ISODate);
    QCOMPARE(card->patient_birthday().toString(), born);
    // The card keeps the ISO form and the label shows day first: 2021-03-01 reads 01.03.2021.
    QCOMPARE(textOf(item(QStringLiteral("dobText"))), QDate(year, month, 1).toString(QStringLiteral("dd.MM.yyyy")));

    // The feminine ending of the middle name had switched it on. The doctor's tap overrules that,
    // and the saved patient has sex 0.
    QVERIFY(m_ui->click(QStringLiteral("sexToggleSwitch")));
    QTRY_VERIFY(!form->sexToggleSwitchSelected());
    QVERIFY(m_ui->typeInto(QStringLiteral("patient_mphone_textInput"), QStringLiteral("+38 067 555-12-34")));
    m_ui->key(Qt::Key_Return);
    QTRY_VERIFY(item(QStringLiteral("patient_phone_textInput"))->hasActiveFocus());
    m_ui->key(Qt::Key_Return);
    QTRY_VERIFY(item(QStringLiteral("patient_comment_textArea"))->hasActiveFocus());
    // Sent key by key because typeInto() would replace the notes. The Cyrillic letters go as
    // Key_unknown, since the text argument is what carries the character.
    for (const QChar c : QStringLiteral(" Перший візит"))
        QTest::sendKeyEvent(QTest::Click, m_ui->window(), c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    // Typed after the notes, not in front of them.
    QTRY_COMPARE(card->patient_comment().toString(), notes + QStringLiteral(" Перший візит"));
    // A tap into the notes, even at their very start, also puts the caret after them.
    QQuickItem* comment = item(QStringLiteral("patient_comment_textArea"));
    // The focus is moved away first; otherwise the wait after the tap would pass at once and prove
    // nothing.
    QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("patient_phone_textInput")), "forceActiveFocus"));
    QTRY_VERIFY(!comment->hasActiveFocus());
    // A point in the top left corner, where a plain text field would put the caret before the
    // first character.
    QVERIFY(m_ui->clickAt(comment, QPointF(6, 10)));
    QTRY_VERIFY(comment->hasActiveFocus());
    QTRY_COMPARE(comment->property("cursorPosition").toInt(), int(card->patient_comment().toString().size()));
    shot(QStringLiteral("card_filled"));

    // A save whose answer is lost says so under the form, which stays as filled.
    m_relay->failWhen("createPatientCard");
    QVERIFY(m_ui->click(QStringLiteral("saveButton")));
    QTRY_VERIFY_WITH_TIMEOUT(isShown(item(QStringLiteral("saveFaultLabel"))), 10000);
    // The button has to come back after the failure, or the second save below could not be made.
    QTRY_VERIFY(item(QStringLiteral("saveButton"))->isEnabled());
    shot(QStringLiteral("card_save_failed"));
    m_relay->clearRules();

    QVERIFY(m_ui->click(QStringLiteral("saveButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    QVERIFY(!Patient::newpatient());
    const Entry after = findById(ShowDate::date().date(), entry->task_id());
    QVERIFY(after);
    // The patient was found with flag 0; the saved card has made him a registered one.
    QCOMPARE(after->patient_primaryflag(), 1);
    QCOMPARE(after->patient_lname().toString(), QStringLiteral("Д'яченко-Стрілецька"));
    QCOMPARE(after->patient_sex(), 0);
    QCOMPARE(after->patient_birthday().toString(), born);
    // The number is kept as typed, with its plus, spaces and hyphens.
    QCOMPARE(after->patient_mobile().toString(), QStringLiteral("+38 067 555-12-34"));
}

// The card of a patient whose appointment holds his mobile and birth date shows both, and saved
// untouched the patient keeps them.
void DetailPagesTest::patientCardKeepsMobileAndBirthDate()
{
    Entry entry;
    auto* form = openCardPage(&entry, [](const Entry& e) {
        e->set_patient_mobile(QStringLiteral("380966573910"));
        e->set_patient_birthday(QStringLiteral("1967-08-31"));
    });
    QVERIFY(form);
    QTRY_COMPARE(textOf(item(QStringLiteral("patient_mphone_textInput"))), QStringLiteral("380966573910"));
    QVERIFY(form->dobChosen());
    QCOMPARE(textOf(item(QStringLiteral("dobText"))), QStringLiteral("31.08.1967"));
    // The wheels come to rest on it.
    QTRY_COMPARE(item(QStringLiteral("dobDateSpinnerYear"))->property("currentIndex").toInt(),
                 form->dobMaximumYear() - 1967);
    // August is month 8, so index 7.
    QTRY_COMPARE(item(QStringLiteral("dobDateSpinnerMonth"))->property("currentIndex").toInt(), 7);
    shot(QStringLiteral("card_prepared_mobile_birthdate"));

    QVERIFY(m_ui->click(QStringLiteral("saveButton")));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    const Entry after = findById(ShowDate::date().date(), entry->task_id());
    QVERIFY(after);
    QCOMPARE(after->patient_primaryflag(), 1);
    QCOMPARE(after->patient_mobile().toString(), QStringLiteral("380966573910"));
    // Only the first ten characters, the date itself, are compared, so a time after it would not
    // matter.
    QCOMPARE(after->patient_birthday().toString().left(10), QStringLiteral("1967-08-31"));
}

// ---- settings -----------------------------------------------------------------------------------

void DetailPagesTest::settingsBeforeSignIn()
{
    // The state decides which form the page shows, so it is set before the push. Signed out, the
    // room and the working hours are left out.
    SettingState::set_currentState(settingsView::STATE_LOGOUT);
    m_ui->stack().push(Screen::settingsView);
    QVERIFY(m_ui->waitShown(Screen::settingsView));
    QVERIFY(!isShown(item(QStringLiteral("workRoomDropDownList"))));
    QVERIFY(!isShown(item(QStringLiteral("startWorkTime"))));
    QVERIFY(!isShown(item(QStringLiteral("busyIndicator"))));
    QCOMPARE(textOf(item(QStringLiteral("serverAddressTextInput"))), m_relay->serverIp());
    shot(QStringLiteral("settings_signed_out"));

    QVERIFY(m_ui->click(QStringLiteral("quellonModeButton")));
    QTRY_COMPARE(textOf(item(QStringLiteral("serverAddressTextInput"))), ipClass::DEMO_IP);
    // The demo address is stored at the tap, without the save button.
    QCOMPARE(Setting::readStore(QStringLiteral("serverip")).toString(), ipClass::DEMO_IP);

    // The other language, at once, everywhere on the screen.
    const int other = m_locale == u"uk_UA" ? 2 : 0;
    const QString titleBefore = m_ui->item(QStringLiteral("titleLabel"))->property("text").toString();
    QVERIFY(choose(QStringLiteral("localeDropDownList"), other));
    QTRY_VERIFY(textOf(m_ui->item(QStringLiteral("titleLabel"))) != titleBefore);
    QCOMPARE(Setting::locale().toString(),
             settingsView::localeArray().at(other).toMap().value(QStringLiteral("locale")).toString());
    // The expected text is asked for after the switch, so it is in the new language too.
    QCOMPARE(textOf(item(QStringLiteral("saveSettingsButton"))),
             Localizer::text("settingsView", "settingsView.saveSettingsButton.label"));
    shot(QStringLiteral("settings_language_switched"));

    QVERIFY(m_ui->typeInto(QStringLiteral("serverAddressTextInput"), QStringLiteral("  clinic.example.org/orvanta  ")));
    // Counted just before the save, to show below that saving while signed out sends nothing
    // through the relay.
    const int requests = int(m_relay->requests().size());
    QVERIFY(m_ui->click(QStringLiteral("saveSettingsButton")));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::loginView);
    // The login page is the only one left, so the back key cannot lead to the settings again.
    QCOMPARE(m_ui->stack().depth(), 1);
    QCOMPARE(Setting::readStore(QStringLiteral("serverip")).toString(), QStringLiteral("clinic.example.org/orvanta"));
    QCOMPARE(int(m_relay->requests().size()), requests);
}

void DetailPagesTest::settingsOfASignedInDoctor()
{
    QVERIFY(startSignedIn());
    // The first room is made the default, so the page must open with index 0 selected.
    Setting::setDefaultroomid(LoggedUser::rooms().first()->room_id());
    // Set after the sign-in, which fetches the rooms itself, and before the push, so that it is
    // the page's own request that is held. This freezes the loading state for as long as the
    // checks and the screenshot need.
    m_relay->holdWhen("getRooms");
    SettingState::set_currentState(settingsView::STATE_LOGIN);
    m_ui->stack().push(Screen::settingsView);
    QVERIFY(m_ui->waitShown(Screen::settingsView));
    auto* settings = qobject_cast<settingsView*>(m_ui->stack().top());
    QVERIFY(settings);
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QVERIFY(isShown(item(QStringLiteral("busyIndicator"))));
    QVERIFY(!item(QStringLiteral("settingsGroup"))->isEnabled());
    shot(QStringLiteral("settings_loading_rooms"));

    // Exactly one request was waiting; a second one from the page would change this count.
    QCOMPARE(m_relay->release("getRooms"), 1);
    QTRY_VERIFY(!isShown(item(QStringLiteral("busyIndicator"))));
    QVERIFY(item(QStringLiteral("settingsGroup"))->isEnabled());
    QVERIFY(isShown(item(QStringLiteral("workRoomDropDownList"))));
    QCOMPARE(settings->workRoomSelectedIndex(), 0);
    QCOMPARE(item(QStringLiteral("workRoomDropDownList"))->property("displayText").toString(),
             settings->roomLabels().first());
    // The hour wheel starts at 0, so its index is the hour itself: 9 and 21 are the start and end
    // of the working day before any change.
    QCOMPARE(item(QStringLiteral("startWorkTimeHours"))->property("currentIndex").toInt(), 9);
    QCOMPARE(item(QStringLiteral("endWorkTimeHours"))->property("currentIndex").toInt(), 21);
    shot(QStringLiteral("settings_signed_in"));

    QVERIFY(choose(QStringLiteral("workRoomDropDownList"), 1));
    QTRY_COMPARE(settings->workRoomSelectedIndex(), 1);
    // An earlier start: the hour wheel back, the minute wheel on, each by what the wheel shows.
    QVERIFY(turn(QStringLiteral("startWorkTimeHours"), 1));
    QTRY_VERIFY(settings->startHours() < 9);
    QCOMPARE(item(QStringLiteral("startWorkTimeHours"))->property("currentIndex").toInt(), settings->startHours());
    QVERIFY(turn(QStringLiteral("startWorkTimeMinutes"), -2));
    QTRY_VERIFY(settings->startMinutes() > 0);
    QCOMPARE(settings->startMinutes() % settingsView::MINUTE_STEP, 0);
    // The saved form has minutes of two digits but no leading zero for the hour: 8 and 5 give
    // "8:05".
    const QString start =
        QStringLiteral("%1:%2").arg(settings->startHours()).arg(settings->startMinutes(), 2, 10, QLatin1Char('0'));
    shot(QStringLiteral("settings_signed_in_changed"));

    QVERIFY(m_ui->click(QStringLiteral("saveSettingsButton")));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView);
    QCOMPARE(Setting::startworktime(), QVariant(start));
    // The end was not touched and has to be saved as it was shown.
    QCOMPARE(Setting::endworktime(), QVariant(QStringLiteral("21:00")));
    QCOMPARE(Setting::defaultroomid(), LoggedUser::rooms().at(1)->room_id());

    // The rooms do not come: the reason and a retry; the rest of the form can still be used.
    m_relay->failWhen("getRooms");
    // The state is still the signed-in one from above, so the page asks for the rooms again, and
    // this time the request fails.
    m_ui->stack().push(Screen::settingsView);
    QVERIFY(m_ui->waitShown(Screen::settingsView));
    QTRY_VERIFY_WITH_TIMEOUT(isShown(item(QStringLiteral("roomsFaultLabel"))), 10000);
    QVERIFY(isShown(item(QStringLiteral("roomsRetryButton"))));
    QVERIFY(item(QStringLiteral("settingsGroup"))->isEnabled());
    QVERIFY(!isShown(item(QStringLiteral("busyIndicator"))));
    shot(QStringLiteral("settings_rooms_failed"));
    m_relay->clearRules();
    // The rule has to be cleared before the tap, or the retry would fail as well and the message
    // would stay.
    QVERIFY(m_ui->click(QStringLiteral("roomsRetryButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(item(QStringLiteral("roomsFaultLabel"))), 10000);
}

// Both Q_OBJECT classes are declared in this .cpp, so moc's output has to be included after them.
QTEST_MAIN(DetailPagesTest)
#include "tst_detail_pages.moc"
