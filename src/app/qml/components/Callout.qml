// A callout: a small panel that opens under the button that owns it and closes on a tap outside
// or the back key. Opened, it hands the focus, and with it a screen reader, to its first entry;
// closed, back to its button.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvanta

Popup {
    id: callout

    // The button it hangs from; the callout keeps inside the window.
    property Item anchorItem

    parent: Overlay.overlay
    focus: true
    // Modal, undimmed: a tap beside it only puts it away; passed through, it opened the row under the
    // finger.
    modal: true
    dim: false
    padding: Theme.spacing
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.elevation: 8

    function place() {
        if (!anchorItem || !parent)
            return
        const p = anchorItem.mapToItem(parent, 0, anchorItem.height)
        x = Math.max(8, Math.min(p.x + anchorItem.width - width, parent.width - width - 8))
        y = p.y + 4
    }
    onAboutToShow: place()
    onWidthChanged: place()

    property bool tookFocus: false
    onOpened: tookFocus = Operable.focusFirstEntry(contentItem)
    // Not when an entry has led to another screen, nor when a tap outside has given a control the
    // focus.
    onClosed: {
        if (tookFocus && anchorItem && anchorItem.visible && Operable.focusAdrift(contentItem))
            Operable.moveFocus(anchorItem)
        tookFocus = false
    }
}
