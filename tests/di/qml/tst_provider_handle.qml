import QtQuick
import QtTest

Item {
    id: root
    width: 320
    height: 240

    // Every text the label showed.
    property var shown: []

    Text {
        id: label
        text: numbers.hasValue ? "n=" + numbers.value : "loading"
        onTextChanged: function() { root.shown.push(label.text) }
    }

    ListView {
        id: list
        y: 20
        width: 320
        height: 200
        model: items
        delegate: Text {
            required property string itemId
            required property string title
            height: 20
            text: title
        }
    }

    SignalSpy {
        id: failures
        target: mode
        signalName: "operationFailed"
    }

    TestCase {
        name: "ProviderHandle"
        when: windowShown

        function test_a_binding_follows_a_stream_and_survives_an_invalidate() {
            compare(label.text, "loading")
            verify(numbers.loading)
            feed.pushNumber(1)
            compare(label.text, "n=1")
            verify(!numbers.loading)

            numbers.invalidate()
            wait(0) // the container rebuilds at the end of the event-loop turn
            verify(numbers.loading)
            verify(numbers.hasValue)
            compare(label.text, "n=1")
            compare(feed.numberListeners(), 1) // the old subscription ended, the new one runs

            feed.pushNumber(2)
            compare(label.text, "n=2")
            verify(!numbers.loading)
            compare(root.shown, ["loading", "n=1", "n=2"]) // never back to "loading"
        }

        function test_b_list_model_applies_each_list_in_place() {
            compare(list.count, 0)
            verify(items.loading)
            feed.pushItems([{id: "a", title: "A"}, {id: "b", title: "B"}])
            compare(items.count, 2)
            compare(items.get(1).title, "B")
            let revision = items.revision
            feed.pushItems([{id: "a", title: "A"}, {id: "b", title: "B"}])
            compare(items.revision, revision) // the same list changes nothing
            feed.pushItems([{id: "a", title: "A1"}, {id: "b", title: "B"}])
            verify(items.revision > revision) // same count, a changed row
            compare(items.count, 2)
            revision = items.revision
            feed.pushItems([{id: "b", title: "B"}, {id: "a", title: "A"}])
            verify(items.revision > revision) // same count, moved and changed
            feed.pushItems([{id: "a", title: "A"}, {id: "b", title: "B"}])
            list.forceLayout()
            const delegateOfB = list.itemAtIndex(1)
            verify(delegateOfB !== null)

            feed.pushItems([{id: "b", title: "B2"}, {id: "c", title: "C"}, {id: "a", title: "A"}])
            compare(list.count, 3)
            compare(items.get(0).title, "B2")
            compare(items.get(1).itemId, "c")
            compare(items.get(2).itemId, "a")
            list.forceLayout()
            verify(list.itemAtIndex(0) === delegateOfB) // moved and updated, not made anew
            compare(list.itemAtIndex(0).text, "B2")

            items.invalidate()
            wait(0)
            verify(items.loading)
            compare(list.count, 3) // the last list stays while reloading

            feed.pushItems([])
            compare(list.count, 0)
            verify(!items.loading)
        }

        function test_c_notifier_operations_are_called_by_name() {
            compare(mode.value, "system")
            mode.call("setMode", ["dark"])
            compare(mode.value, "dark")

            let code = undefined
            mode.call("save", ["light"]).then(function(result) { code = result })
            compare(mode.value, "dark")
            feed.release(7)
            tryCompare(mode, "value", "light")
            tryVerify(function() { return code === 7 })

            mode.call("fail")
            mode.call("setMode", [])
            mode.call("noSuchOperation")
            compare(failures.count, 3)
            compare(failures.signalArguments[0][0], "fail")
            compare(failures.signalArguments[0][1], "refused")
            compare(mode.value, "light")
        }

        function test_d_a_failed_provider_shows_its_error_text() {
            verify(broken.hasError)
            verify(!broken.hasValue)
            verify(!broken.loading)
            compare(broken.error, "feed unreachable")
        }
    }
}
