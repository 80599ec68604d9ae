import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

AppWindow {
    property bool dark: false
    width: 640
    height: 480
    visible: true
    Component.onCompleted: {
        Theme.dark = dark
        drop.openMenu()
        Feedback.showUndoDeleteSnack(notes, "تم حذف المهمة", () => {})
    }
    Page {}
    DropDownField {
        id: drop
        y: 120
        width: 300
        label: "نوع القضية"
        model: ["مدني كلي", "إيجارات", "جنح", "أحوال شخصية", "عمالي"]
        currentIndex: 1
        anchors.right: parent.right
        anchors.rightMargin: 24
    }
    NoteHost { id: notes; anchors.fill: parent }
}
