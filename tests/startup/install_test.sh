#!/usr/bin/env bash
# `cmake --install` as an office's IT person runs it, into a fresh prefix (through DESTDIR, as a
# package build does): the bundle, the command, the desktop file that desktop-file-validate
# accepts and that names the installed program and its icon, and the icons drawn from the logo.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "FAILED: $*"; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (desktop-file-utils; scripts/setup installs it)"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/bervasto-test
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 || { cat "$root/install.log"; fail "cmake --install failed"; }
top=$root$prefix

[ -x "$top/lib/bervasto/bervasto" ] || fail "no program at lib/bervasto/bervasto"
[ -f "$top/lib/bervasto/data/app.so" ] || fail "no data/app.so beside the installed program"
[ -d "$top/lib/bervasto/data/app_assets" ] || fail "no asset folder beside the installed program"
[ "$(readlink "$top/bin/bervasto")" = ../lib/bervasto/bervasto ] || fail "bin/bervasto is not a link to the program"
[ -x "$top/bin/bervasto" ] || fail "bin/bervasto does not lead to the program"
# No file of the installation names the staging folder.
! grep -rlF "$root" "$top" || fail "the installation names its staging folder"

desktop=$top/share/applications/bervasto.desktop
[ -f "$desktop" ] || fail "no share/applications/bervasto.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "Exec=$prefix/lib/bervasto/bervasto" "$desktop" || fail "the desktop file does not start the installed program: $(grep ^Exec "$desktop")"
grep -qx "Icon=bervasto" "$desktop" || fail "the desktop file names no icon bervasto"

# Every PNG has the size its folder names, in the PNG header's width and height.
sizes=0
for png in "$top"/share/icons/hicolor/*/apps/bervasto.png; do
    [ -f "$png" ] || fail "no PNG icons under share/icons/hicolor"
    folder=$(basename "$(dirname "$(dirname "$png")")")
    read -r width height < <(/usr/bin/python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
print(*struct.unpack(">II", data[16:24]))' "$png") || fail "$png is no PNG"
    [ "${width}x${height}" = "$folder" ] || fail "$png is ${width}x${height}"
    sizes=$((sizes + 1))
done
for size in 16 32 48 256; do
    [ -f "$top/share/icons/hicolor/${size}x${size}/apps/bervasto.png" ] || fail "no ${size}x${size} icon"
done
svg=$top/share/icons/hicolor/scalable/apps/bervasto.svg
/usr/bin/python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); assert d.documentElement.tagName == "svg"' "$svg" \
    || fail "the scalable icon is not an SVG document"
echo "installed under $prefix: the program, its desktop file and $sizes PNG icons and an SVG"
