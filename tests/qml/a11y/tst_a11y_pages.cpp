// Every page of the app, in the states that show its controls, as a screen reader meets it: the
// accessibility tree of the real window is walked from the top, every interactive element that
// can be seen must have a name, and each one, pressed through its accessibility action as a
// screen reader presses it, must do what a tap does.
#include "AppFixture.h"
#include "BookingServerSteps.h"
#include "DemoServerProcess.h"
#include "DetailServer.h"
#include "GatewayRelay.h"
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
#include "views/createpatientcardview/createPatientCardView.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QHash>
#include <QMetaEnum>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTcpServer>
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
    // A type QML made is numbered in the order of making: the number is no part of the path.
    static const QRegularExpression numbered(u"_QML(TYPE)?_\\d+$"_s);
    names << (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()).remove(numbered)
                                           : item->objectName());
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

// The interactive elements that can be seen, in the order of the tree, each with a key that finds
// it again in the same state built anew: its path, and how many elements on that path came before.
struct Element {
    QString key;
    QAccessibleInterface* element;
};

void collect(QAccessibleInterface* element, QList<Element>& out, QHash<QString, int>& seen, int depth = 0)
{
    if (!element || depth > 200)
        return;
    const QAccessible::Role role = element->role();
    // A page is where the controls are, not one of them.
    if (isInteractive(role) && role != QAccessible::PageTab && isSeen(element)) {
        const QString path = roleName(role) + u' ' + pathOf(element->object());
        out.append({path + u'#' + QString::number(seen[path]++), element});
    }
    if (role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < element->childCount(); ++i)
        collect(element->child(i), out, seen, depth + 1);
}

QList<Element> interactiveElements(QQuickWindow* window)
{
    QList<Element> out;
    QHash<QString, int> seen;
    collect(QAccessible::queryAccessibleInterface(window), out, seen);
    return out;
}

// Where every item that can be seen stands: while it changes, the window is still opening its
// popups, laying out or turning its wheels into place.
void collectLayout(QQuickItem* item, QStringList& out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QPointF at = item->mapToScene(QPointF(0, 0));
    out << QStringLiteral("%1@%2,%3:%4").arg(quintptr(item), 0, 16).arg(qRound(at.x())).arg(qRound(at.y()))
               .arg(qRound(item->opacity() * 100));
    for (QQuickItem* child : item->childItems())
        collectLayout(child, out);
}

// Waits until nothing has moved for a while (or the time is up: a state that never rests is walked
// as it stands).
void settle(QQuickWindow* window)
{
    QString last;
    QElapsedTimer unchanged;
    unchanged.start();
    QTest::qWaitFor(
        [&] {
            QStringList now;
            collectLayout(window->contentItem(), now);
            const QString layout = now.join(u';');
            if (layout != last) {
                last = layout;
                unchanged.restart();
            }
            return unchanged.elapsed() >= 250;
        },
        5000);
}

// What a tap on an element can change: the screens, the open popups, the focus, the element's own
// reading, the screen's state and the calls sent to the server.
QString popupsOf(QObject* root)
{
    QStringList open;
    for (QObject* o : root->findChildren<QObject*>()) {
        if (o->inherits("QQuickPopup") && o->property("visible").toBool())
            open << o->objectName() + u'@' + QString::number(quintptr(o), 16);
    }
    return open.join(u',');
}

QString stateOf(QObject* controller)
{
    QStringList values;
    const QMetaObject* type = controller ? controller->metaObject() : nullptr;
    for (int i = 0; type && i < type->propertyCount(); ++i) {
        const QVariant v = type->property(i).read(controller);
        values << (v.canConvert<QString>() ? v.toString()
                   : v.canConvert<QStringList>() ? v.toStringList().join(u'|')
                                                : QString::fromLatin1(v.typeName()));
    }
    return values.join(u';');
}

// Stands in for the phone's dialer, so that a call placed shows.
class Dialer : public QObject {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void open(const QUrl&) { ++calls; }
};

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
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyScreenIsWalked();
    void controlsHaveNames_data();
    void controlsHaveNames();
    void wheelsReadAsTheyStand_data();
    void wheelsReadAsTheyStand();
    void wheelTurnedByAScreenReader();
    void wheelRowPickedByAScreenReader_data();
    void wheelRowPickedByAScreenReader();
    void controlsReachedInTheirStates_data();
    void controlsReachedInTheirStates();
    void everyControlActsWhenPressed_data();
    void everyControlActsWhenPressed();
    void calloutsLeadTheFocus_data();
    void calloutsLeadTheFocus();
    void pullReadByAScreenReader();

    // Whole errands done through accessibility actions alone, typing on the keyboard.
    void cardCreatedByAScreenReader();
    void firstVisitBookedByAScreenReader();
    void languageChangedByAScreenReader();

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
    bool loginUnreachable();
    bool settingsSignedOut();
    bool settingsSignedIn();
    bool schedule();
    bool scheduleOn(const QDate& day);
    // The first day after today with rows of its own, where the menu offers a reload of its own.
    bool scheduleAnotherDay();
    bool scheduleCalendar() { return schedule() && tapAndWait(u"calendarButton"_s, u"calendarCallout"_s); }
    bool scheduleMenu() { return schedule() && tapAndWait(u"serviceButton"_s, u"serviceCallout"_s); }
    bool scheduleAnotherDayMenu()
    {
        return scheduleAnotherDay() && tapAndWait(u"serviceButton"_s, u"serviceCallout"_s);
    }
    // The day reloaded under the relay's rule, until that control shows.
    bool scheduleReloadedUntil(void (testsupport::GatewayRelay::*rule)(const QByteArray&), const QString& shows,
                               int ms);
    // The day's reload refused by the server: the panel above the rows kept, and its reload.
    bool scheduleLoadFailed();
    // The day's reload left unanswered, until the load offers its cancel.
    bool scheduleLoadUnanswered();
    // A wide window, the schedule beside a new patient's half-typed details.
    bool besideForm();
    // There a move to another day refused, and the notice asking what to do.
    bool besideMoveRefused();
    // The notice that refuses a move beside an unsaved form, when one stands.
    QString besideNotice() const;
    bool besideShowsAnotherDay() const;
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
    // A name too short to search for, which the form offers to book as a new patient.
    bool registeredPatientShortName();
    bool roomListOpen();
    bool languageListOpen();
    bool patientCard();

    // A fresh window in the same state, for the next element to be pressed in.
    bool reopen(int state);
    // The action a screen reader takes on the element; empty when it offers none.
    static QString tapAction(QAccessibleInterface* element);
    QString snapshot(QAccessibleInterface* element) const;

    // The seen element on that object, as a screen reader finds it in the window's tree.
    QAccessibleInterface* reach(const QString& objectName) const;
    // Presses it (enters a field) through its accessibility action.
    bool press(const QString& objectName);
    bool pressElement(QAccessibleInterface* element);
    // Enters the field through its action, then types over what it holds.
    bool typeInto(const QString& field, const QString& text);
    // From the login page with the account typed in, to the schedule.
    bool signInAsAReader();
    // To that day through the calendar's wheels, then closes the calendar.
    bool goToDay(const QDate& day);
    // The schedule row whose reading matches, scrolled to as a screen reader scrolls the list.
    QAccessibleInterface* rowReading(const std::function<bool(QAccessibleInterface*)>& matches);

    testsupport::DemoServerProcess m_server;
    // Between the app and the server, to see the calls a press sends.
    testsupport::GatewayRelay m_relay;
    Dialer m_dialer;
    std::unique_ptr<testsupport::QmlHarness> m_ui;
};

const QList<A11yPagesTest::PageState>& A11yPagesTest::states()
{
    static const QList<PageState> all{
        {"login", Screen::loginView, &A11yPagesTest::loginPage},
        {"login, server unreachable", Screen::loginView, &A11yPagesTest::loginUnreachable},
        {"settings, signed out", Screen::settingsView, &A11yPagesTest::settingsSignedOut},
        {"settings, signed in", Screen::settingsView, &A11yPagesTest::settingsSignedIn},
        {"schedule with rows", Screen::doctorsSheduleView, &A11yPagesTest::schedule},
        {"schedule, calendar open", Screen::doctorsSheduleView, &A11yPagesTest::scheduleCalendar},
        {"schedule, service menu open", Screen::doctorsSheduleView, &A11yPagesTest::scheduleMenu},
        {"schedule, another day, service menu open", Screen::doctorsSheduleView,
         &A11yPagesTest::scheduleAnotherDayMenu},
        {"schedule, load failed", Screen::doctorsSheduleView, &A11yPagesTest::scheduleLoadFailed},
        {"schedule, load unanswered", Screen::doctorsSheduleView, &A11yPagesTest::scheduleLoadUnanswered},
        {"schedule beside a form", Screen::addPrimaryPatientView, &A11yPagesTest::besideForm},
        {"schedule beside, move refused", Screen::addPrimaryPatientView, &A11yPagesTest::besideMoveRefused},
        {"appointment", Screen::detailedSheduleView, &A11yPagesTest::anyAppointment},
        {"appointment, menu open", Screen::detailedSheduleView, &A11yPagesTest::appointmentMenu},
        {"appointment, delete asked", Screen::detailedSheduleView, &A11yPagesTest::appointmentDeleteAsked},
        {"booking choice", Screen::addtaskView, &A11yPagesTest::bookingChoice},
        {"new patient details", Screen::addPrimaryPatientView, &A11yPagesTest::newPatientDetails},
        {"new patient booking", Screen::createPrimaryTaskView, &A11yPagesTest::newPatientForm},
        {"registered patient booking", Screen::createRegularTaskView, &A11yPagesTest::registeredPatientForm},
        {"registered patient hits", Screen::createRegularTaskView, &A11yPagesTest::registeredPatientHits},
        {"registered patient, short name", Screen::createRegularTaskView, &A11yPagesTest::registeredPatientShortName},
        {"room list open", Screen::createRegularTaskView, &A11yPagesTest::roomListOpen},
        {"language list open", Screen::settingsView, &A11yPagesTest::languageListOpen},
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
    QVERIFY(m_relay.listen(m_server.port()));
    QDesktopServices::setUrlHandler(u"tel"_s, &m_dialer, "open");
}

void A11yPagesTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(u"tel"_s);
}

void A11yPagesTest::init()
{
    m_relay.clearRules();
    m_relay.release();
    testsupport::resetAll();
    testsupport::pointAt(m_relay.serverIp());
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
    if (m_ui->stack().topScreen() != screen)
        m_ui->stack().push(screen);
    return m_ui->waitShown(screen);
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

bool A11yPagesTest::loginUnreachable()
{
    // A port nobody listens on: the sign-in fails with its cause and the way to the settings.
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return false;
    const QString address = u"127.0.0.1:%1/srv"_s.arg(closed.serverPort());
    closed.close();
    // The app takes the address as it starts.
    cleanup();
    testsupport::pointAt(address);
    m_ui = std::make_unique<testsupport::QmlHarness>();
    return m_ui->start() && m_ui->typeInto(u"loginTextInput"_s, testsupport::accounts::demoLogin)
        && m_ui->typeInto(u"passwordTextInput"_s, testsupport::accounts::demoPassword) && m_ui->click(u"loginButton"_s)
        && QTest::qWaitFor([&] { return m_ui->item(u"settingsLink"_s) && m_ui->item(u"settingsLink"_s)->isVisible(); },
                           10000);
}

bool A11yPagesTest::schedule()
{
    QDate day;
    return signedIn() && detailtest::findAppointment([](const detailtest::Entry&) { return true; }, &day)
        && scheduleOn(day);
}

bool A11yPagesTest::scheduleAnotherDay()
{
    if (!signedIn())
        return false;
    for (int offset = 1; offset < 28; ++offset) {
        const QDate day = Clock::today().addDays(offset);
        if (day.dayOfWeek() != Qt::Sunday && !detailtest::appointments(day).isEmpty())
            return scheduleOn(day);
    }
    return false;
}

bool A11yPagesTest::scheduleReloadedUntil(void (testsupport::GatewayRelay::*rule)(const QByteArray&),
                                          const QString& shows, int ms)
{
    if (!schedule())
        return false;
    (m_relay.*rule)("getPatientsShedule");
    qobject_cast<doctorsSheduleView*>(m_ui->stack().top())->refreshButton_clickHandler();
    return QTest::qWaitFor(
        [&] {
            QQuickItem* shown = m_ui->item(shows);
            return shown && shown->isVisible();
        },
        ms);
}

bool A11yPagesTest::scheduleLoadFailed()
{
    return scheduleReloadedUntil(&testsupport::GatewayRelay::failWhen, u"reloadButton"_s, 10000)
        && m_ui->item(u"staleLabel"_s)->isVisible();
}

bool A11yPagesTest::scheduleLoadUnanswered()
{
    return scheduleReloadedUntil(&testsupport::GatewayRelay::holdWhen, u"cancelLoadButton"_s,
                                 doctorsSheduleView::CANCEL_LOAD_AFTER_MS + 3000);
}

bool A11yPagesTest::besideForm()
{
    m_ui->window()->resize(1000, 720);
    if (!schedule() || !QTest::qWaitFor([&] { return m_ui->window()->width() == 1000; }, 3000))
        return false;
    auto* view = qobject_cast<doctorsSheduleView*>(m_ui->stack().top());
    int slot = 0;
    while (slot < view->tasksModel()->rowCount() && view->tasksModel()->entryAt(slot)->is_plus_object() == 1)
        ++slot;
    if (slot == view->tasksModel()->rowCount())
        return false;
    view->tasksList_changeHandler(slot);
    return m_ui->waitShown(Screen::addtaskView, 5000) && m_ui->click(u"primaryPatientCreateTaskButton"_s)
        && m_ui->waitShown(Screen::addPrimaryPatientView, 5000)
        && m_ui->typeInto(u"patient_lname_textInput"_s, u"Дністрян"_s)
        && QTest::qWaitFor([&] { return m_ui->app().layout().beside() != nullptr; }, 3000);
}

bool A11yPagesTest::besideMoveRefused()
{
    if (!besideForm())
        return false;
    // The list beside settles first, or the swipe is taken as a scroll.
    QTest::qWait(300);
    return m_ui->swipe(u"tasksList"_s, -200)
        && QTest::qWaitFor([&] { return m_ui->item(u"besideDiscardButton"_s) != nullptr; }, 5000);
}

bool A11yPagesTest::besideShowsAnotherDay() const
{
    auto* beside = qobject_cast<doctorsSheduleView*>(m_ui->app().layout().beside());
    return beside && !beside->todayShown();
}

QString A11yPagesTest::besideNotice() const
{
    auto* beside = qobject_cast<doctorsSheduleView*>(m_ui->app().layout().beside());
    return beside ? beside->besideNotice() : QString();
}

bool A11yPagesTest::scheduleOn(const QDate& day)
{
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

bool A11yPagesTest::registeredPatientShortName()
{
    return registeredPatientForm() && m_ui->typeInto(u"patientsComboBoxText"_s, u"Гн"_s)
        && QTest::qWaitFor(
               [&] {
                   QQuickItem* offer = m_ui->item(u"newPatientOfferButton"_s);
                   return offer && offer->isVisible();
               },
               3000);
}

bool A11yPagesTest::roomListOpen()
{
    return registeredPatientForm() && m_ui->click(u"workRoomDropDownList"_s)
        && QTest::qWaitFor([&] { return m_ui->item(u"workRoom0"_s) != nullptr; }, testsupport::kStateMs);
}

bool A11yPagesTest::languageListOpen()
{
    // The entries Qt builds for a list of its own.
    return settingsSignedOut() && m_ui->click(u"localeDropDownList"_s)
        && QTest::qWaitFor(
               [&] {
                   auto* list = m_ui->item(u"localeDropDownList"_s);
                   QObject* popup = list ? list->property("popup").value<QObject*>() : nullptr;
                   return popup && popup->property("opened").toBool();
               },
               3000);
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
    // Bindings, layout, the popups' opening and the wheels' placing run to their end first; on a
    // busy machine that takes longer than any fixed pause, and a wheel caught on its way counts
    // other rows as seen than the same state built again.
    settle(m_ui->window());
    // As a screen reader switched on while the app runs: the controls build their accessibility
    // now, and carry only the names given to them, not what they would pick up as they are made.
    QAccessible::setActive(true);
    // What the app does in answer to the switch, once the controls have had theirs.
    QCoreApplication::processEvents();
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

void A11yPagesTest::wheelRowPickedByAScreenReader_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("wheel");
    QTest::addColumn<QByteArray>("value");
    // A time wheel takes no taps in its scrolling form; a screen reader's press takes no grab.
    QTest::newRow("start hour") << stateNamed("settings, signed in") << u"startWorkTimeHours"_s << "startHours"_ba;
    QTest::newRow("day of birth") << stateNamed("patient card") << u"dobDateSpinnerDay"_s << "dobDay"_ba;
}

void A11yPagesTest::wheelRowPickedByAScreenReader()
{
    QFETCH(int, state);
    QFETCH(QString, wheel);
    QFETCH(QByteArray, value);
    QVERIFY(openForReader(state));
    QObject* controller = m_ui->stack().top();
    QQuickItem* tumbler = m_ui->item(wheel);
    QVERIFY(tumbler);
    const auto rowsSeen = [&] {
        QHash<int, QAccessibleInterface*> rows;
        for (const Element& e : interactiveElements(m_ui->window())) {
            auto* row = qobject_cast<QQuickItem*>(e.element->object());
            if (e.element->role() == QAccessible::ListItem && row && tumbler->isAncestorOf(row))
                rows.insert(row->property("index").toInt(), e.element);
        }
        return rows;
    };
    const int current = tumbler->property("currentIndex").toInt();
    QHash<int, QAccessibleInterface*> rows = rowsSeen();
    QVERIFY(rows.contains(current) && rows.contains(current + 1));
    // The row it stands on reads as the choice, and only that one.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(it.value()->state().selected, it.key() == current);

    const int before = controller->property(value.constData()).toInt();
    QVERIFY(pressElement(rows[current + 1]));
    QTRY_COMPARE(tumbler->property("currentIndex").toInt(), current + 1);
    QTRY_COMPARE(controller->property(value.constData()).toInt(), before + 1);
    rows = rowsSeen();
    QVERIFY(rows.contains(current) && rows.contains(current + 1));
    QVERIFY(rows[current + 1]->state().selected);
    QVERIFY(!rows[current]->state().selected);

    // The chosen row pressed again leaves the value as it is.
    QVERIFY(pressElement(rows[current + 1]));
    QTest::qWait(300);
    QCOMPARE(controller->property(value.constData()).toInt(), before + 1);
}

bool A11yPagesTest::reopen(int state)
{
    cleanup();
    m_relay.clearRules();
    m_relay.release();
    testsupport::resetAll();
    testsupport::pointAt(m_relay.serverIp());
    m_ui = std::make_unique<testsupport::QmlHarness>();
    return m_ui->start() && openForReader(state);
}

QString A11yPagesTest::tapAction(QAccessibleInterface* element)
{
    QAccessibleActionInterface* actions = element->actionInterface();
    const QStringList names = actions ? actions->actionNames() : QStringList();
    // A wheel is turned, a field is entered; everything else is pressed.
    QStringList wanted{QAccessibleActionInterface::pressAction()};
    if (element->role() == QAccessible::SpinBox || element->role() == QAccessible::Slider)
        wanted = {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
    else if (element->role() == QAccessible::EditableText)
        wanted << QAccessibleActionInterface::setFocusAction();
    for (const QString& name : wanted) {
        if (names.contains(name))
            return name;
    }
    return {};
}

QString A11yPagesTest::snapshot(QAccessibleInterface* element) const
{
    QObject* focus = m_ui->window()->activeFocusItem();
    return QStringList{m_ui->stack().topName(),
                       QString::number(m_ui->stack().depth()),
                       popupsOf(m_ui->window()),
                       QString::number(quintptr(focus), 16),
                       element->text(QAccessible::Name),
                       element->text(QAccessible::Value),
                       element->state().checked ? u"checked"_s : u"unchecked"_s,
                       stateOf(m_ui->stack().top()),
                       stateOf(m_ui->app().layout().beside()),
                       QString::number(m_relay.requests().size()),
                       QString::number(m_dialer.calls)}
        .join(u'\n');
}

void A11yPagesTest::controlsReachedInTheirStates_data()
{
    // Controls that show only in some states, and so would drop out of the walk unseen.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("control");
    QTest::newRow("settings link") << stateNamed("login, server unreachable") << u"settingsLink"_s;
    QTest::newRow("menu reload") << stateNamed("schedule, another day, service menu open") << u"refreshButton"_s;
    QTest::newRow("panel reload") << stateNamed("schedule, load failed") << u"reloadButton"_s;
    QTest::newRow("load cancel") << stateNamed("schedule, load unanswered") << u"cancelLoadButton"_s;
    QTest::newRow("beside keep") << stateNamed("schedule beside, move refused") << u"besideKeepButton"_s;
    QTest::newRow("beside discard") << stateNamed("schedule beside, move refused") << u"besideDiscardButton"_s;
    QTest::newRow("quick length") << stateNamed("new patient booking") << u"quickLength"_s;
    QTest::newRow("workplace") << stateNamed("registered patient booking") << u"workplaceDropDownList"_s;
    QTest::newRow("new patient offer") << stateNamed("registered patient, short name") << u"newPatientOfferButton"_s;
    QTest::newRow("card shortcut") << stateNamed("appointment, menu open") << u"createPatientCardShortcut"_s;
}

void A11yPagesTest::controlsReachedInTheirStates()
{
    QFETCH(int, state);
    QFETCH(QString, control);
    QVERIFY(openForReader(state));
    // A name that leads a family of controls (one per length) finds any of them.
    const QList<Element> elements = interactiveElements(m_ui->window());
    QVERIFY2(std::any_of(elements.begin(), elements.end(),
                         [&](const Element& e) {
                             return e.element->object() && e.element->object()->objectName().startsWith(control);
                         }),
             qPrintable(control));
}

void A11yPagesTest::everyControlActsWhenPressed_data()
{
    controlsHaveNames_data();
}

void A11yPagesTest::everyControlActsWhenPressed()
{
    QFETCH(int, state);
    QVERIFY(openForReader(state));
    QStringList keys;
    for (const Element& e : interactiveElements(m_ui->window()))
        keys << e.key;
    QVERIFY2(!keys.isEmpty(), "nothing to press");

    QStringList inert;
    for (int i = 0; i < keys.size(); ++i) {
        // Each press in the state as it first came up: the one before may have left the screen.
        if (i > 0)
            QVERIFY(reopen(state));
        QAccessibleInterface* element = nullptr;
        for (const Element& e : interactiveElements(m_ui->window())) {
            if (e.key == keys[i])
                element = e.element;
        }
        if (!element) {
            inert << keys[i] + u": gone when built again"_s;
            continue;
        }
        // Qt 6.4 does not tell a screen reader that a control is disabled; a tap would do nothing.
        const auto* shown = qobject_cast<QQuickItem*>(element->object());
        if (element->state().disabled || (shown && !shown->isEnabled())) {
            // Out of reach for now, and a screen reader says why.
            if (element->text(QAccessible::Description).trimmed().isEmpty())
                inert << keys[i] + u": disabled without saying why"_s;
            continue;
        }
        const QString action = tapAction(element);
        if (action.isEmpty()) {
            inert << keys[i] + u": offers no action ("_s + element->actionInterface()->actionNames().join(u", "_s) + u')';
            continue;
        }
        const QPointer<QQuickItem> item = qobject_cast<QQuickItem*>(element->object());
        const bool entered = element->role() == QAccessible::EditableText;
        const bool wasSelected = element->state().selected;
        const QString noticeBefore = besideNotice();
        const Screen topBefore = m_ui->stack().topScreenOrStart();
        const QString before = snapshot(element);
        element->actionInterface()->doAction(action);
        // A field entered holds the focus, which it may have held already; an element that went
        // with its screen did something.
        const auto hasActed = [&] {
            if (!item)
                return !entered;
            if (entered)
                return item->hasActiveFocus();
            // The choice in force, chosen again, stays.
            if (element->role() == QAccessible::RadioButton && element->state().checked)
                return true;
            // So does a row that reads as the choice (the one a wheel stands on, the schedule row
            // open beside), read so before and still.
            if (element->role() == QAccessible::ListItem && wasSelected && element->state().selected)
                return true;
            // A row beside an unsaved form, or the today button there when the side list shows
            // another day, pressed while the notice refusing a move stands, is refused as a tap on
            // it is: the notice that says why is up already, and stays.
            if (!noticeBefore.isEmpty()
                && ((element->role() == QAccessible::ListItem && item->objectName().startsWith(u"tasksListRow"_s))
                    || (item->objectName() == u"todayButton" && besideShowsAnotherDay())))
                return besideNotice() == noticeBefore && m_ui->stack().topScreenOrStart() == topBefore;
            return snapshot(element) != before;
        };
        bool acted = QTest::qWaitFor(hasActed, 1500);
        // A wheel at the end of its values turns only back.
        if (!acted && item && action == QAccessibleActionInterface::increaseAction()) {
            element->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
            acted = QTest::qWaitFor(hasActed, 1500);
        }
        if (!acted)
            inert << keys[i] + u": nothing happened on "_s + action;
    }
    for (const QString& offender : std::as_const(inert))
        qWarning("%s: %s", states()[state].tag, qPrintable(offender));
    QVERIFY2(inert.isEmpty(), qPrintable(u"%1 of %2 elements do not act when pressed, listed above"_s.arg(
                                   QString::number(inert.size()), QString::number(keys.size()))));
}

void A11yPagesTest::calloutsLeadTheFocus_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("callout");
    QTest::addColumn<QString>("firstEntry");
    QTest::addColumn<int>("entryRole");
    const int schedule = stateNamed("schedule with rows");
    QTest::newRow("calendar") << schedule << u"calendarButton"_s << u"calendarCallout"_s << u"dayTumbler"_s
                              << int(QAccessible::SpinBox);
    // On today the today entry is the reload, and comes first; another day has a reload of its own.
    QTest::newRow("schedule menu, today")
        << schedule << u"serviceButton"_s << u"serviceCallout"_s << u"setNowDate"_s << int(QAccessible::MenuItem);
    QTest::newRow("schedule menu, another day")
        << stateNamed("schedule, another day, service menu open") << u"serviceButton"_s << u"serviceCallout"_s
        << u"refreshButton"_s << int(QAccessible::MenuItem);
    QTest::newRow("appointment menu") << stateNamed("appointment, menu open") << u"menuCalloutButton"_s
                                      << u"menuCallout"_s << u"createPatientCardButton"_s << int(QAccessible::MenuItem);
}


void A11yPagesTest::calloutsLeadTheFocus()
{
    QFETCH(int, state);
    QFETCH(QString, button);
    QFETCH(QString, callout);
    QFETCH(QString, firstEntry);
    QFETCH(int, entryRole);
    QVERIFY(openForReader(state));
    // Today's menu on today itself, whatever today holds (a Sunday has no rows to open at).
    if (firstEntry == u"setNowDate") {
        auto* view = qobject_cast<doctorsSheduleView*>(m_ui->stack().top());
        QVERIFY(view);
        if (!view->todayShown()) {
            view->todayButton_clickHandler();
            QTRY_VERIFY(view->todayShown() && !view->loading());
        }
    }
    // A state that opens the callout leaves it to be opened here by the reader.
    if (QObject* open = m_ui->object(callout); open && open->property("visible").toBool()) {
        m_ui->key(Qt::Key_Escape);
        QVERIFY(m_ui->waitClosed(callout));
    }

    QVERIFY(press(button));
    QVERIFY(m_ui->waitOpened(callout));
    // Wheels have their reading on an item of their own, which takes their focus.
    QQuickItem* entry = m_ui->item(firstEntry);
    QVERIFY(entry);
    QTRY_VERIFY(entry->hasActiveFocus() || entry->isAncestorOf(m_ui->window()->activeFocusItem()));
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(m_ui->window()->activeFocusItem());
    QVERIFY(focused);
    QCOMPARE(int(focused->role()), entryRole);
    QVERIFY(focused->state().focused);
    if (entryRole == QAccessible::MenuItem)
        QVERIFY(focused->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Back, and the reader stands on the button again.
    m_ui->key(Qt::Key_Escape);
    QVERIFY(m_ui->waitClosed(callout));
    QTRY_VERIFY(m_ui->item(button)->hasActiveFocus());
}

void A11yPagesTest::pullReadByAScreenReader()
{
    QVERIFY(openForReader(stateNamed("schedule with rows")));
    auto* view = qobject_cast<doctorsSheduleView*>(m_ui->stack().top());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_ui->item(u"tasksList"_s));
    QVERIFY(list && list->actionInterface());
    const QStringList actions = list->actionInterface()->actionNames();
    QVERIFY(actions.contains(QAccessibleActionInterface::scrollUpAction()));
    QVERIFY(actions.contains(QAccessibleActionInterface::scrollDownAction()));
    const int calls = m_relay.count("getPatientsShedule");

    // Up a screen at a time to the top (today's list stands on the current time), then up from
    // the top reads the day again, as the pull does.
    QQuickItem* rows = m_ui->item(u"tasksList"_s);
    for (int screen = 0; screen < 20 && !rows->property("atYBeginning").toBool(); ++screen) {
        const qreal y = rows->property("contentY").toReal();
        list->actionInterface()->doAction(QAccessibleActionInterface::scrollUpAction());
        QTRY_VERIFY(rows->property("contentY").toReal() < y);
    }
    QVERIFY(rows->property("atYBeginning").toBool());
    QCOMPARE(m_relay.count("getPatientsShedule"), calls);
    list->actionInterface()->doAction(QAccessibleActionInterface::scrollUpAction());
    QTRY_COMPARE(m_relay.count("getPatientsShedule"), calls + 1);
    QTRY_VERIFY(!view->loading());
}

QAccessibleInterface* A11yPagesTest::reach(const QString& objectName) const
{
    for (const Element& e : interactiveElements(m_ui->window())) {
        if (e.element->object() && e.element->object()->objectName() == objectName)
            return e.element;
    }
    // A wheel's reading lies under it.
    if (QAccessibleInterface* wheel = wheelElement(objectName))
        return wheel;
    return nullptr;
}

bool A11yPagesTest::pressElement(QAccessibleInterface* element)
{
    const QString action = element ? tapAction(element) : QString();
    if (action.isEmpty())
        return false;
    element->actionInterface()->doAction(action);
    return true;
}

bool A11yPagesTest::press(const QString& objectName)
{
    QAccessibleInterface* element = nullptr;
    // What comes up may take a moment to be built.
    QTest::qWaitFor([&] { return (element = reach(objectName)) != nullptr; }, 5000);
    if (!element)
        qWarning("%s is not there for a screen reader", qPrintable(objectName));
    return pressElement(element);
}

bool A11yPagesTest::typeInto(const QString& field, const QString& text)
{
    if (!press(field))
        return false;
    QQuickItem* item = m_ui->item(field);
    if (!QTest::qWaitFor([item] { return item->hasActiveFocus(); }, 1000))
        return false;
    m_ui->key(Qt::Key_A, Qt::ControlModifier);
    m_ui->key(Qt::Key_Delete);
    for (const QChar c : text) {
        const Qt::Key k = c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_ui->window(), k, QString(c), Qt::NoModifier);
    }
    return true;
}

bool A11yPagesTest::signInAsAReader()
{
    QAccessible::setActive(true);
    return typeInto(u"loginTextInput"_s, testsupport::accounts::demoLogin)
        && typeInto(u"passwordTextInput"_s, testsupport::accounts::demoPassword) && press(u"loginButton"_s)
        && QTest::qWaitFor(
               [&] {
                   auto* view = qobject_cast<doctorsSheduleView*>(m_ui->stack().top());
                   return view && !view->loading() && m_ui->shows(Screen::doctorsSheduleView);
               },
               10000);
}

bool A11yPagesTest::goToDay(const QDate& day)
{
    if (!press(u"calendarButton"_s) || !m_ui->waitOpened(u"calendarCallout"_s))
        return false;
    for (int step = 0; step < 80 && ShowDate::date().date() != day; ++step) {
        const QDate shown = ShowDate::date().date();
        const bool years = shown.year() != day.year();
        const bool months = !years && shown.month() != day.month();
        const QString wheel = years ? u"yearTumbler"_s : months ? u"monthTumbler"_s : u"dayTumbler"_s;
        const bool later = years ? day.year() > shown.year() : months ? day.month() > shown.month() : day.day() > shown.day();
        QAccessibleInterface* element = nullptr;
        QTest::qWaitFor([&] { return (element = wheelElement(wheel)) != nullptr; }, 3000);
        if (!element) {
            qWarning("no %s", qPrintable(wheel));
            return false;
        }
        element->actionInterface()->doAction(later ? QAccessibleActionInterface::increaseAction()
                                                   : QAccessibleActionInterface::decreaseAction());
        if (!QTest::qWaitFor([&] { return ShowDate::date().date() != shown; }, 3000)) {
            qWarning("%s did not move the day from %s", qPrintable(wheel), qPrintable(shown.toString()));
            return false;
        }
    }
    m_ui->key(Qt::Key_Escape);
    auto* view = qobject_cast<doctorsSheduleView*>(m_ui->stack().top());
    return ShowDate::date().date() == day && m_ui->waitClosed(u"calendarCallout"_s)
        && QTest::qWaitFor([&] { return view && !view->loading(); }, 10000);
}

QAccessibleInterface* A11yPagesTest::rowReading(const std::function<bool(QAccessibleInterface*)>& matches)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_ui->item(u"tasksList"_s));
    for (int screen = 0; list && screen < 20; ++screen) {
        QTest::qWait(100);
        for (const Element& e : interactiveElements(m_ui->window())) {
            if (e.element->role() == QAccessible::ListItem && e.element->object()
                && e.element->object()->objectName().startsWith(u"tasksListRow"_s) && matches(e.element))
                return e.element;
        }
        list->actionInterface()->doAction(QAccessibleActionInterface::scrollDownAction());
    }
    return nullptr;
}

void A11yPagesTest::cardCreatedByAScreenReader()
{
    QDate day;
    const auto entry = signedIn() ? detailtest::findAppointment(
                                        [](const detailtest::Entry& e) { return e->patient_primaryflag() == 0; }, &day)
                                  : nullptr;
    QVERIFY(entry);
    // From a window that has just come up, signed out.
    QVERIFY(reopen(stateNamed("login")));
    QVERIFY(signInAsAReader());
    QVERIFY(goToDay(day));

    const QString lname = entry->patient_lname().toString();
    const QString fname = entry->patient_fname().toString();
    QAccessibleInterface* row = rowReading([&](QAccessibleInterface* r) {
        const QString reading = r->text(QAccessible::Name);
        return reading.contains(lname) && reading.contains(fname);
    });
    QVERIFY2(row, qPrintable(lname));
    QVERIFY(pressElement(row));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::detailedSheduleView);

    // The menu opens on its one entry, which the reader presses where he stands.
    QVERIFY(press(u"menuCalloutButton"_s));
    QVERIFY(m_ui->waitOpened(u"menuCallout"_s));
    QTRY_VERIFY(m_ui->item(u"createPatientCardButton"_s)->hasActiveFocus());
    QVERIFY(pressElement(QAccessible::queryAccessibleInterface(m_ui->window()->activeFocusItem())));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), Screen::createPatientCardView, 10000);
    QVERIFY(showPage(Screen::createPatientCardView));
    auto* form = qobject_cast<createPatientCardView*>(m_ui->stack().top());
    QVERIFY(form);

    // Two years down the year wheel (the newest year stands first), the other sex, a mobile number.
    const int year = form->dobYear() - 2;
    QVERIFY(press(u"dobDateSpinnerYear"_s));
    QTRY_VERIFY(form->dobChosen());
    QVERIFY(press(u"dobDateSpinnerYear"_s));
    QTRY_COMPARE(form->dobYear(), year);
    const bool female = !form->sexToggleSwitchSelected();
    QVERIFY(press(u"sexToggleSwitch"_s));
    QTRY_COMPARE(form->sexToggleSwitchSelected(), female);
    QVERIFY(typeInto(u"patient_mphone_textInput"_s, u"+38 067 555-00-11"_s));
    QTRY_COMPARE(form->property("patient_mphone_text").toString(), u"+38 067 555-00-11"_s);

    QVERIFY(press(u"saveButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    const detailtest::Entry after = detailtest::findById(day, entry->task_id());
    QVERIFY(after);
    QCOMPARE(after->patient_primaryflag(), 1);
    QCOMPARE(after->patient_sex(), female ? 1 : 0);
    QCOMPARE(after->patient_birthday().toString().left(4), QString::number(year));
    QCOMPARE(after->patient_mobile().toString(), u"+38 067 555-00-11"_s);
}

void A11yPagesTest::firstVisitBookedByAScreenReader()
{
    const QDate day = bookingtest::dayOfItsOwn();
    QVERIFY(reopen(stateNamed("login")));
    QVERIFY(signInAsAReader());
    QVERIFY(goToDay(day));

    // A free slot reads as one; its row is pressed.
    QAccessibleInterface* slot = rowReading([](QAccessibleInterface* r) {
        return r->object()->property("renderer").toString() == u"addtask_itemrenderer"_s;
    });
    QVERIFY(slot);
    QVERIFY(pressElement(slot));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::addtaskView);
    QVERIFY(press(u"primaryPatientCreateTaskButton"_s));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::addPrimaryPatientView);

    QVERIFY(typeInto(u"patient_lname_textInput"_s, u"Гнатюк"_s));
    QVERIFY(typeInto(u"patient_fname_textInput"_s, u"Ярина"_s));
    QVERIFY(typeInto(u"patient_phone_textInput"_s, u"0671234567"_s));
    QVERIFY(press(u"nextButton"_s));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::createPrimaryTaskView);

    // The room list opens, and its last room is chosen from it.
    QVERIFY(press(u"workRoomDropDownList"_s));
    QObject* rooms = m_ui->item(u"workRoomDropDownList"_s)->property("popup").value<QObject*>();
    QTRY_VERIFY(rooms && rooms->property("opened").toBool());
    const QStringList labels = m_ui->stack().top()->property("roomLabels").toStringList();
    QVERIFY(!labels.isEmpty());
    QVERIFY(press(u"workRoom"_s + QString::number(labels.size() - 1)));
    QTRY_VERIFY(!rooms->property("visible").toBool());
    QTRY_COMPARE(m_ui->stack().top()->property("workRoomSelectedIndex").toInt(), int(labels.size() - 1));

    const int sent = m_relay.count("addTask");
    QVERIFY(press(u"createtaskButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_relay.count("addTask"), sent + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_ui->stack().topScreenOrStart(), Screen::doctorsSheduleView, 10000);
    const auto booked = detailtest::appointments(day);
    QVERIFY(std::any_of(booked.begin(), booked.end(), [](const detailtest::Entry& e) {
        return e->patient_lname().toString() == u"Гнатюк"_s && e->patient_primaryflag() == 0;
    }));
}

void A11yPagesTest::languageChangedByAScreenReader()
{
    QVERIFY(openForReader(stateNamed("login")));
    QVERIFY(press(u"orvantaButton"_s));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::settingsView);
    QVERIFY(showPage(Screen::settingsView));

    // The list opens; the entries Qt builds for it are pressed as they are read.
    QVERIFY(press(u"localeDropDownList"_s));
    QAccessibleInterface* english = nullptr;
    QTRY_VERIFY([&] {
        for (const Element& e : interactiveElements(m_ui->window())) {
            if (e.element->text(QAccessible::Name) == u"English"_s)
                english = e.element;
        }
        return english != nullptr;
    }());
    const QString save = reach(u"saveSettingsButton"_s)->text(QAccessible::Name);
    QVERIFY(pressElement(english));
    QTRY_COMPARE(Setting::locale().toString(), u"en_US"_s);
    // The screen reads in English at once, and so does the login screen it leads back to.
    QTRY_VERIFY(reach(u"saveSettingsButton"_s)->text(QAccessible::Name) != save);
    QVERIFY(press(u"saveSettingsButton"_s));
    QTRY_COMPARE(m_ui->stack().topScreenOrStart(), Screen::loginView);
    QTRY_COMPARE(reach(u"loginButton"_s)->text(QAccessible::Name), u"Sign in"_s);
}

QAccessibleInterface* A11yPagesTest::wheelElement(const QString& wheel) const
{
    // The reading is an item of the wheel's own; the wheel itself may have no element in the tree.
    QQuickItem* tumbler = m_ui->item(wheel);
    for (QQuickItem* child : tumbler ? tumbler->childItems() : QList<QQuickItem*>()) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(child);
        if (element && element->role() == QAccessible::SpinBox)
            return element;
    }
    return nullptr;
}

QTEST_MAIN(A11yPagesTest)
#include "tst_a11y_pages.moc"
