#!/usr/bin/env bash
# Runs the launcher's timed work beside the bare programs that set its floor, interleaved (A, B,
# then B, A on the next round, so that a drift of the shared machine falls on both), and prints
# medians and ratios. Under Wine on a virtual screen, and natively where the work is portable:
#   first frame, 3,000 games from library.cache  sofabay.exe --window     vs bare_window.exe
#   Steam scan of 3,000 apps (Wine, native)      bench_steam              vs bare_steam_read
#   the same scan while the launcher starts      its "read in" line       vs bare_steam_read.exe
#   high-water memory at 3,000 games             the launcher's VmHWM (Wine's process of it)
#   Page Down held on 3,000 games                bench_home (Wine with llvmpipe, and native)
#                                                after bare_draw.exe: the present and a layer's cost
# Usage: bench/compare.sh [RUNS]   (RUNS >= 7; after ./test.sh or ./run.sh has built dist/)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
RUNS=${1:-7}
((RUNS >= 7)) || RUNS=7
HOME_FRAMES=${SOFA_HOME_FRAMES:-600}
# Long enough for the launcher's own reading of the 3,000 apps to end within the run.
LAUNCH_SECONDS=${SOFA_LAUNCH_SECONDS:-14}
NATIVE="$BUILD/bench-native"

echo "== building the bench programs"
build_windows >/dev/null
ninja -C "$BUILD/win" bench_steam bench_home bare_window bare_steam_read bare_draw >/dev/null
cmake -S "$ROOT" -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOFA_SANITIZE=OFF >/dev/null
ninja -C "$NATIVE" bench_steam bench_home bare_steam_read >/dev/null

bench_world compare

steam="$work/steam"
"$NATIVE/bench/bench_steam" "$steam" 1 >/dev/null  # lays the library of 3,000 apps once
wsteam="Z:$steam"
# libraryfolders.vdf names the Steam folder as the program reading it sees it (Steam writes it
# with doubled backslashes): under Wine a Linux path is another name of the same folder.
library_list_for() {
  local path=$steam
  [[ $1 == wine ]] && path=$(printf '%s' "$wsteam" | sed 's|/|\\\\|g')
  printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' "$path" \
    >"$steam/steamapps/libraryfolders.vdf"
}
library_list_for wine
cp -r "$ROOT/dist" "$work/app"
export SOFA_OFFLINE=1
# The first run reads the stores and writes library.cache; the timed runs start from it.
SOFA_STEAM=$wsteam wine "$work/app/sofabay.exe" --window --bench "$((LAUNCH_SECONDS * 2))" --mute >/dev/null 2>&1 </dev/null
if ! grep -q "^library.cache written: 3000 store game" "$work/app/launcher.log"; then
  echo "the first run wrote no library.cache of 3,000 games; its log:" >&2
  cat "$work/app/launcher.log" >&2
  exit 1
fi

# The median of the numbers given one a line (a run that gave none is left out).
median() { { grep -E '^[0-9.]+$' || true; } | sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "nan"}'; }
field() { sed -nE "s/.*$1.*/\\1/p" | head -1; }
# The median of the rounds' own ratios (file A over file B, line by line): each pair ran side by
# side, so this one is the steadier figure when the machine's load swings between rounds.
paired() { paste "$1" "$2" | awk '$1 + 0 > 0 && $2 + 0 > 0 {printf "%.3f\n", $1 / $2}' | median; }

# One launcher run: prints "FIRST_MS STEAM_MS HWM_KB".
launcher_run() {
  local log="$work/app/launcher.log" hwm=0 pid="" v
  SOFA_STEAM=$wsteam wine "$work/app/sofabay.exe" --window --bench "$1" --mute >/dev/null 2>&1 </dev/null &
  local runner=$!
  while kill -0 "$runner" 2>/dev/null; do
    [[ -n $pid ]] || pid=$(pgrep -n -f "$work/app/sofabay.exe|app.sofabay.exe" || true)
    if [[ -n $pid && -r /proc/$pid/status ]]; then
      v=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
      [[ -n $v ]] && ((v > hwm)) && hwm=$v
    fi
    sleep 0.1
  done
  wait "$runner" || true
  local first steam
  first=$(field 'first frame ([0-9]+) ms after starting' <"$log")
  steam=$(sed -nE 's/^Steam \(.*read in ([0-9]+) ms and their hours in ([0-9]+).*/\1 \2/p' "$log" | head -1 |
    awk '{print $1 + $2}')
  echo "${first:-nan} ${steam:-nan} $hwm"
}
bare_window() { wine "$BUILD/win/bench/bare_window.exe" 2>/dev/null </dev/null | field 'first frame ([0-9]+) ms'; }
wine_scan() { wine "$BUILD/win/bench/bench_steam.exe" "$wsteam" 3 2>/dev/null </dev/null | field 'median ([0-9.]+) ms'; }
wine_bare() { wine "$BUILD/win/bench/bare_steam_read.exe" "$wsteam" 3 2>/dev/null </dev/null | field 'median ([0-9.]+) ms'; }
native_scan() { "$NATIVE/bench/bench_steam" "$steam" 3 | field 'median ([0-9.]+) ms'; }
native_bare() { "$NATIVE/bench/bare_steam_read" "$steam" 3 | field 'median ([0-9.]+) ms'; }

: >"$work/first" >"$work/bare_first" >"$work/start_scan" >"$work/hwm"
: >"$work/wscan" >"$work/wbare" >"$work/nscan" >"$work/nbare"
echo "== $RUNS interleaved rounds"
for i in $(seq 1 "$RUNS"); do
  library_list_for wine
  if ((i % 2)); then
    bare_window >>"$work/bare_first"
    read -r f s h < <(launcher_run "$LAUNCH_SECONDS")
    wine_bare >>"$work/wbare"
    wine_scan >>"$work/wscan"
    library_list_for native
    native_bare >>"$work/nbare"
    native_scan >>"$work/nscan"
  else
    read -r f s h < <(launcher_run "$LAUNCH_SECONDS")
    bare_window >>"$work/bare_first"
    wine_scan >>"$work/wscan"
    wine_bare >>"$work/wbare"
    library_list_for native
    native_scan >>"$work/nscan"
    native_bare >>"$work/nbare"
  fi
  echo "$f" >>"$work/first"
  echo "$s" >>"$work/start_scan"
  echo "$h" >>"$work/hwm"
  echo "round $i: first frame $f ms (bare $(tail -1 "$work/bare_first")); scan at start-up $s ms;" \
    "Wine scan $(tail -1 "$work/wscan") (bare $(tail -1 "$work/wbare")); native $(tail -1 "$work/nscan")" \
    "(bare $(tail -1 "$work/nbare")); memory $((h / 1024)) MB"
done

first=$(median <"$work/first") bfirst=$(median <"$work/bare_first")
wscan=$(median <"$work/wscan") wbare=$(median <"$work/wbare")
nscan=$(median <"$work/nscan") nbare=$(median <"$work/nbare")
sscan=$(median <"$work/start_scan") hwm=$(median <"$work/hwm")
echo
echo "== medians of $RUNS rounds (ratio to the bare program; target)"
row() { printf "%-42s %9s ms vs %9s ms  %6sx  paired %6sx  (at most %s)\n" "$@"; }
echo "                                            launcher       bare       ratio of medians, median of ratios"
row "first frame, 3,000 games from the cache:" "$first" "$bfirst" "$(ratio "$first" "$bfirst")" \
  "$(paired "$work/first" "$work/bare_first")" 1.3x
row "Steam scan, 3,000 apps, Wine:" "$wscan" "$wbare" "$(ratio "$wscan" "$wbare")" "$(paired "$work/wscan" "$work/wbare")" 1.5x
row "Steam scan, 3,000 apps, native:" "$nscan" "$nbare" "$(ratio "$nscan" "$nbare")" "$(paired "$work/nscan" "$work/nbare")" 1.5x
row "Steam scan during start-up, Wine:" "$sscan" "$wbare" "$(ratio "$sscan" "$wbare")" \
  "$(paired "$work/start_scan" "$work/wbare")" 2x
printf "high-water memory at 3,000 games:        %s MB  (at most 150 MB)\n" "$((hwm / 1024))"

echo
echo "== Page Down held on 3,000 games ($HOME_FRAMES frames), after the driver's floor"
wine "$BUILD/win/bench/bare_draw.exe" 30 2>/dev/null </dev/null
wine "$BUILD/win/bench/bench_home.exe" "$(winepath -w "$ROOT/dist/assets" 2>/dev/null)" "$HOME_FRAMES" 2>/dev/null </dev/null
"$NATIVE/bench/bench_home" "$ROOT/dist/assets" "$HOME_FRAMES"
