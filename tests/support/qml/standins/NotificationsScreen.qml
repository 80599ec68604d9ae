// Stands in for the notifications screen where the test engine leaves it out.
StandInScreen {
    screenType: "NotificationsScreen"
    title: "الإشعارات"
}
