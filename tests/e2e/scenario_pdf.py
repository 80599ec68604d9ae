"""The two printed reports end to end: the report screen from the menu, its figures following a new
case, and its PDF export through the finance question into the print and preview dialog (a window
of its own, drawn from the same rows as the PDF); then a case's file printed from its detail
screen through the same dialog, and the report's fee figures following an agreed fee and a
payment entered on that screen."""

import subprocess

from atspi_driver import Failure, send_delete_window
from scenario_casedetail import money, press, shown
from scenarios import CARD, arabic, case_title, check, wait_cards

NUMBER = "55"
FEE, PAYMENT = "1000", "400"


def open_reports(p):
    p.click("القائمة", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.click("التقارير", what="the menu's reports link")
    p.wait_control("التقارير", "label", what="the report screen")


def figure(p, label, value, what):
    """Waits for the statistic or line `label` to read `value`."""
    return p.wait_control(f"{label}: {value}", what=what)


def fees(p, agreed, collected, remaining, when):
    for label, value in (("المتفق عليها", agreed), ("المحصّل", collected), ("المتبقي", remaining)):
        figure(p, label, money(value), f"{label!r} at {money(value)} {when}")


def _windows(p, *query):
    found = subprocess.run(["xdotool", "search", "--all", "--pid", str(p.proc.pid), *query],
                           capture_output=True, text=True).stdout.split()
    return {int(w) for w in found}


def dialog_windows(p):
    """The X windows of the program's open dialogs: every shown window of its process but the main one."""
    return _windows(p, "--onlyvisible", "--name", "") - _windows(p, "--name", "^bervasto$")


def wait_preview(p, what):
    """Waits until the print and preview dialog is up with its pages laid out; gives the dialog's
    node and its page count (the "/ N" beside the page number)."""

    def pages():
        for dialog in p.dialogs():
            for node in p.controls(root=dialog.acc):
                if node.role == "label" and node.name.startswith("/ ") and node.name[2:].strip().isdigit():
                    return dialog, int(node.name[2:])
        return None

    return p.wait_for(pages, what)


def close_preview(p, what):
    windows = p.wait_for(lambda: dialog_windows(p), f"the X window of {what}")
    for window in windows:
        send_delete_window(window)
    p.wait_for(lambda: not dialog_windows(p) and not p.dialogs(), f"{what} to close")


def add_case(p, number):
    p.click("رجوع", "push button")
    p.click("الدعاوى", "push button")
    p.wait_control("إضافة دعوى", "push button", what="the cases list")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", number)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the case')


def office_report(p):
    open_reports(p)
    figure(p, "الدعاوى", arabic("0"), "no cases yet")
    figure(p, "إجمالي المصاريف", money("0"), "no expenses yet")
    fees(p, "0", "0", "0", "with no case")
    p.screenshot("01-reports-empty")

    add_case(p, NUMBER)
    open_reports(p)
    figure(p, "الدعاوى", arabic("1"), "the new case counted")
    p.wait_control(contains="قيد النظر: " + arabic("1"), what="the new case under its status")
    p.screenshot("02-reports-one-case")

    # Export: the finance question, then the print and preview dialog with the report's one page.
    p.click("تصدير PDF", "push button", what="the report's PDF button")
    p.wait_control("تصدير التقرير", "dialog", what="the finance question")
    p.screenshot("03-export-question")
    p.click("تضمينها", "push button")
    p.wait_gone("تصدير التقرير", "dialog", what="the finance question to close")
    dialog, pages = wait_preview(p, "the print and preview dialog of the office report")
    check(dialog.name == "تقرير المكتب", f"the office report's dialog is titled {dialog.name!r}")
    check(pages == 1, f"the office report has {pages} pages")
    p.settled_screenshot("04-print-preview")
    close_preview(p, "the office report's print and preview dialog")
    figure(p, "الدعاوى", arabic("1"), "the report screen, as it was, after the dialog")
    p.click("رجوع", "push button")


def case_file(p):
    """The case gets its agreed fee and a payment on its detail screen, then its file goes to the
    print and preview dialog."""
    title = case_title(NUMBER)
    p.click("الدعاوى", "push button")
    wait_cards(p, [title], "the case in the list")
    p.click(title, CARD, what="the case's card")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")

    press(p, "تعديل الأتعاب")
    p.wait_control(role="dialog", what="the agreed fee dialog")
    p.fill("المبلغ (ج.م)", FEE)
    p.click("حفظ", "push button", what="the fee dialog's save button")
    p.wait_gone(role="dialog", what="the fee dialog to close")
    press(p, "دفعة")
    p.wait_control("دفعة جديدة", "label", what="the new payment sheet")
    p.fill("المبلغ (ج.م)", PAYMENT)
    p.click("حفظ", "push button", what="the payment sheet's save button")
    p.wait_gone("دفعة جديدة", "label", what="the payment sheet to close")
    shown(p, money(PAYMENT), "list item", "the new payment's row")
    remaining = str(int(FEE) - int(PAYMENT))
    shown(p, "المتبقي " + money(remaining), "label", "the remaining amount on the case")
    p.screenshot("05-case-detail-paid")

    p.click("تصدير ملف الدعوى", "push button", what="the detail screen's case file action")
    _, pages = wait_preview(p, "the print and preview dialog of the case file")
    check(pages >= 1, f"the case file has {pages} pages")
    p.settled_screenshot("06-case-file-preview")
    close_preview(p, "the case file's print and preview dialog")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen, as it was, after the dialog")
    # The action is free again once the dialog has gone: a second press opens it anew.
    p.click("تصدير ملف الدعوى", "push button", what="the case file action again")
    wait_preview(p, "the print and preview dialog of the case file, a second time")
    close_preview(p, "the second case file dialog")
    p.click("رجوع", "push button")
    return remaining


def pdf(p, source):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    office_report(p)
    remaining = case_file(p)

    # The report reads the fee and the payment of the case.
    open_reports(p)
    fees(p, FEE, PAYMENT, remaining, "after the fee and the payment")
    p.screenshot("07-reports-paid")
    if p.dialogs():
        raise Failure("a print dialog is still open at the end")
    p.close()
