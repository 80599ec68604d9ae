#!/usr/bin/env bash
# Run by with_avahi_netns.sh in its "run" mode: both sides run the restart probe over the real
# plug-in; side a's avahi-daemon is stopped and a new one started in a's namespace. Side b's own
# daemon must see a's service go and come back (avahi-browse), and a must find b again, while a's
# program is left alone.
set -uo pipefail
probe=$1
command -v avahi-browse >/dev/null || { echo "SKIPPED: avahi-browse is not installed"; exit 77; }

work=$(mktemp -d)
probes=() daemon=
cleanup() {
    touch "$work/stop"
    for pid in "${probes[@]}"; do
        wait "$pid" 2>/dev/null
    done
    [ -n "$daemon" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    for side in a b; do
        echo "--- side $side"
        cat "$work/out-$side"
    done
    exit 1
}
in_side() {
    local ns bus
    if [ "$1" = a ]; then ns=$BERVASTO_NETNS_A bus=$BERVASTO_SYSTEM_BUS_A; else ns=$BERVASTO_NETNS_B bus=$BERVASTO_SYSTEM_BUS_B; fi
    shift
    ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="$bus" "$@"
}
# scaled N: N on an idle machine, times BERVASTO_TEST_TIME_FACTOR (scripts/test sets it from the
# cores and the load).
scaled() {
    awk -v n="$1" -v f="${BERVASTO_TEST_TIME_FACTOR:-1}" \
        'BEGIN { if (f + 0 < 1) f = 1; t = n * f; printf "%d\n", t == int(t) ? t : int(t) + 1 }'
}
# Polls a condition for up to 40 s on an idle machine.
wait_until() {
    for _ in $(seq "$(scaled 200)"); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}
# a's service as b's daemon knows it, resolved.
b_sees_a() {
    in_side b avahi-browse --terminate --resolve --parsable --no-db-lookup _bervasto-sync._tcp 2>/dev/null \
        | grep '^=' | grep -q '"id=device-a"'
}
found_b() { grep -c "^peer"$'\t'"device-b"$'\t' "$work/out-a"; }
a_found_b_after() { [ "$(found_b)" -gt "$1" ]; }

declare -A port=([a]=4711 [b]=4712)
for side in a b; do
    in_side "$side" "$probe" "device-$side" "مكتب $side" "${port[$side]}" "$work/stop" "$(scaled 150000)" >"$work/out-$side" 2>&1 &
    probes+=($!)
done

wait_until b_sees_a || fail "side b never saw side a's service"
wait_until a_found_b_after 0 || fail "side a never found side b"
before=$(found_b)

# a's daemon, as an update stops it (SIGTERM: it says goodbye on the network).
old=
for pid in $(ip netns pids "$BERVASTO_NETNS_A"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = avahi-daemon ] && old=$pid
done
[ -n "$old" ] || fail "no avahi-daemon in side a's namespace"
kill -TERM "$old"
gone() { ! kill -0 "$old" 2>/dev/null; }
wait_until gone || fail "side a's avahi-daemon did not stop"
a_not_seen() { ! b_sees_a; }
wait_until a_not_seen || fail "side b still lists side a's service with a's daemon stopped"

cat >"$work/avahi-a.conf" <<CONF
[server]
host-name=bervasto-a
use-ipv4=yes
use-ipv6=no
allow-interfaces=va
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
# shellcheck disable=SC2016 # expanded by the inner shell
in_side a sh -c 'mount -t tmpfs none /run && mkdir /run/avahi-daemon && exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$0"' \
    "$work/avahi-a.conf" >"$work/avahi-a.log" 2>&1 &
daemon=$!

wait_until b_sees_a || fail "side a's service was not advertised again after its daemon came back"
wait_until a_found_b_after "$before" || fail "side a did not browse again after its daemon came back"
for side in a b; do
    grep -q "^started" "$work/out-$side" || fail "side $side did not start"
done
echo "side a advertised and browsing again after its daemon restarted"
