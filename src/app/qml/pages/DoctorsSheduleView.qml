// The day schedule: draws doctorsSheduleView, its list, callouts and error panel.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

Page {
    id: page
    objectName: "doctorsSheduleView"

    required property DoctorsSheduleViewController controller

    // The page reads as its day ("30.12.2026 Wednesday"), the doctor's figures with it.
    Accessible.name: controller.showDateText
    Accessible.description: controller.daySummaryText

    background: Rectangle { color: Theme.background }

    header: ColumnLayout {
        spacing: 0
        ActionBar {
            Layout.fillWidth: true
            title: page.controller.showDateText
            ActionButton {
                objectName: "todayButton"
                text: page.controller.todayButtonLabel
                iconSource: "qrc:/images/todayIcon.png"
                onClicked: page.controller.todayButton_clickHandler()
            }
            ActionButton {
                id: calendarButton
                objectName: "calendarButton"
                text: page.controller.calendarButtonLabel
                iconSource: "qrc:/images/calendarIcon.png"
                onClicked: page.controller.calendarButton_clickHandler()
            }
            ActionButton {
                id: serviceButton
                objectName: "serviceButton"
                text: page.controller.serviceButtonLabel
                iconSource: "qrc:/images/moreIcon.png"
                onClicked: page.controller.serviceButton_clickHandler()
            }
        }
        // Whose schedule this is, and the day at a glance.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.max(52, whoRow.implicitHeight + 12)
            color: Theme.surface
            RowLayout {
                id: whoRow
                anchors.fill: parent
                anchors.leftMargin: Theme.margin
                anchors.rightMargin: Theme.margin
                spacing: Theme.spacing
                Image { source: "qrc:/images/doctorIcon.png" }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 0
                    Label {
                        objectName: "doctorName"
                        Layout.fillWidth: true
                        text: page.controller.doctorName
                        wrapMode: Text.Wrap
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                    Label {
                        objectName: "daySummaryLabel"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: page.controller.daySummaryText
                        // The free time is the end of it, and the figure the doctor looks for.
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.smallSize
                        color: Theme.textSecondary
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }
        // The rows are the day's kept copy: since when, and what waits for the connection.
        Rectangle {
            objectName: "keptCopyBar"
            Layout.fillWidth: true
            visible: page.controller.keptCopyShown || page.controller.signInPending
            implicitHeight: keptColumn.implicitHeight + 12
            color: Theme.hintSurface
            Accessible.role: Accessible.StaticText
            Accessible.name: page.controller.keptCopyText
            Accessible.description: page.controller.keptCopyReason
            ColumnLayout {
                id: keptColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.margin
                anchors.rightMargin: Theme.margin
                spacing: 2
                Label {
                    objectName: "keptCopyLabel"
                    Layout.fillWidth: true
                    text: page.controller.keptCopyText
                    font.weight: Font.Medium
                    color: Theme.primaryDark
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "keptCopyReason"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: page.controller.keptCopyReason
                    font.pixelSize: Theme.smallSize
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
                // Started offline: why the sign-in did not get through, and its retry.
                RowLayout {
                    Layout.fillWidth: true
                    visible: page.controller.signInPending
                    spacing: Theme.spacing
                    Label {
                        objectName: "signInText"
                        Layout.fillWidth: true
                        text: page.controller.signInText
                        font.pixelSize: Theme.smallSize
                        color: Theme.error
                        wrapMode: Text.Wrap
                    }
                    Button {
                        objectName: "signInRetryButton"
                        flat: true
                        text: page.controller.reloadButtonLabel
                        Accessible.name: text
                        Accessible.description: page.controller.signInText
                        Accessible.onPressAction: page.controller.signInRetryButton_clickHandler()
                        Material.foreground: Theme.primaryText
                        onClicked: page.controller.signInRetryButton_clickHandler()
                    }
                }
            }
        }
    }

    // The panels stand above the list, in its place, so that they cover no row.
    ColumnLayout {
        id: panels
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: visibleChildren.length > 0 ? Theme.spacing : 0
        spacing: Theme.spacing

        // Not part of the screen until a load fails.
        Loader {
            id: errorContainer
            Layout.fillWidth: true
            active: page.controller.errorContainerVisible
            visible: active
            sourceComponent: Pane {
                objectName: "errorContainer"
                Material.elevation: 2
                Material.background: Theme.errorSurface
                padding: Theme.margin
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: Theme.spacing
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.errorMessage
                        color: Theme.error
                    }
                    // The rows below are the day's as last read.
                    Label {
                        objectName: "staleLabel"
                        Layout.fillWidth: true
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        text: page.controller.staleText
                        color: Theme.textPrimary
                    }
                    Button {
                        objectName: "reloadButton"
                        Accessible.onPressAction: Operable.tap()
                        Layout.alignment: Qt.AlignRight
                        text: page.controller.reloadButtonLabel
                        Accessible.name: text
                        Accessible.description: page.controller.errorMessage
                        highlighted: true
                        onClicked: page.controller.reloadButton_clickHandler()
                    }
                }
            }
        }

        // Beside an opened screen: why the move asked for here has not happened.
        Loader {
            Layout.fillWidth: true
            active: page.controller.besideNotice !== ""
            visible: active
            sourceComponent: Pane {
                objectName: "besideNotice"
                Material.elevation: 2
                Material.background: Theme.hintSurface
                padding: Theme.margin
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: Theme.spacing
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.controller.besideNotice
                        color: Theme.textPrimary
                    }
                    Flow {
                        Layout.fillWidth: true
                        layoutDirection: Qt.RightToLeft
                        spacing: Theme.spacing
                        Button {
                            objectName: "besideKeepButton"
                            Accessible.onPressAction: Operable.tap()
                            text: page.controller.besideKeepLabel
                            Accessible.name: text
                            highlighted: true
                            onClicked: page.controller.besideKeep_clickHandler()
                        }
                        Button {
                            objectName: "besideDiscardButton"
                            Accessible.onPressAction: Operable.tap()
                            visible: page.controller.besideDiscardOffered
                            text: page.controller.besideDiscardLabel
                            Accessible.name: text
                            flat: true
                            onClicked: page.controller.besideDiscard_clickHandler()
                        }
                    }
                }
            }
        }
    }

    Item {
        id: viewContent
        objectName: "viewContent"
        anchors.top: panels.bottom
        anchors.topMargin: panels.visibleChildren.length > 0 ? Theme.spacing : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        enabled: page.controller.viewContentEnabled
        opacity: enabled ? 1 : 0.55

        // What a pull will do, in the room the pulled rows leave above them; built only while the
        // list is pulled.
        Loader {
            active: tasksList.pullDistance > 0
            width: parent.width
            height: tasksList.pullDistance
            sourceComponent: Item {
                objectName: "pullIndicator"
                clip: true
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u21BB"
                        font.pixelSize: 22
                        color: Theme.primaryText
                        rotation: Math.min(1, tasksList.pullDistance / tasksList.pullThreshold) * 270
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tasksList.pullArmed ? page.controller.releaseHintText : page.controller.pullHintText
                        color: Theme.textSecondary
                        font.pixelSize: Theme.smallSize
                    }
                }
            }
        }

        ListView {
            id: tasksList
            objectName: "tasksList"
            anchors.fill: parent
            clip: true
            model: page.controller.tasksModel
            // Pulled down past its top, the rows follow the finger and uncover what the pull will
            // do; let go far enough down, the list reads the day again.
            boundsBehavior: Flickable.DragOverBounds
            reuseItems: true
            ScrollIndicator.vertical: ScrollIndicator {}
            readonly property real pullDistance: Math.max(0, -verticalOvershoot)
            readonly property real pullThreshold: 72
            property bool pullArmed: false
            onVerticalOvershootChanged: {
                if (dragging && pullDistance >= pullThreshold)
                    pullArmed = true
                else if (dragging && pullDistance < pullThreshold)
                    pullArmed = false
            }
            onDraggingChanged: {
                if (dragging || !pullArmed)
                    return
                pullArmed = false
                page.controller.tasksList_pullHandler()
            }
            // A screen reader moves the list a screen at a time; up from its top is the pull.
            Accessible.role: Accessible.List
            Accessible.name: page.controller.showDateText
            Accessible.onScrollUpAction: {
                if (atYBeginning)
                    page.controller.tasksList_pullHandler()
                else
                    contentY = Math.max(originY, contentY - height)
            }
            Accessible.onScrollDownAction: contentY = Math.max(originY, Math.min(originY + contentHeight - height,
                                                                                  contentY + height))
            delegate: ScheduleRow {
                nowText: page.controller.nowText
                opened: index === page.controller.openedRowIndex
                Accessible.description: enabled ? "" : page.controller.loadingText
                onChosen: (index) => page.controller.tasksList_changeHandler(index)
            }

            // A horizontal drag over the list is the swipe: towards the right, the day before.
            DragHandler {
                id: swipe
                objectName: "swipeHandler"
                target: null
                enabled: page.controller.swipeEnabled
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        return
                    const dx = translation.x
                    if (Math.abs(dx) >= Math.min(96, tasksList.width / 5))
                        page.controller.swipe_eventHandler(dx > 0 ? 1 : -1, 0)
                }
            }
        }

        Label {
            objectName: "emptyListLabel"
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.margin
            visible: tasksList.count === 0 && page.controller.viewState === "shown"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.controller.emptyListText
            color: Theme.textSecondary
        }
    }

    // The spinner and its cancel sit on a card of their own: over the faded rows a bare button
    // mixed its label with the patient's name under it.
    Rectangle {
        objectName: "loadCard"
        anchors.centerIn: parent
        z: 3
        visible: page.controller.biVisible
        width: Math.max(bi.width, cancelLoad.visible ? cancelLoad.implicitWidth : 0) + 2 * Theme.margin
        height: loadColumn.implicitHeight + 2 * Theme.margin
        radius: 8
        color: Theme.surface
        border.color: Theme.divider

        Column {
            id: loadColumn
            anchors.centerIn: parent
            spacing: Theme.spacing
            BusyIndicator {
                id: bi
                objectName: "bi"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.controller.biVisible
                running: visible
            }
            // A load the server leaves unanswered can be given up, keeping what was shown.
            Button {
                id: cancelLoad
                objectName: "cancelLoadButton"
                Accessible.onPressAction: Operable.tap()
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.controller.cancelLoadVisible && page.controller.biVisible
                text: page.controller.cancelLoadLabel
                Accessible.name: text
                onClicked: page.controller.cancelLoadButton_clickHandler()
            }
        }
    }

    Connections {
        target: page.controller
        function onScrollToNowRequested() {
            const row = page.controller.nowRowIndex
            if (row < 0)
                return
            // Moved there by its estimated place first: the list hands the rows it leaves to the
            // rows it needs there, where a jump straight to the row would build new ones first.
            if (tasksList.count > 0) {
                const estimate = tasksList.originY + tasksList.contentHeight * (row + 0.5) / tasksList.count
                tasksList.contentY = Math.max(tasksList.originY, Math.min(estimate - tasksList.height / 2,
                                              tasksList.originY + tasksList.contentHeight - tasksList.height))
            }
            tasksList.positionViewAtIndex(row, ListView.Center)
        }
        function onCalloutsChanged() {
            page.showCallout(calendarCallout, page.controller.calendarCalloutOpen)
            page.showCallout(serviceCallout, page.controller.serviceCalloutOpen)
        }
    }

    // Each callout (its panel and shadow, the calendar's wheels, the menu's entries) is built the
    // first time it opens, not with the page: the schedule comes up, and sends for its day,
    // without them.
    function showCallout(loader: Loader, open: bool) {
        if (open)
            loader.active = true
        const callout = loader.item as Callout
        if (callout)
            open ? callout.open() : callout.close()
    }

    Loader {
        id: calendarCallout
        active: false
        sourceComponent: Callout {
            id: calendar
            objectName: "calendarCallout"
            anchorItem: calendarButton
            width: Math.min(page.width - 16, 340)
            onClosed: page.controller.callout_closeHandler()
            onAboutToShow: wheels.sync()
            onOpened: wheels.sync()

            Connections {
                target: page.controller
                function onShowDateChanged() { wheels.sync() }
            }

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: page.controller.calendarTitle
                    font.weight: Font.DemiBold
                    color: Theme.primaryDark
                    wrapMode: Text.Wrap
                }
                // The wheels give the day of the month; the weekday is what the doctor plans by.
                Label {
                    objectName: "calendarShownDate"
                    Layout.fillWidth: true
                    text: page.controller.showDateText
                    color: Theme.textSecondary
                    font.pixelSize: Theme.smallSize
                    wrapMode: Text.Wrap
                }
                // Only a wheel the doctor turns while the callout is open changes the day; the
                // wheels are placed on the shown day as the callout opens.
                DateSpinner {
                    id: wheels
                    objectName: "calendarDateSpinner"
                    Layout.fillWidth: true
                    dayWheelName: "dayTumbler"
                    monthWheelName: "monthTumbler"
                    yearWheelName: "yearTumbler"
                    tall: true
                    monthNames: page.controller.monthNames
                    years: page.controller.spinnerYears
                    year: page.controller.showDate.getFullYear()
                    month: page.controller.showDate.getMonth() + 1
                    day: page.controller.showDate.getDate()
                    follows: false
                    active: calendar.opened
                    settlesOnJump: true
                    onEdited: (y, m, d) => page.controller.calendarDateSpinner_changeHandler(
                                  page.controller.spinnerDate(y, m, d))
                }
            }
        }
    }

    Loader {
        id: serviceCallout
        active: false
        sourceComponent: Callout {
            objectName: "serviceCallout"
            anchorItem: serviceButton
            width: Math.min(page.width - 16, 280)
            padding: 4
            onClosed: page.controller.callout_closeHandler()

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
                // On today the today entry reads, and works, as the reload: one of them is enough.
                CalloutItem {
                    objectName: "refreshButton"
                    visible: !page.controller.todayShown
                    text: page.controller.refreshButtonLabel
                    iconSource: "qrc:/images/refreshIcon.png"
                    onClicked: page.controller.refreshButton_clickHandler()
                }
                CalloutItem {
                    objectName: "setNowDate"
                    text: page.controller.setNowDateLabel
                    iconSource: "qrc:/images/todayIcon.png"
                    onClicked: page.controller.setNowDate_clickHandler()
                }
                MenuSeparator { Layout.fillWidth: true }
                CalloutItem {
                    objectName: "settingsButton"
                    text: page.controller.settingsButtonLabel
                    iconSource: "qrc:/images/settingsIcon.png"
                    onClicked: page.controller.settingsButton_clickHandler()
                }
                CalloutItem {
                    objectName: "logoutButton"
                    text: page.controller.logoutButtonLabel
                    iconSource: "qrc:/images/logoutIcon.png"
                    onClicked: page.controller.logoutButton_clickHandler()
                }
            }
        }
    }
}
