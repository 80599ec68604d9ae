"""The end-to-end scenarios (run by e2e_test.sh inside a private session):
  records  a new user adds a client and cases, finds them by search and filter, edits a case,
           quits, and finds every change again after a restart;
  lock     with a PIN set the program starts locked, unlocks with the PIN, locks again when idle,
           and never shows a page, sheet or note above the lock screen; input in the print
           preview keeps it unlocked, and the idle lock closes the preview;
  keys     the keyboard alone: Tab through the shell and the menu tab, Enter opens a row, Escape
           goes back, a drop-down near the bottom of the window is chosen from with the arrow
           keys, and Ctrl+S saves the form.
Screenshots of every screen go to the shot folder as <scenario>-NN-<screen>.png."""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from atspi_driver import Failure, Program, limit  # noqa: E402

ARABIC_DIGITS = str.maketrans("0123456789", "٠١٢٣٤٥٦٧٨٩")


def arabic(text):
    return text.translate(ARABIC_DIGITS)


def check(condition, what):
    if not condition:
        raise Failure(what)


# --- records -----------------------------------------------------------------------------------

CLIENT = "Samir Haddad"
PHONE = "01001234567"
NUMBER, YEAR, EDITED_YEAR = "4512", "2023", "2024"
SUBJECT = "Rent dispute"
COURT, CASE_TYPE = "محكمة الأسرة", "تجاري"
OTHER_NUMBER = "777"  # a second case with the default court and type
DEFAULT_COURT, DEFAULT_TYPE = "محكمة ابتدائية", "مدني كلي"


def case_title(number, year=None):
    return "دعوى " + arabic(number) + (" لسنة " + arabic(year) if year else "")


# A card that opens its record is a list item, named by its title, its other lines as the
# description; a card that only groups (a section) is a panel.
CARD = ("list item", "panel")
UNDER_REVIEW = "قيد النظر"


def cards_showing(p):
    return {n.name: n for n in p.find_all(role="list item") if n.name.startswith("دعوى")}


def wait_cards(p, expected, what):
    """Waits until exactly the case cards titled `expected` are on the screen."""
    expected = set(expected)
    return p.wait_for(lambda: (lambda cards: (cards,) if set(cards) == expected else None)(cards_showing(p)),
                      f"{what}: the case cards {sorted(expected) or 'none'}")[0]


def add_case_and_open(p, number):
    """A case numbered `number`, added from the cases list and opened from its card; its title."""
    p.click("الدعاوى", "push button")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", number)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the case')
    title = case_title(number)
    wait_cards(p, [title], "the new case in the list")
    p.click(title, CARD, what="the case's card")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")
    return title


def close_sheet(p):
    # A tap on the scrim above the sheet closes it.
    x, y, w, h = p.window_rect()
    p.click_at(x + w // 2, y + 40)
    p.wait_gone(role="dialog", what="the filter sheet to close")


def set_filter(p, chip, shot):
    p.click("تصفية", "push button")
    p.click(chip, "push button", what=f"the filter chip {chip!r}")
    p.screenshot(shot)
    close_sheet(p)


def records(p, source):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    p.screenshot("01-home")

    # A client, from the menu tab's register of clients.
    p.click("القائمة", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.screenshot("02-menu")
    p.click("الموكلون", what="the menu's clients link")
    p.wait_control("الموكلون", "label", what="the clients list")
    p.wait_control("إضافة موكل", "push button")
    p.screenshot("03-clients-empty")
    p.click("إضافة موكل", "push button")
    p.wait_control("موكل جديد", "label", what="the new client form")
    p.fill("الاسم", CLIENT)
    p.fill("الهاتف", PHONE)
    p.screenshot("04-client-new")
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the client')
    card = p.wait_control(CLIENT, CARD, what="the new client's card")
    check(arabic(PHONE) in card.description, f"the client's card shows no phone: {card.description!r}")
    p.screenshot("05-clients")

    # A case for that client, chosen in the case editor.
    p.click("رجوع", "push button")
    p.click("الدعاوى", "push button")
    p.wait_control("الدعاوى", "label", what="the cases list")
    p.wait_control("إضافة دعوى", "push button")
    p.screenshot("06-cases-empty")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الملف", "F17")
    p.fill("رقم الدعوى", NUMBER)
    p.fill("السنة", YEAR)
    p.choose("نوع الدعوى", CASE_TYPE)
    p.choose("المحكمة", COURT)
    p.fill("موضوع الدعوى", SUBJECT)
    p.choose("الموكل", CLIENT)
    p.screenshot("07-case-new")
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the case')
    title = case_title(NUMBER, YEAR)
    card = wait_cards(p, [title], "the first case in the list")[title]
    check(card.description == f"{UNDER_REVIEW} • {COURT} • {CASE_TYPE} • {CLIENT}",
          f"the case card reads {card.description!r}")
    p.screenshot("08-cases")

    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", OTHER_NUMBER)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the second case')
    other = case_title(OTHER_NUMBER)
    cards = wait_cards(p, [title, other], "both cases in the list")
    check(cards[other].description == f"{UNDER_REVIEW} • {DEFAULT_COURT} • {DEFAULT_TYPE}",
          f"the second case card reads {cards[other].description!r}")

    # Search: by case number, by a word of the subject, and a query that finds nothing.
    p.fill("ابحث في الدعاوى", NUMBER)
    wait_cards(p, [title], f"the search {NUMBER!r}")
    p.screenshot("09-search-number")
    p.fill("ابحث في الدعاوى", "dispute", replace=True)
    wait_cards(p, [title], "the search 'dispute'")
    p.fill("ابحث في الدعاوى", "9999", replace=True)
    wait_cards(p, [], "the search '9999'")
    p.wait_control("إضافة دعوى", "push button", what="the empty view's add button")
    p.screenshot("10-search-nothing")
    p.fill("ابحث في الدعاوى", "", replace=True)
    wait_cards(p, [title, other], "the cleared search")

    # Filters: the court, then the case type as well, then a type the case does not have, then
    # cleared.
    set_filter(p, COURT, "11-filter-court")
    wait_cards(p, [title], f"the court filter {COURT!r}")
    set_filter(p, CASE_TYPE, "12-filter-court-and-type")
    wait_cards(p, [title], f"the court and type filter {COURT!r}, {CASE_TYPE!r}")
    set_filter(p, DEFAULT_TYPE, "13-filter-nothing")
    wait_cards(p, [], f"the court and type filter {COURT!r}, {DEFAULT_TYPE!r}")
    p.screenshot("14-filtered-nothing")
    p.click("تصفية", "push button")
    p.click("مسح", "push button", what='the filter sheet\'s "مسح"')
    p.wait_gone("مسح", "push button")
    close_sheet(p)
    wait_cards(p, [title, other], "the cleared filter")

    # Edit the case from its detail screen.
    edited = edit_case(p, source, title)
    p.screenshot("17-cases-after-edit")

    # Quit, start again: everything is still there.
    p.close()
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell after the restart")
    p.click("الدعاوى", "push button")
    cards = wait_cards(p, [edited, other], "the cases after the restart")
    check(cards[edited].description == f"{UNDER_REVIEW} • {COURT} • {CASE_TYPE} • {CLIENT}",
          f"after the restart the case card reads {cards[edited].description!r}")
    p.screenshot("18-restart-cases")
    p.click("القائمة", "push button")
    p.click("الموكلون", what="the menu's clients link")
    card = p.wait_control(CLIENT, CARD, what="the client's card after the restart")
    check(arabic(PHONE) in card.description and "دعوى واحدة" in card.description,
          f"after the restart the client's card reads {card.description!r}")
    p.screenshot("19-restart-clients")
    p.close()


def edit_case(p, source, title):
    """Opens the case, edits its year through the editor and sees "تم الحفظ". Gives the title
    the case has afterwards."""
    p.click(title, CARD, what="the case's card")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")
    p.screenshot("15-case-detail")
    p.click("تعديل", "push button", what="the detail screen's edit action")
    p.wait_control("تعديل الدعوى", "label", what="the case editor")
    p.fill("السنة", EDITED_YEAR, replace=True)
    p.screenshot("16-case-edit")
    p.click("حفظ", "push button")
    p.wait_note("تم الحفظ", what='the note "تم الحفظ" after editing the case')
    p.click("رجوع", "push button")
    p.wait_control("الدعاوى", "label", what="the cases list")
    edited = case_title(NUMBER, EDITED_YEAR)
    wait_cards(p, [edited, case_title(OTHER_NUMBER)], "the edited case in the list")
    return edited


# --- keys --------------------------------------------------------------------------------------

MENU_ROWS = ["الموكلون", "الشركات", "مميزة", "التقويم", "المحاضر", "المحضرون", "التقارير",
             "الإشعارات", "النسخ الاحتياطي", "الإعدادات", "عن البرنامج", "أبلغ عن مشكلة"]
STATUSES = ["قيد النظر", "محكوم", "مستأنف", "منتهية", "مشطوبة"]


def focused(p):
    found = [n for n in p.controls() if n.focused]
    return found[-1] if found else None


def press_until_focused(p, key, name, role=None, most=40):
    """Presses `key` until the control `name` has the keyboard focus; gives the names passed."""
    passed = []
    for _ in range(most):
        before = focused(p)
        p.key(key)
        node = p.wait_for(lambda: (lambda n: n if n is not None and (before is None or n.name != before.name
                                                                       or n.rect != before.rect) else None)(focused(p)),
                          f"the focus to move on from {before.name if before else 'nothing'!r} by {key}")
        passed.append(node.name)
        if node.name == name and (role is None or node.role == role):
            return passed
    p.fail(f"{name!r} to take the focus by {key} (passed {passed})")


def keys(p):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")

    # Tab from the start goes through the rail; Enter on "القائمة" opens the menu tab, whose rows
    # follow in the order they show.
    passed = press_until_focused(p, "Tab", "القائمة", "push button")
    check(passed[-4:] == ["الرئيسية", "الدعاوى", "المهام", "القائمة"], f"Tab through the rail passed {passed}")
    p.key("Return")
    p.wait_control("القائمة", "label", what="the menu tab")
    passed = press_until_focused(p, "Tab", MENU_ROWS[-1])
    check(passed[-len(MENU_ROWS):] == MENU_ROWS, f"Tab through the menu passed {passed}")
    p.screenshot("01-menu-focus")
    press_until_focused(p, "shift+Tab", "الموكلون")
    p.key("Return")
    p.wait_control("الموكلون", "label", what="the clients list, opened by Enter")
    p.wait_control("إضافة موكل", "push button")
    p.key("Escape")
    p.wait_control("القائمة", "label", what="the menu tab again after Escape")

    # A new case from the keyboard: its status drop-down sits at the bottom of the form, so its
    # list opens above it, inside the window.
    press_until_focused(p, "shift+Tab", "الدعاوى", "push button")
    p.key("Return")
    p.wait_control("إضافة دعوى", "push button")
    press_until_focused(p, "Tab", "إضافة دعوى", "push button")
    p.key("Return")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.focus("رقم الملف")
    p.type_text("K9")
    press_until_focused(p, "Tab", "الحالة", "combo box")
    p.key("space")
    menu = p.wait_control(role="dialog", what="the status list").rect
    window = p.window_rect()
    combo = p.wait_control("الحالة", "combo box", what="the status field below its list").rect
    check(window[1] <= menu[1] and menu[1] + menu[3] <= window[1] + window[3],
          f"the status list {menu} is inside the window {window}")
    check(menu[1] + menu[3] <= combo[1] + 4 or menu[1] >= combo[1] + combo[3] - 4,
          f"the status list {menu} covers its field {combo}")
    p.screenshot("02-status-list")
    p.key("Down", "Down")
    p.key("Return")
    p.wait_gone(role="dialog", what="the status list to close")
    p.wait_for(lambda: (lambda n: n is not None and n.description == STATUSES[2])(p.find("الحالة", "combo box")),
               f"the status to read {STATUSES[2]!r}")
    p.key("ctrl+s")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after Ctrl+S')
    p.wait_control("الدعاوى", "label", what="the cases list after the save")
    p.screenshot("03-saved")
    p.close()


# --- lock --------------------------------------------------------------------------------------

# BERVASTO_IDLE_POLL_MS: the tenth idle poll locks, after about 5 s on an idle machine; a loaded
# one takes longer between two inputs of a step (a walk of the tree), and gets longer polls.
POLL_MS = int(limit(500))
LOCK_SCREEN_NAMES = {"فتح", "استخدام البصمة", "رقم سري خاطئ", "تم تجاوز عدد المحاولات، حاول لاحقًا"}
# Everything the lock screen names, shown or not.
LOCK_SCREEN_TEXTS = LOCK_SCREEN_NAMES | {"Bervasto", "أدخل الرقم السري للمتابعة", "الرقم السري"}


def only_the_lock_screen(p, when):
    """Checks that the lock screen is up and nothing of a page, sheet or note shows with it."""
    p.wait_control(role="password text", what=f"the lock screen's PIN field ({when})")
    p.wait_control("فتح", "push button", what=f"the lock screen's unlock button ({when})")
    others = [n for n in p.controls() if n.role != "password text" and n.name not in LOCK_SCREEN_NAMES]
    check(not others, f"{when}, beside the lock screen: " + "; ".join(map(repr, others)))


def nothing_beneath_the_lock(p):
    """Walks, as a screen reader would, the whole tree, shown or hidden: while the lock is up it
    holds the lock screen alone (its field's unnamed parts included). Whatever else it names is
    pressed, and must do nothing."""
    tree = p.controls(hidden=True)
    check(tree, "the lock screen itself is not in the tree")
    beneath = [n for n in tree if n.role != "password text"
               and (n.name or n.description) and n.name not in LOCK_SCREEN_TEXTS]
    if beneath:
        print(f"pressed {p.press_actions(beneath)} of {len(beneath)} controls beneath the lock")
    check(not beneath, "beneath the lock, readable by a screen reader: " + "; ".join(map(repr, beneath[:20])))
    only_the_lock_screen(p, "after walking the whole tree")


def unlock(p, pin):
    p.focus(role="password text")
    p.type_text(pin)
    p.key("Return")


def lock(p, pin):
    p.start()
    only_the_lock_screen(p, "at start")
    p.screenshot("01-locked")

    unlock(p, "1379")
    p.wait_control("رقم سري خاطئ", "notification", what='the error "رقم سري خاطئ" after a wrong PIN')
    only_the_lock_screen(p, "after a wrong PIN")
    p.screenshot("02-wrong-pin")

    unlock(p, pin)
    p.wait_gone(role="password text", what="the lock screen to go after the right PIN")
    p.wait_control("الدعاوى", "push button", what="the main shell after unlocking")
    p.screenshot("03-unlocked")

    # A sheet open over a page, then no input: the idle lock comes over both.
    p.click("الدعاوى", "push button")
    p.click("تصفية", "push button")
    p.wait_control("مجلس الدولة", "push button", what="the filter sheet")
    p.screenshot("04-sheet")
    idle_from = p.last_input
    p.wait_control(role="password text", what="the idle lock")
    idle = time.monotonic() - idle_from
    # The tenth poll after the last input locks: 4.5 to 5 s; well before that would mean input
    # does not count.
    check(idle >= 8 * POLL_MS / 1000, f"locked after {idle:.1f} s without input, before the tenth poll")
    only_the_lock_screen(p, "after the idle lock over a sheet")
    p.screenshot("05-idle-locked")
    nothing_beneath_the_lock(p)

    # Unlocked again, the sheet is still there as it was.
    unlock(p, pin)
    p.wait_gone(role="password text", what="the lock screen to go after the right PIN")
    p.wait_control("مجلس الدولة", "push button", what="the filter sheet, still open after unlocking")
    check(p.find("الدعاوى", "label") is not None, "the cases list is still the page beneath the sheet")
    p.screenshot("06-unlocked-sheet-kept")
    close_sheet(p)
    lock_over_the_print_preview(p, pin)
    p.close()


def lock_over_the_print_preview(p, pin):
    """The print preview is a window of its own: input there counts as activity, and the idle
    lock closes it rather than leave a report readable beside the lock screen."""
    from scenario_pdf import dialog_windows, open_reports, wait_preview

    open_reports(p)
    p.click("تصدير PDF", "push button", what="the report's PDF button")
    p.wait_control("تصدير التقرير", "dialog", what="the finance question")
    p.click("تضمينها", "push button")
    dialog, _ = wait_preview(p, "the print preview of the office report")
    check(dialog.rect is not None, "the print preview has no place on the screen")
    x, y, w, h = dialog.rect
    # Reading the preview, a turn of the wheel at least every second, for well over the idle time.
    reading_from = time.monotonic()
    turns = 0
    while time.monotonic() - reading_from < 3 * 10 * POLL_MS / 1000:
        p.wheel(x + w // 2 + (turns % 2) * 20, y + h // 2, down=turns % 2 == 0)
        turns += 1
        time.sleep(POLL_MS / 1000)
        check(p.find(role="password text") is None,
              f"locked {time.monotonic() - reading_from:.1f} s into reading the print preview")
    check(dialog_windows(p) and p.dialogs(), "the print preview went while it was being read")
    p.screenshot("07-reading-the-preview")

    # No more input: the idle lock comes, and the preview goes with it.
    idle_from = p.last_input
    p.wait_control(role="password text", what="the idle lock while the print preview was open")
    idle = time.monotonic() - idle_from
    check(idle >= 8 * POLL_MS / 1000, f"locked after {idle:.1f} s without input, before the tenth poll")
    p.wait_for(lambda: not dialog_windows(p) and not p.dialogs(), "the print preview to close under the lock")
    only_the_lock_screen(p, "after the idle lock closed the print preview")
    nothing_beneath_the_lock(p)
    p.screenshot("08-locked-preview-closed")

    unlock(p, pin)
    p.wait_gone(role="password text", what="the lock screen to go after the right PIN")
    p.wait_control("التقارير", "label", what="the report screen, as it was, after unlocking")
    check(not dialog_windows(p) and not p.dialogs(), "a print preview came back after unlocking")
    p.screenshot("09-unlocked-report")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["records", "lock", "keys", "home", "settings", "activity", "pdf", "scan", "casedetail", "clientdetail", "registers", "devices", "a11y", "orca", "reminders"])
    parser.add_argument("--source", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--pin", default="")
    args = parser.parse_args()

    env = {"BERVASTO_IDLE_POLL_MS": str(POLL_MS)} if args.scenario == "lock" else {}
    p = Program(args.bundle, args.grab, args.shots, args.scenario, env)
    started = time.monotonic()
    try:
        if args.scenario == "records":
            records(p, args.source)
        elif args.scenario == "keys":
            keys(p)
        elif args.scenario == "home":
            __import__("scenario_home").home(p)
        elif args.scenario == "settings":
            __import__("scenario_settings").run(p, args)
        elif args.scenario == "registers":
            __import__("scenario_registers").registers(p)
        elif args.scenario == "activity":
            __import__("scenario_activity").activity(p)
        elif args.scenario == "pdf":
            import scenario_pdf
            scenario_pdf.pdf(p, args.source)
        elif args.scenario == "scan":
            __import__("scenario_scan").scan(p, args.source)
        elif args.scenario == "casedetail":
            from scenario_casedetail import casedetail
            casedetail(p)
        elif args.scenario == "clientdetail":
            __import__("scenario_clientdetail").clientdetail(p)
        elif args.scenario == "reminders":
            __import__("scenario_reminders").run(p, args)
        elif args.scenario == "devices":
            __import__("scenario_devices").run(p, args)
        elif args.scenario in ("a11y", "orca"):
            __import__("scenario_a11y").run(p, args, with_orca=args.scenario == "orca")
        else:
            lock(p, args.pin)
    except Failure as e:
        print(f"FAILED: {e}")
        p.kill()
        return 1
    except __import__("scenario_a11y").Skip as e:
        # The machine lacks what the scenario needs (CTest's SKIP_RETURN_CODE).
        print(f"SKIPPED: {e}")
        p.kill()
        return 77
    except Exception:
        print("FAILED: " + traceback.format_exc())
        p.kill()
        return 1
    print(f"{args.scenario}: passed in {time.monotonic() - started:.1f} s; screenshots in {args.shots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
