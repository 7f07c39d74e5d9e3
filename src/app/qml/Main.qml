// The app's window: the top screen of the core's stack, one page per screen, and the splash.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvanta
import Orvanta.Screens

ApplicationWindow {
    id: window

    required property OrvantaMobile app
    readonly property ScreenStack stack: app.stack
    readonly property WideLayout layout: app.layout

    width: 412
    height: 800
    visible: true
    title: "Orvanta Mobile"
    color: Theme.background
    font.pixelSize: Theme.fontSize
    Material.theme: Theme.dark ? Material.Dark : Material.Light

    Binding {
        target: Theme
        property: "dark"
        value: window.app.darkTheme
    }
    // Side by side from this width (a tablet, a phone held sideways).
    Binding {
        target: window.layout
        property: "wide"
        value: window.width >= window.layout.wideFrom
    }
    Material.primary: Theme.primary
    Material.accent: Theme.accent

    // Pages are built synchronously when the stack moves, so the new screen's show handler finds
    // its page; the old one is retired by the app object.
    property var page: null
    property var components: ({})

    function componentFor(url) {
        const key = url.toString()
        if (!components[key])
            components[key] = Qt.createComponent(url)
        return components[key]
    }

    function showTop() {
        if (stack.depth === 0)
            return
        const old = page
        const url = stack.topPage
        const c = String(url) !== "" ? componentFor(url) : null
        if (c && c.status === Component.Error)
            console.warn(c.errorString())
        page = c ? c.createObject(pageArea, { controller: stack.top }) : null
        retire(old)
        if (page) {
            page.anchors.fill = pageArea
            page.forceActiveFocus()
        }
    }

    Connections {
        target: window.stack
        function onChanged() { window.showTop() }
    }

    // The schedule beside the top screen, while the layout has one.
    property var besidePage: null
    function showBeside() {
        const old = besidePage
        besidePage = null
        const controller = layout.beside
        if (controller) {
            const c = componentFor(layout.besidePage)
            if (c.status === Component.Ready)
                besidePage = c.createObject(besideArea, { controller: controller })
            if (besidePage)
                besidePage.anchors.fill = besideArea
        }
        retire(old)
    }
    // A page the layout has left goes the way the app object retires pages.
    function retire(old) {
        if (!old)
            return
        old.visible = false
        app.retirePage(old, old.controller === undefined ? null : old.controller)
    }
    Connections {
        target: window.layout
        function onBesideChanged() { window.showBeside() }
    }

    Item {
        id: besideArea
        objectName: "besideArea"
        visible: window.besidePage !== null
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: visible ? Math.max(360, Math.min(480, Math.round(parent.width * 0.42))) : 0
    }
    Rectangle {
        visible: besideArea.visible
        anchors.left: besideArea.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.divider
    }

    // Back (the device key, Escape on a desktop): callouts close themselves first; then the
    // screen decides, and on the first screen it leaves the app.
    Item {
        id: pageArea
        objectName: "pageArea"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.left: besideArea.visible ? besideArea.right : parent.left
        anchors.leftMargin: besideArea.visible ? 1 : 0
        focus: true
        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Back && event.key !== Qt.Key_Escape)
                return
            event.accepted = true
            if (!window.app.backKey())
                Qt.quit()
        }
        // The release must be taken too, or the platform would close the app on its own.
        Keys.onReleased: (event) => {
            if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape)
                event.accepted = true
        }
    }

    Rectangle {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        z: 100
        visible: window.app.splashVisible
        color: Theme.splashBackground
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/splash.png"
        }
        // While it shows, the splash takes every tap.
        MouseArea { anchors.fill: parent }
    }
}
