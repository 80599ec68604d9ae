#!/usr/bin/env bash
# Two real program instances pair through the devices screen and exchange a case. Run by
# tests/discovery/with_avahi_netns.sh in its "run" mode, which made two network namespaces joined
# by a veth pair, each with its own system bus and avahi-daemon (BERVASTO_NETNS_A/B,
# BERVASTO_SYSTEM_BUS_A/B). Here each side gets a profile of its own (home, XDG folders, a private
# session bus with an unlocked keyring) and a virtual display of its own; one accessibility bus,
# on a socket in the file system, serves both programs and the scenario.
#   devices_test.sh SOURCE_DIR BUNDLE GRAB SHOT_DIR
set -euo pipefail
source_dir=$1 bundle=$2 grab=$3 shots=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../startup/session.sh
. "$here/../startup/session.sh"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
for tool in Xvfb xdotool dbus-daemon gnome-keyring-daemon /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

root=$(mktemp -d)
pids=()
cleanup() {
    # The programs first (the scenario writes their ids), then what this script started.
    if [ -f "$root/programs" ]; then
        while read -r pid; do
            kill "$pid" 2>/dev/null || true
        done <"$root/programs"
    fi
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$root"
}
trap cleanup EXIT

# start_profile SIDE: the side's folders, its session bus and keyring (not waited for) and its
# display; exports E2E_<SIDE>_ROOT, E2E_<SIDE>_BUS and E2E_<SIDE>_DISPLAY for the scenario.
start_profile() {
    local side=$1 dir=$root/$1 upper
    upper=$(echo "$side" | tr a-z A-Z)
    mkdir -p "$dir/home" "$dir/run" "$dir/data" "$dir/config" "$dir/cache"
    chmod 700 "$dir/run"
    session_bus_config "unix:path=$dir/run/bus" >"$dir/bus.conf"
    dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile 2>"$dir/bus.log" &
    pids+=($!)
    for _ in $(seq "$(scaled 100)"); do
        [ -S "$dir/run/bus" ] && break
        sleep 0.05
    done
    [ -S "$dir/run/bus" ] || fail "the session bus of side $side did not come up: $(cat "$dir/bus.log")"
    export "E2E_${upper}_ROOT=$dir" "E2E_${upper}_BUS=unix:path=$dir/run/bus"

    (
        export HOME=$dir/home XDG_RUNTIME_DIR=$dir/run XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config \
            XDG_CACHE_HOME=$dir/cache DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/run/bus
        printf 'bervasto-test' | exec gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1
    ) &
    pids+=($!)

    start_display
    pids+=("$xvfb_pid")
    export "E2E_${upper}_DISPLAY=$DISPLAY"
}

start_profile a
start_profile b

# One accessibility bus for both programs, launched in side a's session; its socket lies in that
# side's run folder, so the program in the other namespace reaches it too (an abstract socket
# would not cross namespaces).
(
    export XDG_RUNTIME_DIR=$E2E_A_ROOT/run DBUS_SESSION_BUS_ADDRESS=$E2E_A_BUS
    exec /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1
) &
pids+=($!)
for side in A B; do
    bus=E2E_${side}_BUS
    DBUS_SESSION_BUS_ADDRESS=${!bus} wait_for_bus_name org.freedesktop.secrets \
        || fail "no keyring on the session bus of side $side"
done
DBUS_SESSION_BUS_ADDRESS=$E2E_A_BUS wait_for_bus_name org.a11y.Bus || fail "no accessibility bus (at-spi-bus-launcher)"
a11y=
for _ in $(seq "$(scaled 100)"); do
    a11y=$(DBUS_SESSION_BUS_ADDRESS=$E2E_A_BUS dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | sed -n 's/^ *string "\(.*\)"$/\1/p' || true)
    [ -n "$a11y" ] && break
    sleep 0.1
done
case "$a11y" in
    unix:path=*) ;;
    *) fail "the accessibility bus has no socket in the file system: '$a11y'" ;;
esac

# Qt 6.4 asks the session bus for org.a11y.Bus (AT_SPI_BUS_ADDRESS alone does not enable it), so
# side b's session announces side a's accessibility bus.
(
    export DBUS_SESSION_BUS_ADDRESS=$E2E_B_BUS
    exec /usr/bin/python3 -u "$here/a11y_bus_alias.py" "$a11y" >"$root/alias.log" 2>&1
) &
pids+=($!)
DBUS_SESSION_BUS_ADDRESS=$E2E_B_BUS wait_for_bus_name org.a11y.Bus \
    || fail "the accessibility bus is not announced on side b: $(cat "$root/alias.log")"

mkdir -p "$shots"
rm -f "$shots"/devices-*.png
export DBUS_SESSION_BUS_ADDRESS=$E2E_A_BUS E2E_PROGRAMS=$root/programs
export HOME=$E2E_A_ROOT/home XDG_RUNTIME_DIR=$E2E_A_ROOT/run
unset DISPLAY
# Debian's own Python: python3-pyatspi lives there.
/usr/bin/python3 -B -u "$here/scenarios.py" devices --source "$source_dir" --bundle "$bundle" \
    --grab "$grab" --shots "$shots"
