// A callout: a small panel that opens under the button that owns it and closes on a tap outside
// or the back key.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Popup {
    id: callout

    // The button it hangs from; the callout keeps inside the window.
    property Item anchorItem

    parent: Overlay.overlay
    focus: true
    modal: false
    padding: Theme.spacing
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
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
}
