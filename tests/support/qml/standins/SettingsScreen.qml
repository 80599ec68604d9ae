// Stands in for the settings screen (app/settings) where the test engine leaves it out.
StandInScreen {
    screenType: "SettingsScreen"
    title: "الإعدادات"
}
