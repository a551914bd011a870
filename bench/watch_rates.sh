#!/usr/bin/env bash
# The loop's rate in the background while a launched game is followed, under Wine and Xvfb:
# a Steam game is opened through a stand-in steam: handler that shows a window of its own and
# takes the foreground. Run "waiting": Steam's running record never names the game, so the
# launcher waits for it to show. Run "running": the record names it from about 8 s on, with
# "Step aside" off so the window stays and draws at its background rate. Each run lasts about
# 40 s and ends with Escape twice; the frames summary at the end gives the counted frames.
# Usage: bench/watch_rates.sh   (after ./test.sh or ./run.sh has built dist/ and build/win)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
wine_env
work=$(mktemp -d /tmp/sofa-bench-watch-XXXXXX)
handler_key='HKCR\steam'
steam_key='HKCU\Software\Valve\Steam'
trap 'wine reg delete "$handler_key" /f >/dev/null 2>&1 || true; wine reg delete "$steam_key" /v RunningAppID /f >/dev/null 2>&1 || true; rm -rf "$work"; xvfb_stop' EXIT
[[ -n ${DISPLAY:-} ]] || xvfb_start
if wine reg query "$handler_key" >/dev/null 2>&1; then echo "a steam: handler exists; not touching it" >&2; exit 1; fi
helper="Z:${BUILD//\//\\}\\win\\tests\\write_args.exe"
wine reg add "$handler_key" /ve /d "URL:steam" /f >/dev/null
wine reg add "$handler_key" /v "URL Protocol" /d "" /f >/dev/null
wine reg add "$handler_key\\shell\\open\\command" /ve /d "\"$helper\" --window-after 0 --run 60 \"%1\"" /f >/dev/null
export SOFA_STEAM=$(bash "$ROOT/scripts/lay_steam_fixture.sh" "$work/stores") SOFA_OFFLINE=1
export SOFA_ARGS_OUT="Z:$work/args.txt"

for run in waiting running; do
  rm -rf "$work/app"
  cp -r "$ROOT/dist" "$work/app"
  printf 'sounds=0\nautostart=0\nhide=0\ndim=0\n' >"$work/app/settings.txt"
  wine reg delete "$steam_key" /v RunningAppID /f >/dev/null 2>&1 || true
  wine "$work/app/sofabay.exe" --window --press 3A,43E,43.5E,44E >/dev/null 2>&1 &
  pid=$!
  if [[ $run == running ]]; then
    for _ in $(seq 100); do grep -q '^open steam://rungameid/' "$work/app/launcher.log" 2>/dev/null && break; sleep 0.1; done
    id=$(grep -Eo '^open steam://rungameid/[0-9]+' "$work/app/launcher.log" | grep -Eo '[0-9]+$' | head -1)
    sleep 4
    wine reg add "$steam_key" /v RunningAppID /t REG_DWORD /d "$id" /f >/dev/null
  fi
  wait $pid || true
  echo "== $run"
  grep -E "^(open steam|playing|frames \(at the end\))" "$work/app/launcher.log" || true
  wineserver -k >/dev/null 2>&1 || true  # the stand-in game, still up
done
