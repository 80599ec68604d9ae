"""The clientdetail scenario: a new company client from the companies list, a commercial register
paper with an expiry date and an attached file, a power of attorney and a case of that client,
the case opened from the client's screen, and everything found again after a restart."""

import os
import tempfile
import time

from scenarios import CARD, check, close_sheet

COMPANY = "Nour Trading"
REGISTER_NUMBER = "98765"
POA_NUMBER = "123"
CASE_NUMBER = "615"
ROW = "list item"


def by_height(nodes):
    return sorted(nodes, key=lambda n: n.rect[1])


def open_company(p):
    p.click("القائمة", "push button")
    p.click("الشركات", what="the menu's companies link")
    p.wait_control("الشركات", "label", what="the companies list")
    p.click(COMPANY, ROW, what="the company's card")
    p.wait_control("تفاصيل الموكل", "label", what="the client detail screen")
    p.wait_control("السجل التجاري", CARD, what="the company papers section")


def paper_row(p):
    return p.wait_control(REGISTER_NUMBER, ROW, what="the commercial register paper's row")


def scroll_to(p, name, role=None):
    """Turns the wheel over the middle of the window until the control is on the screen, then
    brings it clear of the window's edges."""
    x, y, w, h = p.window_rect()
    for _ in range(30):
        if p.find(name, role) is not None:
            return p.scroll_into_view(name, role)
        p.wheel(x + w // 2, y + h // 2, down=True, times=3)
        time.sleep(0.3)
    p.fail(f"{name!r} to come into view")


def clientdetail(p):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")

    # A company client, from the companies list.
    p.click("القائمة", "push button")
    p.click("الشركات", what="the menu's companies link")
    p.wait_control("الشركات", "label", what="the companies list")
    p.wait_for(lambda: len(p.find_all("شركة جديدة", "push button")) == 2,
               "the empty list's button and the add button")
    p.screenshot("01-companies-empty")
    p.click_at(*by_height(p.find_all("شركة جديدة", "push button"))[-1].center)
    p.wait_control("موكل جديد", "label", what="the new client form")
    p.fill("الاسم", COMPANY)
    p.fill("مسؤول التواصل", "Hala")
    p.click("حفظ", "push button")
    p.wait_control(COMPANY, ROW, what="the company in the companies list")
    p.screenshot("02-companies")

    # A case of that client, from the cases tab.
    p.click("رجوع", "push button")
    p.click("الدعاوى", "push button")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", CASE_NUMBER)
    p.choose("الموكل", COMPANY)
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "notification", what="the note after adding the case")

    # The commercial register paper: number and expiry date (today, as the picker opens).
    open_company(p)
    p.screenshot("03-client-detail")
    adds = by_height(p.wait_all("إضافة", "push button", what="the detail screen's add buttons"))
    p.click_at(*adds[0].center)
    p.wait_control("رقم السجل", "text", what="the commercial register sheet")
    p.fill("رقم السجل", REGISTER_NUMBER)
    p.pick_today("تاريخ الانتهاء", "تاريخ الانتهاء: ")
    p.screenshot("04-paper-sheet")
    p.click("حفظ", "push button")
    row = paper_row(p)
    check(row.description == "ينتهي اليوم", f"the paper's row reads {row.description!r}")

    # An attachment through the system's file dialog; the optional data skipped.
    folder = tempfile.mkdtemp(prefix="bervasto-e2e-")
    path = os.path.join(folder, "register-scan.pdf")
    with open(path, "wb") as f:
        f.write(b"%PDF-1.4\n" + b"0" * 4096)
    p.click(REGISTER_NUMBER, ROW, what="the paper's row")
    p.click_at(*scroll_to(p, "إضافة مرفق", "push button").center)
    p.answer_file_dialog(path, shot="05-file-dialog")
    p.click("تخطي", "push button", what="the attachment data dialog's skip button")
    p.wait_control("register-scan.pdf", ROW, what="the attachment's row")
    p.screenshot("06-paper-attachment")
    close_sheet(p)

    # A power of attorney, at the end of the screen.
    scroll_to(p, "التوكيلات", CARD)
    adds = by_height(p.wait_all("إضافة", "push button", what="the detail screen's add buttons"))
    p.click_at(*adds[-1].center)
    p.wait_control("توكيل جديد", what="the power of attorney sheet")
    p.fill("رقم التوكيل", POA_NUMBER)
    p.click("حفظ", "push button")
    poa = scroll_to(p, "توكيل ١٢٣ (عام)", ROW)
    check(poa is not None, "the power of attorney's row")
    p.screenshot("07-client-poa")

    # The client's case opens the case screen.
    case = scroll_to(p, "دعوى ٦١٥", ROW)
    p.click_at(*case.center)
    p.wait_gone("تفاصيل الموكل", "label", what="the case screen over the client's screen")
    p.screenshot("08-client-case")
    p.click("رجوع", "push button")
    p.wait_control("تفاصيل الموكل", "label", what="the client detail screen again")

    # Everything is there after a restart.
    p.close()
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell after the restart")
    open_company(p)
    row = paper_row(p)
    check(row.description == "ينتهي اليوم", f"after the restart the paper's row reads {row.description!r}")
    p.click(REGISTER_NUMBER, ROW, what="the paper's row after the restart")
    scroll_to(p, "register-scan.pdf", ROW)
    p.screenshot("09-restart-paper")
    close_sheet(p)
    scroll_to(p, "توكيل ١٢٣ (عام)", ROW)
    scroll_to(p, "دعوى ٦١٥", ROW)
    p.screenshot("10-restart-client")
    p.close()
