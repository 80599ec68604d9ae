import QtQuick
import Bervasto.Ui
import QtQuick.Templates as T
import QtQuick.Controls.Material

// The program's window: right to left on the root item (so popups mirror too), the theme's
// surface, Cairo, and the Material style of stock controls following the theme.
T.ApplicationWindow {
    id: window

    color: Theme.surface
    font: Theme.bodyMedium
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    // Set while the window's children are still being completed, so their first layout mirrors.
    readonly property bool rightToLeft: Rtl.apply(window)
}
