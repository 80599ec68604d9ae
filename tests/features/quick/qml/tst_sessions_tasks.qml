import QtQuick
import QtTest
import Bervasto.Sessions
import Bervasto.Tasks

// The sessions and tasks lists as QML sees them, over writes through the controllers; each test
// starts on an empty database of its own.
Item {
    id: root

    Component { id: sessionsList; SessionsList {} }
    Component { id: tasksList; TasksList {} }
    Component { id: caseSessionsList; CaseSessionsList {} }

    TestCase {
        name: "SessionsTasks"

        function init() {
            harness.freshDatabase()
        }

        function cleanup() {
            compare(harness.writeError, "")
        }

        function test_sessions_follow_writes() {
            const list = createTemporaryObject(sessionsList, root)
            verify(list)
            tryVerify(() => list.hasValue, 5000)
            compare(list.count, 0)

            const first = harness.writeSession("", "case-1", new Date(2026, 2, 10, 9, 0), "مرافعة")
            tryCompare(list, "count", 1, 5000)
            compare(list.get(0).sessionId, first)
            compare(list.get(0).caseId, "case-1")
            compare(list.get(0).purpose, "مرافعة")

            // A later hearing goes first.
            const second = harness.writeSession("", "case-2", new Date(2026, 3, 1, 10, 0), "")
            tryCompare(list, "count", 2, 5000)
            compare(list.get(0).sessionId, second)
            compare(list.get(1).sessionId, first)

            // Rewriting one changes its row, not the count.
            harness.writeSession(first, "case-1", new Date(2026, 2, 10, 9, 0), "حكم")
            tryVerify(() => list.get(1).purpose === "حكم", 5000)
            compare(list.count, 2)
            verify(!list.hasError)
        }

        function test_case_sessions_follow_their_case() {
            harness.writeSession("", "case-1", new Date(2026, 2, 10, 9, 0), "أولى")
            harness.writeSession("", "case-2", new Date(2026, 2, 11, 9, 0), "ثانية")
            const list = createTemporaryObject(caseSessionsList, root, { caseId: "case-1" })
            verify(list)
            tryCompare(list, "count", 1, 5000)
            compare(list.get(0).purpose, "أولى")

            // Another case: the rows are that case's, never a mix.
            list.caseId = "case-2"
            tryVerify(() => list.count === 1 && list.get(0).purpose === "ثانية", 5000)
            list.caseId = "case-3"
            tryVerify(() => list.hasValue && list.count === 0, 5000)
            harness.writeSession("", "case-3", new Date(2026, 2, 12, 9, 0), "ثالثة")
            tryCompare(list, "count", 1, 5000)
            verify(!list.hasError)
        }

        function test_tasks_follow_writes() {
            const list = createTemporaryObject(tasksList, root)
            verify(list)
            tryVerify(() => list.hasValue, 5000)
            compare(list.count, 0)

            const first = harness.writeTask("", "إعداد مذكرة")
            tryCompare(list, "count", 1, 5000)
            compare(list.get(0).taskId, first)
            compare(list.get(0).title, "إعداد مذكرة")
            compare(list.get(0).done, false)

            harness.writeTask("", "مراجعة التوكيل")
            tryCompare(list, "count", 2, 5000)

            harness.writeTask(first, "إعداد مذكرة الدفاع")
            tryVerify(() => {
                for (let i = 0; i < list.count; ++i)
                    if (list.get(i).taskId === first)
                        return list.get(i).title === "إعداد مذكرة الدفاع"
                return false
            }, 5000)
            compare(list.count, 2)
            verify(!list.hasError)
        }
    }
}
