"""The settings scenario (run by e2e_test.sh through scenarios.py): a user with two cases opens the
settings screen, looks at it light and dark, exports a backup with a password through the system's
save dialog; the file is read back with that password by a client of the encryption library alone;
then a fresh profile (a new Documents folder) imports the file through the open dialog and shows
the cases."""

import datetime
import os
import subprocess
import tempfile
import time

from atspi_driver import Program, _read, limit
from scenarios import arabic, case_title, check, wait_cards

NUMBERS = ["5150", "6160"]
# A quote and a trailing space belong to the password.
PASSWORD = "o'ffice 7 "


def add_case(p, number):
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", number)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding a case')
    p.wait_gone("تمت الإضافة", "notification", what="the note to go")


def open_settings(p):
    p.click("القائمة", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.click("الإعدادات", what="the menu's settings link")
    p.wait_control("الإعدادات", "label", what="the settings screen")
    p.wait_control("تصدير نسخة احتياطية", what="the export row")


def scroll_to(p, name):
    """Scrolls the settings list down until the row `name` shows, and then into full view."""
    x, y, w, h = p.window_rect()
    for _ in range(20):
        if p.find(name) is not None:
            break
        p.wheel(x + w // 2, y + h // 2, down=True, times=3)
        time.sleep(0.2)
    return p.scroll_into_view(name)


def give_password(p, shot, confirm=False):
    p.wait_control("كلمة مرور النسخة", "dialog", what="the backup password dialog")
    # Qt drops the name of password fields.
    p.focus(role="password text")
    p.type_text(PASSWORD)
    if confirm:
        # An export asks for it a second time: Enter goes on to that field.
        p.key("Return")
        p.type_text(PASSWORD)
    p.screenshot(shot)
    p.click("متابعة", "push button")
    p.wait_gone("كلمة مرور النسخة", "dialog", what="the password dialog to close")


def _dialog_nodes(p):
    """The controls of the program's file dialog (a window of its own), or None while none shows."""
    try:
        count = p.app.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            child = p.app.getChildAtIndex(i)
        except Exception:
            continue
        if child is None or child.getRoleName() != "dialog":
            continue
        node = _read(child)
        if node is None or not node.showing:
            continue
        out = [node]

        def walk(acc, depth):
            if depth > 40:
                return
            for j in range(acc.childCount):
                c = acc.getChildAtIndex(j)
                n = _read(c) if c is not None else None
                if n is not None:
                    out.append(n)
                    walk(c, depth + 1)

        walk(child, 0)
        return out
    return None


def _dialog_window(p):
    """The X window of the program that is not its main window: the file dialog."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(p.proc.pid), "--name", ".*"],
                           capture_output=True, text=True).stdout.split()
    main = set(subprocess.run(["xdotool", "search", "--all", "--pid", str(p.proc.pid), "--name", "^bervasto$"],
                              capture_output=True, text=True).stdout.split())
    others = [w for w in found if w not in main]
    return others[-1] if others else None


def answer_file_dialog(p, title, path, proposed=None):
    """Waits for the file dialog titled `title` (any title when None), checks the proposed name
    when given, and chooses `path` by typing it into the name field."""
    nodes = p.wait_for(lambda: (lambda n: n if n and (title is None or n[0].name == title) else None)(_dialog_nodes(p)),
                       f"the file dialog {title!r}")
    if proposed is not None:
        texts = [n.text() for n in nodes if n.role == "text"]
        check(proposed in texts, f"the save dialog proposes {texts}, not {proposed!r}")
    window = p.wait_for(lambda: _dialog_window(p), "the file dialog's window")
    p.screenshot("file-dialog-" + ("save" if proposed else "open"))
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
    p.key("ctrl+a")
    p.type_text(path)
    # A completion list may take the first Return.
    for _ in range(3):
        p.key("Return")
        end = time.monotonic() + limit(2)
        while time.monotonic() < end and _dialog_nodes(p):
            time.sleep(0.1)
        if not _dialog_nodes(p):
            return
    p.fail(f"the file dialog to take {path!r}")


def read_backup(reader, file, password):
    run = subprocess.run([reader, file, password, "SELECT case_number FROM cases ORDER BY case_number"],
                         capture_output=True, text=True)
    return run.returncode, run.stdout.split()


def settings(p, make_program, reader):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell")
    p.click("الدعاوى", "push button")
    p.wait_control("إضافة دعوى", "push button")
    for number in NUMBERS:
        add_case(p, number)
    titles = [case_title(n) for n in NUMBERS]
    wait_cards(p, titles, "the two cases")

    open_settings(p)
    p.screenshot("01-settings")
    p.click("داكن", "push button", what='the theme part "داكن"')
    time.sleep(0.5)
    p.screenshot("02-settings-dark")
    p.click("النظام", "push button", what='the theme part "النظام"')
    version = scroll_to(p, "Bervasto")
    check(version.description == "الإصدار ١.٠.٠", f"the version row reads {version.description!r}")
    p.screenshot("03-settings-lower")

    # Export with a password, saved through the system's save dialog.
    folder = tempfile.mkdtemp(prefix="exports-", dir=os.environ["HOME"])
    target = os.path.join(folder, "office-backup.db")
    p.click_at(*scroll_to(p, "تصدير نسخة احتياطية").center)
    give_password(p, "04-export-password", confirm=True)
    proposed = "bervasto-backup-" + datetime.date.today().strftime("%Y-%m-%d") + ".db"
    answer_file_dialog(p, "حفظ النسخة الاحتياطية", target, proposed)
    p.wait_note("تم حفظ النسخة الاحتياطية", what="the note after the export")
    p.screenshot("05-exported")
    check(os.path.isfile(target), f"no backup at {target}")

    # Another client of the library, with the password alone, reads the rows.
    code, rows = read_backup(reader, target, PASSWORD)
    check(code == 0 and rows == NUMBERS, f"the backup read back gives {code} {rows}")
    code, rows = read_backup(reader, target, PASSWORD.strip())
    check(code != 0, f"the backup opens without the password's trailing space: {rows}")
    p.close()

    # A fresh profile imports the file and shows the cases.
    home = tempfile.mkdtemp(prefix="fresh-", dir=os.environ["HOME"])
    q = make_program({"HOME": home})
    q.start()
    q.wait_control("الدعاوى", "push button", what="the fresh profile's main shell")
    q.click("الدعاوى", "push button")
    q.wait_control("إضافة دعوى", "push button", what="the fresh profile's empty cases list")
    wait_cards(q, [], "no cases in the fresh profile")
    open_settings(q)
    q.click_at(*scroll_to(q, "استيراد نسخة").center)
    answer_file_dialog(q, None, target)
    give_password(q, "06-import-password")
    note = "تم استيراد " + arabic(str(len(NUMBERS))) + " عنصر"
    q.wait_note(note, what=f"the note {note!r}")
    q.screenshot("07-imported")
    q.click("رجوع", "push button")
    q.click("الدعاوى", "push button")
    wait_cards(q, titles, "the imported cases")
    q.screenshot("08-imported-cases")
    q.close()
    check(os.path.isfile(os.path.join(home, "Documents", "bervasto.db")), "the fresh profile has no database of its own")


def run(p, args):
    """The scenario as scenarios.py starts it."""
    reader = os.path.join(os.path.dirname(os.path.abspath(args.bundle)), "e2e", "backup_reader")
    settings(p, lambda env: Program(args.bundle, args.grab, args.shots, "settings-fresh", env), reader)
