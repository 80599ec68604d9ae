"""The registers scenario: the calendar moves a month ahead and back, a task is added on a chosen
day and listed there; a case is found by its number through the search launcher and opened and
starred, a client is starred on its screen, and both are on the starred screen; the starred
screen and the calendar once more at 1920x1080. Screenshots go to the shot folder as
registers-NN-<screen>.png."""

import subprocess
import time

from scenarios import CARD, arabic, check

NUMBER = "7391"
TASK = "File the appeal"
DAY = "20"
CLIENT = "Nadia Farouk"


def menu_link(p, label, title):
    p.click("القائمة", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.click(label, what=f"the menu's link {label!r}")
    p.wait_control(title, "label", what=f"the screen {title!r}")


def month_shown(p):
    """The month and year over the calendar's grid ("ديسمبر ٢٠٢٦")."""
    years = [n.name for n in p.find_all(role="label") if arabic("20") in n.name and len(n.name) < 24]
    return years[0] if years else None


def calendar(p):
    menu_link(p, "التقويم", "التقويم")
    p.wait_for(lambda: month_shown(p) is not None, "the calendar's month")
    shown = month_shown(p)
    p.screenshot("01-calendar")
    p.click("الشهر التالي", "push button")
    p.wait_for(lambda: month_shown(p) not in (None, shown), "the next month")
    p.screenshot("02-calendar-next-month")
    p.click("الشهر السابق", "push button")
    p.wait_for(lambda: month_shown(p) == shown, "the month shown at first again")

    # A task on the 20th: the day is chosen, then the add button's "مهمة".
    p.click(DAY, "push button", what=f"the day {DAY} of the month")
    check(p.find(TASK) is None, "the chosen day lists the task before it is added")
    p.click("إضافة", "push button", what="the calendar's add button")
    p.click("مهمة", what="the sheet's task entry")
    p.wait_control("مهمة جديدة", "label", what="the new task sheet")
    check(p.find(contains="الاستحقاق: ", role="push button") is not None,
          "the new task does not start on the chosen day")
    p.fill("العنوان", TASK)
    p.click("حفظ", "push button")
    p.wait_control(TASK, what="the new task on the chosen day's list")
    p.screenshot("03-calendar-task-on-day")
    p.click("رجوع", "push button")


def search_and_star(p):
    p.click("الدعاوى", "push button")
    p.wait_control("إضافة دعوى", "push button", what="the cases list")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", NUMBER)
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "notification", what='the note "تمت الإضافة" after adding the case')

    p.click("الرئيسية", "push button")
    p.click("ابحث في القضايا والموكلين", what="the home screen's search launcher")
    field = p.wait_control("بحث في الموكلين والدعاوى…", "text", what="the search field")
    # The field has the focus as the screen opens; a click on it changes nothing.
    p.click_at(*field.center)
    p.type_text(NUMBER[1:3])
    title = "دعوى " + arabic(NUMBER)
    p.wait_control(title, what="the case among the results")
    check(p.find("الدعاوى", role="heading") is not None or p.find("الدعاوى") is not None,
          "no group header over the case")
    p.screenshot("04-search")
    p.click(title, what="the found case")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")
    p.click("مميزة", "push button", what="the case's star")
    time.sleep(1)  # the star is stored without a note
    p.screenshot("05-case-starred")
    p.click("رجوع", "push button")
    p.click("رجوع", "push button")

    # A client, starred on its own screen.
    menu_link(p, "الموكلون", "الموكلون")
    p.click("إضافة موكل", "push button")
    p.wait_control("موكل جديد", "label", what="the new client form")
    p.fill("الاسم", CLIENT)
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "notification", what='the note "تمت الإضافة" after adding the client')
    p.click(CLIENT, CARD, what="the new client's card")
    p.wait_control("تفاصيل الموكل", "label", what="the client detail screen")
    p.click("مميزة", "push button", what="the client's star")
    time.sleep(1)
    p.click("رجوع", "push button")
    p.wait_control("الموكلون", "label", what="the clients list again")
    p.click("رجوع", "push button")

    menu_link(p, "مميزة", "مميزة")
    p.wait_control(title, CARD, what="the starred case on the starred screen")
    p.wait_control(CLIENT, what="the starred client on the starred screen")
    p.screenshot("06-starred")


def resize(p, width, height):
    """The program's window at width x height (the display is made larger for this scenario)."""
    windows = subprocess.run(["xdotool", "search", "--all", "--pid", str(p.proc.pid), "--name", "^bervasto$"],
                             capture_output=True, text=True, env=p.env).stdout.split()
    check(windows, "no window named \"bervasto\"")
    for window in windows:
        subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], check=True, env=p.env)
    p.wait_for(lambda: tuple(p.window_rect()[2:]) == (width, height), f"the window at {width}x{height}")


def window_title(p):
    windows = subprocess.run(["xdotool", "search", "--all", "--pid", str(p.proc.pid), "--name", "bervasto"],
                             capture_output=True, text=True, env=p.env).stdout.split()
    names = [subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True,
                            env=p.env).stdout.strip() for w in windows]
    return [n for n in names if n]


def wide(p):
    """The starred screen and the calendar at 1920x1080: one centred readable column each."""
    resize(p, 1920, 1080)
    p.settled_screenshot("07-starred-1920")
    p.click("رجوع", "push button")
    menu_link(p, "التقويم", "التقويم")
    p.wait_for(lambda: month_shown(p) is not None, "the calendar's month")
    p.settled_screenshot("08-calendar-1920")
    p.click("رجوع", "push button")
    resize(p, 1280, 720)


def registers(p):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    check(window_title(p) == ["bervasto"], f"the window's title is {window_title(p)!r}")
    calendar(p)
    search_and_star(p)
    wide(p)
    p.close()
