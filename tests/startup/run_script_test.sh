#!/usr/bin/env bash
# scripts/run as a new user meets it: no display, no session bus, no Secret Service. The program
# must come up on a virtual display with a private keyring; once it ends, nothing the script
# started may be left running, and what it printed is only its own short lines.
#   run_script_test.sh ROOT BUILD DEPS_CACHE
set -uo pipefail

root=$1 build=$2 cache=$3
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"
work=$(mktemp -d)
sid=
cleanup() {
    [ -z "$sid" ] || pkill -KILL -s "$sid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; echo "--- its output:"; cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
# The shipped program asks the build's update feed: in a network namespace of its own it reaches
# nothing outside the machine.
unshare --net true 2>/dev/null || { echo "no network namespaces here: the shipped program would reach the network"; exit 77; }
# setsid: the script and all it starts share one session, found afterwards by its id (unshare
# runs it in its own process).
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u QT_QPA_PLATFORM \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
    BERVASTO_BUILD_DIR="$build" BERVASTO_DEPS_CACHE="$cache" BERVASTO_KEYRING_PASSWORD=secret \
    BERVASTO_STARTUP_TRACE=1 \
    unshare --net setsid "$root/scripts/run" </dev/null >"$work/out" 2>"$work/err" &
script=$!
sid=$script

# The program is up once it has made its pages (the set-up and a build may come first).
up=$(scaled 600)
for _ in $(seq "$up"); do
    grep -q 'pages made' "$work/err" && break
    kill -0 "$script" 2>/dev/null || fail "scripts/run ended before the program was up"
    sleep 0.1
done
grep -q 'pages made' "$work/err" || fail "the program did not come up within $((up / 10)) s"
program=$(pgrep -s "$sid" -x bervasto) || fail "no program process in the script's session"

# The user closes the program.
kill -TERM "$program"
ending=$(scaled 100)
for _ in $(seq "$ending"); do
    kill -0 "$script" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$script" 2>/dev/null && fail "scripts/run still runs $((ending / 10)) s after the program ended"

# The display, the bus and the keyring it started end with it.
for _ in $(seq "$(scaled 50)"); do
    pgrep -s "$sid" >/dev/null || break
    sleep 0.1
done
left=$(ps -o pid=,args= -s "$sid" 2>/dev/null)
[ -z "$left" ] || fail "left running after the program ended: $left"
sid=

# Its own lines, the set-up's and the build's (with its progress lines); the program's start-up trace asked for above; the
# shell's word for the program ended by a signal. Nothing else (daemons' chatter, fd limits).
unexpected=$(grep -v -E '^(bervasto: |bervasto-startup |setup: |ninja: |\[[0-9]+/[0-9]+\] |Terminated$)' "$work/err")
[ -z "$unexpected" ] || fail "unexpected output: $unexpected"
grep -q '^bervasto: no display found' "$work/err" || fail "it did not say it runs on a virtual display"
[ ! -s "$work/out" ] || fail "it wrote to standard output: $(cat "$work/out")"
echo "scripts/run: started and ended cleanly"
