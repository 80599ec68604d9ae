#!/usr/bin/env bash
# Runs a Windows test program under Wine: a fresh prefix made once for the run, a persistent
# wineserver for its length, and a private virtual display large enough for a window of
# 1920x1080. Wine gets no network use (no mono or gecko installers), writes no menu entries into
# the user's home and no debug output.
# Usage: run_under_wine.sh <program.exe> [arguments...]
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/bervasto-wine.XXXXXX")
mkdir "$work/prefix"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# The recording dwmapi.dll beside the program replaces the system's.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;dwmapi=n,b"

cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

inner=$(cat <<'INNER'
set -euo pipefail
# Its services must not hold the caller's output open.
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1
wine "$@"
INNER
)
xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" bash -c "$inner" bash "$@"
