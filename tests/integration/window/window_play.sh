#!/usr/bin/env bash
# The game in a real window (an X server of its own under xvfb-run): the launcher starts, the
# start flow reaches the building scene, a script captures the window and quits.
# Usage: window_play.sh LAUNCHER SCRATCH_DIR
set -euo pipefail
launcher="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"
cat > "$scratch/script.txt" <<SCRIPT
wait 4
screenshot $scratch/window.png
quit
SCRIPT
xvfb-run -a -s "-screen 0 1024x1024x24" \
  "$launcher" --window --frame-size 480x800 --writable-dir "$scratch/data" \
  --script "$scratch/script.txt" > "$scratch/output.txt" 2>&1 || {
  echo "window_play: the launcher failed:"; tail -20 "$scratch/output.txt"; exit 1; }
grep -q "BuildingSceneView: on the stage" "$scratch/output.txt" || {
  echo "window_play: the building scene never came"; tail -20 "$scratch/output.txt"; exit 1; }
python3 - "$scratch/window.png" <<'CHECK'
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", head[16:24])
assert (width, height) == (480, 800), f"window captured at {width}x{height}"
print("window_play: building scene captured at 480x800")
CHECK
