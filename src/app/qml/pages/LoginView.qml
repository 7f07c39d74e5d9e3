// The login screen: draws loginView and hands it the doctor's taps and typing.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page
    objectName: "loginView"

    required property LoginViewController controller

    Accessible.name: controller.title

    background: Rectangle { color: Theme.background }

    header: ActionBar {
        title: page.controller.title
        ActionButton {
            objectName: "orvantaButton"
            text: page.controller.orvantaButtonLabel
            iconSource: "qrc:/images/settingsIcon.png"
            enabled: page.controller.orvantaButtonEnabled
            onClicked: page.controller.orvantaButton_clickHandler()
        }
        ToolButton {
            objectName: "loginButton"
            text: page.controller.loginButtonLabel
            Accessible.name: text
            Accessible.onPressAction: Operable.tap()
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
            font.capitalization: Font.MixedCase
            enabled: page.controller.loginButtonEnabled
            onClicked: page.controller.loginButton_clickHandler()
        }
    }

    function applyFocus() {
        switch (controller.focusedControl) {
        case LoginViewController.LoginInput: loginInput.forceActiveFocus(); break
        case LoginViewController.PasswordInput: passwordInput.forceActiveFocus(); break
        default: page.forceActiveFocus()
        }
    }

    Connections {
        target: page.controller
        function onFocusedControlChanged() { page.applyFocus() }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.margin
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            x: Theme.margin
            y: Theme.margin
            width: parent.width - 2 * Theme.margin
            spacing: Theme.spacing

            Image {
                objectName: "appIcon"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                source: "qrc:/images/appIcon.png"
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Orvanta Mobile"
                font.pixelSize: 26
                font.weight: Font.DemiBold
                color: Theme.primaryDark
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.controller.subtitle
                color: Theme.textSecondary
            }

            Rectangle {
                objectName: "preLabel"
                visible: page.controller.preLabelVisible
                Layout.fillWidth: true
                implicitHeight: hint.implicitHeight + 2 * Theme.spacing
                radius: 8
                color: Theme.hintSurface
                border.color: Theme.primary
                border.width: 1
                ColumnLayout {
                    id: hint
                    anchors.fill: parent
                    anchors.margins: Theme.spacing
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.preLabelTitle
                        font.weight: Font.DemiBold
                        color: Theme.primaryDark
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.preLabelText
                        color: Theme.textPrimary
                    }
                }
            }

            ColumnLayout {
                objectName: "loginGroup"
                Layout.fillWidth: true
                enabled: page.controller.loginGroupEnabled
                spacing: 4

                TextField {
                    id: loginInput
                    objectName: "loginTextInput"
                    Layout.fillWidth: true
                    placeholderText: page.controller.loginPrompt
                    Accessible.name: placeholderText
                    Accessible.onPressAction: Operable.tap()
                    text: page.controller.loginText
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onTextEdited: page.controller.loginText = text
                    onAccepted: page.controller.loginTextInput_enterHandler()
                    onActiveFocusChanged: if (activeFocus) page.controller.focusedControl = LoginViewController.LoginInput
                }
                TextField {
                    id: passwordInput
                    objectName: "passwordTextInput"
                    Layout.fillWidth: true
                    placeholderText: page.controller.passwordPrompt
                    // Qt withholds the name of a field in password mode, whatever it is given, and
                    // out of that mode a screen reader would speak the typed characters: the field
                    // says what it is for in its description, which readers speak in its place.
                    Accessible.description: placeholderText
                    Accessible.onPressAction: Operable.tap()
                    text: page.controller.passwordText
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    onTextEdited: page.controller.passwordText = text
                    onAccepted: page.controller.passwordTextInput_enterHandler()
                    onActiveFocusChanged: if (activeFocus) page.controller.focusedControl = LoginViewController.PasswordInput
                }
                CheckBox {
                    objectName: "autoLogin"
                    Layout.fillWidth: true
                    text: page.controller.autoLoginLabel
                    Accessible.name: text
                    Accessible.onPressAction: Operable.tap()
                    Accessible.onToggleAction: Operable.tap()
                    checked: page.controller.autoLoginSelected
                    onToggled: page.controller.autoLoginSelected = checked
                }
            }

            RowLayout {
                objectName: "loadingProgress"
                Layout.fillWidth: true
                visible: page.controller.loadingProgressVisible
                spacing: Theme.spacing
                BusyIndicator {
                    running: parent.visible
                    implicitWidth: 40
                    implicitHeight: 40
                }
                Label {
                    objectName: "statusQuery"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: page.controller.statusQueryText
                    color: Theme.textSecondary
                }
                Button {
                    objectName: "cancelButton"
                    visible: page.controller.cancelButtonVisible
                    flat: true
                    text: page.controller.cancelButtonLabel
                    Accessible.name: text
                    Accessible.onPressAction: Operable.tap()
                    Material.foreground: Theme.primaryText
                    onClicked: page.controller.cancelButton_clickHandler()
                }
            }

            Label {
                objectName: "messageLabel"
                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.Wrap
                text: page.controller.messageLabelText
                color: Theme.error
                font.weight: Font.Medium
            }
            Label {
                objectName: "messageCause"
                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.Wrap
                text: page.controller.messageCauseText
                color: Theme.textSecondary
            }
            Button {
                objectName: "settingsLink"
                Accessible.onPressAction: Operable.tap()
                visible: page.controller.settingsLinkVisible
                enabled: page.controller.orvantaButtonEnabled
                flat: true
                Layout.minimumHeight: Theme.touch
                text: page.controller.settingsLinkLabel
                icon.source: "qrc:/images/settingsIcon.png"
                icon.color: Theme.primaryText
                Accessible.name: text
                Material.foreground: Theme.primaryText
                onClicked: page.controller.settingsLink_clickHandler()
            }
        }
    }
}
