// A time of day as two wheels, hours and minutes. The minutes go in steps, and a preset off the
// step (9:07) gets a place of its own on the wheel so it shows as it is.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An Item rather than a layout, so that a spinner given Layout.fillWidth can grow past its wheels.
Item {
    id: spinner

    property int hours: 0
    property int minutes: 0
    property int minuteStep: 5
    property string caption
    // Lower wheels that wrap round, under one band across the frame; otherwise a band under each.
    property bool compact: false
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
    function followMinutes() {
        if (minutes % minuteStep !== 0)
            offStepMinute = minutes
        Qt.callLater(sync)  // qmllint disable type
    }
    onMinutesChanged: followMinutes()
    onHoursChanged: Qt.callLater(sync)  // qmllint disable type
    Component.onCompleted: followMinutes()

    // The wheels follow the controller's value. Set from here rather than bound: a wheel moves its
    // own current index as it is turned and as its model changes, which would undo a binding.
    function sync() {
        if (hourWheel.moving || minuteWheel.moving)
            return
        hourWheel.show(hours)
        const m = minuteValues.indexOf(minutes)
        if (m >= 0)
            minuteWheel.show(m)
    }

    function pad(n) { return n < 10 ? "0" + n : "" + n }
    function report() {
        if (hourWheel.moving || minuteWheel.moving)
            return
        spinner.edited(hourWheel.currentIndex, minuteValues[Math.max(0, minuteWheel.currentIndex)])
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    component TimeWheel: Wheel {
        width: 56
        height: spinner.compact ? 132 : 150
        wrap: spinner.compact
        fontSize: 22
        boldCurrent: !spinner.compact
        fade: spinner.compact ? 0.7 : 0.75
        band: !spinner.compact
        spokenDetail: spinner.caption
        onSettled: spinner.report()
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
            implicitWidth: wheels.implicitWidth + (spinner.compact ? 16 : 12)
            implicitHeight: wheels.implicitHeight + (spinner.compact ? 0 : 8)
            radius: spinner.compact ? 6 : 8
            color: Theme.surface
            border.color: Theme.divider

            Rectangle {
                visible: spinner.compact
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
                TimeWheel {
                    id: hourWheel
                    objectName: spinner.objectName + "Hours"
                    model: 24
                    textOf: (i) => spinner.pad(i)
                    spokenCaption: qsTranslate("common", "common.wheel.hour")
                    spokenValue: hourWheel.currentIndex < 0 ? "" : String(hourWheel.currentIndex)
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    font.pixelSize: spinner.compact ? 24 : 22
                    font.bold: true
                    color: Theme.textPrimary
                }
                TimeWheel {
                    id: minuteWheel
                    objectName: spinner.objectName + "Minutes"
                    model: spinner.minuteValues
                    onModelChanged: Qt.callLater(spinner.sync)  // qmllint disable type
                    textOf: (i) => spinner.pad(spinner.minuteValues[i])
                    spokenCaption: qsTranslate("common", "common.wheel.minute")
                    spokenValue: minuteWheel.currentIndex < 0 ? "" : String(spinner.minuteValues[minuteWheel.currentIndex])
                }
            }
        }
    }
}
