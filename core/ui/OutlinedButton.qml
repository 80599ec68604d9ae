import QtQuick

AppButton {
    variant: "outlined"
}
