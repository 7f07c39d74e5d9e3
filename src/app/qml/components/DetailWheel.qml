// One wheel of the detail screens' spinners. `turned` comes only when the doctor let a wheel he
// moved come to rest: building the wheel or following the controller never reports a choice.
import QtQuick
import QtQuick.Controls

Tumbler {
    id: wheel

    property var textOf: (i) => String(i)
    property int fontSize: 20
    signal turned()

    implicitWidth: 64
    implicitHeight: 150
    visibleItemCount: 3
    wrap: false

    // Only a drag or flick moves the wheel; values set from outside jump there.
    onMovingChanged: if (!moving) turned()

    // A wheel laid out while hidden shows its value only once it can be seen.
    onVisibleChanged: if (visible) Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))
    onHeightChanged: Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))

    delegate: Label {
        required property int index
        text: wheel.textOf(index)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: wheel.fontSize
        font.weight: Math.abs(Tumbler.displacement) < 0.5 ? Font.DemiBold : Font.Normal
        color: Theme.textPrimary
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2) * 0.75
        elide: Text.ElideRight
    }

    // The band of the chosen value.
    Rectangle {
        z: -1
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: parent.height / parent.visibleItemCount
        radius: 6
        color: Theme.hintSurface
    }
}
