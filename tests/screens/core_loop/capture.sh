#!/usr/bin/env bash
# Takes the pictures of the order and factory boxes headless at 480 x 800 into OUT (default
# /tmp/bz-boxes): the core loop of play.txt from save.json, then both boxes in mid game
# (boxes.txt from boxes_save.json) and a Bakery that can be upgraded (upgrade.txt).
#   tests/screens/core_loop/capture.sh [BUILD_DIR] [OUT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-${BZ_BUILD_DIR:-$root/build}}"
out="$(mkdir -p "${2:-/tmp/bz-boxes}" && cd "${2:-/tmp/bz-boxes}" && pwd)"
game="$build/bin/bazaarium"
inspector="$build/tools/saveinspector/bz_saveinspector"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs script $1 on save $2 in a fresh writable directory.
run() {
  mkdir -p "$work/$1"
  "$inspector" encipher "$here/$2" "$work/$1/BazaariumSave.json" > /dev/null
  sed "s|SHOTS|$out|g" "$here/$1" > "$work/$1.script"
  "$game" --headless --frame-size 480x800 --writable-dir "$work/$1" --clock 1700000000 --seed 7 \
    --script "$work/$1.script" > "$work/$1.log" 2>&1 || { cat "$work/$1.log"; exit 1; }
}

run play.txt save.json
run boxes.txt boxes_save.json
run upgrade.txt upgrade_save.json
ls "$out"
