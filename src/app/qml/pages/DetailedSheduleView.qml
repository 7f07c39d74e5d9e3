// One appointment with its patient: call him, delete the appointment after a confirmation, or
// start the patient card of a first-visit patient.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page
    objectName: "detailedSheduleView"

    required property DetailedSheduleViewController controller

    Accessible.name: controller.title

    background: Rectangle { color: Theme.background }

    header: ActionBar {
        title: page.controller.title
        subtitle: page.controller.dateText
        // The menu holds only the card of a first-visit patient; the call is on the screen. It
        // stands left of home, so that home keeps the place it has on every screen.
        ActionButton {
            id: menuCalloutButton
            objectName: "menuCalloutButton"
            visible: page.controller.createPatientCardButtonVisible
            text: page.controller.menuCalloutButtonLabel
            iconSource: "qrc:/images/detail/moreIcon.png"
            onClicked: page.controller.menuCalloutButton_clickHandler()
        }
        ActionButton {
            objectName: "homeButton"
            text: page.controller.homeButtonLabel
            iconSource: "qrc:/images/homeIcon.png"
            onClicked: page.controller.homeButton_clickHandler()
        }
    }

    Callout {
        id: menuCallout
        objectName: "menuCallout"
        anchorItem: menuCalloutButton
        width: Math.min(page.width - 16, 400)
        padding: 4
        onClosed: page.controller.menuCalloutOpen = false

        Connections {
            target: page.controller
            function onMenuCalloutOpenChanged() {
                page.controller.menuCalloutOpen ? menuCallout.open() : menuCallout.close()
            }
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            CalloutItem {
                objectName: "createPatientCardButton"
                visible: page.controller.createPatientCardButtonVisible
                text: page.controller.createPatientCardButtonLabel
                iconSource: "qrc:/images/detail/cardIcon.png"
                onClicked: page.controller.createPatientCardButton_clickHandler()
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentHeight: patientContainer.implicitHeight + 2 * Theme.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: patientContainer
            objectName: "patientContainer"
            x: Theme.margin
            y: Theme.margin
            width: page.width - 2 * Theme.margin
            spacing: Theme.spacing
            enabled: page.controller.patientContainerEnabled
            opacity: enabled ? 1.0 : 0.45

            // The time of the appointment, on the colour that also marks it in the schedule.
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Rectangle {
                    objectName: "rangeLabel"
                    color: page.controller.rangeLabelColorName
                    radius: height / 2
                    implicitWidth: rangeText.implicitWidth + 28
                    implicitHeight: rangeText.implicitHeight + 12
                    Label {
                        id: rangeText
                        anchors.centerIn: parent
                        text: page.controller.rangeText
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: "#10302F"
                    }
                }
                Label {
                    objectName: "durationLabel"
                    Layout.fillWidth: true
                    text: page.controller.durationText
                    color: Theme.textSecondary
                    font.pixelSize: Theme.smallSize
                    elide: Text.ElideRight
                }
            }

            Label {
                objectName: "patientNameLabel"
                Layout.fillWidth: true
                text: page.controller.patientNameText
                font.pixelSize: 22
                font.weight: Font.Medium
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }

            // The call in one tap, under the name.
            Button {
                id: callButton
                objectName: "callButton"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(52, implicitHeight)
                highlighted: enabled
                enabled: page.controller.callButtonEnabled
                text: page.controller.callButtonLabel
                Accessible.name: text
                // With no mobile, the landline below is the way to call: the reader names it; while
                // the delete question shows, the question is why nothing acts.
                Accessible.description: !page.controller.patientContainerEnabled ? page.controller.confirmDeleteQuestion
                                        : page.controller.callPointsToLandline ? page.controller.phoneLinkName : ""
                Accessible.onPressAction: Operable.tap()
                icon.source: "qrc:/images/detail/callIcon.png"
                icon.width: 24
                icon.height: 24
                onClicked: page.controller.callButton_clickHandler()
                // The label wraps rather than lose the way to the landline at its end.
                contentItem: RowLayout {
                    spacing: 8
                    IconImage {
                        Layout.alignment: Qt.AlignVCenter
                        source: callButton.icon.source
                        sourceSize.width: callButton.icon.width
                        sourceSize.height: callButton.icon.height
                        color: callButton.icon.color
                    }
                    Label {
                        objectName: "callButtonLabel"
                        Layout.fillWidth: true
                        text: callButton.text
                        font: callButton.font
                        color: callButton.icon.color
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
            Label {
                objectName: "callFaultLabel"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.controller.callFaultText
                wrapMode: Text.Wrap
                color: Theme.error
                padding: 8
                background: Rectangle { color: Theme.errorSurface; radius: 6 }
            }

            // A first-visit patient has no card yet: say so where the card would be.
            Rectangle {
                objectName: "primaryPatientNotice"
                visible: page.controller.isPrimaryPatient
                Layout.fillWidth: true
                implicitHeight: noticeRow.implicitHeight + 16
                radius: 8
                color: Theme.dark ? "#16364D" : "#E8F6FF"
                border.color: "#74C9FF"
                RowLayout {
                    id: noticeRow
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: Theme.spacing
                    Image {
                        source: "qrc:/images/detail/firstVisitIcon.png"
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Label {
                        Layout.fillWidth: true
                        text: page.controller.primaryPatientNotice
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                    }
                }
            }
            // The card is what a first visit comes to: offered here too, not only in the menu.
            Button {
                objectName: "createPatientCardShortcut"
                Accessible.onPressAction: Operable.tap()
                visible: page.controller.createPatientCardButtonVisible
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                flat: true
                text: page.controller.createPatientCardButtonLabel
                Accessible.name: text
                // While the delete question shows, the question is why it does not act.
                Accessible.description: page.controller.patientContainerEnabled ? "" : page.controller.confirmDeleteQuestion
                icon.source: "qrc:/images/detail/cardIcon.png"
                icon.color: Theme.primaryText
                Material.foreground: Theme.primaryText
                onClicked: page.controller.createPatientCardButton_clickHandler()
            }

            Pane {
                objectName: "detailsPane"
                Layout.fillWidth: true
                padding: Theme.spacing
                Material.elevation: 1
                background: Rectangle { color: Theme.surface; radius: 8 }

                Column {
                    width: parent.width
                    spacing: Theme.spacing
                    DetailInfoRow {
                        width: parent.width
                        caption: page.controller.birthdayCaption
                        value: page.controller.birthdayText
                        valueObjectName: "birthdayLabel"
                    }
                    DetailInfoRow {
                        width: parent.width
                        caption: page.controller.mobileCaption
                        value: page.controller.mobileText
                        valueObjectName: "mobileLabel"
                        link: page.controller.callButtonEnabled
                        linkName: page.controller.mobileLinkName
                        unavailableText: page.controller.confirmDeleteQuestion
                        onActivated: page.controller.callButton_clickHandler()
                    }
                    DetailInfoRow {
                        width: parent.width
                        caption: page.controller.phoneCaption
                        value: page.controller.phoneText
                        valueObjectName: "phoneLabel"
                        link: page.controller.phoneCallable
                        linkName: page.controller.phoneLinkName
                        unavailableText: page.controller.confirmDeleteQuestion
                        onActivated: page.controller.phoneLabel_clickHandler()
                    }
                    DetailInfoRow {
                        objectName: "patientCardGroup"
                        width: parent.width
                        visible: page.controller.patientCardGroupVisible
                        caption: page.controller.cardNumberCaption
                        value: page.controller.cardNumberText
                        valueObjectName: "cardNumberLabel"
                    }
                }
            }

            // Work description, comment and notes, each only when it has text, in that order.
            Repeater {
                model: page.controller.patientContainerSections
                delegate: Pane {
                    id: section
                    required property var modelData
                    objectName: modelData.name
                    Layout.fillWidth: true
                    padding: Theme.spacing
                    background: Rectangle { color: Theme.surface; radius: 8 }
                    Column {
                        width: parent.width
                        spacing: 4
                        Label {
                            width: parent.width
                            text: section.modelData.caption
                            color: Theme.primaryDark
                            font.pixelSize: Theme.smallSize
                            font.weight: Font.Medium
                            wrapMode: Text.Wrap
                        }
                        Label {
                            width: parent.width
                            text: section.modelData.text
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                        }
                    }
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

        ColumnLayout {
            width: parent.width
            spacing: Theme.spacing

            Label {
                objectName: "deleteFaultLabel"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.controller.deleteFaultText
                wrapMode: Text.Wrap
                color: Theme.error
                padding: 8
                background: Rectangle { color: Theme.errorSurface; radius: 6 }
            }

            Label {
                objectName: "keptCopyReason"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.controller.keptCopyReason
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                padding: 8
                background: Rectangle { color: Theme.hintSurface; radius: 6 }
            }

            RowLayout {
                objectName: "deleteGroup"
                visible: page.controller.deleteGroupVisible
                Layout.fillWidth: true
                Button {
                    objectName: "deleteButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    flat: true
                    text: page.controller.deleteButtonLabel
                    Accessible.name: text
                    Accessible.onPressAction: Operable.tap()
                    icon.source: "qrc:/images/detail/deleteIcon.png"
                    icon.color: Theme.error
                    Material.foreground: Theme.error
                    onClicked: page.controller.deleteButton_clickHandler()
                }
            }

            ColumnLayout {
                objectName: "confirmDeleteGroup"
                visible: page.controller.confirmDeleteGroupVisible
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: page.controller.confirmDeleteQuestion
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    Button {
                        objectName: "cancelDeletButton"
                        enabled: !page.controller.deleting
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 52
                        text: page.controller.cancelDeletButtonLabel
                        Accessible.name: text
                        Accessible.onPressAction: Operable.tap()
                        onClicked: page.controller.cancelDeletButton_clickHandler()
                    }
                    Button {
                        objectName: "confirmDeleteButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 52
                        highlighted: true
                        Material.accent: Theme.error
                        enabled: !page.controller.deleting
                        text: page.controller.confirmDeleteButtonLabel
                        Accessible.name: text
                        Accessible.onPressAction: Operable.tap()
                        onClicked: page.controller.confirmDeleteButton_clickHandler()
                        BusyIndicator {
                            objectName: "deleteBusyIndicator"
                            anchors.centerIn: parent
                            height: parent.height - 12
                            width: height
                            running: visible
                            visible: page.controller.deleting
                        }
                    }
                }
            }
        }
    }
}
