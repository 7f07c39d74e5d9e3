// The settings: server address and language; for a signed-in doctor also his default room and
// working hours.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page
    objectName: "settingsView"

    required property SettingsViewController controller

    Accessible.name: controller.title

    background: Rectangle { color: Theme.background }

    header: ActionBar {
        title: page.controller.title
        ActionButton {
            objectName: "homeButton"
            text: page.controller.homeButtonLabel
            iconSource: "qrc:/images/homeIcon.png"
            onClicked: page.controller.toHomeView()
        }
    }

    // The address field takes the focus when save refuses what it holds.
    Connections {
        target: page.controller
        function onFocusedControlChanged() {
            if (page.controller.focusedControl === SettingsViewController.ServerAddressInput)
                addressInput.forceActiveFocus()
        }
    }

    component Caption: Label {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        wrapMode: Text.Wrap
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentHeight: settingsGroup.implicitHeight + 2 * Theme.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: settingsGroup
            objectName: "settingsGroup"
            x: Theme.margin
            y: Theme.margin
            width: page.width - 2 * Theme.margin
            spacing: 4
            enabled: page.controller.settingsGroupEnabled
            opacity: enabled ? 1.0 : 0.5

            Caption { Layout.topMargin: 0; text: page.controller.serverAddressCaption }
            TextField {
                id: addressInput
                objectName: "serverAddressTextInput"
                Layout.fillWidth: true
                text: page.controller.serverAddressText
                placeholderText: page.controller.serverAddressHint
                Accessible.name: page.controller.serverAddressCaption
                Accessible.description: page.controller.serverAddressError !== ""
                                        ? page.controller.serverAddressError : page.controller.serverAddressHint
                Accessible.onPressAction: Operable.tap()
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextEdited: page.controller.serverAddressText = text
                onActiveFocusChanged: if (activeFocus) page.controller.focusedControl = SettingsViewController.ServerAddressInput
            }
            Label {
                objectName: "serverAddressError"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.controller.serverAddressError
                color: Theme.error
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.serverAddressHint
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Button {
                id: demoButton
                objectName: "quellonModeButton"
                Layout.fillWidth: true
                flat: true
                text: page.controller.quellonModeButtonLabel
                Accessible.name: text
                Accessible.onPressAction: Operable.tap()
                Material.foreground: Theme.primaryText
                // A long label in some languages takes two lines rather than being cut off.
                contentItem: Label {
                    text: demoButton.text
                    font: demoButton.font
                    color: Theme.primaryText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: page.controller.quellonModeButton_clickHandler()
            }

            Caption { text: page.controller.localeCaption }
            ComboBox {
                objectName: "localeDropDownList"
                Layout.fillWidth: true
                model: page.controller.localeLabels
                currentIndex: page.controller.localeSelectedIndex
                displayText: currentIndex < 0 ? "-" : currentText
                Accessible.name: page.controller.localeCaption
                Accessible.description: displayText
                Accessible.onPressAction: Operable.tap()
                Operable.listEntries: true
                onActivated: (index) => page.controller.localeDropDownList_changeHandler(index)
            }

            Switch {
                id: keepDaysSwitch
                objectName: "keepDaysSwitch"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                text: page.controller.keepDaysSwitchLabel
                checked: page.controller.keepDaysSwitchSelected
                Accessible.name: text
                Accessible.description: page.controller.keepDaysHint
                Accessible.onPressAction: page.controller.keepDaysSwitchSelected = !checked
                onToggled: page.controller.keepDaysSwitchSelected = checked
                contentItem: Label {
                    leftPadding: keepDaysSwitch.indicator.width + keepDaysSwitch.spacing
                    text: keepDaysSwitch.text
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.keepDaysHint
                color: Theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            // Only for a signed-in doctor.
            Caption {
                visible: page.controller.loginControlsVisible
                text: page.controller.roomCaption
            }
            ComboBox {
                objectName: "workRoomDropDownList"
                visible: page.controller.loginControlsVisible
                Layout.fillWidth: true
                model: page.controller.roomLabels
                currentIndex: page.controller.workRoomSelectedIndex
                displayText: page.controller.workRoomLabel
                Accessible.name: page.controller.roomCaption
                Accessible.description: displayText
                Accessible.onPressAction: Operable.tap()
                Operable.listEntries: true
                onActivated: (index) => page.controller.workRoomSelectedIndex = index
            }
            Label {
                objectName: "roomsFaultLabel"
                Layout.fillWidth: true
                visible: page.controller.loginControlsVisible && text !== ""
                text: page.controller.roomsFaultText
                wrapMode: Text.Wrap
                color: Theme.error
                padding: 8
                background: Rectangle { color: Theme.errorSurface; radius: 6 }
            }
            Button {
                objectName: "roomsRetryButton"
                Layout.fillWidth: true
                visible: page.controller.loginControlsVisible && page.controller.roomsFaultText !== ""
                flat: true
                text: page.controller.roomsRetryButtonLabel
                Accessible.name: text
                Accessible.description: page.controller.roomsFaultText
                Accessible.onPressAction: Operable.tap()
                Material.foreground: Theme.primaryText
                onClicked: page.controller.roomsRetryButton_clickHandler()
            }
            Caption {
                visible: page.controller.loginControlsVisible
                text: page.controller.workTimeCaption
            }
            RowLayout {
                objectName: "workTimeRow"
                visible: page.controller.loginControlsVisible
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                TimeSpinner {
                    objectName: "startWorkTime"
                    caption: page.controller.startWorkTimeCaption
                    hours: page.controller.startHours
                    minutes: page.controller.startMinutes
                    minuteStep: page.controller.minuteStep
                    onEdited: (h, m) => page.controller.setStartWorkTime(h, m)
                }
                Label {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.leftMargin: Theme.spacing
                    Layout.rightMargin: Theme.spacing
                    text: "–"
                    font.pixelSize: 22
                    color: Theme.textSecondary
                }
                TimeSpinner {
                    objectName: "endWorkTime"
                    caption: page.controller.endWorkTimeCaption
                    hours: page.controller.endHours
                    minutes: page.controller.endMinutes
                    minuteStep: page.controller.minuteStep
                    onEdited: (h, m) => page.controller.setEndWorkTime(h, m)
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    // While the rooms load: a card over the form, which stays readable but out of reach.
    Pane {
        anchors.centerIn: parent
        visible: page.controller.busyIndicatorVisible
        padding: Theme.margin
        Material.elevation: 6
        background: Rectangle { color: Theme.surface; radius: 12; border.color: Theme.divider }
        ColumnLayout {
            spacing: Theme.spacing
            BusyIndicator {
                objectName: "busyIndicator"
                Layout.alignment: Qt.AlignHCenter
                running: page.controller.busyIndicatorVisible
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: page.controller.busyText
                color: Theme.textPrimary
            }
        }
    }

    footer: Pane {
        padding: Theme.spacing
        background: Rectangle {
            color: Theme.surface
            Rectangle { width: parent.width; height: 1; color: Theme.divider }
        }
        Button {
            objectName: "saveSettingsButton"
            width: parent.width
            height: 52
            highlighted: true
            text: page.controller.saveSettingsButtonLabel
            Accessible.name: text
            Accessible.onPressAction: Operable.tap()
            icon.source: "qrc:/images/detail/saveIcon.png"
            onClicked: page.controller.saveSettingsButton_clickHandler()
        }
    }
}
