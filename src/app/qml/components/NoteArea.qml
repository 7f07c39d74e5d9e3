// A multi-line text field that may come prefilled: whenever it takes the focus (a tap, Enter in
// the field before, a focus request), the caret goes after the text, so that what the doctor
// types adds to the notes. The move waits until the tap itself has placed the caret; a second
// tap, with the focus already here, places it where the finger is.
import QtQuick
import QtQuick.Controls
import Orvanta

TextArea {
    id: area
    wrapMode: TextEdit.Wrap
    Accessible.onPressAction: Operable.tap()
    onActiveFocusChanged: if (activeFocus) Qt.callLater(() => { if (area.activeFocus) area.cursorPosition = area.length })  // qmllint disable type
}
