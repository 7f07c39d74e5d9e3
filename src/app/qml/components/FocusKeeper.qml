// Carries out a controller's focus requests: on each one the page hands give() the item of the
// control the controller names, or null for none, which takes the focus from every control.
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

    // The controller asked for the focus to move.
    signal requested()

    function give(item) {
        if (!item) {
            root.forceActiveFocus()
            if (hidesKeyboard)
                Qt.inputMethod.hide()  // qmllint disable type
            return
        }
        item.forceActiveFocus(reason)
    }

    property Connections watcher: Connections {
        target: keeper.controller
        function onFocusedControlChanged() { keeper.requested() }
    }
}
