// The result notice: a small bordered panel in the bottom-right corner of its screen, above the
// rest. It fades in, stays a moment, and its fade's end takes it off again with a fade of its own.
import QtQuick
import QtQuick.Controls
import Orvanta.Screens

Rectangle {
    id: panel

    required property ServerMessanger messanger
    // The screen's controller: the panel shows while that screen is its caller.
    required property var screen
    readonly property bool up: messanger !== null && messanger.caller === screen

    objectName: "serverMessanger"
    width: messanger.panelWidth
    height: messanger.panelHeight
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.rightMargin: 0
    anchors.bottomMargin: 0
    z: 1000
    color: messanger.messageBackgroundColorName
    border.width: 1
    border.color: Qt.darker(color, 1.5)
    radius: 3
    opacity: 0
    visible: opacity > 0

    Label {
        objectName: "messageLabel"
        anchors.centerIn: parent
        text: panel.messanger.messageText
        color: panel.messanger.messageTextColorName
        font.pixelSize: 15
        font.bold: true
    }

    // Shown again while still up, it comes back to full strength and stays its full time again.
    SequentialAnimation {
        id: showFadeEffect
        NumberAnimation { target: panel; property: "opacity"; to: 1; duration: 250; easing.type: Easing.OutQuad }
        PauseAnimation { duration: 2500 }
        onFinished: panel.messanger.showFadeEffect_effectEndHandler()
    }
    NumberAnimation {
        id: removeEffect
        target: panel
        property: "opacity"
        to: 0
        duration: 400
        easing.type: Easing.InQuad
    }

    Connections {
        target: panel.messanger
        function onShowStarted() {
            if (!panel.up)
                return
            removeEffect.stop()
            showFadeEffect.restart()
        }
        function onShownChanged() {
            if (panel.up)
                return
            showFadeEffect.stop()
            if (panel.opacity > 0)
                removeEffect.start()
        }
    }
}
