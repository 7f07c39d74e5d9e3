// A screen's action bar: its title (and an optional second line) with the screen's buttons.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

ToolBar {
    id: bar

    property string title
    property string subtitle
    // The buttons, right of the title.
    default property alias actions: actionRow.data

    Material.foreground: Theme.textOnPrimary
    implicitHeight: Math.max(56, titleColumn.implicitHeight + 12)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.margin
        anchors.rightMargin: 4
        spacing: 4

        ColumnLayout {
            id: titleColumn
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "titleLabel"
                Layout.fillWidth: true
                text: bar.title
                font.pixelSize: Theme.titleSize
                font.weight: Font.Medium
                color: Theme.textOnPrimary
                // A long weekday or title takes a second line on a phone rather than losing its end.
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "subtitleLabel"
                Layout.fillWidth: true
                visible: text !== ""
                text: bar.subtitle
                font.pixelSize: Theme.smallSize
                color: Theme.textOnPrimary
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
        }
    }
}
