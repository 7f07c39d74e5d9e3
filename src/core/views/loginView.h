#pragma once
// The login screen: sign-in by typed or remembered credentials, the demonstration prefill, and the
// way to the settings before signing in. The first screen of the stack; it lives as long as it.

#include "services/remoting/CallResponder.h"
#include "services/remoting/Fault.h"
#include "views/FaultMeaning.h"
#include "views/ScreenController.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

// clang-format off
#define ORVANTA_LOGINVIEW_TEXTS(P, K)                                                                    \
    P(cancelButtonLabel, QT_TRANSLATE_NOOP("loginView", "cancelButton.label"))                           \
    P(settingsLinkLabel, QT_TRANSLATE_NOOP("loginView", "settingsLink.label"))                           \
    P(title, QT_TRANSLATE_NOOP("loginView", "loginView.title"))                                          \
    P(subtitle, QT_TRANSLATE_NOOP("loginView", "loginView.subtitle"))                                    \
    P(loginButtonLabel, QT_TRANSLATE_NOOP("loginView", "loginButton.label"))                             \
    P(orvantaButtonLabel, QT_TRANSLATE_NOOP("loginView", "orvantaButton.label"))                         \
    P(loginPrompt, QT_TRANSLATE_NOOP("loginView", "loginTextInput.prompt"))                              \
    P(passwordPrompt, QT_TRANSLATE_NOOP("loginView", "passwordTextInput.prompt"))                        \
    P(autoLoginLabel, QT_TRANSLATE_NOOP("loginView", "autoLogin.label"))                                 \
    P(preLabelTitle, QT_TRANSLATE_NOOP("loginView", "preLabel.title"))                                   \
    P(preLabelText, QT_TRANSLATE_NOOP("loginView", "preLabel.text"))                                     \
    K(lockedLabel, QT_TRANSLATE_NOOP("loginView", "autentification.locked.label"))                       \
    K(checkuserLabel, QT_TRANSLATE_NOOP("loginView", "autentification.checkuserLabel"))                  \
    K(notRememberedLabel, QT_TRANSLATE_NOOP("loginView", "autentification.notRemembered.label"))         \
    K(notvalidLabel, QT_TRANSLATE_NOOP("loginView", "autentification.notvalid.label"))                   \
    K(denyLabel, QT_TRANSLATE_NOOP("loginView", "autentification.deny.label"))                           \
    K(applysettingsLabel, QT_TRANSLATE_NOOP("loginView", "autentification.applysettingsLabel"))          \
    K(servicenotavaibleLabel, QT_TRANSLATE_NOOP("loginView", "autentification.servicenotavaible.label")) \
    K(sessionEndedLabel, QT_TRANSLATE_NOOP("loginView", "autentification.sessionEnded.label"))           \
    K(cancelledLabel, QT_TRANSLATE_NOOP("loginView", "autentification.cancelled.label"))
// clang-format on

namespace orvanta {

class AsyncToken;
class doctorsSheduleView;
class OrvantaMobileDoctorService;
class OrvantaMobileServiceModule;

class loginView : public orvanta::ScreenController {
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::ScreenController, ORVANTA_LOGINVIEW_TEXTS)
    Q_PROPERTY(Control focusedControl READ focusedControl WRITE setFocusedControl NOTIFY focusedControlChanged)
    // The controls' state.
    Q_PROPERTY(QString loginText READ loginText WRITE setLoginText NOTIFY loginTextChanged)
    Q_PROPERTY(QString passwordText READ passwordText WRITE setPasswordText NOTIFY passwordTextChanged)
    Q_PROPERTY(bool autoLoginSelected READ autoLoginSelected WRITE setAutoLoginSelected NOTIFY autoLoginSelectedChanged)
    Q_PROPERTY(bool loginGroupEnabled READ loginGroupEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool loadingProgressVisible READ loadingProgressVisible NOTIFY stateChanged)
    // The action-bar buttons wait while a call is out, so a sign-in is never sent twice and the
    // settings cannot open under an answer that is about to push the schedule.
    Q_PROPERTY(bool loginButtonEnabled READ actionsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool orvantaButtonEnabled READ actionsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool preLabelVisible READ preLabelVisible NOTIFY stateChanged)
    // While the sign-in check is out: the doctor may give up on it before the call's timeout.
    Q_PROPERTY(bool cancelButtonVisible READ cancelButtonVisible NOTIFY stateChanged)
    Q_PROPERTY(QString statusQueryText READ statusQueryText NOTIFY textsChanged)
    Q_PROPERTY(QString messageLabelText READ messageLabelText NOTIFY textsChanged)
    // Under a failed sign-in's message: what went wrong and at which address; "" otherwise.
    Q_PROPERTY(QString messageCauseText READ messageCauseText NOTIFY textsChanged)
    // The way to the address beside that line.
    Q_PROPERTY(bool settingsLinkVisible READ settingsLinkVisible NOTIFY textsChanged)
    // "idle", "checking", "fetchingRooms" or "left".
    Q_PROPERTY(QString viewState READ viewState NOTIFY stateChanged)

public:
    // The controls a focus request names.
    enum class Control { None, LoginInput, PasswordInput };
    Q_ENUM(Control)
    Control focusedControl() const { return focused<Control>(); }
    void setFocusedControl(Control control) { setFocused(control); }

    static inline const QString STATE_IDLE = QStringLiteral("idle");
    static inline const QString STATE_CHECKING = QStringLiteral("checking");
    static inline const QString STATE_FETCHING_ROOMS = QStringLiteral("fetchingRooms");
    static inline const QString STATE_LEFT = QStringLiteral("left");

    explicit loginView(ScreenStack& stack);
    ~loginView() override;

    QString loginText() const { return m_login; }
    void setLoginText(const QString& v);
    QString passwordText() const { return m_password; }
    void setPasswordText(const QString& v);
    bool autoLoginSelected() const { return m_autoLogin; }
    void setAutoLoginSelected(bool v);
    bool loginGroupEnabled() const { return m_loginGroupEnabled; }
    bool loadingProgressVisible() const { return m_loadingProgressVisible; }
    bool actionsEnabled() const { return !m_callOut; }
    bool preLabelVisible() const { return m_preLabelVisible; }
    bool cancelButtonVisible() const { return m_viewState == STATE_CHECKING; }
    QString statusQueryText() const;
    QString messageLabelText() const;
    QString messageCauseText() const;
    bool settingsLinkVisible() const { return m_cause.has_value(); }
    QString viewState() const { return m_viewState; }

    void show() override { loginview_showHandler(); }
    // Back on the first screen leaves the app.
    bool backRequested() override { return false; }

    Q_INVOKABLE void loginview_showHandler();
    Q_INVOKABLE void loginButton_clickHandler();
    Q_INVOKABLE void loginTextInput_enterHandler();
    Q_INVOKABLE void passwordTextInput_enterHandler();
    void checkResult_resultHandler(const orvanta::OrvantaMobileServiceModuleUserObjectPtr& user);
    void getRoomsResult_resultHandler(const orvanta::RecordList<orvanta::OrvantaMobileDoctorService_Room>& rooms);
    Q_INVOKABLE void checkResult_faultHandler(const orvanta::Fault& fault);
    Q_INVOKABLE void orvantaButton_clickHandler();
    // The failed sign-in's own way to the settings: the same as the action bar's.
    Q_INVOKABLE void settingsLink_clickHandler() { orvantaButton_clickHandler(); }
    // Drops the check that is out: its answer, if any, is never looked at.
    Q_INVOKABLE void cancelButton_clickHandler();
    // The server refused a call for want of a sign-in and none could be renewed.
    void sessionEndedHandler();
    // The remembered sign-in once more, for the kept day shown while it could not get through.
    void retryRememberedSignIn();

    // The proxies and responders, as the screen owns them.
    OrvantaMobileServiceModule* orvantaMobileServiceModule = nullptr;
    OrvantaMobileDoctorService* orvantaMobileDoctorService = nullptr;
    Responder<OrvantaMobileServiceModuleUserObjectPtr>* checkResult = nullptr;
    Responder<RecordList<OrvantaMobileDoctorService_Room>>* getRoomsResult = nullptr;

signals:
    void loginTextChanged();
    void passwordTextChanged();
    void autoLoginSelectedChanged();
    void stateChanged();

private:
    // The proxies address the gateway of the moment they are built; the first screen outlives
    // address changes made in the settings, so it builds them again when the address moved.
    void buildProxies();
    void setBusy(bool groupEnabled, bool progressVisible, const QString& state);
    void setStatusKey(const char* key);
    void setMessageKey(const char* key);
    void sendRoomsAndDay();
    void sendCheck(const QVariant& login, const QVariant& password);

    QString m_login;
    QString m_password;
    bool m_autoLogin = false;
    bool m_loginGroupEnabled = true;
    bool m_loadingProgressVisible = false;
    bool m_preLabelVisible = false;
    bool m_callOut = false;
    bool m_rememberedCheck = false;  // the check out now is the automatic one
    // The schedule showing the kept day while the remembered sign-in cannot get through.
    QPointer<doctorsSheduleView> m_keptSchedule;
    QPointer<AsyncToken> m_checkToken;
    const char* m_statusKey = nullptr;
    const char* m_messageKey = nullptr;
    int m_waitMinutes = 0;  // for the message of a locked sign-in
    // Why the last sign-in failed, with the fault and the address it went to.
    std::optional<FaultCause::Cause> m_cause;
    Fault m_causeFault;
    QString m_causeAddress;
    QString m_viewState = STATE_IDLE;
};

}  // namespace orvanta
