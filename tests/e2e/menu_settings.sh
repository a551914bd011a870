#!/usr/bin/env bash
# The menu and the settings under Wine with the fixture Steam library and scripted presses: the
# first start writes settings.txt; sounds and "Start with Windows" off and on (settings.txt and
# wine reg query); the power actions in bench mode log and do nothing; the screen dims after
# SOFA_DIM_AFTER and the first press only wakes it; "Surprise me" lands on another game.
# Screenshots of each screen stay in $SOFA_TEST_OUT/menu_settings.
source "$(dirname "$0")/lib.sh"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_value() { wine reg query "$run_key" /v Sofabay 2>/dev/null </dev/null | tr -d '\r' | grep -E '^\s+Sofabay\s' || true; }

# Runs the launcher in the background and takes screenshots at times after its first frame.
# run_with_shots DIR "t:name ..." ARGS...
run_with_shots() {
  local dir=$1 shots=$2
  shift 2
  local log="$dir/launcher.log"
  timeout 120 wine "$dir/sofabay.exe" "$@" >"$dir/wine-output.txt" 2>&1 </dev/null &
  local pid=$!
  for _ in $(seq 1 600); do grep -q "^first frame" "$log" 2>/dev/null && break; sleep 0.05; done
  local start
  start=$(date +%s.%N)
  for s in $shots; do
    local t=${s%%:*} name=${s#*:}
    local wait
    wait=$(echo "$t - ($(date +%s.%N) - $start)" | bc -l)
    if (($(echo "$wait > 0" | bc -l))); then sleep "$wait"; fi
    screenshot_of_run "$pid" "$name"
  done
  RUN_STATUS=0
  wait "$pid" || RUN_STATUS=$?
}

use_fixture_steam

# ---- settings: the first start writes the file; sounds off, Start with Windows on ----------------
app=$(fresh_dist settings)
# Menu, right twice to Settings, choose; sounds off; down, Start with Windows on; down to the
# folders' rows; back out.
run_with_shots "$app" "2.7:menu 4.6:settings 6.4:settings-switched 7.6:settings-lower" \
  --bench 9 --press 2S,2.9R,3.3R,3.8A,4.9A,5.4D,5.8A,6.6D,6.8D,7.0D,7.2D,8.2B
[[ $RUN_STATUS == 0 ]] || fail "the settings run ended with $RUN_STATUS"
log="$app/launcher.log"
expect_line "$log" '^setting: sounds off$'
expect_line "$log" '^setting: start with Windows on$'
[[ -f $app/settings.txt ]] || fail "no settings.txt after the first start"
cp "$app/settings.txt" "$E2E_OUT/settings-after-first.txt" 2>/dev/null || true
grep -qx 'sounds=0' "$app/settings.txt" || fail "sounds off was not saved: $(tr '\n' ' ' <"$app/settings.txt")"
grep -qx 'autostart=1' "$app/settings.txt" || fail "Start with Windows on was not saved"
value=$(run_value)
[[ $value =~ REG_SZ[[:space:]]+\"[A-Z]:\\.*\\sofabay\.exe\"$ ]] || fail "the Run value is not the launcher's quoted path: '$value'"

# The second start reads them back; sounds on and Start with Windows off again.
run_launcher "$app" --bench 6 --press 2S,2.4R,2.8R,3.2A,4.0A,4.4D,4.8A
log="$app/launcher.log"
expect_line "$log" '^setting: sounds on$'
expect_line "$log" '^setting: start with Windows off$'
grep -qx 'sounds=1' "$app/settings.txt" || fail "sounds on was not saved"
grep -qx 'autostart=0' "$app/settings.txt" || fail "Start with Windows off was not saved"
[[ -z $(run_value) ]] || fail "the Run value is still there after off: $(run_value)"

# ---- power actions in bench mode: each armed, then run; they log and do nothing ------------------
app=$(fresh_dist power)
run_with_shots "$app" "3.8:menu-armed" --bench 12 \
  --press 2S,2.3R,2.5R,2.7R,3.4A,4.4A,5S,5.3R,5.5R,5.7R,5.9R,6.4A,7.4A,8S,8.3R,8.5R,8.7R,8.9R,9.1R,9.6A,10.6A
[[ $RUN_STATUS == 0 ]] || fail "the power run ended with $RUN_STATUS (a power action was carried out?)"
log="$app/launcher.log"
for kind in sleep restart "shut down"; do
  expect_line "$log" "^power: $kind \\(a bench: not done\\)$" "no bench line for $kind"
done
wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "the Wine session did not survive the bench power actions"

# ---- dimming: SOFA_DIM_AFTER=3; the first press wakes, the second moves ---------------------------
app=$(fresh_dist dim)
SOFA_DIM_AFTER=3 run_with_shots "$app" "7.2:dim 8.3:woken" --bench 10 --press 1.5R,7.6R,8.8R
log="$app/launcher.log"
expect_line "$log" '^dim: dimmed$' "the screen did not dim after 3 s"
expect_line "$log" '^dim: woken$' "the press on the dim screen was not swallowed"
# One focus line for the start, one for the press at 1.5 s; none for the waking press; one after.
before=$(awk '/^dim: woken$/ { exit } /^focus: / { n++ } END { print n + 0 }' "$log")
after=$(awk 'seen && /^focus: / { n++ } /^dim: woken$/ { seen = 1 } END { print n + 0 }' "$log")
[[ $before == 2 && $after == 1 ]] || fail "focus moves around the waking press: $before before, $after after (2 and 1 expected)"

# ---- "Surprise me": rolls along All games to a game other than its focused one --------------------
app=$(fresh_dist surprise)
run_with_shots "$app" "2.6:menu-surprise 3.4:rolling 6.5:surprised" --bench 8 --press 2S,2.3R,3.0A
log="$app/launcher.log"
expect_line "$log" '^surprise: from [0-9]+ to [0-9]+ in [0-9]+ steps$'
target=$(sed -n 's/^surprise: from [0-9]* to \([0-9]*\) in .*/\1/p' "$log" | head -n 1)
landed=$(sed -n 's/^surprise: landed on \([0-9]*\)$/\1/p' "$log" | head -n 1)
[[ -n $landed && $landed == "$target" ]] || fail "the roll landed on '$landed', not its target '$target'"
[[ $target != 0 ]] || fail "Surprise me landed on the game All games was focused on"
expect_line "$log" '^shelf: "All games", [0-9]+ of [0-9]+$' "Surprise me did not go to All games"
last=$(grep '^focus: ' "$log" | tail -n 1)
[[ $last =~ on\ \"All\ games\"$ ]] || fail "the last focus is not on All games: $last"
e2e_finish
