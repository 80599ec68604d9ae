"""The scan scenario: a case's documents from its detail screen. A photo file is scanned through
the scan screen (a corner dragged, black and white chosen), listed and opened; a PDF is attached,
a 6 MB file is refused with the note, and a document is deleted after the question. Last, a
600-dpi A4 scan, too large for Qt to decode whole, opens in the scan screen and is saved."""

import glob
import os
import struct
import tempfile
import zlib

import pyatspi

from atspi_driver import plain  # noqa: E402
from scenarios import add_case_and_open, check  # noqa: E402

NUMBER = "818"
TOO_LARGE_NOTE = "الملف أكبر من الحد المسموح (٥ ميجابايت)"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def write_photo(path, width=900, height=1200):
    """A PNG of a light page with dark lines on a dark desk, written with the standard library.
    The page covers the middle three fifths of the width and seven tenths of the height."""
    left, right = int(width * 0.2), int(width * 0.8)
    line_end = int(width * 0.7)
    desk = bytes((40, 40, 40))
    paper = bytes((235, 235, 235))
    ink = bytes((50, 50, 50))
    desk_row = b"\0" + desk * width
    paper_row = b"\0" + desk * left + paper * (right - left) + desk * (width - right)
    line_row = b"\0" + desk * left + ink * (line_end - left) + paper * (right - line_end) + desk * (width - right)
    top, bottom = height * 0.15, height * 0.85
    squeeze = zlib.compressobj(1)
    data = []
    for y in range(height):
        if not top <= y < bottom:
            data.append(squeeze.compress(desk_row))
        else:
            data.append(squeeze.compress(line_row if (y // 9) % 5 == 0 else paper_row))
    data.append(squeeze.flush())

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", b"".join(data)))
        f.write(chunk(b"IEND", b""))
    return width, height


def write_pdf(path):
    with open(path, "wb") as f:
        f.write(b"%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                b"2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")


def pick_in_file_dialog(p, path):
    """Chooses the path in the system's open dialog, a window of its own."""
    p.answer_file_dialog(path)


def drag(p, start, end):
    p._xdotool("mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
    steps = 8
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        p._xdotool("mousemove", "--sync", str(x), str(y))
    p._xdotool("mouseup", "1")


def chosen(p, chip):
    node = p.find(chip)
    try:
        return node is not None and node.acc.getState().contains(pyatspi.STATE_CHECKED)
    except Exception:
        return False


def choose_filter(p, chip, other):
    p.click(chip, what=f"the filter chip {chip!r}")
    p.wait_for(lambda: chosen(p, chip) and not chosen(p, other), f"the filter chip {chip!r} chosen alone")


def scanned_rows(p):
    return [n for n in p.find_all(contains="مسح-") if plain(n.name).startswith("مسح-") and plain(n.name).endswith(".png")]


def open_scan_screen(p, photo, what):
    """The scan button, the gallery in the sources sheet, the photo typed into the file dialog: the
    scan screen with the photo shown in its corner editor."""
    p.click_at(*p.scroll_into_view("مسح صورة", "push button", what="the documents section's scan button").center)
    p.click("اختيار من المعرض", what="the gallery entry of the sources sheet")
    pick_in_file_dialog(p, photo)
    p.wait_control("مسح مستند", "label", what=f"the scan screen with {what}")
    return p.wait_control("حواف المستند", what=f"{what} in the corner editor", timeout=60)


def save_scan(p, what):
    save = p.wait_for(lambda: (lambda n: n if n is not None and n.showing else None)(p.find("حفظ", "push button")),
                      "the scan screen's Save")
    p.click_at(*save.center)
    p.wait_gone("مسح مستند", "label", what=f"the scan screen to close after saving {what}", timeout=60)
    # The pointer leaves the app bar, where it would show the tooltip of the action beneath it.
    x, y, w, h = p.window_rect()
    move = p._point(x + w // 2, y + h // 2)
    if move:
        p._xdotool(*move)


def scan(p, source):
    work = tempfile.mkdtemp(prefix="bervasto-scan-")
    photo = os.path.join(work, "page-photo.png")
    width, height = write_photo(photo)
    # An A4 page at 600 dpi: 35 megapixels, 139 MB decoded whole at four bytes a pixel.
    large = os.path.join(work, "a4-600dpi.png")
    write_photo(large, 4960, 7016)
    pdf = os.path.join(work, "power.pdf")
    write_pdf(pdf)
    big = os.path.join(work, "big.pdf")
    with open(big, "wb") as f:
        f.truncate(6_000_000)

    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    add_case_and_open(p, NUMBER)
    # The documents section sits below the other sections: the page is turned until it shows.
    p.scroll_into_view("مسح صورة", "push button", what="the documents section's scan button")
    p.wait_control("لا توجد مستندات بعد", what="the empty documents section")
    p.screenshot("01-documents-empty")

    # Scan the photo: the gallery, the scan screen, a corner dragged, black and white, Save.
    editor = open_scan_screen(p, photo, "the photo")
    x, y, w, h = p.settled(lambda: p.find("حواف المستند").rect, "the photo in the corner editor")
    p.screenshot("02-scan-detected")
    # The image's place in the editor: fitted inside a 28 px margin, centred.
    scale = min((w - 56) / width, (h - 56) / height)
    left = x + 28 + ((w - 56) - width * scale) / 2
    top = y + 28 + ((h - 56) - height * scale) / 2
    corner = (int(left + width * 0.2 * scale), int(top + height * 0.15 * scale))
    check(editor.rect[0] <= corner[0] < editor.rect[0] + editor.rect[2], f"the top-left corner {corner} is off the editor")
    drag(p, corner, (corner[0] + 30, corner[1] + 24))
    # Black and white is the first choice; grey is chosen, then black and white again.
    check(chosen(p, "أبيض وأسود"), "the scan screen did not start in black and white")
    choose_filter(p, "رمادي", "أبيض وأسود")
    choose_filter(p, "أبيض وأسود", "رمادي")
    p.screenshot("03-scan-dragged")
    save_scan(p, "the photo")
    scanned = p.wait_for(lambda: (lambda rows: rows[0] if rows else None)(scanned_rows(p)),
                         "the scanned page in the documents list")
    p.screenshot("04-scan-listed")

    # Open it: a private copy is written and handed to the system's opener (whether one is there
    # is not the program's concern).
    # Copies for other programs sit in a folder of this profile's under the user's own.
    opened = os.path.join(os.environ["XDG_RUNTIME_DIR"], f"bervasto-open-{os.getuid()}")

    def private_copy():
        for copy in glob.glob(os.path.join(opened, "*", plain(scanned.name))):
            with open(copy, "rb") as f:
                if f.read(8) == PNG_SIGNATURE:
                    return copy
        return None

    # Where it is, as a user would scroll to it: the page may leave a new row at the window's edge.
    scanned = p.scroll_into_view(plain(scanned.name), "list item", what="the scanned page's row")
    p.click_at(*scanned.center)
    p.wait_for(private_copy, f"the opened page's private copy in {opened}")

    # Attach a PDF, then refuse a 6 MB file with the note.
    p.click_at(*p.scroll_into_view("إضافة", "push button", what="the documents section's attach button").center)
    pick_in_file_dialog(p, pdf)
    p.wait_control("power.pdf", what="the attached PDF in the list")
    p.screenshot("05-pdf-attached")
    p.click_at(*p.scroll_into_view("إضافة", "push button", what="the documents section's attach button").center)
    pick_in_file_dialog(p, big)
    p.wait_note(TOO_LARGE_NOTE, what="the note refusing the 6 MB file")
    p.screenshot("06-too-large")
    check(p.find("big.pdf") is None, "the 6 MB file was listed")

    # Delete the PDF after the question.
    row = p.scroll_into_view("power.pdf", what="the attached PDF's row")
    deletes = [n for n in p.wait_all("حذف", "push button", what="the rows' delete buttons")
               if abs(n.center[1] - row.center[1]) < row.rect[3]]
    check(deletes, "no delete button on the PDF's row")
    p.click_at(*deletes[0].center)
    p.wait_control("حذف المستند؟", what="the question before deleting")
    p.screenshot("07-delete-question")
    buttons = p.wait_all("حذف", "push button", what="the question's delete button")
    p.click_at(*buttons[-1].center)
    p.wait_gone("power.pdf", what="the deleted PDF to leave the list")
    p.wait_control(contains="مسح-", what="the scanned page still listed")
    p.screenshot("08-after-delete")

    # The large scan opens at once (no endless spinner) and is saved as a second page.
    open_scan_screen(p, large, "the 600-dpi A4 scan")
    check(p.find(contains="تعذّر فتح الصورة") is None, "the large scan was refused")
    p.screenshot("09-large-photo")
    save_scan(p, "the large scan")
    p.wait_for(lambda: len(scanned_rows(p)) == 2, "both scanned pages in the documents list")
    p.screenshot("10-large-photo-listed")
    p.close()
