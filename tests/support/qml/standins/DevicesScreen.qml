// Stands in for the devices screen where the test engine leaves it out.
StandInScreen {
    screenType: "DevicesScreen"
    title: "الأجهزة"
}
