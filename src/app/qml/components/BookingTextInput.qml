// A captioned one-line input with its validator's verdict under it. The inner field carries the
// control's name, so focus requests and tests find the item that really takes the keys.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ColumnLayout {
    id: input

    required property string name
    property string caption
    // The validator's failure text; "" while the input passes (or has no validator).
    property string error
    property alias text: field.text
    property alias inputMethodHints: field.inputMethodHints
    signal textEdited()
    signal accepted()

    spacing: 0

    Label {
        Layout.topMargin: 6
        text: input.caption
        color: input.error !== "" ? Theme.error : Theme.textSecondary
        font.pixelSize: Theme.smallSize
    }
    TextField {
        id: field
        objectName: input.name
        Layout.fillWidth: true
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: input.textEdited()
        onAccepted: input.accepted()
    }
    Label {
        objectName: input.name + "Error"
        Layout.fillWidth: true
        // Keeps its room while empty, so the form does not jump as the verdict changes.
        text: input.error !== "" ? input.error : " "
        color: Theme.error
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
