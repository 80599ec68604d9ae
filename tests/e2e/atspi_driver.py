"""Drives the real program the way a user does: finds its controls through the accessibility bus
(AT-SPI: role, accessible name, state, place on the screen) and acts on them with real X input
(xdotool). Every wait polls for a condition and, when time runs out, says what it waited for,
saves a screenshot and the control tree, and ends the test. A note that shows for a few seconds is
not polled for: the bus's events tell each note as it appears (`wait_note`).

Every time limit is what an idle machine needs, times BERVASTO_TEST_TIME_FACTOR (scripts/test sets
it from the cores and the load): a loaded machine gets longer, never a different path."""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

import x11_close  # noqa: E402


def _time_factor():
    try:
        return max(1.0, float(os.environ.get("BERVASTO_TEST_TIME_FACTOR", "1")))
    except ValueError:
        return 1.0


TIME_FACTOR = _time_factor()
DEFAULT_TIMEOUT = 30.0  # seconds on an idle machine; every limit is scaled by `limit`
POLL = 0.1
STARTED = time.monotonic()


def limit(seconds):
    """A time limit for this machine: `seconds` on an idle one, times the time factor."""
    return seconds * TIME_FACTOR


# A call on the bus gives up after 0.8 s by default (15 s while an application starts): a busy
# program answers later than that, and a control that did not answer reads as absent.
pyatspi.setTimeout(int(limit(3) * 1000), int(limit(15) * 1000))


class Failure(Exception):
    pass


class Node:
    """One control as the accessibility bus showed it at one moment."""

    def __init__(self, acc, role, name, description, showing, focused, rect):
        self.acc = acc
        self.role = role
        self.name = name
        self.description = description
        self.showing = showing
        self.focused = focused
        self.rect = rect  # (x, y, width, height) on the screen, or None

    @property
    def center(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2

    def text(self):
        try:
            return self.acc.queryText().getText(0, -1)
        except Exception:
            return None

    def __repr__(self):
        return f"[{self.role}] {self.name!r} desc={self.description!r} showing={self.showing} rect={self.rect}"


def _read(acc):
    try:
        state = acc.getState()
        showing = state.contains(pyatspi.STATE_SHOWING)
        focused = state.contains(pyatspi.STATE_FOCUSED)
        rect = None
        if showing:
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            rect = (e.x, e.y, e.width, e.height)
        return Node(acc, acc.getRoleName(), acc.name or "", acc.description or "", showing, focused, rect)
    except Exception:
        # The control went away while it was being read.
        return None


class Program:
    """The program under test: started, driven, closed and watched for QML errors."""

    def __init__(self, bundle, grab, shots, prefix, env=None, launcher=()):
        """`env` is added to this process's environment; X input, screenshots and the window's
        close go to its DISPLAY. `launcher` goes before the program's command (as "ip netns exec
        NAME" does)."""
        self.bundle = bundle
        self.grab = grab
        self.shots = shots
        self.prefix = prefix
        self.env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(env or {}))
        self.launcher = list(launcher)
        self.proc = None
        self.app = None
        self.runs = 0
        self.last_input = time.monotonic()
        self.notes = NoteWatch(lambda: self.proc.pid if self.proc is not None else None)
        self.notes_at_input = 0

    # --- the process ---------------------------------------------------------------------------

    def start(self):
        self.launch()
        self.attach()

    def launch(self):
        """Starts the process without waiting for it (`attach` waits), so that several programs
        can start at once."""
        self.runs += 1
        self.stderr_path = os.path.join(self.env["HOME"], f"{self.prefix}-run{self.runs}.stderr")
        self.stderr = open(self.stderr_path, "w")
        self.proc = subprocess.Popen([*self.launcher, os.path.join(self.bundle, "bervasto")], env=self.env,
                                     stderr=self.stderr)
        self.app = None

    def attach(self):
        """Waits until the launched program's window is on the accessibility bus and shows on the
        screen."""
        self.app = self.wait_for(self._find_app, "the program on the accessibility bus")
        self.wait_for(lambda: self._frame() is not None, "the program's window")
        self.window_rect()

    def _find_app(self):
        if self.proc.poll() is not None:
            raise Failure(f"the program ended early with {self.proc.returncode}: {self._stderr_tail()}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.proc.pid:
                    return app
            except Exception:
                pass
        return None

    def _frame(self):
        try:
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                if child is not None and child.getRoleName() == "frame":
                    return child
        except Exception:
            pass
        return None

    def window_rect(self):
        """The window's place on the screen, once it shows there."""
        def shown():
            frame = self._frame()
            node = _read(frame) if frame is not None else None
            return node.rect if node is not None and node.rect is not None and node.rect[2] > 0 else None

        return self.wait_for(shown, "the program's window on the screen")

    def close(self, timeout=DEFAULT_TIMEOUT):
        """Closes the window as a window manager's close button does, and waits for the end."""
        windows = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.proc.pid), "--name", "^bervasto$"],
                                 capture_output=True, text=True, env=self.env).stdout.split()
        if not windows:
            raise Failure("no X window of the program to close")
        for window in windows:
            send_delete_window(int(window), self.env.get("DISPLAY"))
        try:
            code = self.proc.wait(limit(timeout))
        except subprocess.TimeoutExpired:
            self.fail(f"the program to end within {limit(timeout):.0f} s after its window was closed")
        self.stderr.close()
        if code != 0:
            raise Failure(f"the program ended with {code} after its window was closed: {self._stderr_tail()}")
        self.check_stderr()
        self.proc = None

    def kill(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def check_stderr(self):
        # QML that fails to bind or load says so on standard error.
        with open(self.stderr_path) as f:
            errors = [line.strip() for line in f if "qrc:/" in line]
        if errors:
            raise Failure("QML errors: " + " | ".join(errors[:5]))

    def _stderr_tail(self):
        try:
            self.stderr.flush()
            with open(self.stderr_path) as f:
                return " ".join(f.read().split()[-40:])
        except Exception:
            return ""

    # --- reading the screen --------------------------------------------------------------------

    def dialogs(self):
        """The program's top-level windows beside its main one (the widget dialogs of its plug-ins,
        such as the print preview), as nodes."""
        found = []
        try:
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                if child is not None and child.getRoleName() != "frame":
                    node = _read(child)
                    if node is not None:
                        found.append(node)
        except Exception:
            pass
        return found

    def dialog_window_controls(self):
        """The controls of the program's dialog in a window of its own (the system's file dialog),
        the dialog itself first; None while none shows."""
        for top in self.dialogs():
            if top.role != "dialog" or not top.showing:
                continue
            return [top] + self.controls(root=top.acc)
        return None

    def answer_file_dialog(self, path, title=None, proposed=None, shot=None):
        """Waits for the system's file dialog (titled `title`, any when None), checks the name it
        proposes when given, and chooses `path` by typing it into the name field."""
        what = f"the file dialog {title!r}" if title else "the file dialog"
        nodes = self.wait_for(lambda: (lambda n: n if n and (title is None or n[0].name == title) else None)(
            self.dialog_window_controls()), what)
        if proposed is not None:
            texts = [n.text() for n in nodes if n.role == "text"]
            if proposed not in texts:
                raise Failure(f"the save dialog proposes {texts}, not {proposed!r}")
        window = self.wait_for(self._dialog_x_window, f"the X window of {what}")
        if shot:
            self.screenshot(shot)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, env=self.env)
        self.key("ctrl+a")
        self.type_text(path)
        # A completion list may take the first Return.
        for _ in range(3):
            self.key("Return")
            end = time.monotonic() + limit(2)
            while time.monotonic() < end and self.dialog_window_controls():
                time.sleep(POLL)
            if not self.dialog_window_controls():
                return
        self.fail(f"{what} to take {path!r}")

    def _dialog_x_window(self):
        """The X window of the program that is not its main window."""
        def search(*options, name):
            return subprocess.run(["xdotool", "search", "--all", *options, "--pid", str(self.proc.pid), "--name", name],
                                  capture_output=True, text=True, env=self.env).stdout.split()

        main = set(search(name="^bervasto$"))
        others = [w for w in search("--onlyvisible", name=".*") if w not in main]
        return others[-1] if others else None

    def controls(self, hidden=False, root=None):
        """Every control of the window (or of the top-level `root`) that is on the screen, in tree
        order; with `hidden`, also those the tree holds but does not show (what assistive
        technology can still reach)."""
        out = []

        def walk(acc, depth):
            if depth > 60:
                return
            try:
                count = acc.childCount
            except Exception:
                return
            for i in range(count):
                try:
                    child = acc.getChildAtIndex(i)
                except Exception:
                    continue
                if child is None:
                    continue
                node = _read(child)
                if node is None or not (node.showing or hidden):
                    continue
                out.append(node)
                walk(child, depth + 1)

        frame = self._frame() if root is None else root
        if frame is not None:
            walk(frame, 0)
        return out

    def press_actions(self, nodes):
        """Runs the press-like actions of `nodes` through the accessibility bus, as a screen
        reader would. Gives how many the program accepted."""
        accepted = 0
        for node in nodes:
            try:
                action = node.acc.queryAction()
            except Exception:
                continue
            for i in range(action.nActions):
                if action.getName(i) in ("press", "click", "activate", "toggle", "Press", "Toggle"):
                    try:
                        if action.doAction(i):
                            accepted += 1
                    except Exception:
                        pass
        return accepted

    def find_all(self, name=None, role=None, contains=None):
        # Names are compared as read: without the invisible marks that fix a file name's direction.
        return [n for n in self.controls()
                if (name is None or plain(n.name) == name) and (role is None or n.role in _roles(role))
                and (contains is None or contains in plain(n.name) or contains in plain(n.description))]

    def find(self, name=None, role=None, contains=None):
        """The first such control on the screen now, or None: for checking that something is
        absent. A control a step needs is waited for (`wait_control`, `wait_all`, `reveal`), so
        that its absence fails naming it."""
        found = self.find_all(name, role, contains)
        return found[0] if found else None

    def wait_all(self, name=None, role=None, contains=None, what=None, timeout=DEFAULT_TIMEOUT):
        """Every such control on the screen, once there is at least one."""
        label = what or _describe(name, role, contains)
        return self.wait_for(lambda: self.find_all(name, role, contains), label, timeout)

    def wait_for(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """The first true value of `condition`, polled; `timeout` is for an idle machine (`limit`)."""
        timeout = limit(timeout)
        end = time.monotonic() + timeout
        while True:
            if self.proc is not None and self.proc.poll() is not None:
                raise Failure(f"the program ended ({self.proc.returncode}) while waiting for {what}: "
                              f"{self._stderr_tail()}")
            self.notes.take()
            result = condition()
            if result:
                return result
            if time.monotonic() > end:
                self.fail(f"{what} (waited {timeout:.0f} s)")
            time.sleep(POLL)

    def wait_note(self, text, what=None, timeout=DEFAULT_TIMEOUT):
        """Waits for the note `text` to have appeared since the last input (a click or key that
        made it), however briefly it showed."""
        since = self.notes_at_input
        label = what or f"the note {text!r}"
        try:
            return self.wait_for(lambda: self.notes.seen(text, since), label, timeout)
        except Failure as e:
            raise Failure(f"{e}\nnotes since the last input: {self.notes.texts(since)}") from None

    def wait_control(self, name=None, role=None, contains=None, what=None, timeout=DEFAULT_TIMEOUT):
        """Waits until the control is on the screen and has stopped moving (no transition runs)."""
        label = what or _describe(name, role, contains)
        previous = [None]

        def still():
            node = self.find(name, role, contains)
            if node is None:
                previous[0] = None
                return None
            if previous[0] is not None and previous[0] == node.rect:
                return node
            previous[0] = node.rect
            return None

        return self.wait_for(still, label, timeout)

    def wait_gone(self, name=None, role=None, contains=None, what=None, timeout=DEFAULT_TIMEOUT):
        label = what or _describe(name, role, contains) + " to go away"
        self.wait_for(lambda: self.find(name, role, contains) is None, label, timeout)

    def fail(self, waited_for):
        shot = self.screenshot("failure")
        tree = "\n".join("  " + repr(n) for n in self.controls()) if self.app is not None else ""
        raise Failure(f"timed out waiting for {waited_for}; screen at {shot}; controls on the screen:\n{tree}")

    # --- acting --------------------------------------------------------------------------------

    def _xdotool(self, *args):
        # Notes that showed before this input are not what it makes.
        self.notes.take()
        self.notes_at_input = self.notes.count()
        subprocess.run(["xdotool", *args], check=True, env=self.env)
        self.last_input = time.monotonic()

    def _point(self, x, y):
        # "mousemove --sync" waits for a move, so it is left out where the pointer already is.
        here = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                              env=self.env).stdout
        if f"X={x}\n" in here and f"Y={y}\n" in here:
            return []
        return ["mousemove", "--sync", str(x), str(y)]

    def click_at(self, x, y):
        self._xdotool(*self._point(x, y), "click", "1")

    def click(self, name=None, role=None, contains=None, what=None, timeout=DEFAULT_TIMEOUT):
        node = self.wait_control(name, role, contains, what, timeout)
        self.click_at(*node.center)
        return node

    def wheel(self, x, y, down=True, times=1):
        self._xdotool(*self._point(x, y), "click", "--repeat", str(times), "--delay", "60", "5" if down else "4")

    def key(self, *keys):
        self._xdotool("key", "--delay", "40", *keys)

    def type_text(self, text):
        self._xdotool("type", "--delay", "40", text)

    def focus(self, name=None, role="text"):
        """Clicks the field until it has the keyboard focus."""
        self.scroll_into_view(name, role)
        clicked = [0.0]

        def focused():
            n = self.find(name, role)
            if n is not None and n.focused:
                return True
            # A click that landed while the page still moved is given again (a field takes two
            # clicks as one).
            if n is not None and time.monotonic() - clicked[0] > limit(2):
                self.click_at(*n.center)
                clicked[0] = time.monotonic()
            return False

        self.wait_for(focused, f"the field {_describe(name, role, None)} to take the focus")

    def fill(self, name, text, replace=False):
        """Puts `text` into the text field named `name` through the keyboard and checks it arrived."""
        self.focus(name)
        if replace:
            self.key("ctrl+a", "BackSpace")
        if text:
            self.type_text(text)
        self.wait_for(lambda: (lambda n: n is not None and n.text() == text)(self.find(name, role="text")),
                      f"the field {name!r} to hold {text!r}")

    def choose(self, combo, option):
        """Opens the drop-down `combo` and picks `option`, scrolling its menu when needed."""
        node = self.scroll_into_view(combo, role="combo box", upper=True)
        self.click_at(*node.center)
        area = self.wait_control(role="dialog", what=f"the menu of {combo!r}").rect
        down, seen = True, None
        for _ in range(40):
            options = self.settled(lambda: tuple((n.name, n.rect) for n in self.find_all(role="list item")),
                                   f"the options of {combo!r} to stop moving")
            target = next((rect for name, rect in options if name == option), None)
            if target is not None and _inside(target, area):
                break
            names = [name for name, _ in options]
            if target is not None:
                down = target[1] > area[1]
            elif names == seen:
                down = not down  # an end of the menu: the option is the other way
            seen = names
            self.wheel(area[0] + area[2] // 2, area[1] + area[3] // 2, down=down)
        else:
            self.fail(f"the option {option!r} of {combo!r} to scroll into its menu")
        x, y, w, h = target
        self.click_at(x + w // 2, y + h // 2)
        self.wait_for(lambda: (lambda n: n is not None and n.description == option)(self.find(combo, "combo box")),
                      f"{combo!r} to show {option!r}")

    def pick_today(self, button, shown):
        """Opens the date picker of the sheet's `button` and takes the day it starts on (today);
        waits for the button to read `shown` followed by the day."""
        self.click(button, "push button")
        self.click("حسنًا", "push button", what=f"the accept button of the date picker of {button!r}")
        self.wait_control(contains=shown, role="push button", what=f"the chosen day on {button!r}")

    def settled(self, read, what, timeout=DEFAULT_TIMEOUT):
        """The value of `read` once two readings in a row agree."""
        previous = [object()]

        def same():
            value = read()
            if value == previous[0]:
                return (value,)
            previous[0] = value
            return None

        return self.wait_for(same, what, timeout)[0]

    def reveal(self, name=None, role=None, contains=None, what=None, timeout=2 * DEFAULT_TIMEOUT):
        """Waits until the control is on the screen, turning the page under the pointer down (and up
        again at its end) while it is not: a part further down a page is not on the screen until
        the page is scrolled to it. Fails naming the control when it does not show within the time."""
        label = what or _describe(name, role, contains)
        wx, wy, ww, wh = self.window_rect()
        # A control that is on its way (a sheet sliding in, a list filling) is given a moment
        # before the page is turned under it.
        end = time.monotonic() + limit(3)
        while time.monotonic() < end:
            node = self.find(name, role, contains)
            if node is not None:
                return node
            time.sleep(POLL)
        end = time.monotonic() + limit(timeout)
        down = True

        def page():
            return tuple((n.role, n.name, n.rect) for n in self.controls())

        while True:
            node = self.find(name, role, contains)
            if node is not None:
                return node
            if time.monotonic() > end:
                self.fail(f"{label} (the page was turned to both ends; waited {limit(timeout):.0f} s)")
            before = self.settled(page, f"the page to stand still while looking for {label}")
            if self.find(name, role, contains) is not None:
                continue
            self.wheel(wx + ww // 2, wy + wh // 2, down=down, times=3)
            if self.settled(page, f"the page to stand still while looking for {label}") == before:
                down = not down  # an end of the page: the other way

    def scroll_into_view(self, name, role=None, upper=False, what=None):
        """Scrolls the page under the pointer until the control sits inside the window, below the
        app bar (in the window's upper half with `upper`: room for a menu that opens below it, as
        far as the page scrolls). A control not yet on the screen is looked for first (`reveal`)."""
        label = what or _describe(name, role, None)
        wx, wy, ww, wh = self.window_rect()
        top, bottom = wy + 64, wy + (wh * 55 // 100 if upper else wh - 24)
        last = None
        for _ in range(30):
            self.reveal(name, role, what=label)
            node = self.wait_control(name, role, what=label)
            x, y, w, h = node.rect
            if top <= y and y + h <= bottom:
                return node
            if node.rect == last:
                # The page scrolls no further.
                if top <= y and y + h <= wy + wh:
                    return node
                break
            last = node.rect
            self.wheel(x + w // 2, wy + wh // 2, down=y + h > bottom)
        self.fail(f"{label} to scroll into view")

    def settled_screenshot(self, name, timeout=DEFAULT_TIMEOUT):
        """A screenshot once the screen has stopped changing: two grabs in a row that agree (a
        window that is still drawing, such as a print preview rendering its pages)."""
        folder = os.path.join(os.environ["HOME"], "settle")
        os.makedirs(folder, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        paths = [os.path.join(folder, f"{self.prefix}-{i}.png") for i in range(2)]
        turn = [0]

        def same():
            path = paths[turn[0] % 2]
            turn[0] += 1
            if subprocess.run([self.grab, path], env=env).returncode != 0 or turn[0] < 2:
                return False
            return subprocess.run([self.grab, "--compare", *paths], env=env, capture_output=True).returncode == 0

        self.wait_for(same, f"the screen to stop changing before the screenshot {name!r}", timeout)
        return self.screenshot(name)

    def screenshot(self, name):
        print(f"{time.monotonic() - STARTED:6.1f} s  screen {name}", flush=True)
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, f"{self.prefix}-{name}.png")
        env = {k: v for k, v in self.env.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        if subprocess.run([self.grab, path], env=env).returncode != 0:
            print(f"no screenshot {path}", file=sys.stderr)
        return path


class NoteWatch:
    """Every note (a control of the role "notification") the program showed, in order, as the
    accessibility bus told it: a note is up for a few seconds, and a walk of the whole tree on a
    loaded machine can take longer than that. A note's name is its text, emptied and set as it
    comes (and kept once it goes), so each note is one change of a name to its text. The events wait in the
    bus's queue until `take` reads them."""

    def __init__(self, pid):
        """`pid` gives the process whose notes count (another program may share the bus)."""
        self._pid = pid
        self._names = []  # [source, text, is a note of the program (None: not asked yet)]
        self._shown = []  # the same, for each control that came to show, with its name then
        self._context = GLib.MainContext.default()
        pyatspi.Registry.registerEventListener(self._event, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(self._showing, "object:state-changed:showing")

    def _event(self, event):
        # Qt sends the control, not its new name, with the event: the name is read as the event is
        # taken, and `take` runs at every poll, well within a note's seconds.
        try:
            text = event.source.name
        except Exception:
            return
        if text:
            self._names.append([event.source, plain(text), None])

    def _showing(self, event):
        # A screen reader speaks a notification as it comes to show, with the name it has then.
        if event.detail1:
            try:
                self._shown.append([event.source, plain(event.source.name or ""), None])
            except Exception:
                pass

    def _is_note(self, entry):
        if entry[2] is None:
            try:
                entry[2] = entry[0].getRoleName() == "notification" and entry[0].get_process_id() == self._pid()
            except Exception:
                entry[2] = False
        return entry[2]

    def take(self):
        """Reads the events that have come in, and asks at once which were notes: a page that
        goes takes its notes with it."""
        known, shown = len(self._names), len(self._shown)
        while self._context.pending():
            self._context.iteration(False)
        for entry in self._names[known:] + self._shown[shown:]:
            self._is_note(entry)

    def count(self):
        return len(self._names)

    def seen(self, text, since=0):
        return any(entry[1] == text and self._is_note(entry) for entry in self._names[since:])

    def texts(self, since=0):
        return [entry[1] for entry in self._names[since:] if self._is_note(entry)]

    def shown_empty(self):
        """The notes that came to show without a text (a reader says "notification" and nothing),
        each as the names of the controls it lies in."""
        found = []
        for source, text, _ in (entry for entry in self._shown if not entry[1] and self._is_note(entry)):
            chain, node = [], source
            try:
                while node is not None and len(chain) < 8:
                    node = node.parent
                    if node is not None and node.name:
                        chain.append(plain(node.name))
            except Exception:
                chain.append("(gone)")
            found.append(" < ".join(chain) or "(no named parent)")
        return found


_DIRECTION_MARKS = dict.fromkeys(map(ord, "\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"))


def plain(text):
    """The text without its direction marks and isolates."""
    return text.translate(_DIRECTION_MARKS)


def _roles(role):
    roles = (role,) if isinstance(role, str) else tuple(role)
    # A heading is a label read as a title: a text looked for by its words is found in either role;
    # where the role matters the scenario asks for "heading".
    return roles + ("heading",) if "label" in roles else roles


def _describe(name, role, contains):
    parts = []
    if role:
        parts.append("/".join(_roles(role)))
    if name is not None:
        parts.append(repr(name))
    if contains is not None:
        parts.append(f"containing {contains!r}")
    return "the control " + " ".join(parts) + " on the screen"


def _parent_rect(node):
    try:
        parent = _read(node.acc.parent)
        return parent.rect if parent is not None else None
    except Exception:
        return None


def _inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def send_delete_window(window, display_name=None):
    """WM_DELETE_WINDOW to `window`, as x11_close does; fails when the display cannot be opened."""
    if not x11_close.send_delete_window(window, display_name):
        raise Failure("cannot open the X display")
