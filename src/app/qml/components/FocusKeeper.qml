// Carries out a controller's focus requests: "" takes the focus from every control, a control's
// objectName gives it to that control.
import QtQuick
import Orvanta.Screens

QtObject {
    id: keeper

    required property ScreenController controller
    required property Item root
    // The reason a control is given the focus with; a Tab reason shows it as reached by keys.
    property int reason: Qt.OtherFocusReason
    // Whether taking the focus from every control also puts the keyboard away.
    property bool hidesKeyboard: false

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const hit = find(kids[i], name)
            if (hit)
                return hit
        }
        return null
    }

    function apply() {
        const name = controller.focusedControl
        if (name === "") {
            root.forceActiveFocus()
            if (hidesKeyboard)
                Qt.inputMethod.hide()  // qmllint disable type
            return
        }
        const item = find(root, name)
        if (item)
            item.forceActiveFocus(reason)
    }

    property Connections watcher: Connections {
        target: keeper.controller
        function onFocusedControlChanged() { keeper.apply() }
    }
}
