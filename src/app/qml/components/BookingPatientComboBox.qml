// The patient auto-complete box: a text field whose background tells whether a patient is chosen,
// and under it the hits that match what is typed. Everything it shows comes from the controller.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta
import Orvanta.Screens

FocusScope {
    id: box

    required property CreateRegularTaskViewController controller

    implicitHeight: field.implicitHeight
    implicitWidth: 200

    // Arrow keys walk the list, enter picks the highlighted hit.
    function pick(row) {
        if (row >= 0 && row < hitList.count)
            box.controller.patientsComboBox_pickShownItem(row)
    }

    TextField {
        id: field
        objectName: "patientsComboBoxText"
        anchors.left: parent.left
        anchors.right: parent.right
        focus: true
        text: box.controller.patientsComboBoxText
        placeholderText: box.controller.patientsComboBoxPrompt
        Accessible.name: box.controller.patientCaption
        Accessible.description: placeholderText
        Accessible.onPressAction: Operable.tap()
        inputMethodHints: Qt.ImhNoPredictiveText
        leftPadding: 12
        rightPadding: 12
        color: Theme.textOnPatientBox
        placeholderTextColor: Theme.hintOnPatientBox
        background: Rectangle {
            objectName: "patientsComboBoxBackground"
            implicitHeight: 48
            radius: 6
            color: Theme.patientBox(box.controller.patientsComboBoxColorName)
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Theme.divider
        }
        onTextEdited: box.controller.patientsComboBox_textEdited(text)
        onAccepted: box.pick(Math.max(0, hitList.currentIndex))
        Keys.onDownPressed: hitList.currentIndex = Math.min(hitList.count - 1, hitList.currentIndex + 1)
        Keys.onUpPressed: hitList.currentIndex = Math.max(0, hitList.currentIndex - 1)
    }

    Popup {
        id: hits
        objectName: "patientsPopup"
        y: field.height + 2
        width: field.width
        height: Math.min(hitList.contentHeight, 5 * 48) + topPadding + bottomPadding
        padding: 2
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: field.activeFocus && box.controller.patientsListVisible
        contentItem: ListView {
            id: hitList
            objectName: "patientsList"
            clip: true
            model: box.controller.patientsShownItems
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
            delegate: ItemDelegate {
                id: hit
                required property var modelData
                required property int index
                objectName: "patientHit" + index
                width: ListView.view.width
                // A long full name goes on to a second line: the end of a patronymic can be all that
                // tells two patients apart.
                height: Math.max(48, implicitHeight)
                contentItem: Label {
                    text: hit.text
                    font: hit.font
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                }
                highlighted: ListView.isCurrentItem
                // A tap on a hit must leave the focus in the text field, or the list would close
                // under the finger.
                focusPolicy: Qt.NoFocus
                text: modelData.label
                Accessible.name: text
                Accessible.onPressAction: Operable.tap()
                onClicked: box.pick(index)
            }
        }
    }
}
