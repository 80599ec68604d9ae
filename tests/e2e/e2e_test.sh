#!/usr/bin/env bash
# The program end to end as a user drives it, inside a private D-Bus session with a keyring
# (tests/platform/with_keyring.sh unlocked): a virtual display, the accessibility bus, and a
# scenario (tests/e2e/scenarios.py) that finds the controls there and clicks and types with real
# X input.
#   e2e_test.sh records|lock|keys SOURCE_DIR BUNDLE PROBE GRAB SHOT_DIR
set -euo pipefail
scenario=$1 source_dir=$2 bundle=$3 probe=$4 grab=$5 shots=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../startup/session.sh
. "$here/../startup/session.sh"

xvfb_pid= bus_pid=
trap 'kill $bus_pid $xvfb_pid 2>/dev/null || true' EXIT
start_display

# The accessibility bus of this session; Qt finds it through org.a11y.Bus.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
wait_for_bus_name org.a11y.Bus || fail "no accessibility bus (at-spi-bus-launcher)"

mkdir -p "$shots"
rm -f "$shots/$scenario"-*.png

pin=
if [ "$scenario" = lock ] || [ "$scenario" = a11y ] || [ "$scenario" = orca ]; then
    # A PIN set beforehand, stored as the program stores it: PBKDF2-HMAC-SHA256, 12000 rounds,
    # 16 random bytes of salt, both in Base64.
    pin=2468
    read -r salt hash < <(/usr/bin/python3 -c '
import base64, hashlib, os, sys
salt = os.urandom(16)
key = hashlib.pbkdf2_hmac("sha256", sys.argv[1].encode(), salt, 12000, 32)
print(base64.b64encode(salt).decode(), base64.b64encode(key).decode())' "$pin")
    program_write pin_salt "$salt"
    program_write pin_hash "$hash"
    program_write pin_attempts 0
fi

# Debian's own Python: python3-pyatspi lives there.
/usr/bin/python3 -B -u "$here/scenarios.py" "$scenario" --source "$source_dir" --bundle "$bundle" \
    --grab "$grab" --shots "$shots" --pin "$pin"
