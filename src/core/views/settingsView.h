#pragma once
// The settings screen: server address and language in both modes; for a signed-in doctor also his
// default room and working hours. Opened from the login screen ("outloginState") or from the
// schedule ("inloginState"), as SettingState.currentState says.

#include "services/ServerAddress.h"
#include "services/remoting/CallResponder.h"
#include "services/remoting/Fault.h"
#include "valueObjects/Records.h"
#include "views/ScreenController.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// clang-format off
#define ORVANTA_SETTINGSVIEW_TEXTS(P, K)                                                                   \
    P(roomsRetryButtonLabel, QT_TRANSLATE_NOOP("settingsView", "settingsView.roomsRetryButton.label"))     \
    P(keepDaysSwitchLabel, QT_TRANSLATE_NOOP("settingsView", "settingsView.keepDaysSwitch.label"))         \
    P(keepDaysHint, QT_TRANSLATE_NOOP("settingsView", "settingsView.keepDays.hint"))                       \
    P(title, QT_TRANSLATE_NOOP("settingsView", "settingsView.title"))                                      \
    P(homeButtonLabel, QT_TRANSLATE_NOOP("settingsView", "settingsView.homeButton.label"))                 \
    P(serverAddressCaption, QT_TRANSLATE_NOOP("settingsView", "settingsView.serverAddress.caption"))       \
    P(serverAddressHint, QT_TRANSLATE_NOOP("settingsView", "settingsView.serverAddress.hint"))             \
    P(quellonModeButtonLabel, QT_TRANSLATE_NOOP("settingsView", "settingsView.quellonModeButton.label"))   \
    P(localeCaption, QT_TRANSLATE_NOOP("settingsView", "settingsView.locale.caption"))                     \
    P(roomCaption, QT_TRANSLATE_NOOP("settingsView", "settingsView.room.caption"))                         \
    P(workTimeCaption, QT_TRANSLATE_NOOP("settingsView", "settingsView.workTime.caption"))                 \
    P(startWorkTimeCaption, QT_TRANSLATE_NOOP("settingsView", "settingsView.startWorkTime.caption"))       \
    P(endWorkTimeCaption, QT_TRANSLATE_NOOP("settingsView", "settingsView.endWorkTime.caption"))           \
    P(saveSettingsButtonLabel, QT_TRANSLATE_NOOP("settingsView", "settingsView.saveSettingsButton.label")) \
    P(busyText, QT_TRANSLATE_NOOP("settingsView", "settingsView.busy.label"))
// clang-format on

namespace orvanta {

class OrvantaMobileDoctorService;

class settingsView : public orvanta::ScreenController {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::ScreenController, ORVANTA_SETTINGSVIEW_TEXTS)
    Q_PROPERTY(Control focusedControl READ focusedControl WRITE setFocusedControl NOTIFY focusedControlChanged)
    Q_PROPERTY(QString currentState READ currentState NOTIFY currentStateChanged)
    // The room list and the working-time spinners are part of the screen only when signed in.
    Q_PROPERTY(bool loginControlsVisible READ loginControlsVisible NOTIFY currentStateChanged)

    Q_PROPERTY(QString ipConfigString READ ipConfigString NOTIFY ipConfigStringChanged)
    // What serverAddressTextInput holds now; save stores it trimmed.
    Q_PROPERTY(
        QString serverAddressText READ serverAddressText WRITE setServerAddressText NOTIFY serverAddressTextChanged)
    // Why save refused the address, shown at its field; "" once it is edited or accepted.
    Q_PROPERTY(QString serverAddressError READ serverAddressError NOTIFY textsChanged)

    // Each item {locale, label}; the labels are the languages' own names.
    Q_PROPERTY(QVariantList localeArray READ localeArray CONSTANT)
    Q_PROPERTY(QStringList localeLabels READ localeLabels CONSTANT)
    Q_PROPERTY(int localeSelectedIndex READ localeSelectedIndex NOTIFY localeSelectedIndexChanged)

    // LoggedUser.cabinets labelled by roomsLabelFunction; -1 while none is chosen.
    Q_PROPERTY(QStringList roomLabels READ roomLabels NOTIFY roomsChanged)
    Q_PROPERTY(int workRoomSelectedIndex READ workRoomSelectedIndex WRITE setWorkRoomSelectedIndex NOTIFY
                   workRoomSelectedIndexChanged)
    Q_PROPERTY(QString workRoomLabel READ workRoomLabel NOTIFY workRoomSelectedIndexChanged)

    // Each spinner holds a date-time value of its own; only its time of day matters.
    Q_PROPERTY(QDateTime startWorkTime READ startWorkTime NOTIFY workTimesChanged)
    Q_PROPERTY(QDateTime endWorkTime READ endWorkTime NOTIFY workTimesChanged)
    Q_PROPERTY(int startHours READ startHours NOTIFY workTimesChanged)
    Q_PROPERTY(int startMinutes READ startMinutes NOTIFY workTimesChanged)
    Q_PROPERTY(int endHours READ endHours NOTIFY workTimesChanged)
    Q_PROPERTY(int endMinutes READ endMinutes NOTIFY workTimesChanged)
    Q_PROPERTY(int minuteStep READ minuteStep CONSTANT)

    Q_PROPERTY(bool busyIndicatorVisible READ busyIndicatorVisible NOTIFY busyChanged)
    // Why the rooms could not be read, with their retry; "" while they load or once they came.
    Q_PROPERTY(QString roomsFaultText READ roomsFaultText NOTIFY roomsFaultChanged)
    Q_PROPERTY(bool settingsGroupEnabled READ settingsGroupEnabled NOTIFY busyChanged)
    // "Keep my days on this device": takes effect at once; off removes what is kept.
    Q_PROPERTY(bool keepDaysSwitchSelected READ keepDaysSwitchSelected WRITE setKeepDaysSwitchSelected NOTIFY
                   keepDaysSwitchSelectedChanged)

public:
    // The controls a focus request names.
    enum class Control { None, ServerAddressInput };
    Q_ENUM(Control)
    Control focusedControl() const { return focused<Control>(); }
    void setFocusedControl(Control control) { setFocused(control); }

    static inline const QString STATE_LOGIN = QStringLiteral("inloginState");
    static inline const QString STATE_LOGOUT = QStringLiteral("outloginState");
    static constexpr int NOTHING_SELECTED = -1;
    static constexpr int MINUTE_STEP = 5;

    explicit settingsView(ScreenStack& stack);
    ~settingsView() override;

    QString currentState() const { return m_state; }
    bool loginControlsVisible() const { return m_state == STATE_LOGIN; }
    QString ipConfigString() const { return m_ipConfigString; }
    QString serverAddressText() const { return m_serverAddressText; }
    void setServerAddressText(const QString& v);
    QString serverAddressError() const;

    static QVariantList localeArray();
    static QStringList localeLabels();
    int localeSelectedIndex() const { return m_localeIndex; }

    QStringList roomLabels() const;
    int workRoomSelectedIndex() const { return m_roomIndex; }
    void setWorkRoomSelectedIndex(int index);
    QString workRoomLabel() const;
    Q_INVOKABLE static QString roomsLabelFunction(const QVariant& room);

    QDateTime startWorkTime() const { return m_startWorkTime; }
    QDateTime endWorkTime() const { return m_endWorkTime; }
    int startHours() const { return m_startWorkTime.time().hour(); }
    int startMinutes() const { return m_startWorkTime.time().minute(); }
    int endHours() const { return m_endWorkTime.time().hour(); }
    int endMinutes() const { return m_endWorkTime.time().minute(); }
    int minuteStep() const { return MINUTE_STEP; }
    // The spinners' edits: the time of day changes, the value keeps its date.
    Q_INVOKABLE void setStartWorkTime(int hours, int minutes);
    Q_INVOKABLE void setEndWorkTime(int hours, int minutes);

    bool busyIndicatorVisible() const { return m_busy; }
    bool settingsGroupEnabled() const { return !m_busy; }
    QString roomsFaultText() const { return m_roomsFaultText; }
    bool keepDaysSwitchSelected() const;
    void setKeepDaysSwitchSelected(bool on);

    void show() override { settingsview_showHandler(); }

    Q_INVOKABLE void settingsview_showHandler();
    void getRoomsResult_resultHandler(const orvanta::RecordList<orvanta::OrvantaMobileDoctorService_Room>& rooms);
    // The form comes free again and says why the rooms are missing; the rest can still be saved.
    Q_INVOKABLE void getRoomsResult_faultHandler(const orvanta::Fault& fault);
    Q_INVOKABLE void roomsRetryButton_clickHandler();
    // The doctor chose the language at `index` of localeArray.
    Q_INVOKABLE void localeDropDownList_changeHandler(int index);
    // An address that cannot work is refused with its reason, and nothing is stored; one typed
    // with "http://" or "HTTPS://" is stored in the form the gateway address is built from.
    // With no room chosen the stored default room stays as it is; the rest is stored.
    Q_INVOKABLE void saveSettingsButton_clickHandler();
    Q_INVOKABLE void toHomeView();
    // Back leaves the way the home button does.
    bool backRequested() override
    {
        toHomeView();
        return true;
    }
    Q_INVOKABLE void quellonModeButton_clickHandler();

    OrvantaMobileDoctorService* orvantaMobileDoctorService;
    Responder<RecordList<OrvantaMobileDoctorService_Room>>* getRoomsResult;

signals:
    void currentStateChanged();
    void ipConfigStringChanged();
    void serverAddressTextChanged();
    void localeSelectedIndexChanged();
    void roomsChanged();
    void workRoomSelectedIndexChanged();
    void workTimesChanged();
    void busyChanged();
    void roomsFaultChanged();
    void keepDaysSwitchSelectedChanged();

private:
    void setBusy(bool busy);
    void setIpConfigString(const QString& v);
    void setAddressProblem(ServerAddress::Problem problem);
    void setLocaleIndex(int index);
    void setRooms(const QList<OrvantaMobileDoctorService_RoomPtr>& rooms);

    QString m_state;
    QString m_ipConfigString;
    QString m_serverAddressText;
    ServerAddress::Problem m_addressProblem = ServerAddress::Problem::None;
    int m_localeIndex = NOTHING_SELECTED;
    QList<OrvantaMobileDoctorService_RoomPtr> m_rooms;
    int m_roomIndex = NOTHING_SELECTED;
    QDateTime m_startWorkTime;
    QDateTime m_endWorkTime;
    bool m_startWorkTimeEdited = false;
    bool m_endWorkTimeEdited = false;
    bool m_busy = false;
    QString m_roomsFaultText;
};

}  // namespace orvanta
