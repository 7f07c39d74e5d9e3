// The booking choice for the tapped free slot: a registered patient, a new one, or home.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page

    required property AddtaskViewController controller

    Accessible.name: controller.title

    objectName: "addtaskView"
    background: Rectangle { color: Theme.background }

    header: ActionBar {
        title: page.controller.title
        subtitle: page.controller.slotDateText
        ActionButton {
            objectName: "homeButton"
            text: page.controller.homeButtonLabel
            iconSource: "qrc:/images/homeIcon.png"
            onClicked: page.controller.homeButton_clickHandler()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.margin
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: Theme.margin
            y: Theme.margin
            width: page.width - 2 * Theme.margin
            spacing: Theme.spacing

            // The slot, in the free-slot colour of the schedule.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: slotColumn.implicitHeight + 2 * Theme.spacing
                radius: 8
                color: Theme.rowBackground("#BAFE90")
                border.color: Qt.darker("#BAFE90", 1.25)
                ColumnLayout {
                    id: slotColumn
                    anchors.fill: parent
                    anchors.margins: Theme.spacing
                    spacing: 2
                    Label {
                        text: page.controller.slotCaption
                        color: Theme.rowSecondaryText("#BAFE90")
                        font.pixelSize: Theme.smallSize
                    }
                    Label {
                        objectName: "slotTimeLabel"
                        Layout.fillWidth: true
                        text: page.controller.slotTimeText
                        color: Theme.rowText("#BAFE90")
                        font.pixelSize: 28
                        font.weight: Font.Medium
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing
                text: page.controller.choiceCaption
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: Theme.titleSize
            }

            BookingChoiceButton {
                objectName: "regularPatientCreateTaskButton"
                Layout.fillWidth: true
                text: page.controller.regularPatientCreateTaskButtonLabel
                hint: page.controller.regularPatientCreateTaskButtonHint
                iconSource: "qrc:/images/booking/registeredPatientIcon.png"
                onClicked: page.controller.regularPatientCreateTaskButton_clickHandler()
            }
            BookingChoiceButton {
                objectName: "primaryPatientCreateTaskButton"
                Layout.fillWidth: true
                text: page.controller.primaryPatientCreateTaskButtonLabel
                hint: page.controller.primaryPatientCreateTaskButtonHint
                iconSource: "qrc:/images/booking/newPatientIcon.png"
                onClicked: page.controller.primaryPatientCreateTaskButton_clickHandler()
            }
        }
    }
}
