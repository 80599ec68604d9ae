#!/usr/bin/env bash
# The program end to end, in a private D-Bus session (see with_keyring.sh), on a virtual display.
#   startup_test.sh unlocked BUNDLE PROBE GRAB SHOT: first run creates the key, the id and the file;
#                                                    a second run reuses them.
#   startup_test.sh none BUNDLE: without a Secret Service, start-up ends with 1 and one clear line.
set -euo pipefail
mode=$1 bundle=$2 probe=${3:-} grab=${4:-} shot=${5:-}
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"

program= xvfb_pid=
trap 'kill $program $xvfb_pid 2>/dev/null || true' EXIT
start_display
db=$HOME/Documents/bervasto.db

if [ "$mode" = none ]; then
    refused_start "without a key store" ""
    [ ! -e "$db" ] || fail "a database was made without a key store"
    echo "refused: $(echo "$err" | grep '^bervasto: start-up failed')"
    exit 0
fi

# up_and_drawn FILE: the program whose standard error is FILE (run with BERVASTO_STARTUP_TRACE) has
# made its pages and drawn them, or made them without a window on show.
up_and_drawn() {
    grep -Eq '^bervasto-startup [0-9]+ pages (drawn|made unexposed)$' "$1"
}

# Runs the program until its database exists and has been opened and its pages are drawn, then
# ends it. After the screenshot's name, variables of the program's environment may follow
# (NAME=value).
run_once() {
    env BERVASTO_STARTUP_TRACE=1 "${@:2}" "$bundle/bervasto" 2>"$HOME/stderr.txt" &
    program=$!
    for _ in $(seq "$(scaled 200)"); do
        [ -s "$db" ] && [ -e "$db-wal" ] && up_and_drawn "$HOME/stderr.txt" && break
        kill -0 $program 2>/dev/null || fail "the program ended early: $(cat "$HOME/stderr.txt")"
        sleep 0.1
    done
    [ -s "$db" ] || fail "no database file at $db"
    [ -e "$db-wal" ] || fail "the database at $db was not opened"
    up_and_drawn "$HOME/stderr.txt" || fail "the program's pages were not drawn: $(cat "$HOME/stderr.txt")"
    if [ -n "${1:-}" ]; then
        # A loaded machine may not have shown the window yet (the screen is one colour), or may
        # still be drawing: the screen has settled when two grabs half a second apart are the same.
        "$grab" "$1" || fail "no screenshot"
        local settled=
        for _ in $(seq "$(scaled 60)"); do
            "$grab" --blank "$1" || { settled=1; break; }
            sleep 0.5
            "$grab" "$1" || fail "no screenshot"
        done
        [ -n "$settled" ] || fail "the screen stayed one colour ($1)"
        # A screen that keeps changing (a blinking cursor) is taken as it is after these tries.
        for _ in $(seq "$(scaled 20)"); do
            sleep 0.5
            "$grab" "$1.next.png" || fail "no screenshot"
            if "$grab" --compare "$1" "$1.next.png" >/dev/null; then
                break
            fi
            mv "$1.next.png" "$1"
        done
        rm -f "$1.next.png"
    fi
    kill $program
    wait $program 2>/dev/null || true
    program=
    # QML that fails to bind or load says so on standard error.
    if grep -q 'qrc:/' "$HOME/stderr.txt"; then
        fail "QML errors: $(grep 'qrc:/' "$HOME/stderr.txt" | head -n 5)"
    fi
}

run_once "$shot"
key=$(program_value db_key)
id=$(program_value device_id)
[ ${#key} -eq 44 ] || fail "db_key has ${#key} characters"
echo "$id" | grep -Eq '^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$' || fail "device_id $id"
head -c 16 "$db" | grep -q 'SQLite format 3' && fail "the database file is not encrypted"

# Under an English system locale the program is still Arabic and right to left: the same screen.
run_once "${shot%.png}-english.png" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 LANGUAGE=en_US
run_once "${shot%.png}-again.png"
differing=$("$grab" --compare "${shot%.png}-english.png" "${shot%.png}-again.png") \
    || fail "under LANG=en_US.UTF-8 $differing pixels differ from the Arabic screen (${shot%.png}-english.png)"
# A second start while the program runs asks it to show its window and ends with 0 at once; the
# running one goes on.
BERVASTO_STARTUP_TRACE=1 "$bundle/bervasto" 2>"$HOME/first.txt" &
program=$!
for _ in $(seq "$(scaled 200)"); do
    [ -s "$db" ] && [ -e "$db-wal" ] && up_and_drawn "$HOME/first.txt" && break
    kill -0 $program 2>/dev/null || fail "the program ended early: $(cat "$HOME/first.txt")"
    sleep 0.1
done
if [ ! -e "$db-wal" ] || ! up_and_drawn "$HOME/first.txt"; then
    fail "the first program did not come up: $(cat "$HOME/first.txt")"
fi
set +e
second=$(timeout "$(scaled 20)" "$bundle/bervasto" 2>&1)
rc=$?
set -e
[ $rc -eq 0 ] || fail "a second start ended with $rc, expected 0: $second"
kill -0 $program 2>/dev/null || fail "the running program ended on a second start: $(cat "$HOME/first.txt")"
kill $program
wait $program 2>/dev/null || true
program=
[ "$(program_value db_key)" = "$key" ] || fail "the second run replaced db_key"
[ "$(program_value device_id)" = "$id" ] || fail "the second run replaced device_id"
# Without its key (deleted, or empty) beside the database, start-up refuses rather than mint a
# key that could never open the file, and the file stays as it was.
before=$(sha256sum "$db")
for broken in delete empty; do
    if [ $broken = delete ]; then
        out=$(QT_QPA_PLATFORM=offscreen BERVASTO_PROBE_PROGRAM_SERVICE=1 "$probe" delete db_key 2>&1)
        [ "$out" = ok ] || fail "probe could not delete db_key: $out"
    else
        program_write db_key ""
    fi
    refused_start "without db_key ($broken)" '.*"db_key"'
    [ -z "$(program_value db_key)" ] || fail "a new db_key was stored ($broken)"
    [ "$(sha256sum "$db")" = "$before" ] || fail "the database changed ($broken)"
done
program_write db_key "$key"

# close_window: closes the program's window ($program) as a window manager's close button does
# (WM_DELETE_WINDOW) and waits for the program's end; its exit code is left in $rc.
close_window() {
    local window=
    for _ in $(seq "$(scaled 100)"); do
        window=$(xdotool search --all --pid "$program" --name '^bervasto$' 2>/dev/null | head -n 1) \
            && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window of the program to close"
    python3 "$(dirname "${BASH_SOURCE[0]}")/../e2e/x11_close.py" "$window" || fail "the window could not be closed"
    set +e
    timeout "$(scaled 30)" tail --pid="$program" -f /dev/null
    wait "$program"
    rc=$?
    set -e
    program=
}

# What a killed run of this profile left goes at the next start: a copy opened with another
# program and a backup's temporary folder. Another profile's, a folder of no profile and a link
# under a name of ours stay. A copy opened during the run goes when the window is closed, and
# nothing at all is printed on the way.
tag=$(printf %s "$db" | sha256sum | cut -c1-16)
other=0123456789abcdef
copies=$XDG_RUNTIME_DIR/bervasto-open-$(id -u)
temp=$HOME/tmp
mkdir -p "$temp" "$HOME/elsewhere"
mkdir -p "$copies"
chmod 700 "$copies"
mkdir -m 700 "$copies/$tag" "$copies/$other"
echo decrypted >"$copies/$tag/contract.pdf"
echo other >"$copies/$other/other.pdf"
mkdir -p "$temp/bervasto-backup-$tag-a1B2c3" "$temp/bervasto-backup-$other-a1B2c3" "$temp/bervasto-backup-q1w2e3"
echo backup >"$temp/bervasto-backup-$tag-a1B2c3/bervasto-backup-2025-03-05.db"
echo backup >"$temp/bervasto-backup-$other-a1B2c3/import.db"
echo backup >"$temp/bervasto-backup-q1w2e3/import.db"
echo keep >"$HOME/elsewhere/keep.db"
ln -s "$HOME/elsewhere" "$temp/bervasto-backup-$tag-link"
TMPDIR=$temp "$bundle/bervasto" 2>"$HOME/quiet.txt" >"$HOME/quiet-out.txt" &
program=$!
for _ in $(seq "$(scaled 200)"); do
    [ ! -e "$copies/$tag" ] && [ ! -e "$temp/bervasto-backup-$tag-a1B2c3" ] && break
    kill -0 $program 2>/dev/null || fail "the program ended early: $(cat "$HOME/quiet.txt")"
    sleep 0.1
done
[ ! -e "$copies/$tag" ] || fail "a copy a killed run had opened is still there: $(ls "$copies/$tag")"
[ ! -e "$temp/bervasto-backup-$tag-a1B2c3" ] || fail "a killed export's temporary folder is still there"
for kept in "$copies/$other/other.pdf" "$temp/bervasto-backup-$other-a1B2c3/import.db" \
    "$temp/bervasto-backup-q1w2e3/import.db" "$HOME/elsewhere/keep.db"; do
    [ -e "$kept" ] || fail "the start removed $kept, which is not its profile's"
done
[ -L "$temp/bervasto-backup-$tag-link" ] || fail "the start removed a link under its profile's name"
mkdir -m 700 "$copies/$tag"
echo decrypted >"$copies/$tag/opened-during-the-run.pdf"
close_window
[ $rc -eq 0 ] || fail "closing the window ended the program with $rc: $(cat "$HOME/quiet.txt")"
[ ! -e "$copies/$tag" ] || fail "a copy opened during the run outlived it: $(ls "$copies/$tag")"
[ -e "$copies/$other/other.pdf" ] || fail "the exit removed another profile's copy"
[ ! -s "$HOME/quiet.txt" ] || fail "the run printed on standard error: $(head -c 600 "$HOME/quiet.txt")"
[ ! -s "$HOME/quiet-out.txt" ] || fail "the run printed on standard output: $(head -c 600 "$HOME/quiet-out.txt")"

# Qt warns at its own start, naming the folder, when the runtime folder is open to others: the
# program prints none of it.
chmod 755 "$XDG_RUNTIME_DIR"
"$bundle/bervasto" 2>"$HOME/wide.txt" >"$HOME/wide-out.txt" &
program=$!
for _ in $(seq "$(scaled 200)"); do
    [ -e "$db-wal" ] && break
    kill -0 $program 2>/dev/null || fail "the program ended early: $(cat "$HOME/wide.txt")"
    sleep 0.1
done
[ -e "$db-wal" ] || fail "the database at $db was not opened"
close_window
chmod 700 "$XDG_RUNTIME_DIR"
[ $rc -eq 0 ] || fail "closing the window ended the program with $rc: $(cat "$HOME/wide.txt")"
[ ! -s "$HOME/wide.txt" ] || fail "Qt's start-up warning reached standard error: $(head -c 600 "$HOME/wide.txt")"
[ ! -s "$HOME/wide-out.txt" ] || fail "the run printed on standard output: $(head -c 600 "$HOME/wide-out.txt")"

# With a PIN set (for 1234), the program starts behind its lock screen.
program_write pin_salt AAECAwQFBgcICQoLDA0ODw==
program_write pin_hash pRocbwHl04MqhBUV/1SRQgNfVQI2+YrOFOYoTVp8lCc=
program_write pin_attempts 0
run_once "${shot%.png}-locked.png"
echo "started twice with one key and one id, then locked; screenshots at $shot"
