// One wheel of a spinner. `settled` comes when the doctor let a wheel he moved come to rest; with
// settlesOnJump also when its value jumps while it rests (keys, a mouse wheel), so a spinner that
// places its wheels itself must ignore what it set.
import QtQuick
import QtQuick.Controls
import Orvanta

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
    // Rows taken by a tap too. Off where the wheel sits in a scrolling form: the tap handler's
    // grab lets the form take a slow drag meant for the wheel.
    property bool tapToPick: false
    // Rows from this one on are not shown and cannot be taken: the days past the end of a month,
    // on a day wheel that keeps its 31 rows.
    property int usable: count
    // A screen reader reads the wheel as what it sets and the value it stands on ("Day, 25"), which
    // may be said otherwise than shown (9 rather than 09).
    property string spokenCaption
    property string spokenValue
    // Which of a pair of spinners it belongs to ("Start").
    property string spokenDetail
    signal settled()

    // Puts the wheel on a value at once.
    function show(i) {
        currentIndex = i
        positionViewAtIndex(i, Tumbler.Center)
    }

    // A screen reader's swipe up or down: one value on, as if turned and let go.
    function step(by) {
        const i = wrap ? (currentIndex + by + count) % count
                       : Math.max(0, Math.min(Math.min(count, usable) - 1, currentIndex + by))
        if (i === currentIndex)
            return
        show(i)
        // A wheel that settles on a jump has reported it already.
        if (!settlesOnJump)
            settled()
    }

    implicitWidth: 64
    implicitHeight: 150
    visibleItemCount: 3
    wrap: false

    // Turns the wheel to a row the doctor tapped, as a drag there would.
    function pick(i) {
        if (i === currentIndex || i >= usable || moving)
            return
        show(i)
        if (!settlesOnJump)
            settled()
    }

    // A wheel let go past the rows in reach comes back to the last of them.
    onMovingChanged: {
        if (moving)
            return
        if (currentIndex >= usable)
            pick(usable - 1)
        else
            settled()
    }
    // The reading takes the wheel's focus, so that a screen reader that reaches the wheel reads it;
    // the keys it does not take go on to the wheel.
    onActiveFocusChanged: if (activeFocus) Operable.moveFocus(reading)
    onCurrentIndexChanged: if (settlesOnJump && !moving) settled()
    // A let-go wheel comes to rest at most one row past where the finger left it: a short drag
    // flung on by its speed would pass the value the doctor dragged to.
    Component.onCompleted: {
        const views = contentItem.children
        for (let i = 0; i < views.length; ++i) {
            if (views[i].snapMode !== undefined)
                views[i].snapMode = wrap ? PathView.SnapOneItem : ListView.SnapOneItem
        }
    }

    // A wheel laid out while hidden shows its value only once it can be seen.
    onVisibleChanged: if (visible) Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))  // qmllint disable type
    onHeightChanged: Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))  // qmllint disable type

    // A row that can be seen is picked with a tap where tapToPick allows it, and always by a
    // screen reader's press, which takes no grab from the form. The row the wheel stands on reads as
    // selected: pressed, it stays the choice. Text rather than a Label: a label's own role is reset
    // as accessibility comes on.
    delegate: Text {
        required property int index
        visible: index < wheel.usable
        text: wheel.textOf(index)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: wheel.font.family
        font.pixelSize: wheel.fontSize
        font.weight: wheel.boldCurrent && Math.abs(Tumbler.displacement) < 0.5 ? Font.DemiBold : Font.Normal
        color: wheel.textColor
        opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2) * wheel.fade
        elide: Text.ElideRight
        Accessible.role: Accessible.ListItem
        Accessible.name: text
        Accessible.selectable: true
        Accessible.selected: index === wheel.currentIndex
        Accessible.onPressAction: wheel.pick(index)
        TapHandler {
            enabled: wheel.tapToPick
            onTapped: wheel.pick(parent.index)
        }
    }

    // What a screen reader meets of the wheel. A control's own role is reset as accessibility comes
    // on, so the reading lies on an item of its own.
    Item {
        id: reading
        anchors.fill: parent
        Accessible.role: Accessible.SpinBox
        Accessible.name: wheel.spokenValue === "" ? wheel.spokenCaption : wheel.spokenCaption + ", " + wheel.spokenValue
        Accessible.description: wheel.spokenDetail
        Accessible.onIncreaseAction: wheel.step(1)
        Accessible.onDecreaseAction: wheel.step(-1)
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
