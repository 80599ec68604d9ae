import QtQuick

AppButton {
    variant: "filled"
}
