// One row of the day schedule, drawn from what the row's renderer decided in the core; on today,
// the current time's line where it crosses the row and the mark of the next appointment.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta

Rectangle {
    id: row

    required property int index
    required property string renderer
    required property string label
    required property string message
    required property string backgroundColor
    required property int minHeight
    required property string iconSource
    required property int iconWidth
    required property int iconHeight
    required property string accessibleText
    required property bool isNext
    required property real nowFraction
    // "Now 10:42", read out with the row the line crosses.
    property string nowText
    // The entry open beside this list (on a wide window).
    property bool opened: false

    signal chosen(int index)

    // Where the time line would meet the texts, and the span they are drawn in (worked out only
    // on the one row the line crosses).
    readonly property bool nowMeetsTexts: {
        if (nowFraction < 0)
            return false
        const lineY = nowMark.y + nowMark.height / 2
        return lineY >= body.y + texts.y - 2 && lineY <= body.y + texts.y + texts.height + 2
    }
    readonly property real textsLeft: body.x + texts.x - 4
    readonly property real textsRight: body.x + texts.x + Math.max(nameLabel.contentWidth, messageLabel.contentWidth) + 4

    objectName: "tasksListRow" + index
    width: ListView.view ? ListView.view.width : 0
    height: Math.max(minHeight, texts.implicitHeight + 16)
    color: Theme.rowBackground(backgroundColor)

    Accessible.role: Accessible.ListItem
    Accessible.name: nowFraction >= 0 && nowText !== "" ? accessibleText + ". " + nowText : accessibleText
    Accessible.focusable: true
    Accessible.selected: opened
    Accessible.onPressAction: if (row.enabled) row.chosen(row.index)

    // The next appointment: a bar in the accent colour along its leading edge.
    Rectangle {
        objectName: "nextMark"
        visible: row.isNext
        width: 6
        height: parent.height
        color: Theme.nextMark
    }

    // The current time, across the list: a dot and a line. Where it meets the texts it stops
    // short of them, since a line through a name reads as a struck-out, cancelled appointment.
    // Only one row of the day has it, so the others build none of it.
    Loader {
        id: nowMark
        active: row.nowFraction >= 0
        width: parent.width
        height: 10
        y: Math.max(0, Math.min(row.height, row.height * row.nowFraction)) - height / 2
        sourceComponent: Item {
            objectName: "nowLine"
            Rectangle {
                objectName: "nowLineBefore"
                anchors.verticalCenter: parent.verticalCenter
                width: row.nowMeetsTexts ? Math.max(0, row.textsLeft) : parent.width
                height: 2
                color: Theme.nowLine
            }
            Rectangle {
                objectName: "nowLineAfter"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.nowMeetsTexts
                x: row.textsRight
                width: Math.max(0, parent.width - x)
                height: 2
                color: Theme.nowLine
            }
            Rectangle {
                x: 2
                width: 10
                height: 10
                radius: 5
                color: Theme.nowLine
            }
        }
    }
    RowLayout {
        id: body
        anchors.fill: parent
        anchors.leftMargin: Theme.margin
        anchors.rightMargin: Theme.margin
        spacing: Theme.spacing

        Image {
            visible: row.iconSource !== ""
            source: row.iconSource
            Layout.preferredWidth: row.iconWidth
            Layout.preferredHeight: row.iconHeight
            fillMode: Image.Stretch
            asynchronous: false
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Label {
                id: nameLabel
                Layout.fillWidth: true
                text: row.label
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.weight: Font.Medium
                color: Theme.rowText(row.backgroundColor)
            }
            Label {
                id: messageLabel
                Layout.fillWidth: true
                text: row.message
                wrapMode: Text.Wrap
                font.pixelSize: Theme.smallSize
                color: Theme.rowSecondaryText(row.backgroundColor)
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
    // The opened entry: framed in the brand colour, over the row's own colour and marks.
    Rectangle {
        objectName: "openedMark"
        visible: row.opened
        anchors.fill: parent
        color: "transparent"
        border.width: 3
        border.color: Theme.primaryText
    }
    TapHandler {
        onTapped: row.chosen(row.index)
    }
}
