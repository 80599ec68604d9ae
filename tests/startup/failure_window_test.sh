#!/usr/bin/env bash
# A start-up that fails says why in a window of its own, as well as on standard error, and ends
# with 1 once the window is closed: for a locked keyring and for a database key that is gone. The
# window closes by Enter, by Escape, by a click on its button and as a window manager closes it.
#   failure_window_test.sh BUNDLE PROBE GRAB SHOTS   (inside with_keyring.sh unlocked)
set -euo pipefail
bundle=$1 probe=$2 grab=$3 shots=$4
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"

program= xvfb_pid= a11y_pid=
trap 'kill $program $a11y_pid $xvfb_pid 2>/dev/null || true' EXIT
start_display
# The accessibility bus, where the click finds the window's button.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
a11y_pid=$!
wait_for_bus_name org.a11y.Bus || fail "no accessibility bus (at-spi-bus-launcher)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
db=$HOME/Documents/bervasto.db
mkdir -p "$shots"

# A first run makes the key and the database.
"$bundle/bervasto" 2>"$HOME/first.txt" &
program=$!
for _ in $(seq 300); do
    [ -s "$db" ] && [ -e "$db-wal" ] && break
    kill -0 $program 2>/dev/null || fail "the first run ended early: $(cat "$HOME/first.txt")"
    sleep 0.1
done
[ -s "$db" ] || fail "the first run made no database"
kill $program
wait $program 2>/dev/null || true
program=
key=$(program_value db_key)
[ -n "$key" ] || fail "the first run stored no key"

# The key gone (a reinstall), the database still there.
out=$(QT_QPA_PLATFORM=offscreen BERVASTO_PROBE_PROGRAM_SERVICE=1 "$probe" delete db_key 2>&1)
[ "$out" = ok ] || fail "probe could not delete db_key: $out"
refused_start "without its key" '.*"db_key"' "$shots/failure-missing-key.png" Return

program_write db_key "$key"

# The login keyring locked: the key is there, but cannot be read.
collection=/org/freedesktop/secrets/collection/login
dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.Secret.Service.Lock "array:objpath:$collection" >/dev/null || fail "could not lock the keyring"
refused_start "with the keyring locked" ".*The keyring is locked" "$shots/failure-locked.png" Escape
refused_start "with the keyring locked, closed by its button" ".*The keyring is locked" "" click
refused_start "with the keyring locked, closed as a window manager does" ".*The keyring is locked" "" wm
# Each says its own reason.
if "$grab" --compare "$shots/failure-locked.png" "$shots/failure-missing-key.png" >/dev/null; then
    fail "the locked keyring and the missing key show the same window"
fi
echo "both failures shown: $shots/failure-locked.png, $shots/failure-missing-key.png"
