// A multi-line text field that may come prefilled: taking the focus by Enter in the field before
// (or any request that is not a tap) puts the caret after the text, so that what the doctor types
// adds to it; a tap still places the caret where the finger is.
import QtQuick
import QtQuick.Controls

TextArea {
    wrapMode: TextEdit.Wrap
    onActiveFocusChanged: if (activeFocus) cursorPosition = length
}
