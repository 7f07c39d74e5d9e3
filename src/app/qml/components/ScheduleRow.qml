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

    signal chosen(int index)

    objectName: "tasksListRow" + index
    width: ListView.view ? ListView.view.width : 0
    height: Math.max(minHeight, texts.implicitHeight + 16)
    color: Theme.rowBackground(backgroundColor)

    Accessible.role: Accessible.ListItem
    Accessible.name: nowFraction >= 0 && nowText !== "" ? accessibleText + ". " + nowText : accessibleText
    Accessible.focusable: true
    Accessible.onPressAction: if (row.enabled) row.chosen(row.index)

    // The next appointment: a bar in the accent colour along its leading edge.
    Rectangle {
        objectName: "nextMark"
        visible: row.isNext
        width: 6
        height: parent.height
        color: Theme.nextMark
    }

    // The current time, across the list (under the texts, which stay readable): a dot and a line.
    // Only one row of the day has it, so the others build none of it.
    Loader {
        active: row.nowFraction >= 0
        width: parent.width
        height: 10
        y: Math.max(0, Math.min(row.height, row.height * row.nowFraction)) - height / 2
        sourceComponent: Item {
            objectName: "nowLine"
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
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
                Layout.fillWidth: true
                text: row.label
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.weight: Font.Medium
                color: Theme.rowText(row.backgroundColor)
            }
            Label {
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
    TapHandler {
        onTapped: row.chosen(row.index)
    }
}
