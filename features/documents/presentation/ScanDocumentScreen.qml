pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Bervasto.Ui
import Bervasto.Documents

// The scan screen as a full-window dialog page over the case: the photo with its corner frame, the
// four filters and Save. It closes itself after a save; the close button leaves without saving.
T.Popup {
    id: screen

    property string caseId
    property var imageBytes
    readonly property alias session: session
    readonly property alias crop: crop
    readonly property alias notes: noteHost
    readonly property var modes: [
        { mode: 0, label: "أبيض وأسود" },
        { mode: 1, label: "تباين عالٍ" },
        { mode: 2, label: "رمادي" },
        { mode: 3, label: "ملون" }
    ]

    readonly property string openFailedText: "تعذّر فتح الصورة: " + session.loadError

    signal saved()

    objectName: "scanDocumentScreen"
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape
    onAboutToHide: session.dismiss()

    ScanSession {
        id: session
        caseId: screen.caseId
        imageBytes: screen.imageBytes
        onSaved: {
            screen.saved()
            screen.close()
        }
        onTooLarge: Feedback.showNote(noteHost, "الصورة أكبر من الحد المسموح")
        onLoadErrorChanged: Feedback.showNote(noteHost, "تعذّر فتح الصورة: " + session.loadError)
    }

    background: Rectangle { color: Theme.surface }

    // Made at once: its parts are reached through aliases; a template has no default to skip.
    contentItem: Item { // qmllint disable deferred-property-id
        AppBar {
            id: bar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            title: "مسح مستند"
            showBack: true
            backIconName: "close"
            backToolTip: "إغلاق"
            onBackClicked: screen.close()

            BusyIndicator {
                objectName: "savingIndicator"
                visible: session.saving
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
            TextButton {
                objectName: "saveButton"
                visible: !session.saving
                text: "حفظ"
                enabled: session.imageShown
                onClicked: session.save()
            }
        }

        ColumnLayout {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 12

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "loadingIndicator"
                    anchors.centerIn: parent
                    visible: !session.imageShown && session.loadError === ""
                    running: visible
                }
                AppText {
                    objectName: "openFailedText"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 32)
                    visible: session.loadError !== ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Theme.onSurfaceVariant
                    text: screen.openFailedText
                }
                QuadCrop {
                    id: crop
                    objectName: "quadCrop"
                    anchors.fill: parent
                    visible: session.imageShown
                    // The photo goes from one C++ element to the other; the QML tools know no image type.
                    image: session.image // qmllint disable type
                    corners: session.corners
                    primaryColor: Theme.primary
                    onCornersEdited: corners => session.corners = corners
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "حواف المستند"
                }
            }

            AppText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                horizontalAlignment: Text.AlignHCenter
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
                wrapMode: Text.WordWrap
                text: "اسحب الأركان لتحديد حواف المستند"
            }

            Flow {
                objectName: "modeChips"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                // Centred rows: the flow is as wide as its chips need, up to the column.
                Layout.maximumWidth: implicitWidthOfChips
                readonly property real implicitWidthOfChips: {
                    let sum = 0
                    for (let i = 0; i < chipRepeater.count; ++i)
                        sum += chipRepeater.itemAt(i) ? chipRepeater.itemAt(i).implicitWidth + spacing : 0
                    return Math.max(1, sum)
                }
                Repeater {
                    id: chipRepeater
                    model: screen.modes
                    FilterChip {
                        required property var modelData
                        objectName: "modeChip" + modelData.mode
                        text: modelData.label
                        checkable: false
                        checked: session.mode === modelData.mode
                        onClicked: session.mode = modelData.mode
                    }
                }
            }
        }

        NoteHost {
            id: noteHost
            anchors.fill: parent
            z: 10
        }
    }
}
