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
        controller: page.controller
        root: page.contentItem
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
        contentHeight: taskCreateGroup.implicitHeight + 2 * Theme.margin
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

            Label {
                text: page.controller.patientCaption
                color: Theme.textSecondary
                font.pixelSize: Theme.smallSize
            }
            BookingPatientComboBox {
                objectName: "patientsComboBox"
                Layout.fillWidth: true
                controller: page.controller
            }

            BookingTaskFields {
                Layout.fillWidth: true
                controller: page.controller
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
