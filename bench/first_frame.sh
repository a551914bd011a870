#!/usr/bin/env bash
# The first frame alone: the launcher starting from a library.cache of 3,000 games against
# bench/bare_window.cpp, interleaved (A, B, then B, A), under Wine on a virtual screen. Prints each
# round, then the medians and the median of the rounds' own ratios. Each side gives two figures:
# from the top of its entry point, and from the creation of its process (so that the DLLs the
# loader brings in before the entry point count too).
# Other dist folders given after RUNS run as more programs in each round (b, c, ...: an A/B of
# builds, e.g. ones made from other commits and copied aside), each against a and the bare one.
# Usage: bench/first_frame.sh [RUNS] [OTHER_DIST...]   (RUNS >= 9; after ./test.sh or ./run.sh)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
RUNS=${1:-9}
((RUNS >= 9)) || RUNS=9
shift || true
OTHERS=("$@")
for o in "${OTHERS[@]}"; do [[ -f $o/sofabay.exe ]] || { echo "no sofabay.exe in $o" >&2; exit 2; }; done

ninja -C "$BUILD/win" sofabay bare_window bench_steam >/dev/null
bench_world first-frame

wine "$BUILD/win/bench/bench_steam.exe" "Z:$work/steam" 1 >/dev/null 2>&1 </dev/null
export SOFA_STEAM="Z:$work/steam" SOFA_OFFLINE=1
apps=(a)
cp -r "$ROOT/dist" "$work/a"
letters=(b c d e f g)
for i in "${!OTHERS[@]}"; do
  cp -r "${OTHERS[$i]}" "$work/${letters[$i]}"
  apps+=("${letters[$i]}")
done
for app in "${apps[@]}"; do
  # The first run reads the stores and writes library.cache; the timed runs start from it.
  wine "$work/$app/sofabay.exe" --window --bench 12 --mute >/dev/null 2>&1 </dev/null
  grep -q "^library.cache written: 3000 store game" "$work/$app/launcher.log" ||
    { echo "$app: no library.cache of 3,000 games; its log:" >&2; cat "$work/$app/launcher.log" >&2; exit 1; }
done

field() { sed -nE "s/.*$1.*/\\1/p" | head -1; }
# Prints "FROM_ENTRY FROM_PROCESS" (nan when the run gave no figure).
launcher() {
  local log="$work/$1/launcher.log" a b
  wine "$work/$1/sofabay.exe" --window --bench 1.5 --mute >/dev/null 2>&1 </dev/null || true
  a=$(field '^first frame ([0-9]+) ms after starting' <"$log")
  b=$(field '^bench: the process was made ([0-9]+) ms before the start mark' <"$log")
  [[ -n $a && -n $b ]] && echo "$a $((a + b))" || echo "${a:-nan} nan"
}
bare() {
  local out a b
  out=$(wine "$BUILD/win/bench/bare_window.exe" 2>/dev/null </dev/null || true)
  a=$(field 'first frame ([0-9]+) ms after starting' <<<"$out")
  b=$(field 'the process was made ([0-9]+) ms before' <<<"$out")
  [[ -n $a && -n $b ]] && echo "$a $((a + b))" || echo "${a:-nan} nan"
}
median() { { grep -E '^[0-9.]+$' || true; } | sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)]}'; }
paired() { paste "$1" "$2" | awk '$1 + 0 > 0 && $2 + 0 > 0 {printf "%.3f\n", $1 / $2}' | median; }

names=(bare "${apps[@]}")
for n in "${names[@]}"; do : >"$work/$n.entry"; : >"$work/$n.process"; done
for i in $(seq 1 "$RUNS"); do
  order=("${names[@]}")
  ((i % 2)) || order=($(printf '%s\n' "${names[@]}" | tac))
  line="round $i:"
  for n in "${order[@]}"; do
    if [[ $n == bare ]]; then read -r e p < <(bare); else read -r e p < <(launcher "$n"); fi
    echo "$e" >>"$work/$n.entry"
    echo "$p" >>"$work/$n.process"
    line+=" $n $e ms ($p from the process);"
  done
  echo "$line"
done

echo
echo "== medians of $RUNS rounds, ms (from the entry point / from the process's creation)"
for n in "${names[@]}"; do
  printf "%-5s %6s / %6s\n" "$n" "$(median <"$work/$n.entry")" "$(median <"$work/$n.process")"
done
for n in "${apps[@]}"; do
  printf "%s vs bare, median of paired ratios: %sx / %sx  (at most 1.3x)\n" "$n" \
    "$(paired "$work/$n.entry" "$work/bare.entry")" "$(paired "$work/$n.process" "$work/bare.process")"
done
for n in "${apps[@]:1}"; do
  printf "a vs %s, median of paired ratios: %sx / %sx\n" "$n" \
    "$(paired "$work/a.entry" "$work/$n.entry")" "$(paired "$work/a.process" "$work/$n.process")"
done
