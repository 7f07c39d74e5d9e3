// The new patient's names and phone; Next keeps them for the new-patient booking form.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page

    required property AddPrimaryPatientViewController controller

    Accessible.name: controller.title

    objectName: "addPrimaryPatientView"
    background: Rectangle { color: Theme.background }

    header: ActionBar {
        title: page.controller.title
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
        case AddPrimaryPatientViewController.LnameInput: return lnameInput.textField
        case AddPrimaryPatientViewController.FnameInput: return fnameInput.textField
        case AddPrimaryPatientViewController.SnameInput: return snameInput.textField
        case AddPrimaryPatientViewController.PhoneInput: return phoneInput.textField
        }
        return null
    }

    FocusKeeper {
        id: focusKeeper
        controller: page.controller
        root: page.contentItem
        onRequested: focusKeeper.give(page.focusItem())
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.margin
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Theme.margin
            y: Theme.margin
            width: page.width - 2 * Theme.margin
            spacing: 4

            FormTextInput {
                id: lnameInput
                name: "patient_lname_textInput"
                Layout.fillWidth: true
                captionGap: 6
                showsError: true
                caption: page.controller.lnameCaption
                text: page.controller.patient_lname_text
                error: page.controller.lnameValidatorError
                onTextEdited: page.controller.patient_lname_text = text
                onAccepted: page.controller.textInput_enterHandler(name)
            }
            FormTextInput {
                id: fnameInput
                name: "patient_fname_textInput"
                Layout.fillWidth: true
                captionGap: 6
                showsError: true
                caption: page.controller.fnameCaption
                text: page.controller.patient_fname_text
                error: page.controller.fnameValidatorError
                onTextEdited: page.controller.patient_fname_text = text
                onAccepted: page.controller.textInput_enterHandler(name)
            }
            FormTextInput {
                id: snameInput
                name: "patient_sname_textInput"
                Layout.fillWidth: true
                captionGap: 6
                showsError: true
                caption: page.controller.snameCaption
                text: page.controller.patient_sname_text
                onTextEdited: page.controller.patient_sname_text = text
                onAccepted: page.controller.textInput_enterHandler(name)
            }
            FormTextInput {
                id: phoneInput
                name: "patient_phone_textInput"
                Layout.fillWidth: true
                captionGap: 6
                showsError: true
                caption: page.controller.phoneCaption
                text: page.controller.patient_phone_text
                inputMethodHints: Qt.ImhDialableCharactersOnly
                onTextEdited: page.controller.patient_phone_text = text
                onAccepted: page.controller.textInput_enterHandler(name)
            }

            // A disabled button takes no tap: the area over it takes it instead and sends the
            // doctor to the name that is missing.
            Item {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                implicitHeight: 52
                Button {
                    objectName: "nextButton"
                    anchors.fill: parent
                    highlighted: true
                    enabled: page.controller.nextButtonEnabled
                    text: page.controller.nextButtonLabel
                    Accessible.name: text
                    // Held back until the names pass: what they still need.
                    Accessible.description: enabled ? ""
                                                    : (page.controller.lnameValidatorError + " "
                                                       + page.controller.fnameValidatorError).trim()
                    Accessible.onPressAction: Operable.tap()
                    onClicked: page.controller.nextButton_clickHandler()
                }
                MouseArea {
                    objectName: "nextButtonRefused"
                    anchors.fill: parent
                    enabled: !page.controller.nextButtonEnabled
                    visible: enabled
                    // For a screen reader it is the Next button while that one cannot act.
                    Accessible.role: Accessible.Button
                    Accessible.name: page.controller.nextButtonLabel
                    Accessible.description: page.controller.lnameValidatorError !== ""
                                            ? page.controller.lnameValidatorError : page.controller.fnameValidatorError
                    Accessible.onPressAction: page.controller.nextButton_refusedHandler()
                    onClicked: page.controller.nextButton_refusedHandler()
                }
            }
        }
    }
}
