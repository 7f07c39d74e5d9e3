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
    // What a screen reader says of the link ("Call the mobile …"), and why it does not call
    // while the screen holds it back.
    property string linkName
    property string unavailableText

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
        // A Label's own role does not survive a screen reader coming on, so the link is an item
        // of its own over the text.
        // The tap area is a finger's size however short the number: the row's width, and 48
        // high around the text.
        MouseArea {
            objectName: row.valueObjectName === "" ? "" : row.valueObjectName + "Link"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: Math.max(Theme.touch, parent.height)
            enabled: row.link
            visible: row.link
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Link
            Accessible.name: row.linkName
            Accessible.focusable: true
            // The area's own `enabled` is its switch; the row's tells whether the screen holds it back.
            Accessible.description: row.enabled ? "" : row.unavailableText
            Accessible.onPressAction: if (row.enabled) row.activated()
            onClicked: row.activated()
        }
    }
}
