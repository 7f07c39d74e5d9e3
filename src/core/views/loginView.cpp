#include "loginView.h"

#include <cstring>

#include "Clock.h"
#include "LoggedUser.h"
#include "services/ServerAddress.h"
#include "services/ipClass.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/RemotingChannel.h"
#include "services/remoting/SessionKeeper.h"
#include "statics/AppVersion.h"
#include "statics/KeptDays.h"
#include "statics/Setting.h"
#include "statics/SettingState.h"
#include "statics/ShowDate.h"
#include "views/Localizer.h"
#include "views/doctorsSheduleView.h"
#include "views/ScreenStack.h"
#include "views/doctorssheduleview/DayAhead.h"

#include <QTimer>

#include <utility>

namespace orvanta {

namespace {

const char* const lockedKey = loginView::Texts::lockedLabel;
}  // namespace

loginView::loginView(ScreenStack& stack) : ScreenController(stack, Screen::loginView)
{
    checkResult = new Responder<OrvantaMobileServiceModuleUserObjectPtr>(this);
    getRoomsResult = new Responder<OrvantaMobileDoctorService::Rooms>(this);
    checkResult->onResult(this, &loginView::checkResult_resultHandler);
    checkResult->onFault(this, &loginView::checkResult_faultHandler);
    getRoomsResult->onResult(this, &loginView::getRoomsResult_resultHandler);
    getRoomsResult->onFault(this, &loginView::checkResult_faultHandler);
    connect(&SessionKeeper::instance(), &SessionKeeper::signInRequired, this, &loginView::sessionEndedHandler);
    buildProxies();
}

loginView::~loginView() = default;

void loginView::buildProxies()
{
    const QString url = ipClass::endpointhost();
    if (orvantaMobileServiceModule && orvantaMobileServiceModule->gatewayUrl() == url)
        return;
    delete orvantaMobileServiceModule;
    delete orvantaMobileDoctorService;
    orvantaMobileServiceModule = new OrvantaMobileServiceModule(url, this);
    orvantaMobileDoctorService = new OrvantaMobileDoctorService(url, this);
}

void loginView::setLoginText(const QString& v)
{
    if (v == m_login)
        return;
    m_login = v;
    emit loginTextChanged();
}

void loginView::setPasswordText(const QString& v)
{
    if (v == m_password)
        return;
    m_password = v;
    emit passwordTextChanged();
}

void loginView::setAutoLoginSelected(bool v)
{
    if (v == m_autoLogin)
        return;
    m_autoLogin = v;
    emit autoLoginSelectedChanged();
}

QString loginView::statusQueryText() const
{
    return m_statusKey ? text(m_statusKey) : QString();
}

QString loginView::messageLabelText() const
{
    if (m_messageKey && std::strcmp(m_messageKey, lockedKey) == 0)
        return text(m_messageKey).arg(m_waitMinutes);
    return m_messageKey ? text(m_messageKey) : QString();
}

QString loginView::messageCauseText() const
{
    return m_cause ? FaultMeaning::causeText(*m_cause, m_causeFault, m_causeAddress) : QString();
}

void loginView::setBusy(bool groupEnabled, bool progressVisible, const QString& state)
{
    m_loginGroupEnabled = groupEnabled;
    m_loadingProgressVisible = progressVisible;
    m_viewState = state;
    m_callOut = state == STATE_CHECKING || state == STATE_FETCHING_ROOMS;
    emit stateChanged();
}

void loginView::setStatusKey(const char* key)
{
    m_statusKey = key;
    emit textsChanged();
}

void loginView::setMessageKey(const char* key)
{
    m_messageKey = key;
    m_cause.reset();
    emit textsChanged();
}

void loginView::sendCheck(const QVariant& login, const QVariant& password)
{
    // Each attempt visibly starts afresh: the last one's message goes until this one's answer.
    DayAhead::drop();
    setMessageKey(nullptr);
    setBusy(false, true, STATE_CHECKING);
    setStatusKey(Texts::checkuserLabel);
    // An address no reading accepts is not sent to: it might still reach some host ("a?b" reaches
    // "a"), and what the doctor needs to hear is that the address is wrong.
    const QString address = ipClass::serverIp();
    if (!ServerAddress::parse(address).ok()) {
        // Told from the event loop, as the channel tells its faults, so the caller's own steps
        // after sending come first.
        QTimer::singleShot(0, this, [this, address] {
            if (m_viewState == STATE_CHECKING && !m_checkToken)
                checkResult_faultHandler(
                    makeFault(FaultCode::InvalidUrl, QStringLiteral("The server address is not usable"), address));
        });
        m_checkToken = nullptr;
        return;
    }
    const auto check = orvantaMobileServiceModule->check(login, password);
    m_checkToken = check.token();
    checkResult->handle(check);
    // For the rooms and the day, which go together once the check is answered.
    RemotingChannel::instance().prepareConnection(orvantaMobileDoctorService->gatewayUrl());
}

void loginView::loginview_showHandler()
{
    buildProxies();
    setBusy(true, false, STATE_IDLE);
    // A flag whose password the protected storage no longer has is no remembered sign-in: an
    // empty password must not go out as if it were the doctor's.
    if (Setting::rememberflag().toBool() && Setting::rememberpassword().isValid()) {
        sendCheck(Setting::rememberlogin(), Setting::rememberpassword());
        m_rememberedCheck = true;
        return;
    }
    if (ipClass::isDemoMode()) {
        m_preLabelVisible = true;
        emit stateChanged();
        setLoginText(QStringLiteral(ORVANTA_DEMO_LOGIN));
        setPasswordText(QStringLiteral(ORVANTA_DEMO_PASSWORD));
        return;
    }
    m_preLabelVisible = false;
    emit stateChanged();
    setLoginText(QString());
    setPasswordText(QString());
}

void loginView::loginButton_clickHandler()
{
    // Remembered before the answer: credentials the server then refuses stay remembered too.
    bool kept = true;
    if (m_autoLogin) {
        Setting::setRememberflag(true);
        Setting::setRememberlogin(m_login);
        kept = Setting::setRememberpassword(m_password);
        // Without protected storage the sign-in goes on at once; only nothing is remembered.
        if (!kept)
            Setting::setRememberflag(false);
    } else {
        Setting::setRememberflag(false);
    }
    // Both go as the texts typed: an empty field is "" on the wire, never null.
    sendCheck(typedText(m_login), typedText(m_password));
    m_rememberedCheck = false;
    if (!kept)
        setMessageKey(Texts::notRememberedLabel);
}

void loginView::loginTextInput_enterHandler()
{
    moveFocus(Control::PasswordInput);
}

void loginView::passwordTextInput_enterHandler()
{
    moveFocus(Control::None);
    loginButton_clickHandler();
}

void loginView::checkResult_resultHandler(const OrvantaMobileServiceModuleUserObjectPtr& user)
{
    if (!user) {
        // Not a sign-in result at all: the service is not what it should be.
        checkResult_faultHandler(Fault{});
        return;
    }
    const QVariant err = user->err_msg();
    const QString code = err.metaType() == QMetaType::fromType<QString>() ? err.toString() : QString();
    if (code == QStringLiteral("x101")) {
        // Remembered credentials the server refuses are forgotten, or every start would send
        // them again (some servers lock an account after repeated refusals). The login name
        // stays in the field for the doctor to go on from.
        if (std::exchange(m_rememberedCheck, false)) {
            setLoginText(Setting::rememberlogin().toString());
            Setting::setRememberflag(false);
            Setting::setRememberpassword(QVariant());
        }
        setBusy(true, false, STATE_IDLE);
        setMessageKey(Texts::notvalidLabel);
        moveFocus(Control::LoginInput);
        return;
    }
    if (code == QStringLiteral("x102")) {
        setBusy(true, false, STATE_IDLE);
        setMessageKey(Texts::denyLabel);
        return;
    }

    setStatusKey(Texts::applysettingsLabel);
    LoggedUser::setUser_id(user->user_id());
    LoggedUser::setUser_lname(user->user_lname());
    LoggedUser::setUser_fname(user->user_fname());
    LoggedUser::setUser_sname(user->user_mname());
    // Before anything of his is kept: another doctor's days leave the device first.
    KeptDays::open(user->user_id(), m_rememberedCheck ? Setting::rememberlogin().toString() : m_login);
    if (ipClass::isDemoMode()) {
        setBusy(true, false, STATE_FETCHING_ROOMS);
        Setting::initSettings();
        sendRoomsAndDay();
        setMessageKey(nullptr);
        setLoginText(QString());
        return;
    }
    const ListPtr items = user->checkItems();
    const QVariant first = items && !items->items.isEmpty() ? items->items.constFirst() : QVariant();
    AppVersion::set_databaseversion(first.metaType() == QMetaType::fromType<QString>() ? first : QVariant());
    setBusy(false, true, STATE_FETCHING_ROOMS);
    // The doctor's working hours, which the day's call carries; read again when the rooms are in.
    Setting::initSettings();
    sendRoomsAndDay();
}

void loginView::sendRoomsAndDay()
{
    // The schedule pushed on the rooms' answer asks for today: that call goes now, beside the
    // rooms on the connection opened with the check, and the schedule takes it up (one round trip
    // instead of two). Each keeps its own answer: a slow or failed day holds up no sign-in.
    getRoomsResult->handle(orvantaMobileDoctorService->getRooms());
    DayAhead::send(orvantaMobileDoctorService);
}

void loginView::getRoomsResult_resultHandler(const RecordList<OrvantaMobileDoctorService_Room>& rooms)
{
    setBusy(true, false, STATE_LEFT);
    LoggedUser::setCabinets(rooms.list());
    KeptDays::keepRooms(rooms.list());
    Setting::initSettings();
    if (auto* kept = m_keptSchedule.data()) {
        m_keptSchedule = nullptr;
        kept->signIn_resultHandler();
    } else {
        stack().push(Screen::doctorsSheduleView);
    }
    setMessageKey(nullptr);
    setLoginText(QString());
}

void loginView::checkResult_faultHandler(const Fault& fault)
{
    DayAhead::drop();
    setBusy(true, false, STATE_IDLE);
    // After repeated failures the server refuses sign-ins for a while and says how many minutes.
    bool minutes = false;
    m_waitMinutes = fault.faultDetail.toInt(&minutes);
    if (fault.faultCode == u"Client.Authentication.Locked" && minutes && m_waitMinutes > 0) {
        setMessageKey(lockedKey);
        return;
    }
    setMessageKey(Texts::servicenotavaibleLabel);
    m_causeAddress = ipClass::serverIp();
    m_causeFault = fault;
    m_cause = FaultCause::causeOf(fault, m_causeAddress);
    emit textsChanged();
    // A remembered sign-in that cannot get through shows the doctor's kept today, if there is
    // one; nothing of the sign-in counts as done until a try gets through.
    if (!m_rememberedCheck || !FaultMeaning::noAnswer(fault))
        return;
    if (m_keptSchedule) {
        m_keptSchedule->signIn_faultHandler(messageLabelText() + u'\n' + messageCauseText());
        return;
    }
    if (stack().depth() == 1 && KeptDays::openToRead(Setting::rememberlogin().toString()).isValid()) {
        stack().push(Screen::doctorsSheduleView);
        m_keptSchedule = qobject_cast<doctorsSheduleView*>(stack().top());
        if (m_keptSchedule)
            m_keptSchedule->signIn_faultHandler(messageLabelText() + u'\n' + messageCauseText());
    }
}

void loginView::retryRememberedSignIn()
{
    if (m_viewState == STATE_CHECKING || !Setting::rememberflag().toBool() || !Setting::rememberpassword().isValid())
        return;
    sendCheck(Setting::rememberlogin(), Setting::rememberpassword());
    m_rememberedCheck = true;
}

void loginView::sessionEndedHandler()
{
    if (stack().depth() <= 1)
        return;
    // The server no longer knows the doctor and nothing remembered signs him in again: he is
    // signed out, as by his own button, and asked to sign in once more.
    LoggedUser::logOut();
    ShowDate::setDate(Clock::now());
    stack().returnToFirst();
    setMessageKey(Texts::sessionEndedLabel);
}

void loginView::cancelButton_clickHandler()
{
    if (m_viewState != STATE_CHECKING)
        return;
    delete m_checkToken.data();  // aborts the call; nothing of it is delivered
    m_rememberedCheck = false;
    setBusy(true, false, STATE_IDLE);
    setMessageKey(Texts::cancelledLabel);
    moveFocus(Control::PasswordInput);
}

void loginView::orvantaButton_clickHandler()
{
    const QVariant state = QStringLiteral("outloginState");
    if (SettingState::currentState() != state)
        SettingState::set_currentState(state);
    stack().push(Screen::settingsView);
}

}  // namespace orvanta
