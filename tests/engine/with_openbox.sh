#!/usr/bin/env bash
# Runs a command on a private virtual display of the given size with a real window manager
# (openbox), so that windows get frames and title bars as on a desktop.
#   with_openbox.sh WIDTHxHEIGHT COMMAND...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../startup/session.sh
. "$here/../startup/session.sh"
export BERVASTO_E2E_SCREEN=$1
shift
command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup installs it)"
home=$(mktemp -d)
xvfb_pid= wm_pid=
trap 'kill $wm_pid $xvfb_pid 2>/dev/null || true; rm -rf "$home"' EXIT
start_display
HOME=$home XDG_CONFIG_HOME=$home/.config openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager is up once it names itself on the root window.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
xvfb_until wm_up || fail "openbox did not start"
"$@"
