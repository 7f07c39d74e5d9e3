// Booking of a new patient: the names and phone entered before, then time and room, and book.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page

    required property CreatePrimaryTaskViewController controller

    Accessible.name: controller.title

    objectName: "createPrimaryTaskView"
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
        onRequested: focusKeeper.give(taskFields.focusItem(page.controller.focusedControl))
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
            Rectangle {
                Layout.fillWidth: true
                visible: page.controller.patientNameText !== ""
                implicitHeight: patientColumn.implicitHeight + 2 * Theme.spacing
                radius: 8
                color: Theme.dark ? "#16364D" : "#E1F3FF"
                border.color: "#74C9FF"
                ColumnLayout {
                    id: patientColumn
                    anchors.fill: parent
                    anchors.margins: Theme.spacing
                    spacing: 2
                    Label {
                        objectName: "patientNameLabel"
                        Layout.fillWidth: true
                        text: page.controller.patientNameText
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                        font.pixelSize: 18
                        font.weight: Font.Medium
                    }
                    Label {
                        objectName: "patientPhoneLabel"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: page.controller.patientPhoneText
                        color: Theme.textSecondary
                    }
                }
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
