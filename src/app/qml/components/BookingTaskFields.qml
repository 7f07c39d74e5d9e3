// The part both booking forms share: room, start and end, comment, work description, a line that
// says why nothing was sent, and the create button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

ColumnLayout {
    id: fields

    required property BookingForm controller

    spacing: 6

    Label {
        text: fields.controller.roomCaption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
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
        Accessible.description: displayText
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

    Label {
        visible: fields.controller.workplaceChoiceVisible
        text: fields.controller.workplaceCaption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        Layout.topMargin: 6
    }
    ComboBox {
        id: workplaceList
        objectName: "workplaceDropDownList"
        visible: fields.controller.workplaceChoiceVisible
        Layout.fillWidth: true
        model: fields.controller.workplaceLabels
        currentIndex: fields.controller.workplaceSelectedIndex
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
