#!/usr/bin/env bash
# Start-up from library.cache with 3,000 games, under Wine: lays a synthetic Steam library of
# 3,000 apps (bench_steam.exe makes it), lets one run write library.cache, then starts the
# launcher RUNS times and prints the first-frame line's figures of each start.
# Usage: bench/startup_from_cache.sh [RUNS]   (after ./test.sh or ./run.sh has built dist/)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
RUNS=${1:-5}
wine_env
ninja -C "$BUILD/win" bench_steam >/dev/null
work=$(mktemp -d /tmp/sofa-bench-startup-XXXXXX)
trap 'rm -rf "$work"; xvfb_stop' EXIT
[[ -n ${DISPLAY:-} ]] || xvfb_start
library="Z:$work/steam"
wine "$BUILD/win/bench/bench_steam.exe" "$library" 1 2>/dev/null | tail -1
cp -r "$ROOT/dist" "$work/app"
export SOFA_STEAM=$library SOFA_OFFLINE=1
wine "$work/app/sofabay.exe" --bench 3 --mute >/dev/null 2>&1
grep -E "^library.cache written" "$work/app/launcher.log"
for i in $(seq 1 "$RUNS"); do
  wine "$work/app/sofabay.exe" --bench 1 --mute >/dev/null 2>&1
  grep -E "^first frame" "$work/app/launcher.log" | sed "s/^/run $i: /"
done
