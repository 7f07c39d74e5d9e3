// What the appointment detail, patient card and settings screens show and keep, for entries and
// cards made up here; no server answers (the few calls that go out fail unseen).
#include "AppFixture.h"

#include "Clock.h"
#include "LoggedUser.h"
#include "components/date/TimeOfDay.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "statics/Task.h"
#include "views/Localizer.h"
#include "views/ScreenStack.h"
#include "views/createpatientcardview/Patient.h"
#include "views/createpatientcardview/createPatientCardView.h"
#include "views/detailedSheduleView.h"
#include "views/settingsView.h"

#include <QDesktopServices>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

using namespace orvanta;
using namespace testsupport;

namespace orvanta {
}

namespace {

// Stands in for the platform's dialer.
class Dialer : public QObject {
    Q_OBJECT
public:
    // Filled in call order. dialled() returns a copy, so the list outlives the Dialer that
    // collected it.
    QList<QUrl> opened;
public slots:
    // Qt finds this slot by the name "open" passed to setUrlHandler() in dialled(). It must stay a
    // slot taking one QUrl, and a rename here needs the string changed there too; the compiler
    // does not notice a mismatch.
    void open(const QUrl& url) { opened << url; }
};

// An invalid QVariant stands for a field the server did not send. The tables keep it apart from an
// empty text, because a screen has to treat both cases and they arrive as different values.
QVariant none()
{
    return {};
}

// The links handed to the dialer while `act` runs.
QList<QUrl> dialled(const std::function<void()>& act)
{
    // The handler is registered for the whole process and holds only a pointer, so this local
    // object must stay alive until the handler is unset below. Only the tel scheme is caught; a
    // link with another scheme would not land in the list.
    Dialer dialer;
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &dialer, "open");
    act();
    // Must come before the return, which destroys the dialer: a tel link opened later would
    // otherwise be sent to a handler object that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
    return dialer.opened;
}

// A booked entry with names and a time range only. Mobile, phone, notes, comment, work description
// and first-visit flag stay unset, so each test adds just the fields it is about, and several
// expect the unset ones to count as absent.
OrvantaMobileDoctorService_TaskPatientPtr appointment()
{
    auto e = OrvantaMobileDoctorService_TaskPatient::create();
    e->set_task_id(QStringLiteral("501"));
    e->set_is_plus_object(1);
    e->set_patient_id(QStringLiteral("77"));
    e->set_patient_lname(QStringLiteral("Ткаченко"));
    e->set_patient_fname(QStringLiteral("Оксана"));
    e->set_patient_sname(QStringLiteral("Петрівна"));
    e->set_patient_fio(QStringLiteral("Ткаченко Оксана Петрівна"));
    e->set_task_range(QStringLiteral("9:00 - 9:30"));
    return e;
}

// A card with a landline and a comment but no mobile, birth date or sex. Tests rely on those gaps:
// formIsTheRecord() expects an empty mobile text, and the birth date tests expect no date until
// the spinner is moved. The default middle name is one the form reads as female, so pass none()
// where the sex switch should start untouched.
OrvantaMobileDoctorService_PatientPtr preparedCard(const QVariant& lname, const QVariant& fname,
                                                   const QVariant& sname = QStringLiteral("Петрівна"))
{
    auto c = OrvantaMobileDoctorService_Patient::create();
    c->set_patient_id(QStringLiteral("77"));
    c->set_patient_cardnumber(QStringLiteral("2031-0042"));
    c->set_patient_lname(lname);
    c->set_patient_fname(fname);
    c->set_patient_sname(sname);
    c->set_patient_phone(QStringLiteral("0442223344"));
    c->set_patient_comment(QStringLiteral("Боїться уколів"));
    return c;
}

}  // namespace

// QtTest runs the private slots in the order declared here and pairs each test with the slot of
// the same name plus _data, which supplies its rows. init() and cleanup() run around every row, so
// no row sees the screens of the one before. A test renamed without its _data partner loses its
// table.
class DetailScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsFollowTheEntry_data();
    void sectionsFollowTheEntry();
    void firstVisitDecidesCardAndColour_data();
    void firstVisitDecidesCardAndColour();
    void callOpensTheDialer_data();
    void callOpensTheDialer();
    void landlineCalledAsWritten_data();
    void landlineCalledAsWritten();
    void noMobileButLandlinePointsThere_data();
    void noMobileButLandlinePointsThere();
    void everyShowTakesTheSelectedEntry();

    void formIsTheRecord();
    void validationBatch_data();
    void validationBatch();
    void otherFieldsDoNotValidate();
    void enterKeyChain_data();
    void enterKeyChain();
    void dobSpinnerSetsTheServerDate_data();
    void dobSpinnerSetsTheServerDate();
    void dobSpinnerStartsBeforeTheShownYear_data();
    void dobSpinnerStartsBeforeTheShownYear();
    void birthDateOfTheCardIsShown_data();
    void birthDateOfTheCardIsShown();
    void cardInputCountsForTheScheduleBeside();
    void sexFollowsTheMiddleName_data();
    void sexFollowsTheMiddleName();
    void sexChoiceOutlastsTheMiddleName();

    void workTimesReadAndWritten_data();
    void workTimesReadAndWritten();

    void textsWithValuesInEveryLanguage_data();
    void textsWithValuesInEveryLanguage();

private:
    // Pushes the screen and returns the controller then on top, as the type the test asks for.
    // Callers check the pointer with QVERIFY before using it, so a screen that did not come up
    // fails the test instead of crashing it.
    template <typename T> T* push(Screen screen)
    {
        m_stack->push(screen);
        return testsupport::topAs<T>(*m_stack);
    }
    detailedSheduleView* showDetail(const OrvantaMobileDoctorService_TaskPatientPtr& entry);
    createPatientCardView* showCard(const OrvantaMobileDoctorService_PatientPtr& card);

    // Built anew in init() and dropped in cleanup(), so a pointer obtained through push() is good
    // for the current row only.
    std::unique_ptr<ScreenStack> m_stack;
};

void DetailScreensTest::initTestCase()
{
    // Runs once, before the first init(), so the store is in place before any test reads or writes
    // a Setting.
    useScratchStore();
}

void DetailScreensTest::init()
{
    // Comes first, because the lines below set the address, user and date on top of what the reset
    // leaves.
    resetAll();
    // Nobody listens there: calls fail at once, and their faults must change nothing.
    pointAt(QStringLiteral("127.0.0.1:1"));
    // The user id is also the prefix of the stored settings: workTimesReadAndWritten() reads the
    // keys "7.userstartworktime" and "7.defaultroom". Change it here and those keys must change
    // too.
    LoggedUser::setUser_id(QStringLiteral("7"));
    // The day the schedule shows. The birth date spinner takes its starting point from it, which
    // is why dobSpinnerStartsBeforeTheShownYear() sets its own date over this one.
    ShowDate::setDate(QDateTime(QDate(2031, 3, 5), QTime(0, 0)));
    m_stack = std::make_unique<ScreenStack>();
    // Names just the three screens under test. The login and schedule screens below serve as the
    // places beneath them in the stack.
    registerScreens(*m_stack, {Screen::detailedSheduleView, Screen::createPatientCardView, Screen::settingsView});
    // The schedule lies directly under the tested screen, so a screen that closes itself ends
    // there; workTimesReadAndWritten() checks this after saving.
    m_stack->start(Screen::loginView);
    m_stack->push(Screen::doctorsSheduleView);
}

void DetailScreensTest::cleanup()
{
    // The stack goes first, then the pending deleteLater() calls are carried out by hand. In the
    // other order, objects released by the stack would still be waiting for deletion when the next
    // row begins.
    m_stack.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The entry is handed over through Task, not as an argument, so it has to be selected before the
// push. A later change of the selection reaches the screen only with its show handler, as
// everyShowTakesTheSelectedEntry() does.
detailedSheduleView* DetailScreensTest::showDetail(const OrvantaMobileDoctorService_TaskPatientPtr& entry)
{
    Task::set_selectedItem(entry);
    return push<detailedSheduleView>(Screen::detailedSheduleView);
}

// The card travels through Patient in the same way and must be set before the push. The form then
// works on this very record, so a test can keep its own pointer and read there what the form
// wrote.
createPatientCardView* DetailScreensTest::showCard(const OrvantaMobileDoctorService_PatientPtr& card)
{
    Patient::set_newpatient(card);
    return push<createPatientCardView>(Screen::createPatientCardView);
}

// ---- appointment detail -------------------------------------------------------------------------

void DetailScreensTest::sectionsFollowTheEntry_data()
{
    QTest::addColumn<QVariant>("workdescription");
    QTest::addColumn<QVariant>("comment");
    QTest::addColumn<QVariant>("notes");
    QTest::addColumn<QStringList>("sections");

    // The order counts: the names are compared as a list, so this is also the order in which the
    // sections must appear.
    const QStringList all{QStringLiteral("workdescriptionGroup"), QStringLiteral("commentsGroup"),
                          QStringLiteral("patientnotesGroup")};
    QTest::newRow("all three, fixed order")
        << QVariant(QStringLiteral("Пломба 36")) << QVariant(QStringLiteral("Після 10:00"))
        << QVariant(QStringLiteral("Діабет")) << all;
    QTest::newRow("only notes") << none() << none() << QVariant(QStringLiteral("Діабет"))
                                << QStringList{QStringLiteral("patientnotesGroup")};
    QTest::newRow("empty texts count as none")
        << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("Після 10:00")) << QVariant(QStringLiteral(""))
        << QStringList{QStringLiteral("commentsGroup")};
    QTest::newRow("none") << none() << none() << none() << QStringList{};
    QTest::newRow("comment and notes") << none() << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("b"))
                                       << QStringList{QStringLiteral("commentsGroup"),
                                                      QStringLiteral("patientnotesGroup")};
}

// Reads the sections as the list of maps the screen exposes, each with name, text and caption, and
// compares the names with the expected list in one go. A missing, extra or misplaced section fails
// alike.
void DetailScreensTest::sectionsFollowTheEntry()
{
    QFETCH(QVariant, workdescription);
    QFETCH(QVariant, comment);
    QFETCH(QVariant, notes);
    QFETCH(QStringList, sections);
    auto entry = appointment();
    entry->set_task_workdescription(workdescription);
    entry->set_task_comment(comment);
    entry->set_patient_notes(notes);
    auto* detail = showDetail(entry);
    QVERIFY(detail);

    QStringList shown;
    QStringList bodies;
    for (const QVariant& s : detail->patientContainerSections()) {
        shown << s.toMap().value(QStringLiteral("name")).toString();
        bodies << s.toMap().value(QStringLiteral("text")).toString();
        // Checked inside the loop, so the row without sections passes here with nothing to look
        // at.
        QVERIFY(!s.toMap().value(QStringLiteral("caption")).toString().isEmpty());
    }
    QCOMPARE(shown, sections);
    for (const QString& b : bodies)
        QVERIFY(!b.isEmpty());
}

void DetailScreensTest::firstVisitDecidesCardAndColour_data()
{
    // The colour is expected twice, as a number and as a "#rrggbb" name, so the two forms cannot
    // drift apart: 0x74C9FF goes with "#74c9ff".
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("colourName");
    QTest::newRow("0: first visit") << QVariant(0) << true << 0x74C9FFu << QStringLiteral("#74c9ff");
    QTest::newRow("1: registered") << QVariant(1) << false << 0x0DB600u << QStringLiteral("#0db600");
    // Any value here other than 0 counts as registered, so the flag is not tested for being
    // exactly 1.
    QTest::newRow("2: registered") << QVariant(2) << false << 0x0DB600u << QStringLiteral("#0db600");
    QTest::newRow("absent: first visit") << none() << true << 0x74C9FFu << QStringLiteral("#74c9ff");
}

void DetailScreensTest::firstVisitDecidesCardAndColour()
{
    QFETCH(QVariant, flag);
    QFETCH(bool, primary);
    QFETCH(uint, colour);
    QFETCH(QString, colourName);
    auto entry = appointment();
    // In the absent row the setter is not called at all, so the entry keeps the state it was
    // created with.
    if (flag.isValid())
        entry->set_patient_primaryflag(flag);
    auto* detail = showDetail(entry);
    QVERIFY(detail);
    QCOMPARE(detail->isPrimaryPatient(), primary);
    // The card group and the button for creating a card exclude each other: a first-visit patient
    // has no card to show yet, and a registered one needs no new one.
    QCOMPARE(detail->patientCardGroupVisible(), !primary);
    // Read by property name. A property that no longer exists gives an invalid QVariant, which
    // toBool() turns into false, so the first-visit rows, which expect true, would catch it.
    QCOMPARE(detail->property("createPatientCardButtonVisible").toBool(), primary);
    QCOMPARE(detail->rangeLabelColor(), colour);
    QCOMPARE(detail->rangeLabelColorName(), colourName);
    QCOMPARE(detail->currentState(), detailedSheduleView::STATE_WORK);
}

void DetailScreensTest::callOpensTheDialer_data()
{
    QTest::addColumn<QVariant>("mobile");
    QTest::addColumn<QString>("link");  // "" : the button is disabled, nothing opens
    QTest::newRow("absent") << none() << QString();
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << QString();
    // A mobile is held without its plus, and the link adds one: "380671234567" becomes
    // "tel:+380671234567".
    QTest::newRow("digits") << QVariant(QStringLiteral("380671234567")) << QStringLiteral("tel:+380671234567");
    QTest::newRow("as typed, blanks and dashes kept")
        << QVariant(QStringLiteral("38 067 123-45-67")) << QStringLiteral("tel:+38 067 123-45-67");
}

void DetailScreensTest::callOpensTheDialer()
{
    QFETCH(QVariant, mobile);
    QFETCH(QString, link);
    auto entry = appointment();
    entry->set_patient_mobile(mobile);
    auto* detail = showDetail(entry);
    QVERIFY(detail);
    // The expected link doubles as the expected button state: an empty link means a disabled
    // button.
    QCOMPARE(detail->callButtonEnabled(), !link.isEmpty());
    // The handler is called even when the button is disabled, so the rows without a mobile show
    // that the handler itself refuses and does not lean on the button's state.
    const QList<QUrl> opened = dialled([&] { detail->callButton_clickHandler(); });
    if (link.isEmpty()) {
        QVERIFY(opened.isEmpty());
        // Ends the row here, since first() below must not be called on an empty list.
        return;
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().scheme(), QStringLiteral("tel"));
    QCOMPARE(opened.first().toString(), link);
    // Dialling hands the link over and leaves the detail screen on top.
    QCOMPARE(m_stack->topScreenOrStart(), Screen::detailedSheduleView);
}

void DetailScreensTest::landlineCalledAsWritten_data()
{
    QTest::addColumn<QVariant>("phone");
    QTest::addColumn<QString>("link");  // "" : no link, nothing opens
    QTest::newRow("absent") << none() << QString();
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << QString();
    // Unlike a mobile, a landline gets no plus added: a local number such as 0442331662 would mean
    // something else with one.
    QTest::newRow("local") << QVariant(QStringLiteral("0442331662")) << QStringLiteral("tel:0442331662");
    // Brackets, blank, dash and dot all go, and the digits keep their order: "(044) 233-16.62"
    // gives 0442331662.
    QTest::newRow("separators dropped") << QVariant(QStringLiteral("(044) 233-16.62"))
                                        << QStringLiteral("tel:0442331662");
    // A plus is kept when it leads the number; only the blanks are dropped.
    QTest::newRow("international") << QVariant(QStringLiteral("+38 044 233 16 62"))
                                   << QStringLiteral("tel:+380442331662");
    // What is not a number goes to no dialer: it could carry more than digits into the link.
    QTest::newRow("words") << QVariant(QStringLiteral("044 233 ext. 5")) << QString();
    // A plus is accepted in first place only. Dropping the second one would dial a number nobody
    // wrote, so the whole text is refused.
    QTest::newRow("a second plus") << QVariant(QStringLiteral("+38+044")) << QString();
    QTest::newRow("link parts") << QVariant(QStringLiteral("044?call=1#x")) << QString();
    QTest::newRow("only a plus") << QVariant(QStringLiteral("+")) << QString();
    // These are Arabic-Indic digits. Unicode counts them as digits, and so does QChar::isDigit(),
    // so a check built on that would let them through; only 0 to 9 may pass.
    QTest::newRow("other digits") << QVariant(QStringLiteral("٠٤٤٢٣٣")) << QString();
}

void DetailScreensTest::landlineCalledAsWritten()
{
    QFETCH(QVariant, phone);
    QFETCH(QString, link);
    auto entry = appointment();
    entry->set_patient_phone(phone);
    auto* detail = showDetail(entry);
    QVERIFY(detail);
    QCOMPARE(detail->phoneCallable(), !link.isEmpty());
    // As with the mobile, the handler is called whether or not the number can be dialled, so its
    // own refusal is tested along with phoneCallable().
    const QList<QUrl> opened = dialled([&] { detail->phoneLabel_clickHandler(); });
    QCOMPARE(opened.size(), link.isEmpty() ? 0 : 1);
    if (!link.isEmpty())
        QCOMPARE(opened.first().toString(), link);
}

void DetailScreensTest::noMobileButLandlinePointsThere_data()
{
    QTest::addColumn<QVariant>("mobile");
    QTest::addColumn<QVariant>("phone");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("labelKey");  // "" : the call label with the number
    // A first-visit patient's number comes as the phone: the booking record has no mobile field.
    QTest::newRow("first visit, phone only") << none() << QVariant(QStringLiteral("+380671234567")) << false
                                             << "detailedSheduleView.callButton.label.landline";
    // An empty mobile must lead to the same label as an absent one.
    QTest::newRow("empty mobile, landline") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("0442331662"))
                                            << false << "detailedSheduleView.callButton.label.landline";
    // The label points to the landline only if that number could be dialled. "ext. 5" rules this
    // one out, so the patient counts as having no number to call.
    QTest::newRow("landline that cannot be dialled")
        << none() << QVariant(QStringLiteral("044 233 ext. 5")) << false << "detailedSheduleView.callButton.label.nomobile";
    QTest::newRow("neither") << none() << none() << false << "detailedSheduleView.callButton.label.nomobile";
    // With both numbers present the mobile wins: the button is enabled and its label carries the
    // mobile.
    QTest::newRow("both") << QVariant(QStringLiteral("380671234567")) << QVariant(QStringLiteral("0442331662")) << true
                          << "";
}

void DetailScreensTest::noMobileButLandlinePointsThere()
{
    QFETCH(QVariant, mobile);
    QFETCH(QVariant, phone);
    QFETCH(bool, enabled);
    QFETCH(QString, labelKey);
    auto entry = appointment();
    entry->set_patient_mobile(mobile);
    entry->set_patient_phone(phone);
    auto* detail = showDetail(entry);
    QVERIFY(detail);
    // The button's own rule stays: only a mobile enables it.
    QCOMPARE(detail->callButtonEnabled(), enabled);
    // The expectation is taken from the key's ending: "...label.landline" gives true, while
    // "...label.nomobile" and the empty key give false.
    QCOMPARE(detail->callPointsToLandline(), labelKey.endsWith(u"landline"));
    if (labelKey.isEmpty())
        QVERIFY(detail->callButtonLabel().endsWith(QStringLiteral("+380671234567")));
    else
        QCOMPARE(detail->callButtonLabel(), Localizer::text("detailedSheduleView", labelKey.toLatin1().constData()));
    // A disabled button must open nothing, even where a landline could be dialled. In the row with
    // both numbers the lambda does nothing and the list is empty of itself; the enabled click is
    // tested in callOpensTheDialer().
    QVERIFY(dialled([&] {
                if (!enabled)
                    detail->callButton_clickHandler();
            }).isEmpty());
}

// The same controller is shown again with another entry, so anything it kept from the first one
// would come to light.
void DetailScreensTest::everyShowTakesTheSelectedEntry()
{
    auto first = appointment();
    first->set_patient_mobile(QStringLiteral("380671234567"));
    first->set_patient_notes(QStringLiteral("Діабет"));
    auto* detail = showDetail(first);
    QVERIFY(detail);
    QCOMPARE(detail->taskObject(), first);
    QVERIFY(detail->callButtonEnabled());

    // Chosen to differ from the first in all that is checked: no mobile, no notes, another name,
    // and a flag that makes the patient registered.
    auto second = appointment();
    second->set_patient_primaryflag(1);
    second->set_patient_fio(QStringLiteral("Бондар Ігор"));
    Task::set_selectedItem(second);
    // Created after the first show, so only signals caused by the second one are counted.
    QSignalSpy details(detail, &detailedSheduleView::detailsChanged);
    // Called directly to stand for the screen being shown again; the stack itself does not change
    // here.
    detail->detailedView_showHandler();
    QCOMPARE(detail->taskObject(), second);
    QVERIFY(!detail->callButtonEnabled());
    QVERIFY(!detail->isPrimaryPatient());
    QVERIFY(detail->patientContainerSections().isEmpty());
    QCOMPARE(detail->patientNameText(), QStringLiteral("Бондар Ігор"));
    QVERIFY(!details.isEmpty());

    // With nothing selected the screen keeps what it shows.
    Task::set_selectedItem({});
    detail->detailedView_showHandler();
    QCOMPARE(detail->taskObject(), second);
}

// ---- patient card -------------------------------------------------------------------------------

void DetailScreensTest::formIsTheRecord()
{
    // The test keeps its own pointer to the record: values go in through the form and are read
    // back from the card, without a save in between.
    const auto card = preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"));
    auto* form = showCard(card);
    QVERIFY(form);
    QCOMPARE(form->patient_lname_text(), QStringLiteral("Ткаченко"));
    QCOMPARE(form->patient_phone_text(), QStringLiteral("0442223344"));
    QCOMPARE(form->patient_comment_text(), QStringLiteral("Боїться уколів"));
    // An absent mobile shows as an empty text.
    QCOMPARE(form->patient_mphone_text(), QString());
    QCOMPARE(form->cardNumberText(), QStringLiteral("2031-0042"));

    form->setPatient_fname_text(QStringLiteral("Олександра"));
    form->setPatient_mphone_text(QStringLiteral("380501234567"));
    // The line break has to reach the record unchanged, since the comment is a text of several
    // lines.
    form->setPatient_comment_text(QStringLiteral("рядок 1\nрядок 2"));
    form->setPatient_phone_text(QString());
    QCOMPARE(card->patient_fname(), QVariant(QStringLiteral("Олександра")));
    QCOMPARE(card->patient_mobile(), QVariant(QStringLiteral("380501234567")));
    QCOMPARE(card->patient_comment(), QVariant(QStringLiteral("рядок 1\nрядок 2")));
    // A cleared field is an empty text, as the form shows it.
    QCOMPARE(card->patient_phone(), QVariant(QStringLiteral("")));
    // The form shows what the record holds, whoever changed it.
    QSignalSpy form_(form, &createPatientCardView::formChanged);
    // The change is made on the record, past the form's setters, so the form must both return the
    // new value and signal the change.
    card->set_patient_sname(QStringLiteral("Іванівна"));
    QCOMPARE(form->patient_sname_text(), QStringLiteral("Іванівна"));
    QVERIFY(!form_.isEmpty());
    // Untouched fields stay absent.
    QVERIFY(!card->patient_birthday().isValid());
    // Still 0 although the middle name is one that turns the sex switch to female: the switch
    // reaches the record with the save button, not before. sexFollowsTheMiddleName() checks the
    // value after the click.
    QCOMPARE(card->patient_sex(), 0);
}

void DetailScreensTest::validationBatch_data()
{
    QTest::addColumn<QVariant>("lname");
    QTest::addColumn<QVariant>("fname");
    QTest::addColumn<bool>("lnameError");
    QTest::addColumn<bool>("fnameError");
    QTest::newRow("both names") << QVariant(QStringLiteral("Ткаченко")) << QVariant(QStringLiteral("Оксана")) << false
                                << false;
    QTest::newRow("no last name") << none() << QVariant(QStringLiteral("Оксана")) << true << false;
    // An empty name counts as missing, just like an absent one.
    QTest::newRow("empty first name") << QVariant(QStringLiteral("Ткаченко")) << QVariant(QStringLiteral("")) << false
                                      << true;
    QTest::newRow("neither") << none() << none() << true << true;
}

void DetailScreensTest::validationBatch()
{
    QFETCH(QVariant, lname);
    QFETCH(QVariant, fname);
    QFETCH(bool, lnameError);
    QFETCH(bool, fnameError);
    // The middle name is left out on purpose: it is not required, so the row with both names must
    // be ready to save without it.
    auto* form = showCard(preparedCard(lname, fname, none()));
    QVERIFY(form);
    QCOMPARE(form->lnameValidatorError().isEmpty(), !lnameError);
    QCOMPARE(form->fnameValidatorError().isEmpty(), !fnameError);
    QCOMPARE(form->saveButtonEnabled(), !lnameError && !fnameError);

    // Typing one character into each missing name enables save; clearing either disables it.
    if (lnameError)
        form->setPatient_lname_text(QStringLiteral("Т"));
    // At this point the last name is present in every row, so only the first name can still block
    // saving. In the row with neither name the button stays disabled here and is enabled after the
    // next step.
    QCOMPARE(form->saveButtonEnabled(), !fnameError);
    if (fnameError)
        form->setPatient_fname_text(QStringLiteral("О"));
    // From here on all rows are in the same state, with both names filled in.
    QVERIFY(form->saveButtonEnabled());
    QVERIFY(form->lnameValidatorError().isEmpty());
    // The error must appear at the field that was cleared and not at the other one, so both
    // messages are looked at.
    form->setPatient_fname_text(QString());
    QVERIFY(!form->saveButtonEnabled());
    QVERIFY(!form->fnameValidatorError().isEmpty());
    QVERIFY(form->lnameValidatorError().isEmpty());
}

void DetailScreensTest::otherFieldsDoNotValidate()
{
    auto* form = showCard(preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"), none()));
    QVERIFY(form);
    // The spy starts after the form is shown, so signals sent while it was being set up do not
    // count.
    QSignalSpy validation(form, &createPatientCardView::validationChanged);
    // The calls below cover both cases: the phone and the comment had values and are cleared,
    // while the middle name and the mobile were absent before.
    form->setPatient_sname_text(QString());
    form->setPatient_phone_text(QString());
    form->setPatient_mphone_text(QString());
    form->setPatient_comment_text(QString());
    QCOMPARE(validation.count(), 0);
    QVERIFY(form->saveButtonEnabled());
}

void DetailScreensTest::enterKeyChain_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<createPatientCardView::Control>("to");  // None: the focus goes
    using C = createPatientCardView::Control;
    QTest::newRow("last name") << "patient_lname_textInput" << C::FnameInput;
    QTest::newRow("first name") << "patient_fname_textInput" << C::SnameInput;
    // The names form one chain that ends here. The mobile begins a second one, which runs through
    // the phone to the comment.
    QTest::newRow("second name") << "patient_sname_textInput" << C::None;
    QTest::newRow("mobile") << "patient_mphone_textInput" << C::PhoneInput;
    QTest::newRow("phone") << "patient_phone_textInput" << C::CommentArea;
}

void DetailScreensTest::enterKeyChain()
{
    QFETCH(QString, from);
    using C = createPatientCardView::Control;
    QFETCH(C, to);
    auto* form = showCard(preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана")));
    QVERIFY(form);
    // Puts the focus on the first name. In the "last name" row the target is that same field, so
    // without the clearing step in between there would be no change to signal and the focus could
    // not be set anew.
    form->changeField(QStringLiteral("patient_lname_textInput"));  // the focus is somewhere first
    QSignalSpy focus(form, &createPatientCardView::focusedControlChanged);
    QList<C> seen;
    // Notes the control at each signal. A look at the end alone would show the target and miss the
    // None that comes before it.
    connect(form, &createPatientCardView::focusedControlChanged, this, [&] { seen << form->focusedControl(); });
    form->changeField(from);
    QCOMPARE(form->focusedControl(), to);
    // Cleared first, then set.
    QCOMPARE(seen.value(0, C::LnameInput), C::None);
    // For a real target the whole course is fixed: exactly two changes, None and then the field.
    // Where the focus just goes, only the first value is checked.
    if (to != C::None)
        QCOMPARE(seen, (QList<C>{C::None, to}));
}

void DetailScreensTest::dobSpinnerSetsTheServerDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("birthday");
    // Month and day are padded to two digits: 1988, 7, 4 is stored as "1988-07-04".
    QTest::newRow("two-digit month and day") << 1988 << 7 << 4 << "1988-07-04";
    QTest::newRow("leap day") << 2000 << 2 << 29 << "2000-02-29";
    // The day is cut to the last one of the month, so 31 February 2023 becomes the 28th and does
    // not roll over into March.
    QTest::newRow("day beyond the month") << 2023 << 2 << 31 << "2023-02-28";
    // The year is raised to 1900 while month and day are kept.
    QTest::newRow("before the earliest year") << 1850 << 5 << 1 << "1900-05-01";
    const QDate today = Clock::today();
    // A date ahead is pulled back to today. Run on 31 December, the input is today itself and the
    // result is the same.
    QTest::newRow("after today") << today.year() << 12 << 31 << today.toString(Qt::ISODate);
}

void DetailScreensTest::dobSpinnerSetsTheServerDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, birthday);
    const auto card = preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"));
    auto* form = showCard(card);
    QVERIFY(form);
    // The spinner already stands on some date at this point, but no date counts as chosen until
    // the handler is called.
    QVERIFY(!form->dobChosen());
    form->dobDateSpinner_changeHandler(year, month, day);
    QCOMPARE(card->patient_birthday(), QVariant(birthday));
    QVERIFY(form->dobChosen());
    QCOMPARE(form->dobDate().toString(Qt::ISODate), birthday);
    // The shown text is derived from the stored date, so "1988-07-04" must read 04.07.1988.
    QCOMPARE(form->dobText(), QDate::fromString(birthday, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")));
}

void DetailScreensTest::dobSpinnerStartsBeforeTheShownYear_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("start");
    // 1 January, 35 years before the shown year: 2031 - 35 = 1996.
    QTest::newRow("shown 2031") << QDate(2031, 3, 5) << QDate(1996, 1, 1);
    QTest::newRow("shown today") << Clock::today() << QDate(Clock::today().year() - 35, 1, 1);
    // 60 years ahead less 35 would still be 25 years after today, so the start falls back to 1
    // January of the current year.
    QTest::newRow("shown far ahead: not after today")
        << QDate(Clock::today().year() + 60, 1, 1) << QDate(Clock::today().year(), 1, 1);
}

void DetailScreensTest::dobSpinnerStartsBeforeTheShownYear()
{
    QFETCH(QDate, shown);
    QFETCH(QDate, start);
    // Replaces the date from init(), and does so before the card is shown so that the form finds
    // this one.
    ShowDate::setDate(QDateTime(shown, QTime(0, 0)));
    const auto card = preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"));
    auto* form = showCard(card);
    QVERIFY(form);
    // The start is only where the spinner stands. The checks that follow make sure it is neither
    // taken for a choice nor written to the record; a card saved untouched would otherwise carry
    // an invented birth date.
    QCOMPARE(form->dobDate(), start);
    QVERIFY(!form->dobChosen());
    QVERIFY(!card->patient_birthday().isValid());
    QVERIFY(form->dobYear() >= form->dobMinimumYear() && form->dobYear() <= form->dobMaximumYear());
}

void DetailScreensTest::birthDateOfTheCardIsShown_data()
{
    QTest::addColumn<QVariant>("birthday");
    QTest::addColumn<QString>("shown");  // "": the spinner's starting point, no date chosen
    QTest::newRow("a birth date") << QVariant(QStringLiteral("1967-08-31")) << "31.08.1967";
    QTest::newRow("29 February") << QVariant(QStringLiteral("2000-02-29")) << "29.02.2000";
    QTest::newRow("none") << QVariant() << "";
}

// The birth date the card came with is the form's; what goes is what it shows.
void DetailScreensTest::birthDateOfTheCardIsShown()
{
    QFETCH(QVariant, birthday);
    QFETCH(QString, shown);
    const auto card = preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"));
    // Set before the form is shown, so the date arrives as part of the card and not as input.
    card->set_patient_birthday(birthday);
    card->set_patient_mobile(QStringLiteral("380966573910"));
    auto* form = showCard(card);
    QVERIFY(form);
    QCOMPARE(form->patient_mphone_text(), QStringLiteral("380966573910"));
    QCOMPARE(form->dobChosen(), !shown.isEmpty());
    if (!shown.isEmpty()) {
        QCOMPARE(form->dobText(), shown);
        QCOMPARE(form->dobDate(), QDate::fromString(birthday.toString(), Qt::ISODate));
    }
    // Showing the card must not rewrite the date or fill in a missing one, and must not count as
    // something the doctor entered.
    QCOMPARE(card->patient_birthday(), birthday);
    QVERIFY(!form->hasUnsavedInput());
}

// What the doctor changes on the card is input the schedule beside must not drop unasked.
void DetailScreensTest::cardInputCountsForTheScheduleBeside()
{
    // One edit for each way of entering data: a text field, the date spinner and the sex switch.
    // The last one inverts whatever the switch shows, so it is a real change whatever the starting
    // position.
    const std::function<void(createPatientCardView*)> edits[] = {
        [](createPatientCardView* f) { f->setPatient_mphone_text(QStringLiteral("380501234567")); },
        [](createPatientCardView* f) { f->dobDateSpinner_changeHandler(1990, 4, 5); },
        [](createPatientCardView* f) { f->setSexToggleSwitchSelected(!f->sexToggleSwitchSelected()); },
    };
    for (const auto& edit : edits) {
        // Each edit gets a card of its own; on a shared one the first edit would hide that a later
        // one goes unnoticed.
        auto* form = showCard(preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана")));
        QVERIFY(form);
        QVERIFY(!form->hasUnsavedInput());
        edit(form);
        QVERIFY(form->hasUnsavedInput());
        // Discarding also drops the pending card from Patient, so the next round starts with none
        // left over.
        form->discardInput();
        QVERIFY(!Patient::newpatient());
    }
}

void DetailScreensTest::sexFollowsTheMiddleName_data()
{
    QTest::addColumn<QVariant>("middleName");
    QTest::addColumn<bool>("female");
    QTest::newRow("Петрівна") << QVariant(QStringLiteral("Петрівна")) << true;
    QTest::newRow("Сергіївна") << QVariant(QStringLiteral("Сергіївна")) << true;
    // The female endings are recognised in Ukrainian, Russian and Latin spelling, so a change to
    // the rule has to keep all of these rows.
    QTest::newRow("Ильинична") << QVariant(QStringLiteral("Ильинична")) << true;
    QTest::newRow("Ivanivna") << QVariant(QStringLiteral("Ivanivna")) << true;
    QTest::newRow("Іванович") << QVariant(QStringLiteral("Іванович")) << false;
    QTest::newRow("Ілліч") << QVariant(QStringLiteral("Ілліч")) << false;
    QTest::newRow("Petrovych") << QVariant(QStringLiteral("Petrovych")) << false;
    QTest::newRow("none: male, as the card holds 0") << none() << false;
    // A text that is not a patronymic leaves the switch at its default, even if it is a woman's
    // name.
    QTest::newRow("tells nothing") << QVariant(QStringLiteral("Марія")) << false;
}

void DetailScreensTest::sexFollowsTheMiddleName()
{
    QFETCH(QVariant, middleName);
    QFETCH(bool, female);
    auto* form = showCard(preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"), middleName));
    QVERIFY(form);
    QCOMPARE(form->sexToggleSwitchSelected(), female);
    // The click writes the switch to the record, 1 for female and 0 for male. The event loop does
    // not run before the next line, so the value is read before the failing call can be answered.
    form->saveButton_clickHandler();
    QCOMPARE(Patient::newpatient()->patient_sex(), female ? 1 : 0);
}

void DetailScreensTest::sexChoiceOutlastsTheMiddleName()
{
    const auto card = preparedCard(QStringLiteral("Ткаченко"), QStringLiteral("Оксана"), none());
    auto* form = showCard(card);
    QVERIFY(form);
    QVERIFY(!form->sexToggleSwitchSelected());
    // Typed in later, the middle name still moves the switch the doctor has not touched.
    form->setPatient_sname_text(QStringLiteral("Петрівна"));
    QVERIFY(form->sexToggleSwitchSelected());
    // This is the doctor's own choice and fixes the switch. The middle name typed next would turn
    // it back to female if the form still followed it.
    form->setSexToggleSwitchSelected(false);
    form->setPatient_sname_text(QStringLiteral("Олегівна"));
    QVERIFY(!form->sexToggleSwitchSelected());
    form->saveButton_clickHandler();
    QCOMPARE(card->patient_sex(), 0);
    QTRY_VERIFY(!form->saving());  // nobody listens there: the save fails at once
    // The choice can still be changed by hand after a failed save, and the second save writes the
    // new value to the same card.
    form->setSexToggleSwitchSelected(true);
    form->saveButton_clickHandler();
    QCOMPARE(card->patient_sex(), 1);
}

// ---- settings -----------------------------------------------------------------------------------

void DetailScreensTest::workTimesReadAndWritten_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("startSaved");
    QTest::addColumn<QString>("endSaved");
    // Hours are saved without a leading zero, so "09:00" comes back as "9:00" although nobody
    // changed the time.
    QTest::newRow("defaults") << "09:00"
                              << "21:00"
                              << "9:00"
                              << "21:00";
    QTest::newRow("saved before") << "8:05"
                                  << "17:30"
                                  << "8:05"
                                  << "17:30";
    // Midnight keeps one digit for the hour, "0:00", and must not be taken for a missing time.
    QTest::newRow("midnight") << "00:00"
                              << "23:55"
                              << "0:00"
                              << "23:55";
}

void DetailScreensTest::workTimesReadAndWritten()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, startSaved);
    QFETCH(QString, endSaved);
    // The times and the state are set before the push, since the screen reads them when it comes
    // up.
    Setting::setStartworktime(start);
    Setting::setEndworktime(end);
    SettingState::set_currentState(settingsView::STATE_LOGIN);
    auto* settings = push<settingsView>(Screen::settingsView);
    QVERIFY(settings);
    // Read onto today: a time today's clock change skips shows as the first one after it.
    const QTime s = TimeOfDay::local(Clock::today(), QTime::fromString(startSaved, QStringLiteral("H:mm"))).time();
    // The saved form is what gets parsed, so the pattern is "H:mm", which takes "9:00" as well as
    // "21:00".
    const QTime e = TimeOfDay::local(Clock::today(), QTime::fromString(endSaved, QStringLiteral("H:mm"))).time();
    QCOMPARE(settings->startHours(), s.hour());
    QCOMPARE(settings->startMinutes(), s.minute());
    QCOMPARE(settings->endHours(), e.hour());
    QCOMPARE(settings->endMinutes(), e.minute());
    // The times are held as moments of the current day, not as bare clock times.
    QCOMPARE(settings->startWorkTime().date(), Clock::today());

    // The rooms never come (no server): no room chosen, the hours are stored all the same.
    settings->saveSettingsButton_clickHandler();
    QCOMPARE(Setting::startworktime(), QVariant(startSaved));
    QCOMPARE(Setting::endworktime(), QVariant(endSaved));
    // Reads the store itself, past the getter, to show that the value is kept under the user's own
    // key; 7 is the user set in init().
    QCOMPARE(Setting::readStore(QStringLiteral("7.userstartworktime")).toString(), startSaved);
    QVERIFY(!Setting::readStore(QStringLiteral("7.defaultroom")).isValid());
    // Saving closes the settings and returns to the schedule beneath.
    QCOMPARE(m_stack->topScreenOrStart(), Screen::doctorsSheduleView);
}

// ---- texts ------------------------------------------------------------------------------------

// What every text of a screen must be is checked over all screens (texts_test); here, the texts
// made of values: the sections' captions, the age and the length, the address hint.
void DetailScreensTest::textsWithValuesInEveryLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Screen>("screen");
    // Three languages by three screens give nine rows, each named after its locale and screen.
    for (const char* locale : {"uk_UA", "ru_RU", "en_US"}) {
        for (Screen screen : {Screen::detailedSheduleView, Screen::createPatientCardView, Screen::settingsView})
            QTest::addRow("%s %s", locale, qPrintable(screenName(screen))) << QString::fromLatin1(locale) << screen;
    }
}

void DetailScreensTest::textsWithValuesInEveryLanguage()
{
    QFETCH(QString, locale);
    QFETCH(Screen, screen);
    // Entry, card and settings state are all prepared whichever screen the row is for, so one body
    // serves the three. The values are short stand-alone texts, which keeps them from being
    // mistaken for a caption.
    auto entry = appointment();
    entry->set_patient_mobile(QStringLiteral("380671234567"));
    entry->set_task_workdescription(QStringLiteral("a"));
    entry->set_task_comment(QStringLiteral("b"));
    entry->set_patient_notes(QStringLiteral("c"));
    entry->set_patient_ages(QStringLiteral("34"));
    entry->set_task_interval_minutes(30);
    Task::set_selectedItem(entry);
    Patient::set_newpatient(preparedCard(none(), none()));
    SettingState::set_currentState(settingsView::STATE_LOGIN);
    m_stack->push(screen);
    QObject* controller = m_stack->top();
    QVERIFY(controller);

    // The language changes after the screen is up, so its texts have to follow the change and not
    // keep the wording they had when shown.
    useLocale(locale);
    // On a screen without this property the list is empty and the loop does nothing. Text keys are
    // written with dots, as in detailedSheduleView.callButton.label.landline, so a dot in a
    // caption points to a key standing where its text should be.
    for (const QVariant& s : controller->property("patientContainerSections").toList())
        QVERIFY(!s.toMap().value(QStringLiteral("caption")).toString().contains(u'.'));
    if (screen == Screen::detailedSheduleView) {
        // The blank after the number matters: the age must be followed by its unit, in whatever
        // language. The duration below is checked the same way.
        QVERIFY(controller->property("birthdayText").toString().contains(QStringLiteral("34 ")));
        QVERIFY(controller->property("durationText").toString().contains(QStringLiteral("30 ")));
    }
    // The address may be written with https:// (and only so with a scheme), in every language.
    if (screen == Screen::settingsView)
        QVERIFY(controller->property("serverAddressHint").toString().contains(QStringLiteral("https://")));
}

// Starts the tests under a QCoreApplication: there is an event loop for QTRY_VERIFY and the posted
// deletions, but no window system is needed. The .moc include after it is required because both
// Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(DetailScreensTest)
#include "tst_detail_screens.moc"
