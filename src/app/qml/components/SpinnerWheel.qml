// One wheel of a spinner; `settled` once the doctor let it come to rest on a value.
import QtQuick
import QtQuick.Controls

Tumbler {
    id: wheel

    property var textOf: (i) => String(i)
    signal settled()

    // Puts the wheel on a value at once; a wheel laid out while hidden keeps a stale position
    // unless it is placed explicitly.
    function show(i) {
        currentIndex = i
        positionViewAtIndex(i, Tumbler.Center)
    }

    implicitHeight: 200
    visibleItemCount: 5
    wrap: false

    onMovingChanged: if (!moving) settled()
    // Wheel and keys move it without a flick.
    onCurrentIndexChanged: if (!moving) settled()

    delegate: Label {
        required property int index
        text: wheel.textOf(index)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 17
        font.weight: Tumbler.displacement === 0 ? Font.DemiBold : Font.Normal
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
        elide: Text.ElideRight
    }
}
