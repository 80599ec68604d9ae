import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

// A failed read as a screen shows it: a short Arabic line first, then the error's own text (often
// SQLite's, in English), which is never shown alone.
ColumnLayout {
    id: failure

    property string error
    // objectNames of the parts, for tests and accessibility tools: <prefix>ErrorTitle for the line,
    // <prefix>Error for the error's text.
    property string namePrefix
    property int horizontalAlignment: Text.AlignLeft

    spacing: 4

    AppText {
        objectName: failure.namePrefix + "ErrorTitle"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
        horizontalAlignment: failure.horizontalAlignment
        wrapMode: Text.Wrap
        text: "تعذّرت قراءة البيانات"
        font: Theme.titleSmall
        color: Theme.error
    }
    AppText {
        objectName: failure.namePrefix + "Error"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
        horizontalAlignment: failure.horizontalAlignment
        wrapMode: Text.Wrap
        text: failure.error
        color: Theme.onSurfaceVariant
    }
}
