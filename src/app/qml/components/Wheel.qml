// One wheel of a spinner. `settled` comes when the doctor let a wheel he moved come to rest; with
// settlesOnJump also when its value jumps while it rests (keys, a mouse wheel), so a spinner that
// places its wheels itself must ignore what it set.
import QtQuick
import QtQuick.Controls

Tumbler {
    id: wheel

    property var textOf: (i) => String(i)
    property int fontSize: 20
    property color textColor: Theme.textPrimary
    property bool boldCurrent: true
    // How far the outermost rows fade: 1 fades them out entirely.
    property real fade: 0.75
    // The band of the chosen value under this wheel alone.
    property bool band: true
    property bool settlesOnJump: false
    signal settled()

    // Puts the wheel on a value at once.
    function show(i) {
        currentIndex = i
        positionViewAtIndex(i, Tumbler.Center)
    }

    implicitWidth: 64
    implicitHeight: 150
    visibleItemCount: 3
    wrap: false

    onMovingChanged: if (!moving) settled()
    onCurrentIndexChanged: if (settlesOnJump && !moving) settled()

    // A wheel laid out while hidden shows its value only once it can be seen.
    onVisibleChanged: if (visible) Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))  // qmllint disable type
    onHeightChanged: Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))  // qmllint disable type

    delegate: Label {
        required property int index
        text: wheel.textOf(index)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: wheel.fontSize
        font.weight: wheel.boldCurrent && Math.abs(Tumbler.displacement) < 0.5 ? Font.DemiBold : Font.Normal
        color: wheel.textColor
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2) * wheel.fade
        elide: Text.ElideRight
    }

    Rectangle {
        z: -1
        visible: wheel.band
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: parent.height / parent.visibleItemCount
        radius: 6
        color: Theme.hintSurface
    }
}
