#!/usr/bin/env bash
# The launcher's high-water memory at 3,000 games on the home screen (no covers), beside its floor:
# the bare window program (Wine, Mesa's llvmpipe, one 1,600 by 900 WGL window) held open as long.
# Both are read as VmHWM of the Wine process, interleaved round by round; the first round also
# prints a summary of the launcher's /proc/PID/smaps near its end (anonymous and file-backed
# memory, the largest mappings, and anonymous mappings by size).
# With OTHER_EXE (an earlier build of sofabay.exe), each round runs it too, on the same library.cache:
# a before and after of a change. SOFA_MEMORY_BUILT=1 skips building (the programs must be there).
# Usage: bench/memory.sh [RUNS [OTHER_EXE]]   (after ./test.sh or ./run.sh has built dist/; RUNS: 3)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
RUNS=${1:-3}
OTHER=${2:-}
[[ -z $OTHER || -f $OTHER ]] || { echo "no such program: $OTHER" >&2; exit 2; }
# Long enough for the launcher's own reading of the 3,000 apps to end within the run: the peak
# is when its new list stands beside the one shown. Each round says whether it ended.
SECONDS_RUN=${SOFA_MEMORY_SECONDS:-16}

if [[ ${SOFA_MEMORY_BUILT:-} != 1 ]]; then
  build_windows >/dev/null
  ninja -C "$BUILD/win" bench_steam bare_window >/dev/null
fi

bench_world memory

wsteam="Z:$work/steam"
wine "$BUILD/win/bench/bench_steam.exe" "$wsteam" 1 >/dev/null 2>&1 </dev/null
cp -r "$ROOT/dist" "$work/app"
export SOFA_OFFLINE=1
# The first run reads the stores and writes library.cache; the measured runs start from it.
SOFA_STEAM=$wsteam wine "$work/app/sofabay.exe" --window --bench 20 --mute >/dev/null 2>&1 </dev/null
if ! grep -q "^library.cache written: 3000 store game" "$work/app/launcher.log"; then
  echo "the first run wrote no library.cache of 3,000 games; its log:" >&2
  cat "$work/app/launcher.log" >&2
  exit 1
fi
if [[ -n $OTHER ]]; then
  cp -r "$work/app" "$work/other"
  cp "$OTHER" "$work/other/sofabay.exe"
fi

# What a process holds, from its smaps: totals by kind, the largest mappings, anonymous by size.
smaps_summary() {
  awk '
    function hex(t,   i, v) { v = 0; for (i = 1; i <= length(t); i++) v = v * 16 + index("0123456789abcdef", substr(t, i, 1)) - 1; return v }
    /^[0-9a-f]+-[0-9a-f]+ / {
      split($1, r, "-"); size = (hex(r[2]) - hex(r[1])) / 1024
      path = $6; for (i = 7; i <= NF; i++) path = path " " $i
      if (path == "" || path ~ /^\[/) { kind = "anon"; name = (path == "" ? "[anonymous]" : path) } else { kind = "file"; name = path }
      next
    }
    /^Rss:/ {
      rss = $2; total[kind] += rss; byname[name] += rss
      if (kind == "anon") { b = size >= 16384 ? ">=16 MB" : size >= 4096 ? "4-16 MB" : size >= 1024 ? "1-4 MB" : size >= 128 ? "128 KB-1 MB" : "<128 KB"; bysize[b] += rss; count[b]++ }
    }
    /^Private_Dirty:/ { dirty += $2 }
    END {
      printf "  resident: anonymous %d MB, file-backed %d MB, private dirty %d MB\n", total["anon"] / 1024, total["file"] / 1024, dirty / 1024
      printf "  anonymous mappings by size (resident MB, count):"
      n = split(">=16 MB|4-16 MB|1-4 MB|128 KB-1 MB|<128 KB", order, "|")
      for (i = 1; i <= n; i++) printf " %s: %d (%d)", order[i], bysize[order[i]] / 1024, count[order[i]]
      printf "\n  largest by name (resident MB):\n"
      for (k in byname) if (byname[k] >= 1024) printf "    %6.1f  %s\n", byname[k] / 1024, k | "sort -rn | head -12"
    }' "$1"
}

# Runs a Wine program in the background and prints the highest VmHWM (KB) of the process whose
# command line matches $1; with $2 set, copies its smaps there two seconds before the end.
hwm_of() {
  local pattern=$1 smaps=${2:-} hwm=0 pid="" v start=$SECONDS
  shift 2
  "$@" >/dev/null 2>&1 </dev/null &
  local runner=$!
  while kill -0 "$runner" 2>/dev/null; do
    [[ -n $pid ]] || pid=$(pgrep -n -f "$pattern" || true)
    if [[ -n $pid && -r /proc/$pid/status ]]; then
      v=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
      [[ -n $v ]] && ((v > hwm)) && hwm=$v
      if [[ -n $smaps ]] && ((SECONDS - start >= SECONDS_RUN - 2)); then
        cp "/proc/$pid/smaps" "$smaps" 2>/dev/null || true
        smaps=""
      fi
    fi
    sleep 0.1
  done
  wait "$runner" || true
  echo "$hwm"
}

launcher() {
  local app=${2:-app}
  SOFA_STEAM=$wsteam hwm_of "$app.sofabay.exe" "${1:-}" wine "$work/$app/sofabay.exe" --window --bench "$SECONDS_RUN" --mute
}
bare() { hwm_of "bare_window.exe" "${1:-}" wine "$BUILD/win/bench/bare_window.exe" --hold "$SECONDS_RUN"; }
median() { sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)]}'; }

: >"$work/hwm" >"$work/bare" >"$work/other_hwm"
echo "== $RUNS interleaved rounds ($SECONDS_RUN s each, 3,000 games, no covers)"
for i in $(seq 1 "$RUNS"); do
  if ((i % 2)); then
    b=$(bare "$([[ $i == 1 ]] && echo "$work/bare.smaps")")
    h=$(launcher "$([[ $i == 1 ]] && echo "$work/launcher.smaps")")
  else
    h=$(launcher)
    b=$(bare)
  fi
  echo "$h" >>"$work/hwm"
  echo "$b" >>"$work/bare"
  o=""
  if [[ -n $OTHER ]]; then
    v=$(launcher "" other)
    echo "$v" >>"$work/other_hwm"
    o=", $(basename "$OTHER") $((v / 1024)) MB"
  fi
  scanned="the Steam reading ended in the run"
  grep -q "^Steam (.*read in" "$work/app/launcher.log" || scanned="the Steam reading did NOT end in the run"
  echo "round $i: launcher $((h / 1024)) MB ($scanned), bare window $((b / 1024)) MB$o"
done
hwm=$(median <"$work/hwm") floor=$(median <"$work/bare")
echo
echo "== the launcher near its end (round 1)"
[[ -s $work/launcher.smaps ]] && smaps_summary "$work/launcher.smaps"
echo "== the bare window near its end (round 1)"
[[ -s $work/bare.smaps ]] && smaps_summary "$work/bare.smaps"
grep -E "^(first frame|memory)" "$work/app/launcher.log" | head -3 || true
echo
printf "high-water memory, median of %d: launcher %d MB, bare window %d MB, the launcher's own %d MB  (at most 150 MB)\n" \
  "$RUNS" "$((hwm / 1024))" "$((floor / 1024))" "$(((hwm - floor) / 1024))"
if [[ -n $OTHER ]]; then
  other=$(median <"$work/other_hwm")
  printf "%s, median of %d: %d MB\n" "$OTHER" "$RUNS" "$((other / 1024))"
fi
