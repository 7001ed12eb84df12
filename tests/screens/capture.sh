#!/usr/bin/env bash
# Captures the main screen's pictures headless at 480 x 800 into OUT (default /tmp/bz-screens):
# a new player's tower, a 25-floor tower in mid game, the menu open, an elevator task offered
# and delivered, and the truck on its trip.
#   tests/screens/capture.sh [BUILD_DIR] [OUT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-${BZ_BUILD_DIR:-$root/build}}"
out="${2:-/tmp/bz-screens}"
game="$build/bin/bazaarium"
inspector="$build/tools/saveinspector/bz_saveinspector"
clock=1800000000
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one script ($1) on a writable directory ($2) with the given extra variables.
run() {
  local script="$1" dir="$2"
  shift 2
  env OUT="$out" "$@" envsubst < "$here/$script" > "$work/$script"
  "$game" --headless --frame-size 480x800 --writable-dir "$dir" --clock $((clock + 5)) --seed 7 \
    --script "$work/$script" > "$work/$script.log" 2>&1 || { cat "$work/$script.log"; exit 1; }
}

# A save made from readable JSON ($1 extra make_tower.py flags) in a fresh directory ($2), left
# the moment the run starts (no time away).
tower() {
  mkdir -p "$2"
  python3 "$here/make_tower.py" --content "$root/content" --out "$2/tower.json" \
    --clock $((clock + 5)) $1
  "$inspector" encipher "$2/tower.json" "$2/BazaariumSave.json" > /dev/null
}

mkdir -p "$work/new" && run new_player.txt "$work/new"
tower "--floors 25" "$work/mid" && run mid_game.txt "$work/mid"
tower "--floors 6" "$work/lift" && run elevator.txt "$work/lift" FLOOR_X="${FLOOR_X:-240}" \
  FLOOR_Y="${FLOOR_Y:-430}"
tower "--floors 6 --sending 8" "$work/truck" && run truck.txt "$work/truck"
ls "$out"
