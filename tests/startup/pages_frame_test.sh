#!/usr/bin/env bash
# The database and the update check wait for the first frame that shows the pages: the program as
# the host starts it (startup_probe), on a virtual display in the private D-Bus session of
# with_keyring.sh, on a first run and two more. The probe reports when the scene of
# the first frame that held the shell's navigation was synchronised; the program's start-up trace
# says when it took a drawn frame as the pages' one ("pages drawn"): an earlier frame's would come
# before that.
#   pages_frame_test.sh BUNDLE STARTUP_PROBE
set -euo pipefail
bundle=$1
probe=$2
# shellcheck source=session.sh
. "$(dirname "${BASH_SOURCE[0]}")/session.sh"

xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
start_display

compared=0
for run in first next third; do
    out=$(BERVASTO_STARTUP_TRACE=1 QT_QUICK_BACKEND=software "$probe" "$bundle" 2>&1) \
        || fail "$run run: the probe saw no frame of the shell: $out"
    # Pages made before the window was first exposed wait for no frame.
    grep -q '^bervasto-startup [0-9]* pages made unexposed$' <<<"$out" && continue
    shell=$(sed -n 's/^shell_frame_ns .* shell_sync_ns \([0-9]*\)$/\1/p' <<<"$out")
    drawn=$(sed -n 's/^bervasto-startup \([0-9]*\) pages drawn$/\1/p' <<<"$out")
    [ -n "$shell" ] || fail "$run run: no shell frame in: $out"
    [ -n "$drawn" ] || fail "$run run: the program never took a frame as the pages' one: $out"
    [ "$drawn" -gt "$shell" ] || fail "$run run: the pages' frame was taken before the frame that shows them"
    compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || fail "every run made its pages before the window was exposed: no frame to compare"
echo "ok"
