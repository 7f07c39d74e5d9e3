// One row of the day schedule, drawn from what the row's renderer decided in the core.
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

    signal chosen(int index)

    objectName: "tasksListRow" + index
    width: ListView.view ? ListView.view.width : 0
    height: Math.max(minHeight, texts.implicitHeight + 16)
    color: backgroundColor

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
                color: Theme.textPrimary
            }
            Label {
                Layout.fillWidth: true
                text: row.message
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
    TapHandler {
        onTapped: row.chosen(row.index)
    }
}
