"""The activity scenario: a task is added on the tasks tab with a due day and a reminder, ticked
done, deleted and brought back with "تراجع"; a police report and a process server are added from
the menu tab, and all three are there again after a restart. Screenshots of the three screens and
their sheets go to the shot folder as activity-NN-<screen>.png."""

import pyatspi

from scenarios import CARD, arabic, check

TASK = "Prepare the defence memo"
REPORT_NAME, REPORT_NUMBER = "Karim Fouad", "123"
SERVER = "Mounir Salem"
SERVER_AREA = "Dokki"
COURT = "محكمة الأسرة"


def report_title():
    return "محضر " + arabic(REPORT_NUMBER) + " — " + REPORT_NAME


def checked(node):
    try:
        return node.acc.getState().contains(pyatspi.STATE_CHECKED)
    except Exception:
        return False


def empty_state(p, add, screen):
    """Waits for the empty view: its add button beside the floating one."""
    p.wait_for(lambda: len(p.find_all(add, "push button")) == 2, f"the empty state of {screen}")


def tasks_tab(p):
    p.click("المهام", "push button", what="the tasks tab")
    p.wait_control("المهام", "label", what="the tasks screen")


def menu_link(p, label, title):
    p.click("القائمة", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.click(label, what=f"the menu's link {label!r}")
    p.wait_control(title, "label", what=f"the screen {title!r}")


def back_to_shell(p):
    p.click("رجوع", "push button")
    p.wait_control("القائمة", "label", what="the menu tab again")


def add_task(p):
    tasks_tab(p)
    empty_state(p, "إضافة مهمة", "the tasks screen")
    p.screenshot("01-tasks-empty")
    p.click("إضافة مهمة", "push button")
    p.wait_control("مهمة جديدة", "label", what="the new task sheet")
    p.fill("العنوان", TASK)
    p.choose("الأولوية", "عالية")
    p.choose("التذكير", "قبل يوم")
    p.pick_today("تحديد تاريخ الاستحقاق", "الاستحقاق: ")
    p.screenshot("02-task-sheet")
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "notification", what='the note "تمت الإضافة" after adding the task')
    card = p.wait_control(TASK, CARD, what="the new task's tile")
    check("عالية" in card.description, f"the task's tile shows no priority: {card.description!r}")
    p.screenshot("03-tasks")


def tick_delete_and_undo(p):
    # Ticked done: the tile stays, its check ticked.
    p.click(TASK, "check box", what="the task's done check")
    p.wait_for(lambda: (lambda n: n is not None and checked(n))(p.find(TASK, "check box")),
               "the task's done check to be ticked")
    p.screenshot("04-task-done")

    p.click(TASK, CARD, what="the task's tile")
    p.wait_control("تعديل المهمة", "label", what="the task sheet of the stored task")
    p.screenshot("05-task-sheet-edit")
    p.click("حذف", "push button")
    p.wait_control("تم حذف المهمة", "notification", what='the note "تم حذف المهمة"')
    p.wait_gone(TASK, CARD, what="the deleted task's tile to go")
    p.screenshot("06-task-deleted")
    p.click("تراجع", "push button", what="the note's undo")
    p.wait_control(TASK, CARD, what="the task's tile after the undo")


def add_report(p):
    menu_link(p, "المحاضر", "المحاضر")
    empty_state(p, "إضافة محضر", "the police reports screen")
    p.screenshot("07-reports-empty")
    p.click("إضافة محضر", "push button")
    p.wait_control("محضر جديد", "label", what="the new police report sheet")
    p.fill("الاسم", REPORT_NAME)
    p.fill("رقم المحضر", REPORT_NUMBER)
    p.choose("الحالة", "تظلم")
    p.screenshot("08-report-sheet")
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "notification", what='the note "تمت الإضافة" after adding the report')
    p.wait_control(report_title(), what="the report's tile")
    p.screenshot("09-reports")
    back_to_shell(p)


def add_server(p):
    menu_link(p, "المحضرون", "المحضرون")
    empty_state(p, "إضافة محضر", "the process servers screen")
    p.screenshot("10-servers-empty")
    p.click("إضافة محضر", "push button")
    p.wait_control("محضر جديد", "label", what="the new process server sheet")
    p.fill("الاسم", SERVER)
    p.choose("المحكمة", COURT)
    p.fill("الدائرة / المنطقة", SERVER_AREA)
    p.screenshot("11-server-sheet")
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "notification", what='the note "تمت الإضافة" after adding the process server')
    tile = p.wait_control(SERVER, what="the process server's tile")
    check(tile.description == f"{COURT} • {SERVER_AREA}", f"the process server's tile reads {tile.description!r}")
    p.screenshot("12-servers")
    back_to_shell(p)


def activity(p):
    p.start()
    p.wait_control("المهام", "push button", what="the main shell's navigation rail")
    add_task(p)
    tick_delete_and_undo(p)
    add_report(p)
    add_server(p)

    p.close()
    p.start()
    p.wait_control("المهام", "push button", what="the main shell after the restart")
    tasks_tab(p)
    p.wait_control(TASK, CARD, what="the task after the restart")
    p.screenshot("13-restart-tasks")
    menu_link(p, "المحاضر", "المحاضر")
    p.wait_control(report_title(), what="the police report after the restart")
    p.screenshot("14-restart-reports")
    back_to_shell(p)
    menu_link(p, "المحضرون", "المحضرون")
    p.wait_control(SERVER, what="the process server after the restart")
    p.screenshot("15-restart-servers")
    p.close()
