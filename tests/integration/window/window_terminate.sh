#!/usr/bin/env bash
# The game in a real window ended by SIGTERM (a logout, a service manager stopping it): the frame
# loop ends the way a quit does and the JVM exits on the signal, without a crash beneath a loop
# that still runs. Usage: window_terminate.sh LAUNCHER SCRATCH_DIR
set -euo pipefail
launcher="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch"
xvfb-run -a -s "-screen 0 1024x1024x24" bash -c '
  "$1" --window --frame-size 480x800 --writable-dir "$2/data" > "$2/output.txt" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q "BuildingSceneView: on the stage" "$2/output.txt" && break
    sleep 0.1
  done
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  echo "$status" > "$2/status.txt"
' _ "$launcher" "$scratch"
fail() { echo "window_terminate: $1"; tail -20 "$scratch/output.txt"; exit 1; }
grep -q "BuildingSceneView: on the stage" "$scratch/output.txt" || fail "the building scene never came"
grep -q "fatal error has been detected" "$scratch/output.txt" && fail "the JVM crashed on SIGTERM"
grep -q "main: frame loop ended" "$scratch/output.txt" || fail "the frame loop did not end"
status="$(cat "$scratch/status.txt")"
[ "$status" = 143 ] || fail "exit status $status, not 143 (ended by SIGTERM)"
echo "window_terminate: the frame loop ended and the JVM exited on SIGTERM"
