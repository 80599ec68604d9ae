// Stands in for the home screen where the test engine leaves it out.
StandInScreen {
    screenType: "HomeScreen"
    title: "الرئيسية"
}
