// A date as day, month and year wheels. `edited` hands on the date the wheels rest on each time
// the doctor lets a wheel come to rest, as they stand: the screen holds the day to the month and
// decides what an unchanged date means. Placing the wheels on year, month and day reports nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

Rectangle {
    id: spinner

    required property var monthNames
    // The year wheel's values, top to bottom.
    required property var years
    property int year
    property int month: 1
    property int day: 1
    // Rows on the day wheel. A fixed 31 keeps a wheel from resetting under another one that turns;
    // the rows past the end of the month the wheels stand on are hidden, and a day past it is read
    // as the month's last day.
    property int days: 31
    // The wheels' objectNames, for focus requests and tests.
    property string dayWheelName: objectName + "Day"
    property string monthWheelName: objectName + "Month"
    property string yearWheelName: objectName + "Year"
    // Whether the wheels move with year, month and day; if not, they are placed only by sync().
    property bool follows: true
    // Only an active spinner reports, e.g. one in a callout while the callout is open.
    property bool active: true
    // Whether keys and a mouse wheel count as turning.
    property bool settlesOnJump: false
    // Five rows for a callout of its own; otherwise three under bands, framed, to stand in a form.
    property bool tall: false
    signal edited(int year, int month, int day)

    property bool syncing: false

    implicitHeight: wheels.implicitHeight + 2 * wheels.anchors.margins
    radius: 8
    color: tall ? "transparent" : Theme.surface
    border.color: tall ? "transparent" : Theme.divider

    function sync() {
        if (dayWheel.moving || monthWheel.moving || yearWheel.moving)
            return
        syncing = true
        yearWheel.show(Math.max(0, years.indexOf(year)))
        monthWheel.show(month - 1)
        dayWheel.show(day - 1)
        syncing = false
    }

    // Day 0 of the month after is the month's last day; in UTC, which has no clock changes.
    function daysIn(year: int, month: int): int {
        return new Date(Date.UTC(year, month, 0)).getUTCDate()
    }

    function commit() {
        if (!active || syncing || dayWheel.moving || monthWheel.moving || yearWheel.moving)
            return
        edited(years[yearWheel.currentIndex], monthWheel.currentIndex + 1, dayWheel.currentIndex + 1)
    }

    onYearChanged: if (follows) Qt.callLater(sync)  // qmllint disable type
    onMonthChanged: if (follows) Qt.callLater(sync)  // qmllint disable type
    onDayChanged: if (follows) Qt.callLater(sync)  // qmllint disable type
    Component.onCompleted: sync()

    component DateWheel: Wheel {
        tapToPick: true
        // Rows a finger can pick: 48 apart in both forms.
        implicitHeight: spinner.tall ? 240 : 150
        visibleItemCount: spinner.tall ? 5 : 3
        fontSize: spinner.tall ? 17 : 20
        textColor: spinner.tall ? Material.foreground : Theme.textPrimary
        fade: spinner.tall ? 1.0 : 0.75
        band: !spinner.tall
        settlesOnJump: spinner.settlesOnJump
        onSettled: spinner.commit()
    }

    RowLayout {
        id: wheels
        anchors.fill: parent
        anchors.margins: spinner.tall ? 0 : 4
        spacing: 0

        DateWheel {
            id: dayWheel
            objectName: spinner.dayWheelName
            Layout.preferredWidth: spinner.tall ? 64 : 56
            model: spinner.days
            usable: yearWheel.currentIndex < 0 || monthWheel.currentIndex < 0
                    ? spinner.days
                    : Math.min(spinner.days, spinner.daysIn(spinner.years[yearWheel.currentIndex],
                                                            monthWheel.currentIndex + 1))
            textOf: (i) => String(i + 1)
            spokenCaption: qsTranslate("common", "common.wheel.day")
            spokenValue: dayWheel.currentIndex < 0 ? "" : String(dayWheel.currentIndex + 1)
        }
        DateWheel {
            id: monthWheel
            objectName: spinner.monthWheelName
            Layout.fillWidth: true
            model: spinner.monthNames
            textOf: (i) => spinner.monthNames[i]
            spokenCaption: qsTranslate("common", "common.wheel.month")
            spokenValue: monthWheel.currentIndex < 0 ? "" : spinner.monthNames[monthWheel.currentIndex]
            fontSize: spinner.tall ? 17 : 18
        }
        DateWheel {
            id: yearWheel
            objectName: spinner.yearWheelName
            Layout.preferredWidth: spinner.tall ? 80 : 84
            model: spinner.years
            textOf: (i) => String(spinner.years[i])
            spokenCaption: qsTranslate("common", "common.wheel.year")
            spokenValue: yearWheel.currentIndex < 0 ? "" : String(spinner.years[yearWheel.currentIndex])
        }
    }
}
