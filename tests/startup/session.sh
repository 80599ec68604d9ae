# Shell functions of the tests that run the whole program in a private D-Bus session
# (tests/platform/with_keyring.sh) on a virtual display. Sourced, never run.

fail() { echo "FAILED: $*"; exit 1; }

# scaled N: N tries of a wait on an idle machine, times BERVASTO_TEST_TIME_FACTOR (scripts/test sets
# it from the cores and the load), so that a loaded machine waits longer.
scaled() {
    awk -v n="$1" -v f="${BERVASTO_TEST_TIME_FACTOR:-1}" \
        'BEGIN { if (f + 0 < 1) f = 1; t = n * f; printf "%d\n", t == int(t) ? t : int(t) + 1 }'
}

# session_bus_config LISTEN: the configuration of a private session bus listening on LISTEN (a
# D-Bus address); it starts nothing on demand.
session_bus_config() {
    cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

# wait_for_bus_name NAME [TENTHS]: until NAME has an owner on the session bus (default 10 s on an
# idle machine).
wait_for_bus_name() {
    local name=$1 tries=${2:-100}
    for _ in $(seq "$(scaled "$tries")"); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            "string:$name" 2>/dev/null | grep -q 'boolean true'; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# start_display: Xvfb on a display it finds free, 1300x740 (room for the 1280x720 window at
# 10,10), or $BERVASTO_E2E_SCREEN (a scenario that also looks at a wider window). Exports DISPLAY
# and QT_QPA_PLATFORM=xcb and sets xvfb_pid; the caller ends it.
# -noreset: the server would otherwise reset each time its last client leaves (the readiness check
# below, a screenshot), and a program connecting during the reset is refused and aborts.
start_display() {
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${BERVASTO_E2E_SCREEN:-1300x740}x24" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    xvfb_until test -s "$number_file" || fail "Xvfb named no display in time"
    export DISPLAY=:$(tr -d '[:space:]' <"$number_file") QT_QPA_PLATFORM=xcb
    rm -f "$number_file"
    # The number comes once the socket listens; a client is served only once the screen is up,
    # and with many servers starting at once that can lag.
    xvfb_until xdotool getdisplaygeometry || fail "Xvfb's display $DISPLAY did not answer in time"
}

# xvfb_until COMMAND...: until COMMAND succeeds (10 s at most on an idle machine); fails at once if
# Xvfb has ended.
xvfb_until() {
    for _ in $(seq "$(scaled 200)"); do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start"
        sleep 0.05
    done
    return 1
}

# The program's own secure-store entries, through the probe (path in $probe):
#   program_value KEY prints the value (nothing when absent); program_write KEY VALUE.
program_value() {
    local out
    out=$(QT_QPA_PLATFORM=offscreen BERVASTO_PROBE_PROGRAM_SERVICE=1 "$probe" read "$1" 2>&1)
    echo "probe $1: ${out%%=*}" >&2
    printf "%s" "$out" | sed -n "s/^value=//p"
}
program_write() {
    local out
    out=$(QT_QPA_PLATFORM=offscreen BERVASTO_PROBE_PROGRAM_SERVICE=1 "$probe" write "$1" "$2" 2>&1)
    [ "$out" = ok ] || fail "probe could not write $1: $out"
}

# refused_start WHAT PATTERN [SHOT [HOW]]: the program ($bundle/bervasto) refuses to start: it shows
# a window saying why (saved to SHOT when given and not empty, the screen as it is), ends with 1 once
# that window is closed, and writes a start-up line matching PATTERN, which is left in $err. Needs
# $grab for SHOT. HOW closes the window: "wm" (the default) as a window manager's close button
# does; "Return" or "Escape", a key pressed in it; "click", a click on its "إغلاق" (found on the
# accessibility bus, which the caller starts).
refused_start() {
    local what=$1 pattern=$2 shot=${3:-} how=${4:-wm} rc window= pid candidate at
    "$bundle/bervasto" 2>"$HOME/refused.txt" >/dev/null &
    pid=$!
    for _ in $(seq "$(scaled 300)"); do
        # xdotool matches names without case: the main window is "bervasto".
        for candidate in $(xdotool search --all --onlyvisible --pid "$pid" --name '^Bervasto$' 2>/dev/null); do
            [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = Bervasto ] && window=$candidate
        done
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        kill "$pid" 2>/dev/null || true
        fail "$what: no window says why it did not start ($(cat "$HOME/refused.txt"))"
    fi
    if [ -n "$shot" ]; then
        # Drawn once two grabs half a second apart are the same and not one colour.
        for _ in $(seq "$(scaled 40)"); do
            "$grab" "$shot" || fail "$what: no screenshot"
            sleep 0.5
            "$grab" "$shot.next.png" || fail "$what: no screenshot"
            if ! "$grab" --blank "$shot" && "$grab" --compare "$shot" "$shot.next.png" >/dev/null; then
                break
            fi
        done
        rm -f "$shot.next.png"
        "$grab" --blank "$shot" && fail "$what: the window shows nothing ($shot)"
    fi
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended before its window was closed"
    case "$how" in
        wm)
            python3 "$(dirname "${BASH_SOURCE[0]}")/../e2e/x11_close.py" "$window" || fail "$what: the window could not be closed"
            ;;
        Return|Escape)
            # The focus a window manager gives a new window, then the key, through real X input.
            xdotool windowfocus --sync "$window" || fail "$what: the window could not take the focus"
            xdotool key "$how"
            ;;
        click)
            at=$(/usr/bin/python3 -B "$(dirname "${BASH_SOURCE[0]}")/control_center.py" "$pid" "push button" "إغلاق") \
                || fail "$what: no button \"إغلاق\" on the accessibility bus"
            # shellcheck disable=SC2086
            xdotool mousemove --sync $at click 1
            ;;
        *) fail "refused_start: no way to close called $how" ;;
    esac
    set +e
    if ! timeout "$(scaled 30)" tail --pid="$pid" -f /dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        fail "$what: the window was still open $(scaled 30) s after closing it ($how)"
    fi
    wait "$pid"
    rc=$?
    set -e
    err=$(cat "$HOME/refused.txt")
    [ $rc -eq 1 ] || fail "$what: exit code $rc, expected 1 ($err)"
    echo "$err" | grep -q "^bervasto: start-up failed: $pattern" || fail "$what: no start-up line on standard error: $err"
}
