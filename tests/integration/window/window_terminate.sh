#!/usr/bin/env bash
# The game in a real window ended by SIGTERM (a logout, a service manager stopping it): the frame
# loop ends the way a quit does and the JVM exits on the signal, without a crash beneath a loop
# that still runs. Usage: window_terminate.sh LAUNCHER SCRATCH_DIR
set -euo pipefail
launcher="$1"
scratch="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$scratch"
mkdir -p "$scratch"
# The signal goes once the building scene is on the stage. A sanitized build on a busy machine
# starts many times slower than a plain one: only a game that never gets there reaches the
# limit, and a game that ended on its own ends the wait at once. --log-startup: should the start
# stall, the output says after which step.
"$here/xserver.py" bash -c '
  "$1" --window --frame-size 480x800 --writable-dir "$2/data" --log-startup \
    > "$2/output.txt" 2>&1 &
  pid=$!
  deadline=$((SECONDS + 240))
  until grep -q "BuildingSceneView: on the stage" "$2/output.txt"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      break
    fi
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  echo "$status" > "$2/status.txt"
' _ "$launcher" "$scratch"
fail() { echo "window_terminate: $1"; tail -30 "$scratch/output.txt"; exit 1; }
grep -q "BuildingSceneView: on the stage" "$scratch/output.txt" || fail "the building scene never came"
grep -q "fatal error has been detected" "$scratch/output.txt" && fail "the JVM crashed on SIGTERM"
grep -q "main: frame loop ended" "$scratch/output.txt" || fail "the frame loop did not end"
status="$(cat "$scratch/status.txt")"
[ "$status" = 143 ] || fail "exit status $status, not 143 (ended by SIGTERM)"
echo "window_terminate: the frame loop ended and the JVM exited on SIGTERM"
grep -m1 "startup: building scene built" "$scratch/output.txt" || true  # for a slow run's log
