// A full-width entry of a callout: a tinted picture and its caption.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ItemDelegate {
    property url iconSource

    Layout.fillWidth: true
    implicitHeight: Theme.touch
    icon.source: iconSource
    icon.color: Theme.primaryText
    icon.width: 24
    icon.height: 24
    font.pixelSize: Theme.fontSize
    Accessible.name: text
}
