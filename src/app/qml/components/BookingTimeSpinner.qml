// A time of day as two wheels, hours and minutes. The minutes go in steps, and a preset off the
// step (9:07) gets a place of its own on the wheel so it shows as it is.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Item {
    id: spinner

    property int hours: 0
    property int minutes: 0
    property int minuteStep: 5
    property string caption
    // The doctor turned a wheel and let go.
    signal edited(int hours, int minutes)

    property int offStepMinute: -1
    readonly property var minuteValues: {
        const out = []
        for (let m = 0; m < 60; m += minuteStep)
            out.push(m)
        if (offStepMinute >= 0 && offStepMinute % minuteStep !== 0) {
            out.push(offStepMinute)
            out.sort((a, b) => a - b)
        }
        return out
    }
    onMinutesChanged: {
        if (minutes % minuteStep !== 0)
            offStepMinute = minutes
        Qt.callLater(sync)
    }
    onHoursChanged: Qt.callLater(sync)
    Component.onCompleted: {
        if (minutes % minuteStep !== 0)
            offStepMinute = minutes
        Qt.callLater(sync)
    }

    // The wheels follow the controller's value. Set from here rather than bound: a wheel moves its
    // own current index as it is turned and as its model changes, which would undo a binding.
    function sync() {
        if (hourWheel.moving || minuteWheel.moving)
            return
        if (hourWheel.currentIndex !== hours)
            hourWheel.positionViewAtIndex(hours, Tumbler.Center)
        hourWheel.currentIndex = hours
        const m = minuteValues.indexOf(minutes)
        if (m >= 0 && minuteWheel.currentIndex !== m)
            minuteWheel.positionViewAtIndex(m, Tumbler.Center)
        if (m >= 0)
            minuteWheel.currentIndex = m
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    function pad(n) { return n < 10 ? "0" + n : "" + n }
    function report() {
        spinner.edited(hourWheel.currentIndex, minuteValues[Math.max(0, minuteWheel.currentIndex)])
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 2

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: spinner.caption
            color: Theme.textSecondary
            font.pixelSize: Theme.smallSize
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: wheels.implicitWidth + 16
            implicitHeight: wheels.implicitHeight
            radius: 6
            color: Theme.surface
            border.color: Theme.divider

            // The band of the chosen time.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 4
                height: hourWheel.height / hourWheel.visibleItemCount
                radius: 4
                color: Theme.hintSurface
            }

            Row {
                id: wheels
                anchors.centerIn: parent
                Tumbler {
                    id: hourWheel
                    objectName: spinner.objectName + "Hours"
                    width: 56
                    height: 132
                    visibleItemCount: 3
                    model: 24
                    delegate: wheelText
                    onMovingChanged: if (!moving) spinner.report()
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    font.pixelSize: 24
                    font.bold: true
                    color: Theme.textPrimary
                }
                Tumbler {
                    id: minuteWheel
                    objectName: spinner.objectName + "Minutes"
                    width: 56
                    height: 132
                    visibleItemCount: 3
                    model: spinner.minuteValues
                    onModelChanged: Qt.callLater(spinner.sync)
                    delegate: wheelText
                    onMovingChanged: if (!moving) spinner.report()
                }
            }
        }
    }

    Component {
        id: wheelText
        Label {
            required property var modelData
            required property int index
            text: spinner.pad(modelData)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 22
            color: Theme.textPrimary
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2) * 0.7
        }
    }
}
