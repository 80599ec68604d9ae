#!/usr/bin/env bash
# Runs a command on a private virtual display (QT_QPA_PLATFORM=xcb), so that Qt takes the desktop's
# own services rather than the offscreen platform's. Exits 77 when Xvfb or xdotool is missing.
#   on_display.sh COMMAND...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../startup/session.sh
. "$here/../startup/session.sh"
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed, so there is no virtual display"
        exit 77
    fi
done
xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
start_display
"$@"
