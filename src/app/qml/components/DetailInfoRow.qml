// One fixed detail of the appointment: a caption over its value.
import QtQuick
import QtQuick.Controls

Column {
    id: row

    property string caption
    property string value
    property alias valueObjectName: valueLabel.objectName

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
        color: Theme.textPrimary
        font.pixelSize: Theme.fontSize + 1
        wrapMode: Text.Wrap
    }
}
