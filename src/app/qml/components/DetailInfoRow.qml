// One fixed detail of the appointment: a caption over its value; a value that can be called is a
// link (tapped, it dials).
import QtQuick
import QtQuick.Controls

Column {
    id: row

    property string caption
    property string value
    property alias valueObjectName: valueLabel.objectName
    property bool link: false
    // What a screen reader says of the link ("Call the mobile …").
    property string linkName

    signal activated()

    spacing: 2
    Label {
        width: row.width
        text: row.caption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
        wrapMode: Text.Wrap
    }
    Label {
        id: valueLabel
        width: row.width
        text: row.value
        color: row.link ? Theme.link : Theme.textPrimary
        font.pixelSize: Theme.fontSize + 1
        font.underline: row.link
        wrapMode: Text.Wrap
        Accessible.role: row.link ? Accessible.Link : Accessible.StaticText
        Accessible.name: row.link ? row.linkName : text
        Accessible.focusable: row.link
        Accessible.onPressAction: if (row.link) row.activated()
        TapHandler {
            enabled: row.link
            onTapped: row.activated()
        }
        HoverHandler {
            enabled: row.link
            cursorShape: Qt.PointingHandCursor
        }
    }
}
