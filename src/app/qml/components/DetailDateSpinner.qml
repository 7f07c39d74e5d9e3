// The date of birth as three wheels, day, month and year, over a patient card controller. Only
// a wheel the doctor turns sets the date; the starting point is not a birth date.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Rectangle {
    id: spinner

    required property var controller

    implicitHeight: wheels.implicitHeight + 8
    radius: 8
    color: Theme.surface
    border.color: Theme.divider
    opacity: controller.dobChosen ? 1.0 : 0.75

    function commit() {
        if (dayWheel.moving || monthWheel.moving || yearWheel.moving)
            return
        controller.dobDateSpinner_changeHandler(controller.dobMaximumYear - yearWheel.currentIndex,
                                                monthWheel.currentIndex + 1, dayWheel.currentIndex + 1)
    }

    RowLayout {
        id: wheels
        anchors.fill: parent
        anchors.margins: 4
        spacing: 0

        DetailWheel {
            id: dayWheel
            objectName: "dobDateSpinnerDay"
            Layout.preferredWidth: 56
            model: spinner.controller.dobDaysInMonth
            currentIndex: spinner.controller.dobDay - 1
            textOf: (i) => String(i + 1)
            onTurned: spinner.commit()
        }
        DetailWheel {
            id: monthWheel
            objectName: "dobDateSpinnerMonth"
            Layout.fillWidth: true
            model: spinner.controller.monthNames
            currentIndex: spinner.controller.dobMonth - 1
            textOf: (i) => spinner.controller.monthNames[i]
            fontSize: 18
            onTurned: spinner.commit()
        }
        // Newest year first: the wheel starts near the top, where most patients are.
        DetailWheel {
            id: yearWheel
            objectName: "dobDateSpinnerYear"
            Layout.preferredWidth: 84
            model: spinner.controller.dobMaximumYear - spinner.controller.dobMinimumYear + 1
            currentIndex: spinner.controller.dobMaximumYear - spinner.controller.dobYear
            textOf: (i) => String(spinner.controller.dobMaximumYear - i)
            onTurned: spinner.commit()
        }
    }
}
