// Booking of a registered patient: find him by name, check time and room, book.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page

    required property CreateRegularTaskViewController controller

    Accessible.name: controller.title

    objectName: "createRegularTaskView"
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

    FocusKeeper {
        id: focusKeeper
        controller: page.controller
        root: page.contentItem
        onRequested: focusKeeper.give(page.controller.focusedControl === BookingForm.PatientsBox
                          ? patientsBox : taskFields.focusItem(page.controller.focusedControl))
    }

    Connections {
        target: page.controller
        function onScrollToTopRequested() {
            if (scroller.contentHeight > scroller.height)
                scroller.contentY = 0
        }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentHeight: taskCreateGroup.implicitHeight + 2 * Theme.margin + taskFields.noticeClearance
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: taskCreateGroup
            objectName: "taskCreateGroup"
            x: Theme.margin
            y: Theme.margin
            width: page.width - 2 * Theme.margin
            enabled: page.controller.taskCreateGroupEnabled
            spacing: 6

            // The day the booking is for, with its weekday.
            Label {
                objectName: "dayLabel"
                Layout.fillWidth: true
                text: page.controller.dayText
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSize
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }

            Label {
                text: page.controller.patientCaption
                color: Theme.textSecondary
                font.pixelSize: Theme.smallSize
            }
            BookingPatientComboBox {
                id: patientsBox
                objectName: "patientsComboBox"
                Layout.fillWidth: true
                controller: page.controller
            }
            // Why nobody is listed, or that a patient must be chosen; and where the search cannot
            // find him, the way on to the new-patient form with the typed name.
            Label {
                objectName: "patientHintLabel"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.controller.patientHintText
                color: Theme.error
                font.pixelSize: Theme.smallSize
                wrapMode: Text.Wrap
            }
            Button {
                id: newPatientOffer
                objectName: "newPatientOfferButton"
                Accessible.onPressAction: Operable.tap()
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(Theme.touch, implicitHeight)
                visible: page.controller.newPatientOfferVisible
                flat: true
                text: page.controller.newPatientOfferLabel
                Accessible.name: text
                // The typed name in full, on a second line where it needs one.
                contentItem: Label {
                    text: newPatientOffer.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.Medium
                }
                onClicked: page.controller.newPatientOffer_clickHandler()
            }

            BookingTaskFields {
                id: taskFields
                Layout.fillWidth: true
                controller: page.controller
                scroller: scroller
            }
        }
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        visible: page.controller.busyIndicatorVisible
        running: visible
    }

    BookingServerMessanger {
        messanger: page.controller.serverMessanger
        screen: page.controller
    }
}
