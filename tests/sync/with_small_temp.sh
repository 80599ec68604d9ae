#!/usr/bin/env bash
# Runs a command with TMPDIR on a private 64 MiB tmpfs that keeps every access time, in a mount
# namespace of its own: the test can fill it without touching the machine's folders, and it goes
# when the command ends. Exits 77 (skipped) where no mount namespace or tmpfs can be made.
set -uo pipefail
skip() {
    echo "SKIPPED: $*"
    exit 77
}
command -v unshare >/dev/null || skip "unshare is not installed"
[ "$(id -u)" = 0 ] || skip "mounting a private tmpfs needs root"
dir=$(mktemp -d)
trap 'rmdir "$dir"' EXIT
unshare -m --propagation private true 2>/dev/null || skip "cannot make a mount namespace here"
# shellcheck disable=SC2016 # expanded by the inner shell
unshare -m --propagation private sh -c '
    mount -t tmpfs -o size=64m,mode=0700,strictatime tmpfs "$0" || { echo "SKIPPED: cannot mount a tmpfs"; exit 77; }
    TMPDIR="$0" exec "$@"' "$dir" "$@"
