import QtQuick
import QtQuick.Layouts
import Bervasto.Ui

AppWindow {
    id: window
    property bool dark: false
    width: 960
    height: 800
    visible: true
    Component.onCompleted: Theme.dark = dark

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            Layout.fillHeight: true
            currentIndex: 1
            model: [{ icon: "home", label: "الرئيسية" }, { icon: "gavel", label: "الدعاوى" },
                    { icon: "checklist", label: "المهام" }, { icon: "menu", label: "القائمة" }]
            header: Fab { anchors.horizontalCenter: parent.horizontalCenter; iconName: "add" }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            AppBar {
                Layout.fillWidth: true
                title: "الدعاوى"
                showBack: true
                IconButton { iconName: "search" }
                IconButton { iconName: "more_vert" }
            }

            Row {
                id: columns
                Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                Layout.margins: 16
                spacing: 24
                Layout.preferredWidth: window.width - 80 - 32
                readonly property real columnWidth: (window.width - 80 - 32 - spacing) / 2

                ColumnLayout {
                    width: columns.columnWidth
                    spacing: 12
                    Flow {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        spacing: 8
                        FilledButton { text: "حفظ"; iconName: "check" }
                        TonalButton { text: "تعديل" }
                        OutlinedButton { text: "إلغاء" }
                        TextButton { text: "تراجع" }
                        FilledButton { text: "معطل"; enabled: false }
                    }
                    FilledTextField { Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth; label: "اسم الموكل"; text: "أحمد محمود" }
                    FilledTextField { Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth; label: "رقم الهاتف"; leadingIconName: "call" }
                    FilledTextField {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth; label: "المبلغ"; text: "12.5"
                        errorText: "أدخل مبلغًا صحيحًا"
                    }
                    DropDownField {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth; label: "المحكمة"
                        model: ["الجزئية", "الابتدائية", "الاستئناف"]; currentIndex: 1
                    }
                    FilledTextArea { Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth; label: "ملاحظات"; text: "تأجيل لجلسة ٥ يونيو للاطلاع" ; minimumLines: 2 }
                    SegmentedButton {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        model: ["الكل", "قيد النظر", "منتهية"]
                        currentIndex: 0
                    }
                    Flow {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        spacing: 8
                        FilterChip { text: "مميزة"; checked: true }
                        FilterChip { text: "اليوم" }
                        AssistChip { text: "إضافة جلسة"; iconName: "event" }
                    }
                    RowLayout {
                        spacing: 16
                        AppSwitch { text: "المزامنة"; checked: true }
                        AppSwitch { checked: false }
                        AppCheckBox { text: "تمت"; checked: true }
                        AppCheckBox { checked: false }
                    }
                }

                ColumnLayout {
                    width: columns.columnWidth
                    spacing: 12
                    AppCard {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        clickable: true
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                                AppText { Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth; text: "دعوى رقم ١٢٣٤ لسنة ٢٠٢٤"; font: Theme.titleMedium }
                                StatusBadge { status: "struck" }
                            }
                            AppText { text: "الجلسة القادمة: " + Formats.mediumDate(new Date(2024, 4, 7)); color: Theme.onSurfaceVariant }
                            AppText { text: "الأتعاب: " + Formats.money(12.5) + " · المصروفات: " + Formats.money(-20); color: Theme.onSurfaceVariant }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        spacing: 8
                        StatusBadge { status: "underReview" }
                        StatusBadge { status: "judged" }
                        StatusBadge { status: "appealed" }
                        StatusBadge { status: "closed" }
                        StatusBadge { status: "struck"; backgroundColor: Theme.onPrimary }
                    }
                    Rectangle {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        implicitHeight: list.implicitHeight
                        radius: Theme.cardRadius
                        color: Theme.surfaceContainerLow
                        Column {
                            id: list
                            width: parent.width
                            ListItem { width: parent.width; leadingIconName: "gavel"; headline: "جلسة — دعوى إيجارات"; supportingText: Formats.mediumDate(new Date(2024, 3, 26)) + " · " + Formats.timeOfDay(new Date(2024, 3, 26, 9, 5)); trailingIconName: "chevron_left" }
                            ListItem { width: parent.width; leadingIconName: "checklist"; headline: "تقديم مذكرة"; supportingText: Formats.fullDate(new Date(2025, 2, 14)); struckThrough: true; muted: true }
                        }
                    }
                    RowLayout {
                        spacing: 16
                        AppLogo { }
                        ColumnLayout {
                            spacing: 0
                            AppText { text: "برفاستو"; font: Theme.headlineSmall }
                            AppText { text: "الإصدار " + Formats.toArabicDigits("1.0.0"); color: Theme.onSurfaceVariant }
                            AppText { text: Formats.numericDate(new Date(2025, 2, 14)); color: Theme.onSurfaceVariant }
                        }
                    }
                    EmptyState {
                        Layout.fillWidth: true; Layout.maximumWidth: columns.columnWidth
                        message: "لا توجد مهام بعد"
                        iconName: "task_alt"
                        action: Component { TonalButton { text: "إضافة مهمة"; iconName: "add" } }
                    }
                }
            }
            Item { Layout.fillHeight: true }
            NavigationBar {
                Layout.fillWidth: true
                currentIndex: 0
                model: [{ icon: "home", label: "الرئيسية" }, { icon: "gavel", label: "الدعاوى" },
                        { icon: "checklist", label: "المهام" }, { icon: "menu", label: "القائمة" }]
            }
        }
    }
}
