"""The program as a screen reader meets it.
  a11y  every showing control of the lock screen, the home screen, the cases list, a case with an
        expense and its fee, a client, the settings and the devices screen has a name and reads
        as what it is (no pressable panel, no unnamed button or field; a screen's title a
        heading); the PIN field carries its
        label and prompt; a wrong PIN and the notes are notifications; the amounts are read with
        their captions; the window carries the logo as its icon.
  orca  the same walk with Orca running in the session (speech-dispatcher on a null audio device,
        its log read back): on the lock screen it speaks the PIN field's label and prompt and
        the wrong-PIN message; the program outlives going back from every screen while Orca
        reads it. What it speaks on each screen is kept as
        orca-speech.txt in the shot folder. A machine where Orca cannot start skips (77)."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import pyatspi

from atspi_driver import Failure, limit, plain
from scenarios import UNDER_REVIEW, arabic, case_title, check

PIN_LABEL, PIN_PROMPT, WRONG_PIN = "الرقم السري", "أدخل الرقم السري للمتابعة", "رقم سري خاطئ"
CLIENT, NUMBER, EXPENSE, FEE = "Huda Saleh", "907", "250", "1000"

# Roles a user acts on: each must have a name.
ACTED_ON = {"push button", "toggle button", "check box", "radio button", "combo box", "text", "password text",
            "entry", "list item", "menu item", "page tab", "spin button", "slider", "link"}
# Roles that say nothing of what a control does: none of them may offer a press.
VAGUE = {"panel", "filler", "unknown", "layered pane", "redundant object"}


class Skip(Exception):
    pass


def money(amount):
    return arabic(amount) + " ج.م"


def checked(node):
    try:
        return node.acc.getState().contains(pyatspi.STATE_CHECKED)
    except Exception:
        return False


def presses(node):
    try:
        action = node.acc.queryAction()
        return any(action.getName(i).lower() in ("press", "click", "activate") for i in range(action.nActions))
    except Exception:
        return False


def audit(p, screen, expected=()):
    """Every showing control that is acted on has a name, nothing vague offers a press, and the
    controls `expected` ((name, role) pairs) are there as such."""
    p.settled(lambda: tuple((n.role, n.name, n.rect) for n in p.controls()), f"the {screen} screen to stand still")
    nodes = p.controls()
    unnamed = [n for n in nodes if n.role in ACTED_ON and not plain(n.name).strip()]
    vague = [n for n in nodes if n.role in VAGUE and presses(n)]
    missing = [f"{role} {name!r}" for name, role in expected if p.find(name, role) is None]
    problems = [f"without a name: {n!r}" for n in unnamed] + [f"a {n.role} with a press action: {n!r}" for n in vague]
    problems += [f"no {m}" for m in missing]
    check(not problems, f"on the {screen} screen: " + "; ".join(problems))
    print(f"{screen}: {len(nodes)} controls, all named and in their roles", flush=True)


def list_place(node):
    """The list a row lies in, by its name, the row's index in it and how many rows it holds, as a
    screen reader reads its position: from the row's index among its parent's children."""
    try:
        parent = node.acc.parent
        if parent is None or parent.getRoleName() != "list":
            return (parent.getRoleName() if parent is not None else None, None, None)
        return (plain(parent.name or ""), node.acc.getIndexInParent(), parent.childCount)
    except Exception as e:
        return ("unreadable", str(e), None)


def window_icon(p):
    """The _NET_WM_ICON of the program's window: its sizes, as xprop lists them."""
    windows = subprocess.run(["xdotool", "search", "--all", "--pid", str(p.proc.pid), "--name", "^bervasto$"],
                             capture_output=True, text=True, env=p.env).stdout.split()
    check(windows, "no X window of the program")
    out = subprocess.run(["xprop", "-id", windows[0], "_NET_WM_ICON", "WM_CLASS"], capture_output=True, text=True,
                         env=p.env).stdout
    sizes = re.findall(r"Icon \((\d+) x (\d+)\)", out)
    check(sizes, f"the window has no icon: {out[:300]!r}")
    check('"bervasto"' in out.split("WM_CLASS", 1)[-1], f"the window's class is not bervasto: {out[-200:]!r}")
    return sizes


class Orca:
    """Orca in the test's session, speaking through a private speech-dispatcher whose audio goes
    to ALSA's null device and whose log is what was spoken."""

    def __init__(self, p):
        self.p = p
        for program in ("orca", "speech-dispatcher"):
            if shutil.which(program) is None:
                raise Skip(f"{program} is not installed")
        if not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng"):
            raise Skip("speech-dispatcher's espeak-ng module is not installed")
        self.home = tempfile.mkdtemp(prefix="orca-")
        self.log_dir = os.path.join(self.home, "speech-log")
        runtime = os.path.join(self.home, "run")
        config = os.path.join(self.home, ".config", "speech-dispatcher")
        for folder in (self.log_dir, runtime, config):
            os.makedirs(folder, mode=0o700)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(f'LogLevel 5\nLogDir "{self.log_dir}"\nDefaultModule espeak-ng\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'AudioOutputMethod "alsa"\nAudioALSADevice "null"\nDefaultLanguage "ar"\n')
        # Orca says an item's place in its list only when asked to ("Speak position in list").
        prefs = os.path.join(self.home, ".local", "share", "orca")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": {"enablePositionSpeaking": True},
                       "profiles": {"default": {"profile": ["Default", "default"], "enablePositionSpeaking": True}},
                       "pronunciations": {}, "keybindings": {}}, f)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"), XDG_RUNTIME_DIR=runtime,
                        GSETTINGS_BACKEND="memory")
        self.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.proc = subprocess.Popen(["orca", "--replace", "--debug-file", os.path.join(self.home, "orca-debug.txt")],
                                     env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        self.read_from = 0
        # Orca greets once it runs and speech works; without that the machine cannot run it.
        end = time.monotonic() + limit(60)
        while not self.spoken_since(0):
            if self.proc.poll() is not None:
                raise Skip(f"orca ended at start ({self.proc.returncode})")
            if time.monotonic() > end:
                self.stop()
                raise Skip(f"orca said nothing through speech-dispatcher within {limit(60):g} s of starting")
            time.sleep(0.2)

    def spoken_since(self, start):
        """The messages speech-dispatcher queued for speaking, in order, from message `start` on."""
        path = os.path.join(self.log_dir, "speech-dispatcher.log")
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        # Orca sends SSML: the words without their marks.
        return [re.sub(r"<[^>]*>", "", m) for m in re.findall(r"Queueing message \|(.*?)\| with priority", text, re.S)][start:]

    def mark(self):
        self.read_from = len(self.spoken_since(0))

    def wait_spoken(self, text, what, timeout=30):
        end = time.monotonic() + limit(timeout)
        while True:
            said = self.spoken_since(self.read_from)
            if any(text in plain(s) for s in said):
                return said
            if time.monotonic() > end:
                raise Failure(f"Orca did not speak {what} ({text!r}) within {limit(timeout):g} s; it said {said!r}")
            time.sleep(0.2)

    def record(self, transcript, screen):
        """Appends what was spoken since the last mark, under the screen's name."""
        said = self.spoken_since(self.read_from)
        with open(transcript, "a", encoding="utf-8") as f:
            f.write(f"== {screen}\n" + "".join(f"  {plain(s).strip()}\n" for s in said if s.strip()))
        self.mark()
        return said

    def stop(self):
        self.ended()
        shutil.rmtree(self.home, ignore_errors=True)

    def ended(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        # speech-dispatcher leaves by itself once its last client has gone.


def run(p, args, with_orca=False):
    orca = Orca(p) if with_orca else None
    transcript = os.path.join(args.shots, "orca-speech.txt")
    if orca:
        if os.path.exists(transcript):
            os.remove(transcript)
        orca.mark()

    def heard(screen, *texts):
        """With Orca: waits for each text to be spoken, then keeps what was said."""
        if orca:
            for text in texts:
                orca.wait_spoken(text, f"on the {screen} screen")
            said = orca.record(transcript, screen)
            # A note read with no words: a control announced as it went, or a note without text.
            empty = [s for s in said if plain(s).strip().rstrip(".") == "notification"]
            check(not empty, f"on the {screen} screen Orca announced an empty notification: {said!r}")

    try:
        walk(p, args, orca, heard)
    finally:
        if orca:
            orca.stop()
            print(f"what Orca said: {transcript}")


def walk(p, args, orca, heard):
    p.start()
    # The lock screen: the field with its label and prompt; a wrong PIN is a notification.
    field = p.wait_control(PIN_LABEL, "password text", what="the PIN field named by its label")
    check(plain(field.description) == PIN_PROMPT, f"the PIN field's description is {field.description!r}")
    audit(p, "lock", [("فتح", "push button")])
    heard("lock", PIN_LABEL, PIN_PROMPT)
    p.screenshot("01-lock")
    p.focus(PIN_LABEL, role="password text")
    p.type_text("1379")
    p.key("Return")
    p.wait_control(WRONG_PIN, "notification", what="the wrong PIN as a notification")
    heard("lock after a wrong PIN", WRONG_PIN)
    p.focus(PIN_LABEL, role="password text")
    p.key("ctrl+a", "BackSpace")
    p.type_text(args.pin)
    p.key("Return")
    p.wait_gone(role="password text", what="the lock screen to go after the right PIN")

    # Home: the search launcher, the quick actions and the figures are buttons, the sections
    # headings.
    p.wait_control("مساء الخير", "label", what="the home screen")
    sizes = window_icon(p)
    print(f"the window's icon sizes: {sizes}")
    audit(p, "home", [("ابحث في القضايا والموكلين", "push button"), ("دعوى جديدة", "push button"),
                      ("موكل جديد", "push button"), ("اليوم", "heading"), ("إجراءات سريعة", "heading")])
    heard("home")
    p.notes.take()
    empty = p.notes.shown_empty()
    check(not empty, f"notes showed without a text, which a reader announces as an empty notification: {empty}")
    p.screenshot("02-home")

    # A client, then a case of that client, through the forms.
    p.click("القائمة", "push button")
    p.click("الموكلون", what="the menu's clients link")
    p.click("إضافة موكل", "push button")
    p.wait_control("موكل جديد", "label", what="the new client form")
    audit(p, "new client", [("موكل جديد", "heading"), ("الاسم", "text"), ("حفظ", "push button")])
    heard("new client form", "موكل جديد")
    p.fill("الاسم", CLIENT)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة"')
    heard("clients after saving", "تمت الإضافة")
    p.wait_control(CLIENT, "list item", what="the client's card as a list item")

    p.click("رجوع", "push button")
    p.click("الدعاوى", "push button")
    p.click("إضافة دعوى", "push button")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", NUMBER)
    p.choose("الموكل", CLIENT)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after the case')
    title = case_title(NUMBER)
    card = p.wait_control(title, "list item", what="the case's card as a list item")
    check(plain(card.description).startswith(UNDER_REVIEW + " • "), f"the case card reads {card.description!r}")
    place = list_place(card)
    check(place == ("الدعاوى", 0, 1), f"the case card's place in its list is {place!r}, not the first of one in the cases list")
    if orca:
        # From the search field, Tab reaches the card; Orca reads it with its place.
        p.focus("ابحث في الدعاوى")
        for _ in range(6):
            p.key("Tab")
            try:
                p.wait_for(lambda: (lambda n: n is not None and n.focused)(p.find(title, "list item")),
                           "the case card to take the focus", 3)
                break
            except Failure:
                continue
        heard("a case card with the keyboard focus", "1 of 1")
    audit(p, "cases", [("الدعاوى", "heading"), ("ابحث في الدعاوى", "text"), ("تصفية", "push button"),
                       ("إضافة دعوى", "push button")])
    heard("cases")
    p.screenshot("03-cases")

    # The case: its star is a toggle with its state, an expense row reads its amount, the fee
    # figures their captions.
    p.click(title, "list item")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")
    star = p.wait_control("مميزة", ("toggle button", "push button"), what="the star button")
    check(not checked(star), f"the star of a case not starred reads as on: {star!r}")
    p.click_at(*star.center)
    p.wait_for(lambda: (lambda n: n is not None and checked(n))(p.find("مميزة", ("toggle button", "push button"))),
               "the star button to read as on once the case is starred")
    p.scroll_into_view("إضافة مصروف", "push button")
    p.click("إضافة مصروف", "push button")
    p.wait_control("مصروف جديد", "label", what="the new expense sheet")
    p.fill("المبلغ", EXPENSE)
    p.click("حفظ", "push button", what="the expense sheet's save button")
    p.wait_gone("مصروف جديد", "label", what="the expense sheet to close")
    row = p.reveal("أخرى", "list item", what="the expense's row")
    check(plain(row.description).endswith(money(EXPENSE)), f"the expense's row reads {row.description!r}")
    p.scroll_into_view("تعديل الأتعاب", "push button")
    p.click("تعديل الأتعاب", "push button")
    p.wait_control(role="dialog", what="the agreed fee dialog")
    p.fill("المبلغ (ج.م)", FEE)
    p.key("Return")
    p.wait_gone(role="dialog", what="the fee dialog to close")
    p.reveal("الأتعاب المتفق عليها " + money(FEE), "label", what="the agreed fee with its caption")
    p.reveal("المتبقي " + money(FEE), "label", what="the remaining amount with its caption")
    audit(p, "case detail", [("تفاصيل الدعوى", "heading"), ("الإجمالي " + money(EXPENSE), "label"),
                             ("المحصّل " + money("0"), "label")])
    heard("case detail")
    p.screenshot("04-case-detail")

    # The client's screen.
    p.click("رجوع", "push button")
    p.click("القائمة", "push button")
    p.click("الموكلون", what="the menu's clients link")
    p.click(CLIENT, "list item", what="the client's card")
    p.wait_control("تفاصيل الموكل", "label", what="the client detail screen")
    audit(p, "client detail", [("تفاصيل الموكل", "heading"), (title, "list item")])
    heard("client detail", "تفاصيل الموكل")
    p.screenshot("05-client-detail")

    # Settings, then the devices screen.
    p.click("رجوع", "push button")
    p.wait_control("إضافة موكل", "push button", what="the clients list again")
    p.click("رجوع", "push button")
    p.wait_control("القائمة", "label", what="the menu tab")
    p.click("الإعدادات", what="the menu's settings link")
    p.wait_control("الإعدادات", "label", what="the settings screen")
    audit(p, "settings", [("الإعدادات", "heading")])
    heard("settings", "الإعدادات")
    p.screenshot("06-settings")
    p.scroll_into_view("الأجهزة")
    p.click("الأجهزة", what="the settings' devices row")
    p.wait_control("تشغيل المزامنة", "push button", what="the devices screen")
    audit(p, "devices", [("تشغيل المزامنة", "push button")])
    heard("devices", "الأجهزة")
    p.screenshot("07-devices")
    p.close()
