import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Navigation
import Bervasto.Shell
import "../../support/qml/Tools.js" as Tools

Item {
    id: root
    width: 600
    height: 800

    AppNavigator {
        id: navigator
        anchors.fill: parent
    }

    TestCase {
        name: "Help"
        when: windowShown

        property var sheet: null

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Router.go("/help")
            tryCompare(navigator, "busy", false)
            tryVerify(() => rows().length === 5 && rows()[4].y > rows()[0].y)
        }

        function cleanup() {
            const screen = navigator.currentItem
            if (screen && screen.openSheet) {
                screen.openSheet.close()
                tryVerify(() => screen.openSheet === null)
            }
        }

        function rows() {
            return Tools.findByName(navigator.currentItem, "helpTopicRow")
        }

        function openTopic(index) {
            mouseClick(rows()[index])
            const screen = navigator.currentItem
            tryVerify(() => screen.openSheet !== null)
            const opened = screen.openSheet
            tryCompare(opened, "opened", true)
            tryCompare(opened, "slide", 0)
            return opened
        }

        function test_lists_the_topics_in_order() {
            const screen = navigator.currentItem
            compare(screen.title, "المساعدة")
            verify(Tools.backButton(screen) !== null)
            const list = Tools.findOne(screen, "helpTopics")
            compare(list.headerItem.text, "شروحات سريعة لأهم الميزات. اضغط أي موضوع لعرض خطواته.")
            compare(list.footerItem.height, 24)
            compare(rows().map(r => r.topicId), ["sync", "backup", "scan", "lock", "reminders"])
            compare(rows().map(r => r.headline), ["المزامنة وإضافة جهاز", "النسخ الاحتياطي والاستعادة",
                                                  "تصوير المستندات", "قفل التطبيق", "التذكيرات"])
            compare(rows()[0].supportingText, "زامن بياناتك بين هاتفك وحاسوبك تلقائيًا")
            compare(rows().map(r => r.leadingIconName), ["sync", "backup", "document_scanner", "lock", "notifications"])
            for (const row of rows())
                compare(row.trailingIconName, "chevron_right")
        }

        function test_sheet_shows_the_topic_data() {
            return [
                { tag: "sync", index: 0, steps: 5, note: true },
                { tag: "backup", index: 1, steps: 4, note: true },
                { tag: "scan", index: 2, steps: 4, note: false },
                { tag: "lock", index: 3, steps: 3, note: true },
                { tag: "reminders", index: 4, steps: 3, note: false }
            ]
        }
        function test_sheet_shows_the_topic(data) {
            const topic = HelpTopics.helpTopicById(data.tag)
            const opened = openTopic(data.index)
            compare(Tools.findOne(opened.contentItem, "helpTitle").text, topic.title)
            compare(Tools.findOne(opened.contentItem, "helpIntro").text, topic.intro)
            const steps = Tools.findByName(opened.contentItem, "helpStep")
            compare(steps.length, data.steps)
            compare(steps.map(s => s.text), topic.steps)
            const digits = ["١", "٢", "٣", "٤", "٥"]
            compare(Tools.findByName(opened.contentItem, "helpStepNumber").map(n => n.text), digits.slice(0, data.steps))
            const note = Tools.findOne(opened.contentItem, "helpNote")
            compare(note.visible, data.note)
            if (data.note) {
                compare(note.text, topic.note)
                // The note closes the sheet's content, below the last step.
                verify(note.mapToItem(null, 0, 0).y > steps[steps.length - 1].mapToItem(null, 0, 0).y)
            }
        }

        function test_fifth_sync_step_is_numbered_five() {
            const opened = openTopic(0)
            const numbers = Tools.findByName(opened.contentItem, "helpStepNumber")
            compare(numbers[4].text, "٥")
        }

        function test_sheet_sizes() {
            const opened = openTopic(1)
            compare(opened.initialFraction, 0.7)
            compare(opened.minFraction, 0.4)
            compare(opened.maxFraction, 0.92)
            verify(opened.showDragHandle)
            fuzzyCompare(opened.height, root.height * 0.7, 0.5)
        }

        function test_closing_the_sheet_runs_the_callback_and_drops_it() {
            let closed = 0
            const opened = Help.showHelpSheet(navigator.currentItem, HelpTopics.helpTopicById("lock"), () => closed++)
            verify(opened !== null)
            tryCompare(opened, "opened", true)
            opened.close()
            tryVerify(() => closed === 1)
            // Dragged down past its smallest size it closes as well.
            const again = openTopic(2)
            const handle = again.dragHandle
            const start = handle.mapToItem(root, handle.width / 2, 10)
            mousePress(root, start.x, start.y)
            for (const dy of [50, 150, 300, 420])
                mouseMove(root, start.x, start.y + dy)
            mouseRelease(root, start.x, start.y + 420)
            tryVerify(() => navigator.currentItem.openSheet === null)
        }

        function dragContent(opened, dys) {
            const area = Tools.findOne(opened.contentItem, "helpContentDrag")
            const start = area.mapToItem(root, area.width / 2, area.height / 2)
            mousePress(root, start.x, start.y)
            for (const dy of dys)
                mouseMove(root, start.x, start.y + dy)
            mouseRelease(root, start.x, start.y + dys[dys.length - 1])
        }

        // The content drags the sheet as its handle does: up it grows, then the text scrolls;
        // down the text scrolls back, then the sheet shrinks; below its smallest size it closes.
        function test_dragging_the_content_resizes_the_sheet() {
            const opened = openTopic(0)
            // Steps enough that the text is longer than the largest sheet.
            const sync = HelpTopics.helpTopicById("sync")
            opened.topic = { title: sync.title, icon: sync.icon, intro: sync.intro, hasNote: false,
                             steps: sync.steps.concat(sync.steps, sync.steps) }
            const host = opened.hostHeight
            const flick = opened.flickable
            tryVerify(() => flick.contentHeight > host)
            dragContent(opened, [-20, -60, -120])
            fuzzyCompare(opened.fraction, 0.7 + 120 / host, 0.005)
            compare(flick.contentY, 0)
            // Past the largest size the rest scrolls the text.
            dragContent(opened, [-50, -150, -250])
            compare(opened.fraction, 0.92)
            const scrolled = flick.contentY
            verify(scrolled > 0)
            // Down: the text back to its start first, then the sheet.
            dragContent(opened, [scrolled / 2, scrolled + 100])
            compare(flick.contentY, 0)
            fuzzyCompare(opened.fraction, 0.92 - 100 / host, 0.005)
            verify(opened.opened)
            dragContent(opened, [100, 300, 500])
            tryVerify(() => navigator.currentItem.openSheet === null)
        }

        function test_unknown_topic_opens_nothing() {
            compare(HelpTopics.helpTopicById("devices"), null)
            compare(HelpTopics.helpTopicById(""), null)
            compare(Help.showHelpSheet(navigator.currentItem, HelpTopics.helpTopicById("devices")), null)
            compare(HelpTopics.helpTopicById("sync").title, "المزامنة وإضافة جهاز")
            compare(HelpTopics.topics.length, 5)
        }
    }
}
