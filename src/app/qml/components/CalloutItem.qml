// A full-width entry of a callout: a tinted picture and its caption. A menu item, so that a screen
// reader reads it as one: a control's role comes from its type, whatever Accessible.role says.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta

MenuItem {
    property url iconSource

    Layout.fillWidth: true
    implicitHeight: Theme.touch
    icon.source: iconSource
    icon.color: Theme.primaryText
    icon.width: 24
    icon.height: 24
    font.pixelSize: Theme.fontSize
    Accessible.name: text
    Accessible.onPressAction: Operable.tap()
}
