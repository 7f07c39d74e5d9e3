// A large choice on the booking choice screen: picture, label and a line saying what it is for.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvanta

ItemDelegate {
    id: choice

    property string hint
    property url iconSource

    implicitHeight: Math.max(76, row.implicitHeight + 24)
    padding: 0
    leftPadding: Theme.margin
    rightPadding: Theme.margin
    Accessible.name: text
    Accessible.description: hint
    Accessible.onPressAction: Operable.tap()

    background: Rectangle {
        radius: 8
        color: choice.down ? Theme.hintSurface : Theme.surface
        border.color: Theme.divider
    }

    contentItem: RowLayout {
        id: row
        spacing: Theme.spacing
        Image {
            Layout.alignment: Qt.AlignVCenter
            source: choice.iconSource
            sourceSize.width: 40
            sourceSize.height: 40
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
        }
        ColumnLayout {
            Layout.fillWidth: true
            // Takes what the picture and the arrow leave, and wraps in it, rather than asking for its
            // words on one line and pushing the arrow past the edge.
            Layout.preferredWidth: 0
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: choice.text
                wrapMode: Text.Wrap
                color: Theme.primaryDark
                font.pixelSize: 18
                font.weight: Font.Medium
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: choice.hint
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font.pixelSize: Theme.smallSize
            }
        }
        Label {
            Layout.alignment: Qt.AlignVCenter
            text: "›"
            font.pixelSize: 28
            color: Theme.textSecondary
        }
    }
}
