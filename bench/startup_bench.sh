#!/usr/bin/env bash
# Runs the start-up benchmark as the program runs for a user: on a virtual display (Xvfb), in a
# private D-Bus session with an unlocked gnome-keyring of its own (tests/platform/with_keyring.sh).
#   bench/startup_bench.sh [ROUNDS]          (after: cmake --build build --target startup_bench startup_probe startup_minimal)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BERVASTO_BUILD_DIR:-$root/build}

if [ "${1:-}" = "--inside" ]; then
    shift
    display=:$(( 200 + RANDOM % 500 ))
    Xvfb "$display" -screen 0 1300x740x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
    "$build/bench/startup_bench" "$build/bundle" "$build/bench/startup_probe" "$build/bench/startup_minimal" "$@"
    exit $?
fi

exec "$root/tests/platform/with_keyring.sh" unlocked "$0" --inside "$@"
