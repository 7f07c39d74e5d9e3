// The part both booking forms share: room, start and end with the usual lengths, comment, work
// description, a line that says why nothing was sent, and the create button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

ColumnLayout {
    id: fields

    required property BookingForm controller
    // The form's scroll area: after a failed create the notice and the retry are scrolled into
    // view, clear of the result notice in the corner.
    property Flickable scroller
    // Room kept free under the create button for the result notice (its height and a gap).
    readonly property int noticeClearance: fields.controller.serverMessanger.panelHeight + Theme.spacing

    spacing: 6

    // The item of the form's control that the controller names for the focus; null for another.
    function focusItem(control) {
        switch (control) {
        case BookingForm.WorkRoomList: return roomList
        case BookingForm.CreatetaskButton: return createtaskButton
        }
        return null
    }

    function reveal(top, bottom) {
        const s = fields.scroller
        if (!s || s.contentHeight <= s.height)
            return
        const from = top.mapToItem(s.contentItem, 0, 0).y
        const to = bottom.mapToItem(s.contentItem, 0, bottom.height).y + fields.noticeClearance
        let y = s.contentY
        if (to > y + s.height)
            y = to - s.height
        if (from < y)
            y = from
        s.contentY = Math.max(0, Math.min(y, s.contentHeight - s.height))
    }

    // After a failed create the line that says why and the retry come into view, together.
    function revealResult() {
        fields.reveal(noticeLabel.visible ? noticeLabel : createtaskButton, createtaskButton)
    }
    // Once the layout has taken the new texts in. On a busy device the form's own layout may come
    // only frames later and move both again, so for a while every such move reveals them anew.
    Timer {
        id: revealLater
        interval: 0
        onTriggered: {
            fields.revealResult()
            revealWindow.restart()
        }
    }
    Timer {
        id: revealWindow
        interval: 2000
    }
    Connections {
        target: fields.scroller
        enabled: revealWindow.running
        function onContentHeightChanged() { fields.revealResult() }
    }
    Connections {
        target: noticeLabel
        enabled: revealWindow.running
        function onYChanged() { fields.revealResult() }
    }
    Connections {
        target: fields.controller.serverMessanger
        function onShowStarted() { revealLater.restart() }
    }
    Connections {
        target: fields.controller
        function onNoticeChanged() {
            if (fields.controller.noticeText !== "")
                revealLater.restart()
        }
    }

    // The room's caption says what is missing when a create found no room, in the caption's own
    // place, so nothing moves when it is mended.
    Label {
        objectName: "roomCaption"
        Layout.fillWidth: true
        text: fields.controller.roomMissingText !== "" ? fields.controller.roomMissingText
                                                       : fields.controller.roomCaption
        color: fields.controller.roomMissingText !== "" ? Theme.error : Theme.textSecondary
        font.pixelSize: Theme.smallSize
        font.weight: fields.controller.roomMissingText !== "" ? Font.Medium : Font.Normal
        elide: Text.ElideRight
        Layout.topMargin: 6
    }
    ComboBox {
        id: roomList
        objectName: "workRoomDropDownList"
        Layout.fillWidth: true
        model: fields.controller.roomLabels
        currentIndex: fields.controller.workRoomSelectedIndex
        displayText: currentIndex < 0 ? fields.controller.roomPrompt : currentText
        Accessible.name: fields.controller.roomCaption
        Accessible.description: fields.controller.roomMissingText !== "" ? fields.controller.roomMissingText
                                                                          : displayText
        Accessible.onPressAction: Operable.tap()
        Operable.listEntries: true
        onActivated: (index) => fields.controller.workRoomSelectedIndex = index
        delegate: ItemDelegate {
            required property int index
            required property var modelData
            objectName: "workRoom" + index
            width: ListView.view ? ListView.view.width : roomList.width
            text: modelData
            Accessible.name: text
            highlighted: roomList.highlightedIndex === index
        }
    }

    // The workplace keeps its place whatever room is chosen: choosing a room never moves the
    // fields under the finger. It can be changed only where the room has more than one.
    Label {
        text: fields.controller.workplaceCaption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        Layout.topMargin: 6
    }
    ComboBox {
        id: workplaceList
        objectName: "workplaceDropDownList"
        enabled: fields.controller.workplaceChoiceVisible
        Layout.fillWidth: true
        model: fields.controller.workplaceLabels
        currentIndex: fields.controller.workplaceSelectedIndex
        displayText: count > 0 ? currentText : "—"
        Accessible.name: fields.controller.workplaceCaption
        Accessible.description: displayText
        Accessible.onPressAction: Operable.tap()
        Operable.listEntries: true
        onActivated: (index) => fields.controller.workplaceSelectedIndex = index
        delegate: ItemDelegate {
            required property int index
            required property var modelData
            objectName: "workplace" + index
            width: ListView.view ? ListView.view.width : workplaceList.width
            text: modelData
            Accessible.name: text
            highlighted: workplaceList.highlightedIndex === index
        }
    }

    Label {
        text: fields.controller.timeCaption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        Layout.topMargin: 6
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacing
        TimeSpinner {
            objectName: "startTaskTime"
            Layout.fillWidth: true
            compact: true
            caption: fields.controller.startCaption
            hours: fields.controller.startHours
            minutes: fields.controller.startMinutes
            onEdited: (h, m) => fields.controller.setStartTime(h, m)
        }
        TimeSpinner {
            objectName: "endTaskTime"
            Layout.fillWidth: true
            compact: true
            caption: fields.controller.endCaption
            hours: fields.controller.endHours
            minutes: fields.controller.endMinutes
            onEdited: (h, m) => fields.controller.setEndTime(h, m)
        }
    }

    // The usual lengths: one tap sets the end from the start.
    RowLayout {
        objectName: "quickLengths"
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: fields.controller.quickLengthCaption
        Repeater {
            model: fields.controller.quickLengths
            delegate: Button {
                required property int modelData
                required property int index
                objectName: "quickLength" + modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: Theme.touch
                leftPadding: 2
                rightPadding: 2
                flat: !checked
                highlighted: checked
                checkable: false
                checked: fields.controller.checkedQuickLength === modelData
                text: fields.controller.quickLengthLabels[index] ?? ""
                font.pixelSize: Theme.smallSize
                font.capitalization: Font.MixedCase
                Accessible.name: fields.controller.quickLengthCaption + " " + text
                Accessible.onPressAction: Operable.tap()
                onClicked: fields.controller.quickLength_clickHandler(modelData)
            }
        }
    }

    Label {
        text: fields.controller.commentCaption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        Layout.topMargin: 6
    }
    NoteArea {
        objectName: "commentTextInput"
        Accessible.name: fields.controller.commentCaption
        Layout.fillWidth: true
        Layout.minimumHeight: 72
        text: fields.controller.commentText
        onTextChanged: if (text !== fields.controller.commentText) fields.controller.commentText = text
    }

    Label {
        text: fields.controller.workdescriptionCaption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        Layout.topMargin: 6
    }
    NoteArea {
        objectName: "workdescriptionTextInput"
        Accessible.name: fields.controller.workdescriptionCaption
        Layout.fillWidth: true
        Layout.minimumHeight: 72
        text: fields.controller.workdescriptionText
        onTextChanged: if (text !== fields.controller.workdescriptionText) fields.controller.workdescriptionText = text
    }

    Label {
        id: noticeLabel
        objectName: "noticeLabel"
        Layout.fillWidth: true
        Layout.topMargin: 6
        visible: text !== ""
        text: fields.controller.noticeText
        wrapMode: Text.Wrap
        color: Theme.error
        padding: 8
        background: Rectangle { color: Theme.errorSurface; radius: 6 }
    }

    Button {
        id: createtaskButton
        objectName: "createtaskButton"
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.preferredHeight: 52
        highlighted: true
        text: fields.controller.createtaskButtonLabel
        Accessible.name: text
        Accessible.description: fields.controller.noticeText
        Accessible.onPressAction: Operable.tap()
        font.pixelSize: Theme.fontSize
        onClicked: fields.controller.createtaskButton_clickHandler()
    }
}
