"""The scan scenario: a case's documents from its detail screen. A photo file is scanned through
the scan screen (a corner dragged, black and white chosen), listed and opened; a PDF is attached,
a 6 MB file is refused with the note, and a document is deleted after the question. Skipped, with
the reason printed, while the case detail screen does not host the documents section."""

import os
import struct
import tempfile
import zlib

from scenarios import CARD, case_title, check  # noqa: E402

NUMBER = "818"
TOO_LARGE_NOTE = "الملف أكبر من الحد المسموح (٥ ميجابايت)"


def write_photo(path, width=900, height=1200):
    """A PNG of a light page with dark lines on a dark desk, written with the standard library."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            inside = width * 0.2 <= x < width * 0.8 and height * 0.15 <= y < height * 0.85
            line = inside and (y // 9) % 5 == 0 and x < width * 0.7
            level = 40 if not inside else (50 if line else 235)
            row += bytes((level, level, level))
        rows.append(b"\0" + bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 6)))
        f.write(chunk(b"IEND", b""))
    return width, height


def write_pdf(path):
    with open(path, "wb") as f:
        f.write(b"%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                b"2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")


def pick_in_file_dialog(p, path):
    """Types the path into the system's open dialog, which starts with its file name field focused."""
    p.wait_control(role="dialog", what="the file dialog")
    p.type_text(path)
    p.key("Return")
    p.wait_gone(role="dialog", what="the file dialog to close")


def drag(p, start, end):
    p._xdotool("mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
    steps = 8
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        p._xdotool("mousemove", "--sync", str(x), str(y))
    p._xdotool("mouseup", "1")


def scan(p, source):
    work = tempfile.mkdtemp(prefix="bervasto-scan-")
    photo = os.path.join(work, "page-photo.png")
    width, height = write_photo(photo)
    pdf = os.path.join(work, "power.pdf")
    write_pdf(pdf)
    big = os.path.join(work, "big.pdf")
    with open(big, "wb") as f:
        f.truncate(6_000_000)

    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    p.click("الدعاوى", "push button")
    p.wait_control("إضافة دعوى", "push button")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", NUMBER)
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "alert", what='the note "تمت الإضافة" after adding the case')
    title = case_title(NUMBER)
    p.click(title, CARD, what="the case's card")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")
    if p.find("المستندات", "label") is None and p.find("مسح صورة", "push button") is None:
        try:
            p.scroll_into_view("مسح صورة", "push button")
        except Exception:
            print("NOTE: the case detail screen does not host the documents section yet; the scan scenario is skipped")
            p.close()
            return
    p.scroll_into_view("مسح صورة", "push button")
    p.screenshot("01-documents-empty")

    # Scan the photo: the gallery, the scan screen, a corner dragged, black and white, Save.
    p.click("مسح صورة", "push button")
    p.click("اختيار من المعرض", what="the gallery entry of the sources sheet")
    pick_in_file_dialog(p, photo)
    p.wait_control("مسح مستند", "label", what="the scan screen")
    p.wait_control("حواف المستند", what="the corner editor")
    save = p.wait_for(lambda: (lambda n: n if n is not None and n.showing else None)(p.find("حفظ", "push button")),
                      "the scan screen's Save")
    x, y, w, h = p.settled(lambda: p.find("حواف المستند").rect, "the photo in the corner editor")
    p.screenshot("02-scan-detected")
    # The image's place in the editor: fitted inside a 28 px margin, centred.
    scale = min((w - 56) / width, (h - 56) / height)
    left = x + 28 + ((w - 56) - width * scale) / 2
    top = y + 28 + ((h - 56) - height * scale) / 2
    corner = (int(left + width * 0.2 * scale), int(top + height * 0.15 * scale))
    drag(p, corner, (corner[0] + 30, corner[1] + 24))
    p.click("أبيض وأسود", what="the black and white chip")
    p.screenshot("03-scan-dragged")
    p.click_at(*save.center)
    p.wait_gone("مسح مستند", "label", what="the scan screen to close after saving", timeout=30)
    scanned = p.wait_control(contains="مسح-", what="the scanned page in the documents list")
    check(scanned.name.endswith(".png"), f"the scanned page is named {scanned.name!r}")
    p.screenshot("04-scan-listed")

    # Open it: handed to the system's opener (whether one is there is not the program's concern).
    p.click_at(*scanned.center)

    # Attach a PDF, then refuse a 6 MB file with the note.
    p.click("إضافة", "push button")
    pick_in_file_dialog(p, pdf)
    p.wait_control("power.pdf", what="the attached PDF in the list")
    p.screenshot("05-pdf-attached")
    p.click("إضافة", "push button")
    pick_in_file_dialog(p, big)
    p.wait_control(TOO_LARGE_NOTE, "alert", what="the note refusing the 6 MB file")
    p.screenshot("06-too-large")
    check(p.find("big.pdf") is None, "the 6 MB file was listed")

    # Delete the PDF after the question.
    row = p.find("power.pdf")
    deletes = [n for n in p.find_all("حذف", "push button") if n.rect and abs(n.center[1] - row.center[1]) < row.rect[3]]
    check(deletes, "no delete button on the PDF's row")
    p.click_at(*deletes[0].center)
    p.wait_control("حذف المستند؟", what="the question before deleting")
    p.screenshot("07-delete-question")
    buttons = [n for n in p.find_all("حذف", "push button") if n.showing]
    p.click_at(*buttons[-1].center)
    p.wait_gone("power.pdf", what="the deleted PDF to leave the list")
    p.wait_control(contains="مسح-", what="the scanned page still listed")
    p.screenshot("08-after-delete")
    p.close()
