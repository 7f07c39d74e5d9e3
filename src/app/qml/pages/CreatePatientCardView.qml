// The patient card of a first-visit patient: names, date of birth, sex, phones and comment, as
// prepared from the appointment; save sends the card.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page
    objectName: "createPatientCardView"

    required property CreatePatientCardViewController controller

    Accessible.name: controller.title

    background: Rectangle { color: Theme.background }

    header: ActionBar {
        title: page.controller.title
        subtitle: page.controller.cardNumberText !== ""
                  ? page.controller.cardNumberCaption + " " + page.controller.cardNumberText : ""
        ActionButton {
            objectName: "homeButton"
            text: page.controller.homeButtonLabel
            iconSource: "qrc:/images/homeIcon.png"
            onClicked: page.controller.homeButton_clickHandler()
        }
    }

    // The item of the control the controller names for the focus; null for none.
    function focusItem() {
        switch (page.controller.focusedControl) {
        case CreatePatientCardViewController.LnameInput: return lnameInput.textField
        case CreatePatientCardViewController.FnameInput: return fnameInput.textField
        case CreatePatientCardViewController.SnameInput: return snameInput.textField
        case CreatePatientCardViewController.MphoneInput: return mphoneInput.textField
        case CreatePatientCardViewController.PhoneInput: return phoneInput.textField
        case CreatePatientCardViewController.CommentArea: return commentArea
        }
        return null
    }

    // The card's inputs are walked through with Enter, as with Tab, and a finished card puts the
    // keyboard away.
    FocusKeeper {
        id: focusKeeper
        controller: page.controller
        root: page.contentItem
        onRequested: focusKeeper.give(page.focusItem())
        reason: Qt.TabFocusReason
        hidesKeyboard: true
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentHeight: patientInfoGroup.implicitHeight + 2 * Theme.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: patientInfoGroup
            objectName: "patientInfoGroup"
            x: Theme.margin
            y: Theme.margin
            width: page.width - 2 * Theme.margin
            spacing: 2

            FormTextInput {
                id: lnameInput
                name: "patient_lname_textInput"
                Layout.fillWidth: true
                caption: page.controller.lnameCaption
                text: page.controller.patient_lname_text
                error: page.controller.lnameValidatorError
                showsError: true
                onTextEdited: page.controller.patient_lname_text = text
                onAccepted: page.controller.changeField(name)
            }
            FormTextInput {
                id: fnameInput
                name: "patient_fname_textInput"
                Layout.fillWidth: true
                caption: page.controller.fnameCaption
                text: page.controller.patient_fname_text
                error: page.controller.fnameValidatorError
                showsError: true
                onTextEdited: page.controller.patient_fname_text = text
                onAccepted: page.controller.changeField(name)
            }
            FormTextInput {
                id: snameInput
                name: "patient_sname_textInput"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing
                caption: page.controller.snameCaption
                text: page.controller.patient_sname_text
                onTextEdited: page.controller.patient_sname_text = text
                onAccepted: page.controller.changeField(name)
            }

            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: page.controller.dobCaption
                    color: Theme.textSecondary
                    font.pixelSize: Theme.smallSize
                }
                Label {
                    objectName: "dobText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    text: page.controller.dobText
                    color: page.controller.dobChosen ? Theme.textPrimary : Theme.textSecondary
                    font.italic: !page.controller.dobChosen
                    font.weight: page.controller.dobChosen ? Font.Medium : Font.Normal
                }
            }
            // Only a wheel the doctor turns sets the date; the starting point is not a birth date.
            // Newest year first: the wheel starts near the top, where most patients are.
            DateSpinner {
                objectName: "dobDateSpinner"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing
                opacity: page.controller.dobChosen ? 1.0 : 0.75
                monthNames: page.controller.monthNames
                years: Array.from({ length: page.controller.dobMaximumYear - page.controller.dobMinimumYear + 1 },
                                  (_, i) => page.controller.dobMaximumYear - i)
                year: page.controller.dobYear
                month: page.controller.dobMonth
                day: page.controller.dobDay
                days: page.controller.dobDaysInMonth
                onEdited: (y, m, d) => page.controller.dobDateSpinner_changeHandler(y, m, d)
            }

            Label {
                text: page.controller.sexCaption
                color: Theme.textSecondary
                font.pixelSize: Theme.smallSize
            }
            // Not selected (left) is male, selected (right) is female; the side in force is bold.
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing
                spacing: 4
                Label {
                    objectName: "sexUnselectedLabel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    horizontalAlignment: Text.AlignRight
                    text: page.controller.sexToggleSwitchUnselectedLabel
                    font.weight: !sexToggleSwitch.checked ? Font.DemiBold : Font.Normal
                    color: !sexToggleSwitch.checked ? Theme.textPrimary : Theme.textSecondary
                    MouseArea {
                        anchors.fill: parent
                        // A tap on a side chooses it, for a screen reader too (a label cannot be
                        // more than text to it).
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: page.controller.sexToggleSwitchUnselectedLabel
                        Accessible.checkable: true
                        Accessible.checked: !sexToggleSwitch.checked
                        Accessible.onPressAction: page.controller.sexToggleSwitchSelected = false
                        onClicked: page.controller.sexToggleSwitchSelected = false
                    }
                }
                Switch {
                    id: sexToggleSwitch
                    objectName: "sexToggleSwitch"
                    checked: page.controller.sexToggleSwitchSelected
                    // The switch's side means nothing by itself: it is read as the sex it stands for.
                    Accessible.name: page.controller.sexCaption + ": "
                                     + (checked ? page.controller.sexToggleSwitchSelectedLabel
                                                : page.controller.sexToggleSwitchUnselectedLabel)
                    Accessible.onPressAction: Operable.tap()
                    Accessible.onToggleAction: Operable.tap()
                    onToggled: page.controller.sexToggleSwitchSelected = checked
                }
                Label {
                    objectName: "sexSelectedLabel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: page.controller.sexToggleSwitchSelectedLabel
                    font.weight: sexToggleSwitch.checked ? Font.DemiBold : Font.Normal
                    color: sexToggleSwitch.checked ? Theme.textPrimary : Theme.textSecondary
                    MouseArea {
                        anchors.fill: parent
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: page.controller.sexToggleSwitchSelectedLabel
                        Accessible.checkable: true
                        Accessible.checked: sexToggleSwitch.checked
                        Accessible.onPressAction: page.controller.sexToggleSwitchSelected = true
                        onClicked: page.controller.sexToggleSwitchSelected = true
                    }
                }
            }

            FormTextInput {
                id: mphoneInput
                name: "patient_mphone_textInput"
                Layout.fillWidth: true
                caption: page.controller.mphoneCaption
                text: page.controller.patient_mphone_text
                inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText
                onTextEdited: page.controller.patient_mphone_text = text
                onAccepted: page.controller.changeField(name)
            }
            FormTextInput {
                id: phoneInput
                name: "patient_phone_textInput"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing
                caption: page.controller.phoneCaption
                text: page.controller.patient_phone_text
                inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText
                onTextEdited: page.controller.patient_phone_text = text
                onAccepted: page.controller.changeField(name)
            }

            Label {
                text: page.controller.commentCaption
                color: Theme.textSecondary
                font.pixelSize: Theme.smallSize
            }
            NoteArea {
                id: commentArea
                objectName: "patient_comment_textArea"
                Accessible.name: page.controller.commentCaption
                Layout.fillWidth: true
                Layout.minimumHeight: 96
                text: page.controller.patient_comment_text
                onTextChanged: if (activeFocus) page.controller.patient_comment_text = text
                // Typing near the bottom keeps the caret above the keyboard.
                onCursorRectangleChanged: if (activeFocus) {
                    const bottom = y + cursorRectangle.y + cursorRectangle.height + Theme.margin
                    if (bottom > scroller.contentY + scroller.height)
                        scroller.contentY = bottom - scroller.height
                }
            }
        }
    }

    footer: Pane {
        padding: Theme.spacing
        background: Rectangle {
            color: Theme.surface
            Rectangle { width: parent.width; height: 1; color: Theme.divider }
        }
        Column {
            width: parent.width
            spacing: Theme.spacing
            Label {
                id: saveFaultLabel
                objectName: "saveFaultLabel"
                width: parent.width
                visible: text !== ""
                text: page.controller.saveFaultText
                wrapMode: Text.Wrap
                color: Theme.error
                padding: 8
                background: Rectangle { color: Theme.errorSurface; radius: 6 }
            }
            Button {
                objectName: "saveButton"
                width: parent.width
                height: 52
                highlighted: true
                enabled: page.controller.saveButtonEnabled && !page.controller.saving
                text: page.controller.saveButtonLabel
                Accessible.name: text
                Accessible.description: page.controller.saving || page.controller.saveButtonEnabled
                                        ? page.controller.saveFaultText
                                        : (page.controller.lnameValidatorError + " "
                                           + page.controller.fnameValidatorError).trim()
                Accessible.onPressAction: Operable.tap()
                icon.source: "qrc:/images/detail/saveIcon.png"
                onClicked: page.controller.saveButton_clickHandler()
                BusyIndicator {
                    objectName: "saveBusyIndicator"
                    anchors.centerIn: parent
                    height: parent.height - 12
                    width: height
                    running: visible
                    visible: page.controller.saving
                }
            }
        }
    }
}
