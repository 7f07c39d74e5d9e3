// A time of day as hour and minute wheels. The minutes go in steps; a stored time off the step
// (9:07) gets a place of its own on the wheel, so it shows as it is.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: spinner

    property int hours: 0
    property int minutes: 0
    property int minuteStep: 5
    property string caption
    // The doctor turned a wheel and let go.
    signal edited(int hours, int minutes)

    readonly property var minuteValues: {
        const out = []
        for (let m = 0; m < 60; m += minuteStep)
            out.push(m)
        if (minutes % minuteStep !== 0) {
            out.push(minutes)
            out.sort((a, b) => a - b)
        }
        return out
    }

    spacing: 2

    function pad(n) { return n < 10 ? "0" + n : "" + n }
    function report() {
        if (hourWheel.moving || minuteWheel.moving)
            return
        spinner.edited(hourWheel.currentIndex, minuteValues[Math.max(0, minuteWheel.currentIndex)])
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        text: spinner.caption
        color: Theme.textSecondary
        font.pixelSize: Theme.smallSize
    }
    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: row.implicitWidth + 12
        implicitHeight: row.implicitHeight + 8
        radius: 8
        color: Theme.surface
        border.color: Theme.divider

        Row {
            id: row
            anchors.centerIn: parent
            DetailWheel {
                id: hourWheel
                objectName: spinner.objectName + "Hours"
                width: 56
                model: 24
                currentIndex: spinner.hours
                textOf: (i) => spinner.pad(i)
                fontSize: 22
                onTurned: spinner.report()
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                font.pixelSize: 22
                font.bold: true
                color: Theme.textPrimary
            }
            DetailWheel {
                id: minuteWheel
                objectName: spinner.objectName + "Minutes"
                width: 56
                model: spinner.minuteValues
                currentIndex: spinner.minuteValues.indexOf(spinner.minutes)
                textOf: (i) => spinner.pad(spinner.minuteValues[i])
                fontSize: 22
                onTurned: spinner.report()
            }
        }
    }
}
