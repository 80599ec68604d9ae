// Stands in for the cases list where the test engine leaves the cases feature out.
StandInScreen {
    screenType: "CasesListScreen"
    title: "الدعاوى"
}
