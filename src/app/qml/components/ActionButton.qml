// An action-bar button: a picture, with its caption as tooltip and accessible name.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvanta

ToolButton {
    id: button
    property url iconSource

    implicitWidth: Theme.touch
    implicitHeight: Theme.touch
    display: AbstractButton.IconOnly
    icon.source: iconSource
    icon.width: 24
    icon.height: 24
    icon.color: Theme.textOnPrimary
    Accessible.name: text
    Accessible.onPressAction: Operable.tap()
    ToolTip.visible: hovered && text !== ""
    ToolTip.text: text
    ToolTip.delay: 600
}
