import QtQuick
import Bervasto.Ui

AppWindow {
    property bool dark: false
    width: 640
    height: 480
    visible: true
    Component.onCompleted: { Theme.dark = dark; dialog.open() }
    Page {}
    AppDialog {
        id: dialog
        iconName: "delete"
        title: "حذف الدعوى؟"
        text: "ستُحذف الدعوى رقم ١٢٣٤ لسنة ٢٠٢٤ مع جلساتها ومستنداتها."
        acceptText: "حذف"
        destructive: true
    }
}
