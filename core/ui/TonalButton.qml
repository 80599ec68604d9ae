import QtQuick

AppButton {
    variant: "tonal"
}
