// A captioned one-line input with room for its validator's message. The inner field carries the
// control's name, so focus requests and tests reach the item that takes the keys.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta

ColumnLayout {
    id: input

    required property string name
    property string caption
    // The validator's message; "" while the text passes (or the field has no validator).
    property string error
    // Whether the message has a line of its own under the field.
    property bool showsError: false
    // Room above the caption.
    property int captionGap: 0
    property alias text: field.text
    property alias inputMethodHints: field.inputMethodHints
    property alias placeholderText: field.placeholderText
    // The item that takes the keys, for focus requests.
    readonly property alias textField: field
    signal textEdited()
    signal accepted()

    spacing: 0

    Label {
        Layout.fillWidth: true
        Layout.topMargin: input.captionGap
        text: input.caption
        color: input.error !== "" ? Theme.error : Theme.textSecondary
        font.pixelSize: Theme.smallSize
        wrapMode: Text.Wrap
    }
    TextField {
        id: field
        objectName: input.name
        Layout.fillWidth: true
        font.pixelSize: Theme.fontSize
        // Names and numbers are not words: suggestions only get in the way.
        inputMethodHints: Qt.ImhNoPredictiveText
        Accessible.name: input.caption
        Accessible.description: input.error
        Accessible.onPressAction: Operable.tap()
        onTextEdited: input.textEdited()
        onAccepted: input.accepted()
    }
    Label {
        objectName: input.name + "Error"
        Layout.fillWidth: true
        visible: input.showsError
        // Keeps its room while empty, so the form does not jump as the verdict changes.
        text: input.error !== "" ? input.error : " "
        color: Theme.error
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
