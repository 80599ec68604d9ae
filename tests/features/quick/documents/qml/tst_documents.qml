import QtQuick
import QtTest
import Bervasto.Ui
import Bervasto.Documents
import "../../../../support/qml/Tools.js" as Tools

// The case documents section and the scan screen, each test on an empty database of its own.
Item {
    id: root
    width: 412
    height: 860

    Component { id: sectionComponent; CaseDocumentsSection { width: root.width } }
    Component { id: scanComponent; ScanDocumentScreen {} }
    // The section in a page that scrolls, as the case detail screen holds it.
    Component {
        id: pageComponent
        Flickable {
            property alias section: pageSection
            width: root.width
            height: 480
            clip: true
            contentHeight: pageSection.implicitHeight
            CaseDocumentsSection { id: pageSection; width: parent.width; caseId: "case-1" }
        }
    }
    Item { id: host; anchors.fill: parent }
    SignalSpy { id: noteSpy; signalName: "noteShown" }
    SignalSpy { id: cornersSpy; signalName: "cornersChanged" }
    SignalSpy { id: actionsDone; signalName: "finished" }

    TestCase {
        id: test
        name: "Documents"
        when: windowShown

        function initTestCase() {
            verify(Rtl.apply(root.Window.window))
        }

        function init() {
            Theme.dark = false
            harness.freshDatabase()
        }

        // Every database answer asked for so far, and what it set off, has come.
        function settle() {
            const number = harness.settle()
            tryVerify(() => harness.settled >= number, 20000, "the database answers")
        }

        function shoot(item, name) {
            for (const dark of [false, true]) {
                Theme.dark = dark
                wait(350)
                const done = { saved: false }
                verify(item.grabToImage(result => {
                    done.saved = result.saveToFile(harness.screenshotDir + "/" + name + "-" + (dark ? "dark" : "light") + ".png")
                }))
                tryVerify(() => done.saved, 5000)
            }
            Theme.dark = false
        }

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = find(children[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && item.contentItem !== item) {
                const inner = find(item.contentItem, name)
                if (inner)
                    return inner
            }
            return null
        }

        function findAll(item, name, out) {
            out = out || []
            if (!item)
                return out
            if (item.objectName === name)
                out.push(item)
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                findAll(children[i], name, out)
            return out
        }

        function section(caseId) {
            const s = createTemporaryObject(sectionComponent, host, { caseId: caseId || "case-1" })
            verify(s)
            tryVerify(() => s.documents.hasValue, 5000)
            return s
        }

        function test_empty_then_attach_and_refuse() {
            const s = section()
            const empty = find(s, "documentsEmpty")
            verify(empty.visible)
            compare(empty.text, "لا توجد مستندات بعد")

            harness.offerFile("REPORT.PDF", 1536)
            mouseClick(find(s, "attachButton"))
            tryCompare(s.documents, "count", 1, 5000)
            const row = s.documents.get(0)
            compare(row.fileName, "REPORT.PDF")
            compare(row.sizeText, "٢ ك.ب")
            compare(row.iconName, "picture_as_pdf")
            verify(!empty.visible)
            // A new row sits at the layout's origin, over the buttons, until the layout places it.
            const attachButton = find(s, "attachButton")
            tryVerify(() => findAll(s, "documentRow").every(r => r.mapToItem(s, 0, 0).y >= attachButton.mapToItem(s, 0, attachButton.height).y), 5000)

            // A file over the limit is refused with the note before it is read.
            harness.offerFile("big.pdf", 5242881)
            noteSpy.target = s.notes
            noteSpy.clear()
            actionsDone.target = s.actions
            actionsDone.clear()
            mouseClick(attachButton)
            noteSpy.wait(5000)
            compare(noteSpy.signalArguments[0][0], "الملف أكبر من الحد المسموح (٥ ميجابايت)")
            tryCompare(actionsDone, "count", 1, 5000)
            settle()
            compare(s.documents.count, 1)
            compare(s.notes.queued, 0, "one note for a file too large")

            // A cancelled dialog changes nothing.
            harness.offerFile("", 0)
            mouseClick(find(s, "attachButton"))
            tryCompare(actionsDone, "count", 2, 5000)
            settle()
            compare(s.documents.count, 1)
            // While the too-large note is still on screen a further one waits behind it.
            compare(s.notes.queued, 0, "no note waits for a cancelled dialog")
            compare(noteSpy.count, 1, "no note for a cancelled dialog")
            shoot(s, "case-documents")
        }

        function test_open_and_delete_asking_first() {
            harness.storeDocument("case-1", "folder/عقد.pdf", "%PDF-1.4 body")
            const s = section()
            tryCompare(s.documents, "count", 1, 5000)
            const rows = findAll(s, "documentRow")
            compare(rows.length, 1)
            mouseClick(rows[0])
            tryVerify(() => harness.launched.length === 1, 5000)
            verify(harness.launched[0].endsWith("/عقد.pdf"))

            const dialogButton = find(rows[0], "deleteButton")
            mouseClick(dialogButton)
            tryVerify(() => s.documents.count === 1)
            // The question is open; the row is still there until it is confirmed.
            const question = s.deleteQuestion
            Tools.clickDialogButton(test, question, question.acceptText)
            tryCompare(s.documents, "count", 0, 5000)
        }

        // A scanned page's name stays one left-to-right run inside the right-to-left row, so it
        // reads "مسح-1797483153297.png", not "png.1797483153297-مسح"; its size line is small body text.
        function test_file_name_keeps_its_order() {
            harness.storeDocument("case-1", "مسح-1797483153297.png", "png bytes")
            const s = section()
            tryCompare(s.documents, "count", 1, 5000)
            const row = findAll(s, "documentRow")[0]
            const headline = find(row, "listItemHeadline")
            // The run's marks, then the name's own characters in their order.
            compare(headline.text, "\u2066مسح\u200e-1797483153297.png\u2069")
            const shown = Array.from(headline.text)
            compare(shown[0], "\u2066")
            compare(shown[shown.length - 1], "\u2069")
            compare(shown.filter(c => c !== "\u200e").slice(1, -1).join(""), "مسح-1797483153297.png")
            const size = find(row, "listItemSupporting")
            compare(size.font.pixelSize, Theme.bodySmall.pixelSize)
            compare(size.color, Theme.onSurfaceVariant)
            shoot(s, "case-documents-scanned-name")
        }

        // In a page that scrolls, 60 documents make rows only for the part in view; the last one,
        // reached by scrolling the page, opens its own file.
        function test_many_documents_in_a_page_make_only_the_rows_in_view() {
            for (let i = 0; i < 60; ++i)
                harness.storeDocument("case-1", "doc-" + i + ".pdf", "%PDF-1.4 " + i)
            const page = createTemporaryObject(pageComponent, host)
            const s = page.section
            tryCompare(s.documents, "count", 60, 10000)
            const shown = () => findAll(s, "documentRow").filter(r => r.visible)
            tryVerify(() => shown().length > 0, 5000)
            const inView = Math.ceil(page.height / shown()[0].height) + 2
            verify(findAll(s, "documentRow").length <= inView, findAll(s, "documentRow").length + " rows made")
            verify(page.contentHeight > 60 * shown()[0].height, "the page holds every row")
            // Newest first: the first stored is the last row.
            const last = () => shown().find(r => r.fileName === "doc-0.pdf"
                                             && r.mapToItem(page, 0, 0).y >= 0
                                             && r.mapToItem(page, 0, 0).y + r.height <= page.height)
            for (let step = 0; step < 200 && !last(); ++step) {
                page.contentY = Math.min(page.contentHeight - page.height, page.contentY + page.height * 0.9)
                waitForRendering(page)
                verify(shown().length <= inView, shown().length + " rows shown at " + page.contentY)
                if (page.atYEnd && !last())
                    break
            }
            verify(last(), "the first document shows at the list's end")
            mouseClick(last())
            tryVerify(() => harness.launched.length === 1, 5000)
            verify(harness.launched[0].endsWith("/doc-0.pdf"), harness.launched[0])
        }

        function test_scan_button_opens_the_scan_screen_from_the_gallery() {
            harness.offerPhoto(360, 480)
            const s = section()
            mouseClick(find(s, "scanButton"))
            const sheet = s.sourceSheet
            verify(sheet)
            tryVerify(() => sheet.opened, 5000)
            const gallery = find(sheet.contentItem, "galleryItem")
            verify(gallery)
            mouseClick(gallery)
            tryVerify(() => s.scanScreen !== null && s.scanScreen.opened, 5000)
            tryVerify(() => s.scanScreen.session.imageShown, 5000)
            s.scanScreen.close()
            tryVerify(() => s.scanScreen === null, 5000)
        }

        function openScan(width, height) {
            const screen = createTemporaryObject(scanComponent, root,
                                                 { caseId: "case-1", imageBytes: harness.photoBytes(width, height) })
            verify(screen)
            screen.open()
            tryVerify(() => screen.opened && screen.session.imageShown && !screen.session.detecting, 5000)
            return screen
        }

        function test_scan_screen_detects_drags_and_saves() {
            const screen = openScan(400, 300)
            const session = screen.session
            // The sheet's corners replaced the default frame.
            fuzzyCompare(session.corners[0], 0.25, 0.01)
            fuzzyCompare(session.corners[1], 0.2, 0.01)
            const crop = screen.crop
            tryVerify(() => crop.imageRect.width > 0, 5000)

            // Beyond the grab radius nothing is grabbed; within it the corner follows the pointer.
            const p0 = crop.cornerPoint(0)
            mousePress(crop, p0.x + 60, p0.y)
            compare(crop.activeCorner, -1)
            mouseMove(crop, p0.x + 20, p0.y + 20)
            mouseRelease(crop, p0.x + 20, p0.y + 20)
            fuzzyCompare(session.corners[0], 0.25, 0.01)
            mousePress(crop, p0.x + 50, p0.y)
            compare(crop.activeCorner, 0)
            // Past the image's edge: pinned to 0.
            mouseMove(crop, 2, 2)
            mouseRelease(crop, 2, 2)
            compare(crop.activeCorner, -1)
            compare(session.corners[0], 0)
            compare(session.corners[1], 0)

            // The chips: black and white first; tapping the selected one keeps it.
            const chip0 = find(screen.contentItem, "modeChip0")
            const chip2 = find(screen.contentItem, "modeChip2")
            verify(chip0.checked)
            mouseClick(chip0)
            verify(chip0.checked)
            compare(session.mode, 0)
            mouseClick(chip2)
            compare(session.mode, 2)
            verify(chip2.checked && !chip0.checked)
            compare(session.corners[0], 0) // a filter leaves the corners
            shoot(root.Window.window.contentItem, "scan-screen")

            const list = createTemporaryObject(sectionComponent, host, { caseId: "case-1" })
            const saveButton = find(screen.contentItem, "saveButton")
            verify(saveButton.enabled)
            mouseClick(saveButton)
            tryVerify(() => !screen.opened, 10000)
            tryCompare(list.documents, "count", 1, 5000)
            compare(list.documents.get(0).fileName, "مسح-" + harness.clockMillis + ".png")
            compare(list.documents.get(0).mimeType, "image/png")
        }

        function test_close_while_detection_runs() {
            const screen = createTemporaryObject(scanComponent, root,
                                                 { caseId: "case-1", imageBytes: harness.photoBytes(2400, 1800) })
            verify(screen)
            const session = screen.session
            cornersSpy.target = session
            cornersSpy.clear()
            // Closed the moment detection starts, so that its result comes back to a closed screen.
            const detection = { started: false, ended: false }
            session.detectingChanged.connect(() => {
                if (session.detecting) {
                    detection.started = true
                    screen.close()
                } else if (detection.started) {
                    detection.ended = true
                }
            })
            screen.open()
            tryVerify(() => detection.ended, 10000)
            verify(!screen.opened)
            tryVerify(() => !screen.visible, 5000)
            // The page this photo holds was not applied: the frame is the default one.
            compare(cornersSpy.count, 0)
            compare(session.corners, [0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9])
        }

        function test_undecodable_photo_says_so_at_once() {
            const screen = createTemporaryObject(scanComponent, root, { caseId: "case-1", imageBytes: "no image here" })
            noteSpy.target = screen.notes
            noteSpy.clear()
            screen.open()
            noteSpy.wait(5000)
            compare(noteSpy.signalArguments[0][0], "تعذّر فتح الصورة: الملف ليس صورة يمكن قراءتها")
            verify(screen.opened)
            verify(!find(screen.contentItem, "saveButton").enabled)
            // No spinner waits for a photo that will never come; the reason stays in its place.
            verify(!find(screen.contentItem, "loadingIndicator").visible)
            const reason = find(screen.contentItem, "openFailedText")
            verify(reason.visible)
            compare(reason.text, "تعذّر فتح الصورة: الملف ليس صورة يمكن قراءتها")
        }

        function openFromGallery(s) {
            mouseClick(find(s, "scanButton"))
            tryVerify(() => s.sourceSheet.opened, 5000)
            mouseClick(find(s.sourceSheet.contentItem, "galleryItem"))
        }

        // Photos beyond Qt's decode limit when decoded whole, and the formats its plug-ins add.
        function test_large_photos_and_every_format_open_from_the_gallery_data() {
            return [
                { tag: "48 MP JPEG", format: "jpeg", width: 8000, height: 6000 },
                { tag: "35 MP PNG", format: "png", width: 5000, height: 7000 },
                { tag: "WebP", format: "webp", width: 1600, height: 1200 },
                { tag: "TIFF", format: "tiff", width: 1200, height: 1600 }
            ]
        }

        function test_large_photos_and_every_format_open_from_the_gallery(data) {
            verify(harness.offerPhotoFile(data.format, data.width, data.height), "no encoder for " + data.format)
            const s = section()
            openFromGallery(s)
            tryVerify(() => s.scanScreen !== null && s.scanScreen.opened, 10000)
            const screen = s.scanScreen
            tryVerify(() => screen.session.imageShown && !screen.session.detecting, 20000)
            compare(screen.session.loadError, "")
            verify(find(screen.contentItem, "saveButton").enabled)
            verify(!find(screen.contentItem, "loadingIndicator").visible)
            // The detected sheet: a quarter in from the side.
            fuzzyCompare(screen.session.corners[0], 0.25, 0.01)
            screen.close()
            tryVerify(() => s.scanScreen === null, 5000)
        }

        function test_damaged_photo_is_refused_with_the_note() {
            verify(harness.offerDamagedPhoto())
            const s = section()
            noteSpy.target = s.notes
            noteSpy.clear()
            openFromGallery(s)
            noteSpy.wait(5000)
            compare(noteSpy.signalArguments[0][0], "تعذّر فتح الصورة: الملف ليس صورة يمكن قراءتها")
            compare(s.scanScreen, null)
        }
    }
}
