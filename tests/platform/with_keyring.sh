#!/usr/bin/env bash
# Runs a command in a private D-Bus session of its own, with its own home and runtime folders:
#   unlocked  gnome-keyring serves the Secret Service with an unlocked login keyring
#   none      no Secret Service at all
# The bus starts nothing on demand, and nothing of the user's own session or keyring is used.
set -euo pipefail
# shellcheck source=../startup/session.sh
. "$(dirname "${BASH_SOURCE[0]}")/../startup/session.sh"

if [ "${1:-}" = "--inside" ]; then
    mode=$2; shift 2
    keyring=
    if [ "$mode" = unlocked ]; then
        printf 'bervasto-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
        keyring=$!
        wait_for_bus_name org.freedesktop.secrets || true
    fi
    set +e
    "$@"
    rc=$?
    if [ -n "$keyring" ]; then
        kill "$keyring" 2>/dev/null
        wait "$keyring" 2>/dev/null
    fi
    exit $rc
fi

mode=$1; shift
case "$mode" in unlocked|none) ;; *) echo "usage: $0 unlocked|none command..." >&2; exit 2 ;; esac
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_RUNTIME_DIR=$root/run XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
    XDG_CACHE_HOME=$root/cache BERVASTO_KEYRING_SESSION=$mode
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
session_bus_config "unix:dir=$root/run" >"$root/bus.conf"
set +e
dbus-run-session --config-file="$root/bus.conf" -- "$0" --inside "$mode" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
exit $?
