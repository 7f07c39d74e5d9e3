// Day, month and year wheels over a controller's showDate; a settled wheel hands the new date
// to calendarDateSpinner_changeHandler, the day kept within the month by the controller.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

RowLayout {
    id: spinner

    required property var controller
    // Only a wheel the doctor turns while the spinner is shown changes the date; building the
    // wheels and following showDate must not.
    property bool active: false
    property bool syncing: false

    spacing: 0

    function sync() {
        syncing = true
        const d = controller.showDate
        yearTumbler.show(Math.max(0, controller.spinnerYears.indexOf(d.getFullYear())))
        monthTumbler.show(d.getMonth())
        dayTumbler.show(d.getDate() - 1)
        syncing = false
    }

    function commit() {
        if (!active || syncing || dayTumbler.moving || monthTumbler.moving || yearTumbler.moving)
            return
        const year = controller.spinnerYears[yearTumbler.currentIndex]
        const d = controller.spinnerDate(year, monthTumbler.currentIndex + 1, dayTumbler.currentIndex + 1)
        const shown = controller.showDate
        if (d.getFullYear() === shown.getFullYear() && d.getMonth() === shown.getMonth()
                && d.getDate() === shown.getDate())
            return
        controller.calendarDateSpinner_changeHandler(d)
    }

    Component.onCompleted: sync()

    SpinnerWheel {
        id: dayTumbler
        objectName: "dayTumbler"
        Layout.preferredWidth: 64
        // A fixed wheel: changing its length while another wheel turns would reset it; a day past
        // the month's end is taken as the month's last day.
        model: 31
        textOf: (i) => String(i + 1)
        onSettled: spinner.commit()
    }
    SpinnerWheel {
        id: monthTumbler
        objectName: "monthTumbler"
        Layout.fillWidth: true
        model: spinner.controller.monthNames
        textOf: (i) => spinner.controller.monthNames[i]
        onSettled: spinner.commit()
    }
    SpinnerWheel {
        id: yearTumbler
        objectName: "yearTumbler"
        Layout.preferredWidth: 80
        model: spinner.controller.spinnerYears
        textOf: (i) => String(spinner.controller.spinnerYears[i])
        onSettled: spinner.commit()
    }
}
