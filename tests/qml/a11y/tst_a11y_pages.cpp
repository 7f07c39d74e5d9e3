// Every page of the app, in the states that show its controls, as a screen reader meets it: the
// accessibility tree of the real window is walked from the top, and every interactive element that
// can be seen must have a name.
#include "AppFixture.h"
#include "BookingServerSteps.h"
#include "DemoServerProcess.h"
#include "DetailServer.h"
#include "QmlHarness.h"

#include "LoggedUser.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Screens.h"
#include "views/addtask/primary/PrimaryTask.h"
#include "views/createpatientcardview/Patient.h"
#include "views/doctorsSheduleView.h"
#include "views/settingsView.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QQuickItem>
#include <QTest>

using namespace orvanta;
using namespace Qt::StringLiterals;

namespace {

// The roles a person acts on, and so has to be able to tell apart by name.
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown: return true;
    default: return false;
    }
}

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// The objectNames on the way from the window down to the item, and the item's type where it has
// no name of its own.
QString pathOf(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return object ? QString::fromLatin1(object->metaObject()->className()) : u"?"_s;
    QStringList names;
    for (QQuickItem* i = item->parentItem(); i; i = i->parentItem()) {
        if (!i->objectName().isEmpty())
            names.prepend(i->objectName());
    }
    names << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName());
    return names.join(u'/');
}

// Qt withholds a password field's name from everyone; such a field says what it is for in its
// description.
QString nameOf(QAccessibleInterface* element)
{
    return element->text(element->state().passwordEdit ? QAccessible::Description : QAccessible::Name).trimmed();
}

bool isSeen(QAccessibleInterface* element)
{
    if (element->state().invisible)
        return false;
    auto* item = qobject_cast<QQuickItem*>(element->object());
    if (!item)
        return true;
    for (QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    }
    return true;
}

void walk(QAccessibleInterface* element, QStringList& unnamed, int depth = 0)
{
    // A guard against a tree that loops back on itself.
    if (!element || depth > 200)
        return;
    const QAccessible::Role role = element->role();
    if (isInteractive(role) && isSeen(element) && nameOf(element).isEmpty())
        unnamed << roleName(role) + u' ' + pathOf(element->object());
    // A combo box is read as one control; the text field it shows its choice in is its own part.
    if (role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < element->childCount(); ++i)
        walk(element->child(i), unnamed, depth + 1);
}

// Items that take a tap through a handler or a mouse area of their own, rather than being controls:
// a screen reader can reach them only when they, or an item around them, act as a control.
void findBareTapTargets(QQuickItem* item, QStringList& bare)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    bool takesTaps = item->inherits("QQuickMouseArea") && item->isEnabled();
    for (QObject* child : item->children())
        takesTaps = takesTaps || (child->inherits("QQuickTapHandler") && child->property("enabled").toBool());
    if (takesTaps) {
        bool covered = false;
        for (QQuickItem* i = item; i && !covered; i = i->parentItem()) {
            QAccessibleInterface* element = QAccessible::queryAccessibleInterface(i);
            // A page is no control that takes the tap.
            covered = element && isInteractive(element->role()) && element->role() != QAccessible::PageTab;
        }
        // A mouse area is named by what it lies on.
        if (!covered)
            bare << u"tappable without a role "_s
                    + pathOf(item->inherits("QQuickMouseArea") ? item->parentItem() : item);
    }
    for (QQuickItem* child : item->childItems())
        findBareTapTargets(child, bare);
}

}  // namespace

class A11yPagesTest : public QObject {
    Q_OBJECT

public:
    // A page in one of its states; `open` brings the window there from the login page.
    struct PageState {
        const char* tag;
        Screen screen;
        bool (A11yPagesTest::*open)();
    };

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyScreenIsWalked();
    void controlsHaveNames_data();
    void controlsHaveNames();
    void wheelsReadAsTheyStand_data();
    void wheelsReadAsTheyStand();
    void wheelTurnedByAScreenReader();

private:
    static const QList<PageState>& states();
    static int stateNamed(const char* tag);
    // Brings the window into the state and lets a screen reader in.
    bool openForReader(int state);
    // What a screen reader meets of the wheel of that objectName.
    QAccessibleInterface* wheelElement(const QString& wheel) const;

    bool showPage(Screen screen);
    // Taps the control and waits until what it brings up (an item or a popup) can be seen.
    bool tapAndWait(const QString& control, const QString& shows);
    bool signedIn();
    bool loginPage() { return true; }
    bool settingsSignedOut();
    bool settingsSignedIn();
    bool schedule();
    bool scheduleCalendar() { return schedule() && tapAndWait(u"calendarButton"_s, u"calendarCallout"_s); }
    bool scheduleMenu() { return schedule() && tapAndWait(u"serviceButton"_s, u"serviceCallout"_s); }
    bool appointment(bool firstVisit);
    bool anyAppointment() { return appointment(false); }
    // The menu is there for a first-visit patient, whose card it offers.
    bool appointmentMenu() { return appointment(true) && tapAndWait(u"menuCalloutButton"_s, u"menuCallout"_s); }
    bool appointmentDeleteAsked() { return anyAppointment() && tapAndWait(u"deleteButton"_s, u"confirmDeleteButton"_s); }
    bool bookingChoice();
    bool newPatientDetails();
    bool newPatientForm();
    bool registeredPatientForm();
    bool registeredPatientHits();
    bool roomListOpen();
    bool patientCard();

    testsupport::DemoServerProcess m_server;
    std::unique_ptr<testsupport::QmlHarness> m_ui;
};

const QList<A11yPagesTest::PageState>& A11yPagesTest::states()
{
    static const QList<PageState> all{
        {"login", Screen::loginView, &A11yPagesTest::loginPage},
        {"settings, signed out", Screen::settingsView, &A11yPagesTest::settingsSignedOut},
        {"settings, signed in", Screen::settingsView, &A11yPagesTest::settingsSignedIn},
        {"schedule with rows", Screen::doctorsSheduleView, &A11yPagesTest::schedule},
        {"schedule, calendar open", Screen::doctorsSheduleView, &A11yPagesTest::scheduleCalendar},
        {"schedule, service menu open", Screen::doctorsSheduleView, &A11yPagesTest::scheduleMenu},
        {"appointment", Screen::detailedSheduleView, &A11yPagesTest::anyAppointment},
        {"appointment, menu open", Screen::detailedSheduleView, &A11yPagesTest::appointmentMenu},
        {"appointment, delete asked", Screen::detailedSheduleView, &A11yPagesTest::appointmentDeleteAsked},
        {"booking choice", Screen::addtaskView, &A11yPagesTest::bookingChoice},
        {"new patient details", Screen::addPrimaryPatientView, &A11yPagesTest::newPatientDetails},
        {"new patient booking", Screen::createPrimaryTaskView, &A11yPagesTest::newPatientForm},
        {"registered patient booking", Screen::createRegularTaskView, &A11yPagesTest::registeredPatientForm},
        {"registered patient hits", Screen::createRegularTaskView, &A11yPagesTest::registeredPatientHits},
        {"room list open", Screen::createRegularTaskView, &A11yPagesTest::roomListOpen},
        {"patient card", Screen::createPatientCardView, &A11yPagesTest::patientCard},
    };
    return all;
}

int A11yPagesTest::stateNamed(const char* tag)
{
    for (int i = 0; i < states().size(); ++i) {
        if (qstrcmp(states()[i].tag, tag) == 0)
            return i;
    }
    return -1;
}

void A11yPagesTest::initTestCase()
{
    testsupport::useScratchStore();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void A11yPagesTest::init()
{
    testsupport::resetAll();
    testsupport::pointAt(m_server.serverIp());
    m_ui = std::make_unique<testsupport::QmlHarness>();
    QVERIFY(m_ui->start());
}

void A11yPagesTest::cleanup()
{
    m_ui.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool A11yPagesTest::showPage(Screen screen)
{
    if (m_ui->stack().topName() != screenName(screen))
        m_ui->stack().push(screen);
    return QTest::qWaitFor([&] { return m_ui->page() && m_ui->page()->objectName() == screenName(screen); },
                           testsupport::kStateMs);
}

bool A11yPagesTest::tapAndWait(const QString& control, const QString& shows)
{
    if (!m_ui->click(control))
        return false;
    // A popup is there once it has finished opening.
    QObject* target = m_ui->object(shows);
    if (target && !qobject_cast<QQuickItem*>(target))
        return m_ui->waitOpened(shows);
    return QTest::qWaitFor(
        [&] {
            QQuickItem* shown = m_ui->item(shows);
            return shown && shown->isVisible() && shown->opacity() > 0;
        },
        3000);
}

bool A11yPagesTest::signedIn()
{
    return bookingtest::signInAsDemo();
}

bool A11yPagesTest::settingsSignedOut()
{
    return showPage(Screen::settingsView);
}

bool A11yPagesTest::settingsSignedIn()
{
    if (!signedIn())
        return false;
    // Working hours of his own, so that the wheels stand on a time, one before ten among them.
    Setting::setStartworktime(u"09:05"_s);
    Setting::setEndworktime(u"18:45"_s);
    SettingState::set_currentState(settingsView::STATE_LOGIN);
    return showPage(Screen::settingsView)
        && QTest::qWaitFor(
               [&] {
                   QQuickItem* wheel = m_ui->item(u"startWorkTimeHours"_s);
                   auto* view = qobject_cast<settingsView*>(m_ui->stack().top());
                   return wheel && wheel->isVisible() && view && !view->property("busyIndicatorVisible").toBool();
               },
               5000);
}

bool A11yPagesTest::schedule()
{
    QDate day;
    if (!signedIn() || !detailtest::findAppointment([](const detailtest::Entry&) { return true; }, &day))
        return false;
    ShowDate::setDate(QDateTime(day, QTime(0, 0)));
    if (!showPage(Screen::doctorsSheduleView))
        return false;
    auto* view = qobject_cast<doctorsSheduleView*>(m_ui->stack().top());
    return view && QTest::qWaitFor([&] { return !view->loading() && m_ui->item(u"tasksListRow0"_s); }, 10000);
}

bool A11yPagesTest::appointment(bool firstVisit)
{
    QDate day;
    const auto entry = signedIn()
        ? detailtest::findAppointment(
            [firstVisit](const detailtest::Entry& e) {
                // Both numbers, so that both links are walked.
                return (!firstVisit || e->patient_primaryflag() == 0) && !e->patient_mobile().toString().isEmpty()
                    && !e->patient_phone().toString().isEmpty();
            },
            &day)
        : nullptr;
    if (!entry)
        return false;
    ShowDate::setDate(QDateTime(day, QTime(0, 0)));
    Task::set_selectedItem(entry);
    return showPage(Screen::detailedSheduleView);
}

bool A11yPagesTest::bookingChoice()
{
    return signedIn() && bookingtest::chooseFreeSlot() && showPage(Screen::addtaskView);
}

bool A11yPagesTest::newPatientDetails()
{
    return bookingChoice() && showPage(Screen::addPrimaryPatientView);
}

bool A11yPagesTest::newPatientForm()
{
    // What the details screen leaves for it.
    auto prepared = OrvantaMobileDoctorService_Task::create();
    prepared->set_patient_lname(u"Коваль"_s);
    prepared->set_patient_fname(u"Олена"_s);
    PrimaryTask::set_task(prepared);
    return signedIn() && bookingtest::chooseFreeSlot() && showPage(Screen::createPrimaryTaskView);
}

bool A11yPagesTest::registeredPatientForm()
{
    return signedIn() && bookingtest::chooseFreeSlot() && showPage(Screen::createRegularTaskView);
}

bool A11yPagesTest::registeredPatientHits()
{
    const QString fio = registeredPatientForm() ? bookingtest::someRegisteredPatient() : QString();
    return !fio.isEmpty() && m_ui->typeInto(u"patientsComboBoxText"_s, fio.left(fio.indexOf(u' ')))
        && QTest::qWaitFor([&] { return m_ui->item(u"patientHit0"_s) != nullptr; }, bookingtest::kAnswerMs);
}

bool A11yPagesTest::roomListOpen()
{
    return registeredPatientForm() && m_ui->click(u"workRoomDropDownList"_s)
        && QTest::qWaitFor([&] { return m_ui->item(u"workRoom0"_s) != nullptr; }, testsupport::kStateMs);
}

bool A11yPagesTest::patientCard()
{
    // What the appointment's "create card" leaves for it.
    auto card = OrvantaMobileDoctorService_Patient::create();
    card->set_patient_cardnumber(u"17"_s);
    card->set_patient_lname(u"Шевченко"_s);
    Patient::set_newpatient(card);
    return signedIn() && showPage(Screen::createPatientCardView)
        && QTest::qWaitFor([&] { return m_ui->item(u"dobDateSpinnerDay"_s) != nullptr; }, testsupport::kStateMs);
}

bool A11yPagesTest::openForReader(int state)
{
    if (!(this->*states()[state].open)()) {
        qWarning("%s did not come up", states()[state].tag);
        return false;
    }
    // Bindings, layout and the popups' opening run to their end first.
    QTest::qWait(400);
    // As a screen reader switched on while the app runs: the controls build their accessibility
    // now, and carry only the names given to them, not what they would pick up as they are made.
    QAccessible::setActive(true);
    return true;
}

void A11yPagesTest::everyScreenIsWalked()
{
    // A new screen gets its states here, or is said to wait on the list above.
    QStringList missing;
#define ORVANTA_SCREEN_NAME(name, controller, page, bundle) u## #name##_s,
    for (const QString& name : {ORVANTA_SCREENS(ORVANTA_SCREEN_NAME)}) {
#undef ORVANTA_SCREEN_NAME
        const bool walked = std::any_of(states().begin(), states().end(),
                                        [&](const PageState& s) { return screenName(s.screen) == name; });
        if (!walked)
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(u"no state opens "_s + missing.join(u", "_s)));
}

void A11yPagesTest::controlsHaveNames_data()
{
    QTest::addColumn<int>("state");
    for (int i = 0; i < states().size(); ++i) {
        QTest::newRow(states()[i].tag) << i;
    }
}

void A11yPagesTest::controlsHaveNames()
{
    QFETCH(int, state);
    const PageState& s = states()[state];
    QVERIFY(openForReader(state));
    QStringList unnamed;
    walk(QAccessible::queryAccessibleInterface(m_ui->window()), unnamed);
    findBareTapTargets(m_ui->window()->contentItem(), unnamed);
    // One line each: a failure message would be cut short on a long list.
    for (const QString& offender : std::as_const(unnamed))
        qWarning("%s: %s", qPrintable(screenName(s.screen)), qPrintable(offender));
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(u"%1 elements of %2 (%3) without a name, listed above"_s.arg(
                 QString::number(unnamed.size()), screenName(s.screen), QString::fromLatin1(s.tag))));
}

void A11yPagesTest::wheelsReadAsTheyStand_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("wheel");
    // The controller's property the wheel stands on, and what the wheel is called.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("caption");
    const int settings = stateNamed("settings, signed in");
    const int card = stateNamed("patient card");
    QTest::newRow("start hour") << settings << u"startWorkTimeHours"_s << "startHours"_ba << u"Hour"_s;
    QTest::newRow("end minutes") << settings << u"endWorkTimeMinutes"_s << "endMinutes"_ba << u"Minutes"_s;
    QTest::newRow("day of birth") << card << u"dobDateSpinnerDay"_s << "dobDay"_ba << u"Day"_s;
    QTest::newRow("year of birth") << card << u"dobDateSpinnerYear"_s << "dobYear"_ba << u"Year"_s;
}

void A11yPagesTest::wheelsReadAsTheyStand()
{
    QFETCH(int, state);
    QFETCH(QString, wheel);
    QFETCH(QByteArray, value);
    QFETCH(QString, caption);
    testsupport::useLocale(u"en_US"_s);
    QVERIFY(openForReader(state));

    // Without leading zeros: a nine, not "zero nine".
    const QString expected =
        caption + u", "_s + QString::number(m_ui->stack().top()->property(value.constData()).toInt());
    QAccessibleInterface* element = wheelElement(wheel);
    QVERIFY2(element, "the wheel is not read as a spin box");
    QTRY_COMPARE(element->text(QAccessible::Name), expected);
}

void A11yPagesTest::wheelTurnedByAScreenReader()
{
    testsupport::useLocale(u"en_US"_s);
    QVERIFY(openForReader(stateNamed("settings, signed in")));
    auto* settings = qobject_cast<settingsView*>(m_ui->stack().top());
    QVERIFY(settings);
    QAccessibleInterface* element = wheelElement(u"startWorkTimeHours"_s);
    QVERIFY(element && element->actionInterface());

    // A swipe up turns the wheel one hour on, and the settings take it as the doctor's turn.
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    QTRY_COMPARE(settings->startHours(), 10);
    QCOMPARE(settings->startMinutes(), 5);
    QTRY_COMPARE(element->text(QAccessible::Name), u"Hour, 10"_s);
    element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    QTRY_COMPARE(settings->startHours(), 9);
}

QAccessibleInterface* A11yPagesTest::wheelElement(const QString& wheel) const
{
    QAccessibleInterface* tumbler = QAccessible::queryAccessibleInterface(m_ui->item(wheel));
    for (int i = 0; tumbler && i < tumbler->childCount(); ++i) {
        if (tumbler->child(i)->role() == QAccessible::SpinBox)
            return tumbler->child(i);
    }
    return nullptr;
}

QTEST_MAIN(A11yPagesTest)
#include "tst_a11y_pages.moc"
