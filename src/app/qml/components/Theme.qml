// The app's look in one place: colours, text sizes and spacing (160-dpi units).
pragma Singleton
import QtQuick

QtObject {
    readonly property color primary: "#0E7C86"
    readonly property color primaryDark: "#085A62"
    // Dark enough for the white label of a highlighted button (5.3:1).
    readonly property color accent: "#00796B"
    readonly property color background: "#F4F7F7"
    readonly property color splashBackground: "#E0F2F1"
    readonly property color surface: "#FFFFFF"
    readonly property color textPrimary: "#1C2B2D"
    readonly property color textSecondary: "#4A5C5F"
    // Secondary text on the backgrounds with a meaning (first visit, free slot), which stay as they
    // are: 4.7:1 on the first-visit blue, where textSecondary reaches only 3.9:1.
    readonly property color textSecondaryOnMarked: "#3E4F52"
    readonly property color textOnPrimary: "#FFFFFF"
    readonly property color error: "#B3261E"
    readonly property color errorSurface: "#FDECEA"
    readonly property color hintSurface: "#E3F4F5"
    // The list's normal alternating row colours.
    readonly property color rowEven: "#FFFFFF"
    readonly property color rowOdd: "#EDF3F4"
    readonly property color divider: "#D5DFE0"

    readonly property int fontSize: 16
    readonly property int titleSize: 19
    readonly property int smallSize: 15
    readonly property int spacing: 12
    readonly property int margin: 16
    readonly property int touch: 48
}
