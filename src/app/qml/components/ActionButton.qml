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
    // A touch screen has no hover: a long press shows the name for a while, and does not act.
    property bool named: false
    Accessible.onPressAction: Operable.tap()
    ToolTip.visible: (hovered || named) && text !== ""
    ToolTip.text: text
    ToolTip.delay: named ? 0 : 600
    onPressAndHold: {
        named = true
        unname.restart()
        // Letting go of a finger after the hold would still click: the press is given up instead.
        enabled = false
        Qt.callLater(() => button.enabled = true)  // qmllint disable type
    }
    Timer {
        id: unname
        interval: 2500
        onTriggered: button.named = false
    }
}
