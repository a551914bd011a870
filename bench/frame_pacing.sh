#!/usr/bin/env bash
# The loop's pacing under Wine on a virtual screen: how many frames a five-second windowed run
# draws (60 Hz less the start-up: about 300 when paced), and in a ten-second run with nothing
# touched, how many it counts at full rate and how many more it draws at rest (about 33 a second
# once quiet, against 60). Prints the frames summary of each run, RUNS times.
# Usage: bench/frame_pacing.sh [RUNS]   (after ./test.sh or ./run.sh has built dist/)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
RUNS=${1:-3}
work=$(mktemp -d /tmp/sofa-bench-pacing-XXXXXX)
trap 'rm -rf "$work"; xvfb_stop' EXIT
[[ -n ${DISPLAY:-} ]] || xvfb_start
wine_env
cp -r "$ROOT/dist" "$work/app"
export SOFA_OFFLINE=1
for i in $(seq 1 "$RUNS"); do
  for seconds in 5 10; do
    rm -f "$work/app/launcher.log"
    (cd "$work/app" && wine ./sofabay.exe --window --mute --bench "$seconds" >/dev/null 2>&1 </dev/null)
    line=$(grep '^frames (at the end): ' "$work/app/launcher.log" || echo "no frames summary")
    echo "run $i, $seconds s: $line"
  done
done
