#!/usr/bin/env bash
# Set-up must stop, naming the file, when a cached package differs from its pinned sum by one byte.
set -euo pipefail
root=$1 cache=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tarballs"
cp "$cache"/tarballs/*.tgz "$tmp/tarballs/"
victim="$tmp/tarballs/expo-google-fonts-cairo-0.4.2.tgz"
byte=$(dd if="$victim" bs=1 skip=4096 count=1 2>/dev/null | od -An -tu1 | tr -d ' ')
printf "\\$(printf '%03o' $(( (byte + 1) % 256 )))" | dd of="$victim" bs=1 seek=4096 conv=notrunc 2>/dev/null
if out=$(BERVASTO_DEPS_CACHE="$tmp" "$root/scripts/setup" 2>&1); then
    echo "set-up accepted a corrupt package"; exit 1
fi
case "$out" in
    *"$victim"*corrupt*) echo "refused: $out" ;;
    *) echo "set-up failed without naming the file: $out"; exit 1 ;;
esac
