#!/usr/bin/env bash
# Two devices find each other over real Avahi daemons: each side runs in a network namespace of its
# own, joined to the other by a veth pair, with its own system bus and avahi-daemon. Nothing is
# sent on the machine's own interfaces. Both sides take the same name, so one of the two service
# names collides and must be replaced. Exits 77 (skipped) when namespaces cannot be made here.
set -uo pipefail
probe=$1
# "sync": the probe is sync_probe; the two sides pair by code and exchange a case each.
# "run": the probe is any command, run once with the rest of the arguments; it finds the two
# namespaces in BERVASTO_NETNS_A/B and their system buses in BERVASTO_SYSTEM_BUS_A/B, and its
# exit code (77 included) is the test's.
mode=${2:-discovery}
name="مكتب المحاماة"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
# scaled N: N on an idle machine, times BERVASTO_TEST_TIME_FACTOR (scripts/test sets it from the
# cores and the load), for the tries of a wait and the probes' time limits.
scaled() {
    awk -v n="$1" -v f="${BERVASTO_TEST_TIME_FACTOR:-1}" \
        'BEGIN { if (f + 0 < 1) f = 1; t = n * f; printf "%d\n", t == int(t) ? t : int(t) + 1 }'
}
for tool in ip avahi-daemon dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$(id -u)" = 0 ] || skip "creating network namespaces needs root"

tag=bvd$$
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    ip netns del "${tag}a" 2>/dev/null
    ip netns del "${tag}b" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "${tag}a" 2>"$work/err" || skip "cannot create a network namespace: $(cat "$work/err")"
ip netns add "${tag}b" 2>"$work/err" || skip "cannot create a network namespace: $(cat "$work/err")"
# Made inside the first namespace, so the pair never appears among the machine's interfaces.
ip netns exec "${tag}a" ip link add va type veth peer name vb netns "${tag}b" 2>"$work/err" \
    || skip "cannot create a veth pair: $(cat "$work/err")"

declare -A address=([a]=10.77.0.1 [b]=10.77.0.2)
for side in a b; do
    ns=$tag$side
    ip netns exec "$ns" ip link set lo up
    ip netns exec "$ns" ip addr add "${address[$side]}/24" dev "v$side"
    ip netns exec "$ns" ip link set "v$side" up

    cat >"$work/bus-$side.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus-$side</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$work/bus-$side.conf" --nofork --nopidfile 2>"$work/bus-$side.log" &
    pids+=($!)

    cat >"$work/avahi-$side.conf" <<CONF
[server]
host-name=bervasto-$side
use-ipv4=yes
use-ipv6=no
allow-interfaces=v$side
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
done

for side in a b; do
    for _ in $(seq "$(scaled 100)"); do
        [ -S "$work/bus-$side" ] && break
        sleep 0.05
    done
    if [ ! -S "$work/bus-$side" ]; then
        echo "the system bus of side $side did not come up:"
        cat "$work/bus-$side.log"
        exit 1
    fi
    # The daemon's own run folder, private to its mount namespace (ip netns exec makes one).
    ip netns exec "$tag$side" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus-$side" sh -c \
        'mount -t tmpfs none /run && mkdir /run/avahi-daemon && exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$0"' \
        "$work/avahi-$side.conf" >"$work/avahi-$side.log" 2>&1 &
    pids+=($!)
done

for side in a b; do
    up=
    for _ in $(seq "$(scaled 200)"); do
        if DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus-$side" dbus-send --system --print-reply \
            --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState 2>/dev/null | grep -q "int32 2"; then
            up=1
            break
        fi
        sleep 0.05
    done
    if [ -z "$up" ]; then
        echo "avahi-daemon of side $side did not come up:"
        cat "$work/avahi-$side.log"
        exit 1
    fi
done

if [ "$mode" = run ]; then
    shift 2
    export BERVASTO_NETNS_A=${tag}a BERVASTO_NETNS_B=${tag}b \
        BERVASTO_SYSTEM_BUS_A="unix:path=$work/bus-a" BERVASTO_SYSTEM_BUS_B="unix:path=$work/bus-b"
    "$probe" "$@"
    exit $?
fi

if [ "$mode" = sync ]; then
    declare -A role=([a]=show [b]=enter) other=([a]=b [b]=a) probes=()
    for side in a b; do
        ip netns exec "$tag$side" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus-$side" \
            "$probe" "${role[$side]}" "device-$side" "device-${other[$side]}" "$work/code" >"$work/out-$side" 2>&1 &
        probes[$side]=$!
    done
    status=0
    for side in a b; do
        wait "${probes[$side]}" || status=1
        echo "--- side $side"
        cat "$work/out-$side"
        grep -qx "converged" "$work/out-$side" || { echo "side $side did not converge"; status=1; }
    done
    # Both took the same default name: whichever service name was replaced, the TXT name is kept.
    grep -q "^found"$'\t'"الحاسوب"$'\t'"${address[a]}:" "$work/out-b" || { echo "side b did not find a by name"; status=1; }
    exit $status
fi

declare -A port=([a]=4711 [b]=4712) other=([a]=b [b]=a) probes=()
mkdir "$work/marks"
for side in a b; do
    ip netns exec "$tag$side" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus-$side" \
        "$probe" "device-$side" "$name" "${port[$side]}" "device-${other[$side]}" "$(scaled 30000)" "$work/marks" \
        >"$work/out-$side" 2>&1 &
    probes[$side]=$!
done

status=0
for side in a b; do
    wait "${probes[$side]}" || status=1
    echo "--- side $side"
    cat "$work/out-$side"
done
for side in a b; do
    o=${other[$side]}
    expected=$(printf 'peer\tdevice-%s\t%s\t%s:%s' "$o" "$name" "${address[$o]}" "${port[$o]}")
    grep -qxF "$expected" "$work/out-$side" || { echo "side $side did not find: $expected"; status=1; }
    grep -q "^own" "$work/out-$side" && { echo "side $side reported itself"; status=1; }
    # One side kept the name; the other took the alternative, with its TXT name unchanged.
    services=$(grep -c "^service" "$work/out-$side")
    [ "$services" = 2 ] || { echo "side $side saw $services service names"; status=1; }
    kept=$(grep -c "^service"$'\t'"$name"$'\t' "$work/out-$side")
    renamed=$(grep -c "^service"$'\t'"$name #" "$work/out-$side")
    [ "$kept" = 1 ] && [ "$renamed" = 1 ] || { echo "side $side: not one name kept and one replaced"; status=1; }
done
exit $status
