"""Prints "X Y", the middle of a control of a running program on the screen, as the accessibility
bus shows it, once the control is there:
    control_center.py PID ROLE NAME [SECONDS]   (SECONDS on an idle machine, 10 by default)
Ends with 1, saying what it saw, when the control does not show in time."""

import os
import sys
import time

import pyatspi


def controls(acc, depth=0):
    if depth > 40:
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
        if child is not None:
            yield child
            yield from controls(child, depth + 1)


def find(pid, role, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for acc in controls(app):
            try:
                if acc.getRoleName() == role and acc.name == name and acc.getState().contains(pyatspi.STATE_SHOWING):
                    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if e.width > 0 and e.height > 0:
                        return e.x + e.width // 2, e.y + e.height // 2
            except Exception:
                continue
    return None


def main():
    pid, role, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    factor = max(1.0, float(os.environ.get("BERVASTO_TEST_TIME_FACTOR", "1") or 1))
    end = time.monotonic() + float(sys.argv[4] if len(sys.argv) > 4 else 10) * factor
    while time.monotonic() < end:
        found = find(pid, role, name)
        if found:
            print(*found)
            return 0
        time.sleep(0.1)
    print(f"no {role} {name!r} of process {pid} on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
