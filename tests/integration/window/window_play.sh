#!/usr/bin/env bash
# The game in a real window (an X server of its own, xserver.py): the launcher starts, the start
# flow reaches the building scene, a script captures the window and quits.
# Usage: window_play.sh LAUNCHER SCRATCH_DIR
set -euo pipefail
launcher="$1"
scratch="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$scratch"
mkdir -p "$scratch"
cat > "$scratch/script.txt" <<SCRIPT
wait 4
screenshot $scratch/window.png
quit
SCRIPT
# --log-startup: should the start ever stall, the output says after which step.
"$here/xserver.py" \
  "$launcher" --window --frame-size 480x800 --writable-dir "$scratch/data" --log-startup \
  --script "$scratch/script.txt" > "$scratch/output.txt" 2>&1 || {
  echo "window_play: the launcher failed:"; tail -30 "$scratch/output.txt"; exit 1; }
grep -q "BuildingSceneView: on the stage" "$scratch/output.txt" || {
  echo "window_play: the building scene never came"; tail -30 "$scratch/output.txt"; exit 1; }
python3 - "$scratch/window.png" <<'CHECK'
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", head[16:24])
assert (width, height) == (480, 800), f"window captured at {width}x{height}"
print("window_play: building scene captured at 480x800")
CHECK
# How long the start took, for the log of a slow run.
grep -m1 "startup: building scene built" "$scratch/output.txt" || true
