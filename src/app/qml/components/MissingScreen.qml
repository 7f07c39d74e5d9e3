// Stands in for a screen whose page is not part of this build; the back key leaves it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Page {
    property string screenName
    header: ActionBar { title: screenName }
    Label {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.margin
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.textSecondary
        text: qsTranslate("common", "common.screenMissing.label")
    }
}
