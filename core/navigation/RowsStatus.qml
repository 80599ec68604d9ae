import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Bervasto.Ui

// What a section shows above a record's rows in place of them: the busy state until the first
// rows, the failure of the query, or `emptyText` when there are none. Takes no room otherwise.
ColumnLayout {
    id: status

    // A provider list model: hasValue, hasError, error, count.
    property var rows: null
    property string emptyText
    // objectNames of the parts, for tests and accessibility tools: <prefix>ErrorTitle, <prefix>Error,
    // <prefix>Empty.
    property string namePrefix
    property bool waiting: rows !== null && !rows.hasValue && !rows.hasError
    readonly property bool failed: rows !== null && rows.hasError
    readonly property bool empty: rows !== null && rows.hasValue && !rows.hasError && rows.count === 0

    Layout.fillWidth: true
    visible: waiting || failed || empty
    spacing: 0

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: status.waiting
        running: visible
    }
    FailureText {
        Layout.fillWidth: true
        visible: status.failed
        namePrefix: status.namePrefix
        error: status.rows ? status.rows.error : ""
    }
    AppText {
        objectName: status.namePrefix + "Empty"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
        visible: status.empty
        text: status.emptyText
        color: Theme.onSurfaceVariant
    }
}
