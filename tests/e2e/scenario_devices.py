"""The devices scenario (run by devices_test.sh through scenarios.py): two offices' programs, each in
a network namespace of its own with its own profile and display, switch synchronisation on from
the devices screen; A shows its pairing code, B finds A on the network and types the code; both
show the other as linked. A case added on A through the case editor then shows in B's cases list
within two seconds of the save."""

import os
import re
import time

from atspi_driver import Failure, Program
from scenarios import case_title, check, wait_cards
from scenario_settings import open_settings, scroll_to

NUMBER = "3141"
NAMES = {"a": "Office Dokki", "b": "Office Maadi"}
LINKED, UNLINKED = "جارٍ المزامنة معه", "غير متصل"
# What a synchronised case may take, from the press of "حفظ" to its card on the other device.
SYNC_LIMIT = 2.0


def side_program(args, side):
    """The program of one side: its profile's folders and session bus, its display, its
    namespace's system bus (Avahi), started inside that namespace."""
    upper = side.upper()
    root = os.environ[f"E2E_{upper}_ROOT"]
    env = {
        "HOME": os.path.join(root, "home"),
        "XDG_RUNTIME_DIR": os.path.join(root, "run"),
        "XDG_DATA_HOME": os.path.join(root, "data"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_CACHE_HOME": os.path.join(root, "cache"),
        "DBUS_SESSION_BUS_ADDRESS": os.environ[f"E2E_{upper}_BUS"],
        "DBUS_SYSTEM_BUS_ADDRESS": os.environ[f"BERVASTO_SYSTEM_BUS_{upper}"],
        "DISPLAY": os.environ[f"E2E_{upper}_DISPLAY"],
        "QT_QPA_PLATFORM": "xcb",
    }
    launcher = ["ip", "netns", "exec", os.environ[f"BERVASTO_NETNS_{upper}"]]
    return Program(args.bundle, args.grab, args.shots, f"devices-{side}", env, launcher)


def start(*programs):
    """Starts the programs at once and waits for each one's main shell."""
    for p in programs:
        p.launch()
        # The launcher's cleanup ends the programs even when this script cannot.
        with open(os.environ["E2E_PROGRAMS"], "a") as f:
            f.write(f"{p.proc.pid}\n")
    for p in programs:
        p.attach()
        p.wait_control("الدعاوى", "push button", what="the main shell")


def holds(p, name):
    """Whether a control named `name` is in the program's tree. Reads names only, without the
    state and place of every control that a full reading takes, so a poll is quick."""
    todo = [p._frame()]
    while todo:
        acc = todo.pop()
        try:
            if acc.name == name:
                return True
            todo.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
        except Exception:
            continue
    return False


def open_devices(p, name):
    open_settings(p)
    p.click_at(*scroll_to(p, "الأجهزة").center)
    p.wait_control("تشغيل المزامنة", "push button", what="the devices screen with synchronisation off")
    p.screenshot("01-sync-off")
    p.click("تشغيل المزامنة", "push button")
    p.wait_control("إظهار رمز الاقتران", "push button", what="the devices screen with synchronisation on")
    check(p.find(contains=LINKED) is None and p.find(contains=UNLINKED) is None, "a paired device before pairing")

    # A name of its own, which the other device then shows; the service restarts under it.
    p.click("إعادة تسمية", "push button")
    p.wait_control("اسم الجهاز", "dialog", what="the rename dialog")
    p.fill("الاسم", name, replace=True)
    p.click("حفظ", "push button")
    p.wait_gone("اسم الجهاز", "dialog", what="the rename dialog to close")
    p.wait_control(name, "list item", what="this device under its new name")


def linked(p, name, what):
    """Waits until the paired device `name` shows as connected, and is the only one paired."""
    p.wait_for(lambda: any(n.description == LINKED for n in p.find_all(name, "list item")),
               f"{what}: {name!r} shown as paired and connected")
    check(p.find(contains=UNLINKED) is None, f"{what}: a paired device shows as not connected")


def pair(a, b):
    # B lists A on the network under A's new name.
    b.wait_for(lambda: any(n.description == "" for n in b.find_all(NAMES["a"], "list item")),
               f"{NAMES['a']!r} listed on the network", timeout=20)
    b.wait_control("إقران", "push button", what="the pair button of A's row")
    b.screenshot("02-peer-found")

    a.click("إظهار رمز الاقتران", "push button")
    a.wait_control("رمز الاقتران", "dialog", what="the pairing code dialog")
    label = a.wait_for(lambda: next((n for n in a.find_all(role="label") if re.fullmatch(r"\d( \d){5}", n.name)), None),
                       "the six digits of the pairing code")
    code = label.name.replace(" ", "")
    a.screenshot("02-code")

    b.click("إقران", "push button")
    b.wait_control("اقتران مع " + NAMES["a"], "dialog", what="the code entry dialog for A")
    field = "الرمز المعروض على الجهاز الآخر"
    # Letters do not get into the field; the digits do.
    b.focus(field)
    b.type_text("x1")
    # The digit typed after the letter has arrived, so the letter has been dealt with.
    typed = b.wait_for(lambda: (lambda n: n is not None and n.text() and n.text())(b.find(field, "text")),
                       "the digit typed after a letter in the code field")
    check(typed == "1", f"the code field took a letter: {typed!r}")
    b.fill(field, code, replace=True)
    b.screenshot("03-code-entered")
    b.click("اقتران", "push button")
    b.wait_control("تم الاقتران", "notification", what='the note "تم الاقتران"')
    linked(b, NAMES["a"], "B after pairing")
    b.screenshot("04-linked")

    # A lists B once its code dialog is closed.
    a.click("تم", "push button")
    a.wait_gone("رمز الاقتران", "dialog", what="the code dialog to close")
    linked(a, NAMES["b"], "A after B paired with its code")
    a.screenshot("03-linked")


def leave_devices(p):
    p.click("رجوع", "push button")
    p.wait_gone("إظهار رمز الاقتران", "push button", what="the devices screen to close")
    p.click("رجوع", "push button")
    p.wait_gone("الإعدادات", "label", what="the settings screen to close")
    p.click("الدعاوى", "push button")


def exchange(a, b):
    """A case saved on A, and the time until its card shows on B."""
    leave_devices(b)
    b.wait_control("إضافة دعوى", "push button", what="B's empty cases list")
    wait_cards(b, [], "no cases on B yet")

    leave_devices(a)
    a.click("إضافة دعوى", "push button")
    a.wait_control("دعوى جديدة", "label", what="the new case form")
    a.fill("رقم الدعوى", NUMBER)
    a.screenshot("04-case-new")
    title = case_title(NUMBER)
    a.click("حفظ", "push button")
    saved = time.monotonic()
    polls = []

    def seen():
        found = holds(b, title)
        polls.append(round(time.monotonic() - saved, 2))
        return found

    try:
        b.wait_for(seen, f"the case {title!r} on B", timeout=SYNC_LIMIT)
    except Failure as e:
        raise Failure(f"the case did not reach B within {SYNC_LIMIT:.0f} s of the save: {e}")
    took = polls[-1]
    before = f" (not there yet at {polls[-2]:.2f} s)" if len(polls) > 1 else ""
    print(f"the case reached B {took:.2f} s after the save on A{before}", flush=True)
    wait_cards(b, [title], "the case in B's list")
    b.screenshot("05-case-synced")
    wait_cards(a, [title], "the case on A")
    a.screenshot("05-cases")
    return took


def run(_, args):
    """The scenario as scenarios.py starts it; both programs end with it, passed or not."""
    a, b = side_program(args, "a"), side_program(args, "b")
    try:
        start(a, b)
        open_devices(a, NAMES["a"])
        open_devices(b, NAMES["b"])
        pair(a, b)
        exchange(a, b)
        a.close()
        b.close()
    finally:
        a.kill()
        b.kill()
