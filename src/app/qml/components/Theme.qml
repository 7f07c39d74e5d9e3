// The app's look in one place: colours, text sizes and spacing (160-dpi units), light and dark.
pragma Singleton
import QtQuick

QtObject {
    // Follows the system's setting; the window sets it.
    property bool dark: false

    readonly property color primary: dark ? "#0B6C75" : "#0E7C86"
    readonly property color primaryDark: dark ? "#7FD3DA" : "#085A62"
    // The brand colour as text and icons on the page (flat buttons): the dark look's bar colour
    // would read at under 3:1 on its background.
    readonly property color primaryText: dark ? "#7FD3DA" : "#0E7C86"
    // Filled buttons take it, with white text at 5.3:1 in both looks.
    readonly property color accent: "#00796B"
    readonly property color background: dark ? "#121A1B" : "#F4F7F7"
    readonly property color splashBackground: "#E0F2F1"
    readonly property color surface: dark ? "#1C2628" : "#FFFFFF"
    readonly property color textPrimary: dark ? "#E6EEEF" : "#1C2B2D"
    readonly property color textSecondary: dark ? "#B4C3C5" : "#4A5C5F"
    readonly property color textOnPrimary: "#FFFFFF"
    readonly property color error: dark ? "#FFB4AB" : "#B3261E"
    readonly property color errorSurface: dark ? "#3B1E1B" : "#FDECEA"
    readonly property color hintSurface: dark ? "#1D3436" : "#E3F4F5"
    // The list's normal alternating row colours.
    readonly property color rowEven: dark ? "#1C2628" : "#FFFFFF"
    readonly property color rowOdd: dark ? "#222E30" : "#EDF3F4"
    readonly property color divider: dark ? "#334345" : "#D5DFE0"
    readonly property color link: dark ? "#80CBC4" : "#00695C"
    // Today's time line and the mark of the next appointment.
    readonly property color nowLine: dark ? "#FF8A80" : "#C62828"
    readonly property color nextMark: dark ? "#FFB74D" : "#E65100"
    // Text on the colours that mark a first visit or a free slot, which are light in both looks.
    readonly property color textOnMarked: "#1C2B2D"
    readonly property color textSecondaryOnMarked: "#2E3E41"

    // The meaningful row colours keep their hue in the dark look, darkened so that light text
    // reads on them: the first-visit blue and the free-slot green.
    readonly property color firstVisitDark: "#1E4E70"
    readonly property color freeSlotDark: "#2A4A1C"

    function isMarked(c) {
        const name = String(c).toUpperCase()
        return name === "#74C9FF" || name === "#BAFE90"
    }
    // The background a row draws for the colour its renderer gave.
    function rowBackground(c) {
        const name = String(c).toUpperCase()
        if (!dark)
            return c
        if (name === "#74C9FF")
            return firstVisitDark
        if (name === "#BAFE90")
            return freeSlotDark
        if (name === "#EDF3F4")
            return rowOdd
        return rowEven
    }
    function rowText(c) { return isMarked(c) && !dark ? textOnMarked : textPrimary }
    function rowSecondaryText(c) { return isMarked(c) && !dark ? textSecondaryOnMarked : textSecondary }

    // The patient box of the registered-patient booking: white as the form opens, pink while
    // nothing is chosen, green once a patient is. The dark look keeps the hues, darkened, under
    // light text; the untouched box is a field like the others.
    function patientBox(c) {
        const name = String(c).toUpperCase()
        if (!dark)
            return c
        if (name === "#CFFCD0")
            return "#1E4424"
        return name === "#FCD4CF" ? "#4A2522" : surface
    }
    readonly property color textOnPatientBox: dark ? textPrimary : textOnMarked
    readonly property color hintOnPatientBox: dark ? textSecondary : textSecondaryOnMarked

    readonly property int fontSize: 16
    readonly property int titleSize: 19
    readonly property int smallSize: 15
    readonly property int spacing: 12
    readonly property int margin: 16
    readonly property int touch: 48
}
