"""The office report end to end: the report screen from the menu, its figures following a new
case, and its PDF export through the finance question into the print and preview dialog (a window
of its own, drawn from the same rows as the PDF). A case's file is printed from the case detail
screen once that screen offers its print action."""

import subprocess
import time

from atspi_driver import Failure, send_delete_window
from scenarios import arabic, check

REPORT_TITLE = "تقرير المكتب"


def open_reports(p):
    p.click("القائمة", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.click("التقارير", what="the menu's reports link")
    p.wait_control("التقارير", "label", what="the report screen")


def figure(p, label, value, what):
    """Waits for the statistic or line `label` to read `value`."""
    return p.wait_control(f"{label}: {value}", what=what)


def preview_windows(p):
    found = subprocess.run(["xdotool", "search", "--all", "--pid", str(p.proc.pid), "--name", f"^{REPORT_TITLE}$"],
                           capture_output=True, text=True).stdout.split()
    return [int(w) for w in found]


def wait_preview(p, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        windows = preview_windows(p)
        if windows:
            return windows
        time.sleep(0.2)
    p.fail("the print and preview dialog of the office report")


def add_case(p, number):
    p.click("رجوع", "push button")
    p.click("الدعاوى", "push button")
    p.wait_control("إضافة دعوى", "push button", what="the cases list")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", number)
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "alert", what='the note "تمت الإضافة" after adding the case')


def pdf(p, source):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    open_reports(p)
    figure(p, "الدعاوى", arabic("0"), "no cases yet")
    figure(p, "إجمالي المصاريف", arabic("0") + " ج.م", "no expenses yet")
    p.screenshot("01-reports-empty")

    # The figures follow the lists. Payments are added from the case detail screen; until it is
    # there, a new case shows the figures changing.
    add_case(p, "55")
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
    windows = wait_preview(p)
    time.sleep(1.0)  # the preview draws its page
    p.screenshot("04-print-preview")
    for window in windows:
        send_delete_window(window)
    end = time.monotonic() + 20
    while preview_windows(p) and time.monotonic() < end:
        time.sleep(0.2)
    if preview_windows(p):
        raise Failure("the print and preview dialog stayed open after it was closed")
    figure(p, "الدعاوى", arabic("1"), "the report screen, as it was, after the dialog")
    p.close()
