#!/usr/bin/env bash
# Every store on a whole fixture PC (scripts/lay_fixture_pc.sh): the summary line counts each
# store's games, each store has its shelf on the home screen (a picture of the Shelves screen), confirm on an
# Epic, an Xbox and a GOG game hands over the right link or starts the right program, and a second
# start shows the same games from library.cache with no difference found by its scan.
source "$(dirname "$0")/lib.sh"

build="${SOFA_BUILD:-$E2E_ROOT/build/win}"
stand_in="$build/tests/write_args.exe"
[[ -f $stand_in ]] || { echo "stores: $stand_in is missing" >&2; exit 1; }

while IFS='=' read -r name value; do export "$name=$value"; done \
  < <(bash "$E2E_ROOT/scripts/lay_fixture_pc.sh" "$E2E_TMP/stores" "$stand_in")

# A handler for Epic's links that writes the link it was given (in this script's own prefix).
epic_key='HKCR\com.epicgames.launcher'
win_stand_in="Z:${stand_in//\//\\}"
wine reg add "$epic_key" /ve /d "URL:com.epicgames.launcher" /f >/dev/null 2>&1 </dev/null
wine reg add "$epic_key" /v "URL Protocol" /d "" /f >/dev/null 2>&1 </dev/null
wine reg add "$epic_key\\shell\\open\\command" /ve /d "\"$win_stand_in\" \"%1\"" /f >/dev/null 2>&1 </dev/null

# Wine sets PROGRAMDATA from its own registry for the first program: cmd hands ours on.
# run_pc DIR "t:name ..." ARGS...: runs the launcher, taking screenshots at times after its first frame.
run_pc() {
  local dir=$1 shots=$2
  shift 2
  local log="$dir/launcher.log" exe="Z:${dir//\//\\}\\sofabay.exe"
  rm -f "$log"  # so that the wait below sees this run's first frame, not the last run's
  timeout 120 wine cmd /c "set PROGRAMDATA=$PROGRAMDATA&& $exe --mute $*" >"$dir/wine-output.txt" 2>&1 </dev/null &
  local pid=$!
  for _ in $(seq 1 600); do grep -q "^first frame" "$log" 2>/dev/null && break; sleep 0.05; done
  local start
  start=$(date +%s.%N)
  for s in $shots; do
    local t=${s%%:*} name=${s#*:}
    local wait
    wait=$(echo "$t - ($(date +%s.%N) - $start)" | bc -l)
    if (($(echo "$wait > 0" | bc -l))); then sleep "$wait"; fi
    screenshot "$name"
  done
  RUN_STATUS=0
  wait "$pid" || RUN_STATUS=$?
  RUNS=$((RUNS + 1))
  cp "$log" "$E2E_OUT/run-$RUNS.log" 2>/dev/null || true
}
RUNS=0

# 1. The first start: the summary, the cache, and a walk down every shelf (walk-NN.png).
app=$(fresh_dist pc)
presses="" shots=""
for i in $(seq 1 16); do
  t=$(echo "1 + $i * 1.1" | bc -l)
  presses+="${presses:+,}${t}D"
  shots+=" $(echo "$t + 0.6" | bc -l):walk-$(printf %02d $((i + 1)))"
done
run_pc "$app" "0.8:walk-01$shots" --bench 20 --press "$presses"
log="$app/launcher.log"
[[ $RUN_STATUS == 0 ]] || fail "the first run ended with $RUN_STATUS"
expect_line "$log" '^Steam \(.*\): 12 game\(s\) .*; Epic: 2 game\(s\); Xbox: 1 game\(s\); GOG: 2 game\(s\); Ubisoft: 2 game\(s\); EA, Battle.net, Amazon, Riot, Rockstar: 6 game\(s\); your folders' \
  "the summary line counts every store's games"
expect_line "$log" '^library.cache written: 25 store game\(s\)'
# Each store's games as kept in library.cache ("store" at byte 128 of each 4,088-byte record).
counts=$(python3 - "$app/library.cache" <<'PY'
import struct, sys, collections
data = open(sys.argv[1], "rb").read()
stores, folders = struct.unpack_from("<ii", data, 8)
c = collections.Counter(data[24 + i * 4088 + 128: 24 + i * 4088 + 140].split(b"\0")[0].decode() for i in range(stores))
print(" ".join(f"{k}={c[k]}" for k in sorted(c)))
PY
)
[[ $counts == "Amazon=1 Battle.net=1 EA=2 Epic=2 GOG=2 Riot=1 Rockstar=1 Steam=12 Ubisoft=2 Xbox=1" ]] ||
  fail "the stores' games in library.cache: $counts"
for label in "Steam" "Epic Games" "Xbox" "GOG" "Ubisoft Connect" "EA app" "Battle.net" "Amazon Games" "Riot Games" "Rockstar Games"; do
  line=$(grep -m1 "^shelf: \"$label\", " "$log" || true)
  [[ -n $line ]] || fail "no shelf \"$label\" on the home screen"
done
shelf_of() { grep -m1 "^shelf: \"$1\", " "$log" | sed 's/.*", \([0-9]*\) of .*/\1/'; }
epic=$(shelf_of "Epic Games") xbox=$(shelf_of "Xbox") gog=$(shelf_of "GOG")

# The Shelves screen lists every shelf of the home screen: a picture of it early in a run.
run_pc "$app" "2.6:shelves-screen 3.4:shelves-screen-later" --bench 5 --press 1.2H
expect_line "$log" '^25 game\(s\) as last read, being read again; ' "the second start shows the cached games"

downs() {  # "1.5D,1.9D,..." for n - 1 presses, then confirm
  local n=$1 out="" t=1.5
  # Presses a second apart: a slow frame under load must not take two of them as one.
  for ((k = 1; k < n; k++)); do out+="${t}D,"; t=$(echo "$t + 1.1" | bc -l); done
  echo "${out}$(echo "$t + 1" | bc -l)A"
}

# 2. Again from library.cache, confirm on the Epic shelf's first game: the link reaches Epic's handler.
export SOFA_ARGS_OUT="Z:${E2E_OUT//\//\\}\\epic-args.txt"
run_pc "$app" "" --bench 16 --press "$(downs "${epic:-1}")"
unset SOFA_ARGS_OUT
expect_line "$log" '^25 game\(s\) as last read, being read again; ' "the second start shows the cached games"
expect_no_line "$log" 'differ from the ones shown' "the second start's scan found a difference"
expect_no_line "$log" '^library.cache written' "the second start wrote the cache again"
expect_line "$log" '^focus: "Fir Forest" on "Epic Games"$'
for _ in $(seq 1 50); do [[ -f $E2E_OUT/epic-args.txt ]] && break; sleep 0.1; done
grep -qx 'arg=com.epicgames.launcher://apps/fir0namespace%3A4fe75bbc5a674f4f9b356b5c90567da5%3AFir?action=launch&silent=true' \
  "$E2E_OUT/epic-args.txt" 2>/dev/null || fail "Epic's handler did not get Fir Forest's link: $(cat "$E2E_OUT/epic-args.txt" 2>&1)"

# 3. The Xbox game's link goes to the shell's apps folder, with no handler to look up.
run_pc "$app" "" --bench 16 --press "$(downs "${xbox:-1}")"
expect_line "$log" '^focus: "Pine Peak & Beyond" on "Xbox"$'
expect_line "$log" '^open shell:AppsFolder\\StudioPine\.PinePeak_q8wkb2d7z9h0r!Game: -?[0-9]+$' "the Xbox link handed to the shell"

# 4. The GOG game: its play task's program, arguments and working folder, inside a job.
rm -f "$E2E_TMP/stores/pc/Games/GOG/The Witcher 3/bin/x64/args.txt"
run_pc "$app" "" --bench 16 --press "$(downs "${gog:-1}")"
expect_line "$log" '^focus: "The Witcher 3: Wild Hunt" on "GOG"$'
expect_line "$log" '^run Z:/.*/Games/GOG/The Witcher 3/bin/x64/witcher3.exe$' "the GOG game's program started"
args="$E2E_TMP/stores/pc/Games/GOG/The Witcher 3/bin/x64/args.txt"
for _ in $(seq 1 50); do [[ -f $args ]] && break; sleep 0.1; done
cp "$args" "$E2E_OUT/gog-args.txt" 2>/dev/null || true
grep -qx 'arg=-skip-intro' "$args" 2>/dev/null || fail "the GOG game did not get its arguments"
grep -q '^cwd=.*/Games/GOG/The Witcher 3/bin/x64$' "$args" 2>/dev/null || fail "the GOG game did not start in its working folder"
grep -qx 'in_job=1' "$args" 2>/dev/null || fail "the GOG game did not run inside a job"

e2e_finish
