"""The reminders scenario: a session entered on a case with the reminder it is offered ("قبل يوم")
and a task with "صباح يوم الاستحقاق" reach the desktop's notification server
(tests/platform/notification_daemon.py, on the session's bus) at their moments, not before, with
their summaries and bodies; the server's "default" action, as a click on a notification gives it,
opens the session's case, the task's the tasks screen; and a company's commercial register that
expires on the 21st, with "قبل أسبوع", reminds on the 14th and opens the company.

The program runs under libfaketime, so its wall clock reads a day of the test's choosing and a
reminder falls due seconds after a start instead of a day later; nothing of the program is told.
The first run, on Saturday 13 March 2027 from 09:00, enters the session for Monday the 15th at the
time the sheet starts at (the present minute), the task due on Sunday the 14th and the register;
the second starts on the 14th shortly before 09:00, when the task's and the register's reminders
fall due, and the session's with them or a minute or so later. Screenshots go to the shot folder as reminders-NN-<screen>.png."""

import datetime
import glob
import os
import re
import subprocess
import time
import zoneinfo

import dbus

from atspi_driver import TIME_FACTOR, Failure, limit
from scenario_a11y import Skip
from scenario_casedetail import press
from scenario_clientdetail import by_height
from scenarios import CARD, add_case_and_open, arabic, case_title, check

ZONE = "Africa/Cairo"
ENTERED = "2027-03-13 09:00:00"  # the first run's clock starts here, and runs on
SESSION_DAY = 15
TASK_DAY = 14
TASK = "File the appeal memo"
TASK_LEAD = "صباح يوم الاستحقاق"  # 09:00 of the day it falls due
NUMBER = "204"
COMPANY = "Nour Trading"
REGISTER_NUMBER = "98765"
REGISTER_DAY = 21
REGISTER_LEAD = "قبل أسبوع"  # a week before 09:00 of the day it expires
REGISTER_SUMMARY = "تجديد السجل التجاري"
PURPOSE = "Hearing of witnesses"  # typed through X: Latin text only
LEAD = "قبل يوم"
SUMMARY = "جلسة قادمة"
TASK_SUMMARY = "مهمة مستحقة"

SERVER_NAME = "org.freedesktop.Notifications"
SERVER_PATH = "/org/freedesktop/Notifications"
SERVER_TEST = "org.bervasto.Test"

DIGITS = {a: str(i) for i, a in enumerate("٠١٢٣٤٥٦٧٨٩")}
TIME_OF_DAY = re.compile(r"^([٠-٩]{1,2}):([٠-٩]{2})(?: (ص|م))?$")


def western(text):
    return "".join(DIGITS.get(c, c) for c in text)


def libfaketime():
    # The multi-threaded build: the program's database worker and render thread read the clock too.
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1"))
    if not found:
        raise Skip("libfaketime is not installed (Debian's faketime; scripts/setup installs it)")
    return found[0]


def faked(p, faketime):
    """The program's clock as libfaketime sets it by FAKETIME (its own start-up, not the test's):
    "@DATE TIME" starts there and runs on; "+N" is the real clock and N seconds. The monotonic
    clock that Qt's timers count on moves with it, at the real rate."""
    p.env.update(LD_PRELOAD=libfaketime(), FAKETIME=faketime, TZ=ZONE)


class NotificationServer:
    """The test's notification server, on this session's bus."""

    def __init__(self, source):
        self.proc = subprocess.Popen(["/usr/bin/python3", "-B", "-u",
                                      os.path.join(source, "tests", "platform", "notification_daemon.py")],
                                     stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            raise Failure(f"the notification server did not start ({self.proc.wait()})")
        self.server = dbus.SessionBus().get_object(SERVER_NAME, SERVER_PATH)

    def shown(self):
        """What it was asked to show, each with the time it came (by the real clock)."""
        shown = self.server.Shown(dbus_interface=SERVER_TEST)
        at = self.server.ShownAt(dbus_interface=SERVER_TEST)
        return [(int(s[0]), str(s[1]), str(s[3]), str(s[4]), [str(a) for a in s[5]], float(t))
                for s, t in zip(shown, at)]

    def click(self, nid):
        return bool(self.server.Click(dbus.UInt32(nid), "default", dbus_interface=SERVER_TEST))

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def march(day):
    return arabic(str(day)) + " مارس"


def pick_day(p, button, day):
    """Opens the date picker of `button` (a control of the sheet) and takes `day` of March."""
    p.click_at(*button.center)
    p.wait_control("حسنًا", "push button", what="the date picker")
    p.click(contains=march(day), role="push button", what=f"the day {day} in the date picker")
    p.click("حسنًا", "push button", what="the date picker's accept button")
    p.wait_gone("حسنًا", "push button", what="the date picker to close")
    p.wait_control(contains=march(day), role="push button", what=f"the day {day} on the sheet")


def enter_task(p):
    p.click("المهام", "push button", what="the tasks tab")
    p.wait_control("المهام", "label", what="the tasks screen")
    p.click("إضافة مهمة", "push button")
    p.wait_control("مهمة جديدة", "label", what="the new task sheet")
    p.fill("العنوان", TASK)
    p.wait_for(lambda: (lambda n: n is not None and n.description == TASK_LEAD)(p.find("التذكير", "combo box")),
               f"the task sheet to offer the reminder {TASK_LEAD!r}")
    pick_day(p, p.wait_control("تحديد تاريخ الاستحقاق", "push button"), TASK_DAY)
    p.screenshot("03-task-sheet")
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the task')
    p.wait_control(TASK, CARD, what="the new task's tile")


def enter_company_paper(p):
    p.click("القائمة", "push button")
    p.click("الشركات", what="the menu's companies link")
    p.wait_control("الشركات", "label", what="the companies list")
    p.wait_for(lambda: len(p.find_all("شركة جديدة", "push button")) == 2,
               "the empty list's button and the add button")
    p.click_at(*by_height(p.find_all("شركة جديدة", "push button"))[-1].center)
    p.wait_control("موكل جديد", "label", what="the new client form")
    p.fill("الاسم", COMPANY)
    p.click("حفظ", "push button")
    p.click(COMPANY, "list item", what="the company in the companies list")
    p.wait_control("تفاصيل الموكل", "label", what="the client detail screen")
    p.wait_control("السجل التجاري", CARD, what="the company papers section")
    adds = by_height(p.wait_all("إضافة", "push button", what="the detail screen's add buttons"))
    p.click_at(*adds[0].center)
    p.wait_control("رقم السجل", "text", what="the commercial register sheet")
    p.fill("رقم السجل", REGISTER_NUMBER)
    pick_day(p, p.wait_control("تاريخ الانتهاء", "push button"), REGISTER_DAY)
    p.choose("التذكير", REGISTER_LEAD)
    p.screenshot("04-register-sheet")
    p.click("حفظ", "push button")
    p.wait_control(REGISTER_NUMBER, "list item", what="the commercial register's row")


def enter_session(p):
    """The first run: a case with a session on the 15th, and a task due on the 14th, each with the
    reminder its sheet offers. Gives the session's time of day (hour, minute), as the sheet showed
    it, and how long the start took."""
    launched = time.monotonic()
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    start_took = time.monotonic() - launched

    add_case_and_open(p, NUMBER)
    p.wait_control("لا توجد جلسات بعد", "label", what="the empty sessions section")

    press(p, "إضافة جلسة")
    p.wait_control("جلسة جديدة", "label", what="the new session sheet")
    # The sheet starts at the present minute: the session's time of day.
    at = p.wait_for(lambda: next((m for m in (TIME_OF_DAY.match(n.name) for n in p.find_all(role="push button"))
                                  if m), None), "the session sheet's time of day")
    hour, minute = int(western(at.group(1))), int(western(at.group(2)))
    if at.group(3) is not None:
        hour = hour % 12 + (12 if at.group(3) == "م" else 0)
    day = p.wait_control(contains=march(datetime.date.fromisoformat(ENTERED[:10]).day), role="push button",
                         what="the session sheet's day, the day it is entered")
    pick_day(p, day, SESSION_DAY)
    p.wait_for(lambda: (lambda n: n is not None and n.description == LEAD)(p.find("التذكير", "combo box")),
               f"the sheet to offer the reminder {LEAD!r}")
    p.fill("الغرض / سبب التأجيل", PURPOSE)
    p.screenshot("01-session-sheet")
    p.click("حفظ", "push button", what="the session sheet's save button")
    p.wait_gone("جلسة جديدة", "label", what="the session sheet to close")
    p.wait_for(lambda: p.find(role="list item", contains=march(SESSION_DAY)), "the new session's row")
    p.screenshot("02-case-with-session")
    p.click("رجوع", "push button")
    p.wait_control("الدعاوى", "label", what="the cases list")
    enter_task(p)
    enter_company_paper(p)
    p.close()
    return hour, minute, start_took


def reminders(p, args):
    faked(p, "@" + ENTERED)
    hour, minute, start_took = enter_session(p)
    zone = zoneinfo.ZoneInfo(ZONE)
    entered = datetime.datetime.fromisoformat(ENTERED).replace(tzinfo=zone)
    session = datetime.datetime(2027, 3, SESSION_DAY, hour, minute, tzinfo=zone)
    check(session.date() > entered.date(), "the session is not after the day it was entered")
    # "قبل يوم": a day, as a duration, before the session; "صباح يوم الاستحقاق": 09:00 of the day.
    moments = {SUMMARY: (PURPOSE, int((session - datetime.timedelta(days=1)).timestamp())),
               TASK_SUMMARY: (TASK, int(datetime.datetime(2027, 3, TASK_DAY, 9, 0, tzinfo=zone).timestamp())),
               REGISTER_SUMMARY: (COMPANY + " — السجل التجاري",
                                  int((datetime.datetime(2027, 3, REGISTER_DAY, 9, 0, tzinfo=zone)
                                       - datetime.timedelta(weeks=1)).timestamp()))}
    first = min(moment for _, moment in moments.values())
    last = max(moment for _, moment in moments.values())

    server = NotificationServer(args.source)
    try:
        # The second run starts, by its clock, so long before the first moment as a start took
        # here, three times over and some: its reminder list is built before the moment, or the
        # reminder would be left out as past. One offset for the whole run: each moment by the
        # real clock is known to the second.
        margin = int(limit(5) + 3 * start_took)
        offset = first - margin - int(time.time())
        faked(p, f"{offset:+d}")
        p.start()
        p.wait_control("الدعاوى", "push button", what="the main shell on the day before the session")
        check(time.time() < first - offset,
              f"the program took {margin + time.time() - (first - offset):.0f} s to start, past the first "
              f"moment it was started {margin} s before")
        p.screenshot("05-home-before-the-moment")

        came = p.wait_for(lambda: (lambda shown: shown if len(shown) >= len(moments) else None)(server.shown()),
                          "the three reminders at the notification server",
                          timeout=max(0.0, last - offset - time.time()) / TIME_FACTOR + 15)
        check(sorted(c[2] for c in came) == sorted(moments), f"the server was asked to show {came}")
        ids = {}
        for nid, app, summary, body, actions, at in came:
            want, moment = moments[summary]
            check((app, body) == ("Bervasto", want),
                  f"the notification {summary!r} reads {(app, body)}, not {('Bervasto', want)}")
            check(actions[0::2] == ["default"], f"the notification {summary!r} has the actions {actions}")
            check(at >= moment - offset, f"{summary!r} came {moment - offset - at:.3f} s before its moment")
            print(f"{summary!r} came {at - (moment - offset):.2f} s after its moment")
            ids[summary] = nid
        check(p.find("تفاصيل الدعوى", "label") is None, "a case detail screen is open before the click")

        check(server.click(ids[SUMMARY]), "the server could not invoke the session notification's action")
        p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen after the session notification's click")
        p.wait_control(case_title(NUMBER), "label", what=f"the title {case_title(NUMBER)!r} of the session's case")
        p.wait_for(lambda: p.find(role="list item", contains=march(SESSION_DAY)), "the session's row on its case")
        p.screenshot("06-case-opened-from-the-reminder")

        check(server.click(ids[TASK_SUMMARY]), "the server could not invoke the task notification's action")
        p.wait_control("المهام", "label", what="the tasks screen after the task notification's click")
        p.wait_control(TASK, CARD, what="the task's tile on the tasks screen")
        p.screenshot("07-tasks-opened-from-the-reminder")

        check(server.click(ids[REGISTER_SUMMARY]), "the server could not invoke the register notification's action")
        p.wait_control("تفاصيل الموكل", "label", what="the client detail screen after the register notification's click")
        p.wait_control(REGISTER_NUMBER, "list item", what="the company's commercial register on its screen")
        p.screenshot("08-company-opened-from-the-reminder")
        p.close()
        check(len(server.shown()) == len(moments), f"the server was asked to show more: {server.shown()}")
    finally:
        server.stop()


def run(p, args):
    """The scenario as scenarios.py starts it."""
    reminders(p, args)
