import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Reports

// The report screen over a real database: its figures, their following the lists while it is
// open, and its print action through the finance question and the preview dialog.
Item {
    id: root
    width: 412
    height: 860

    Component { id: reportsScreen; ReportsScreen { anchors.fill: parent } }
    // The program's window is this wide.
    Item { id: wideHost; width: 1280; height: 720 }

    TestCase {
        id: test
        name: "Reports"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Theme.dark = false
            harness.freshDatabase()
        }

        function shoot(item, name) {
            for (const dark of [false, true]) {
                Theme.dark = dark
                wait(300)
                const done = { saved: false }
                verify(item.grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        function valueOf(screen, name) {
            const item = findChild(screen, name)
            verify(item, name)
            return item.value
        }

        function openScreen() {
            const screen = createTemporaryObject(reportsScreen, root)
            verify(screen)
            tryVerify(() => screen.figures.casesCount !== "", 5000)
            return screen
        }

        function test_no_data_shows_zeros() {
            const screen = openScreen()
            compare(valueOf(screen, "casesTile"), "٠")
            compare(valueOf(screen, "clientsTile"), "٠")
            compare(valueOf(screen, "sessionsTile"), "٠")
            compare(valueOf(screen, "expensesTile"), "٠ ج.م")
            compare(valueOf(screen, "agreedLine"), "٠ ج.م")
            compare(valueOf(screen, "collectedLine"), "٠ ج.م")
            compare(valueOf(screen, "remainingLine"), "٠ ج.م")
            compare(valueOf(screen, "openTasksLine"), "٠")
            const statuses = screen.figures.statuses
            compare(statuses.length, 5)
            compare(statuses.map(s => s.status), ["underReview", "judged", "appealed", "closed", "struck"])
            verify(statuses.every(s => s.count === "٠"))
            shoot(screen, "reports-empty")
        }

        function test_wide_window_keeps_headings_at_the_start_and_figures_at_the_end() {
            const screen = createTemporaryObject(reportsScreen, wideHost)
            verify(screen)
            tryVerify(() => screen.figures.casesCount !== "", 5000)
            const column = findChild(screen, "reportColumn")
            verify(column.width <= Theme.readableWidth)
            const left = column.mapToItem(screen, 0, 0).x
            verify(Math.abs(left - (screen.width - column.width - left)) <= 1, "the column is centred")
            for (const name of ["feesCard", "tasksCard"]) {
                const card = findChild(screen, name)
                const heading = findChild(card, "cardHeading")
                // Right to left: the heading fills the card up to its start (the right), each
                // figure sits at its end (the left).
                compare(Math.round(heading.mapToItem(card, heading.width, 0).x), card.width - card.rightPadding, name)
                compare(Math.round(heading.mapToItem(card, 0, 0).x), card.leftPadding, name)
                const lines = ["agreedLine", "collectedLine", "remainingLine", "openTasksLine", "doneTasksLine"]
                    .map(line => findChild(card, line)).filter(line => line !== null)
                verify(lines.length > 0, name)
                for (const line of lines) {
                    const value = findChild(line, "lineValue")
                    compare(Math.round(value.mapToItem(card, 0, 0).x), card.leftPadding, line.objectName)
                }
            }
        }

        function test_payments_update_the_open_screen() {
            const withFee = harness.writeCase(1000, false)
            harness.writeCase(-1, false)
            const deleted = harness.writeCase(500, true)
            harness.writePayment(withFee, 1200)
            harness.writePayment(deleted, 300)
            const screen = openScreen()
            tryVerify(() => screen.figures.collectedFees === "١٥٠٠ ج.م", 5000)
            compare(valueOf(screen, "casesTile"), "٢")
            compare(valueOf(screen, "agreedLine"), "١٠٠٠ ج.م")
            compare(valueOf(screen, "remainingLine"), "-٥٠٠ ج.م")

            harness.writePayment(withFee, 250)
            tryVerify(() => screen.figures.collectedFees === "١٧٥٠ ج.م", 5000)
            compare(valueOf(screen, "collectedLine"), "١٧٥٠ ج.م")
            compare(valueOf(screen, "remainingLine"), "-٧٥٠ ج.م")
            shoot(screen, "reports-figures")
        }

        function test_dismissing_the_question_prints_nothing() {
            const screen = openScreen()
            const finished = createTemporaryObject(signalSpyComponent, root,
                                                   { target: screen.reportExport, signalName: "finished" })
            const button = findChild(screen, "exportPdfButton")
            mouseClick(button)
            tryCompare(screen.exportDialog, "opened", true, 3000)
            keyClick(Qt.Key_Escape)
            tryCompare(screen.exportDialog, "visible", false, 3000)
            verify(!screen.reportExport.busy)
            compare(harness.previewPages(), -1)
            // A print answered after it is the only one that runs: one preview, one finish.
            mouseClick(button)
            tryCompare(screen.exportDialog, "opened", true, 3000)
            mouseClick(findChild(screen.exportDialog, "withoutFinanceButton"))
            tryVerify(() => harness.previewPages() === 1, 8000)
            harness.closePreview("")
            tryCompare(finished, "count", 1, 5000)
            verify(!screen.reportExport.busy)
        }

        function test_answer_opens_the_preview_with_one_page() {
            for (const choice of ["withFinanceButton", "withoutFinanceButton"]) {
                const screen = openScreen()
                const finished = createTemporaryObject(signalSpyComponent, root,
                                                       { target: screen.reportExport, signalName: "finished" })
                mouseClick(findChild(screen, "exportPdfButton"))
                tryCompare(screen.exportDialog, "opened", true, 3000)
                if (choice === "withFinanceButton")
                    shoot(screen, "reports-question")
                mouseClick(findChild(screen.exportDialog, choice))
                tryCompare(screen.exportDialog, "visible", false, 3000)
                tryVerify(() => harness.previewPages() === 1, 8000)
                verify(screen.reportExport.busy)
                harness.closePreview(choice === "withFinanceButton" ? "report-preview.png" : "")
                tryCompare(finished, "count", 1, 5000)
                compare(finished.signalArguments[0][0], false)
                verify(!screen.reportExport.busy)
                screen.destroy()
            }
        }

        // The figures and the PDF's date take "now" when the screen is shown and when the PDF is
        // made: a screen left open over a month end counts the new month and prints today's date.
        function test_a_month_end_moves_the_figures_and_the_pdf_date() {
            harness.setNow(new Date(2025, 10, 30, 23, 50))
            const caseId = harness.writeCase(-1, false)
            harness.writeSessions(caseId, 3) // 9 and 2 November, 26 October
            const screen = openScreen()
            tryVerify(() => screen.figures.sessionsThisMonth === "٢", 5000)

            harness.setNow(new Date(2025, 11, 1, 0, 10))
            screen.visible = false
            screen.visible = true
            tryVerify(() => screen.figures.sessionsThisMonth === "٠", 5000)
            compare(valueOf(screen, "sessionsTile"), "٠")

            // Later still, without the screen shown again: the PDF is dated when it is made.
            harness.setNow(new Date(2025, 11, 2, 8, 0))
            const finished = createTemporaryObject(signalSpyComponent, root,
                                                   { target: screen.reportExport, signalName: "finished" })
            mouseClick(findChild(screen, "exportPdfButton"))
            tryCompare(screen.exportDialog, "opened", true, 3000)
            mouseClick(findChild(screen.exportDialog, "withoutFinanceButton"))
            tryVerify(() => harness.previewPages() === 1, 8000)
            const text = harness.previewText()
            harness.closePreview("")
            tryCompare(finished, "count", 1, 5000)
            verify(text.indexOf(Formats.numericDate(new Date(2025, 11, 2, 12))) >= 0, text)
            verify(text.indexOf(Formats.numericDate(new Date(2025, 10, 30, 12))) < 0, text)
        }

        function test_case_print_opens_the_case_file_in_the_preview() {
            const caseId = harness.writeCase(2000, false)
            harness.writeSessions(caseId, 60)
            harness.writePayment(caseId, 500)
            const printer = createTemporaryObject(casePrintComponent, root)
            const finished = createTemporaryObject(signalSpyComponent, root, { target: printer, signalName: "finished" })
            const failed = createTemporaryObject(signalSpyComponent, root, { target: printer, signalName: "failed" })
            // Sixty hearings run over more than one page.
            tryVerify(() => {
                if (!printer.busy && harness.previewPages() < 0)
                    printer.print(caseId)
                return harness.previewPages() > 1
            }, 8000)
            compare(failed.count, 0)
            harness.closePreview("case-preview.png")
            tryCompare(finished, "count", 1, 5000)

            // A case that is not there opens nothing.
            printer.print("no-such-case")
            tryCompare(failed, "count", 1, 5000)
            compare(harness.previewPages(), -1)
        }
    }

    Component { id: signalSpyComponent; SignalSpy {} }
    Component { id: casePrintComponent; CasePrint {} }
}
