#!/usr/bin/env bash
# The menu and the settings under Wine with the fixture Steam library and scripted presses: the
# first start writes settings.txt; sounds and "Start with Windows" off and on (settings.txt and
# wine reg query); the power actions in bench mode log and do nothing; the screen dims after
# SOFA_DIM_AFTER and the first press only wakes it; "Surprise me" lands on another game.
# Screenshots of each screen stay in $SOFA_TEST_OUT/menu_settings.
source "$(dirname "$0")/lib.sh"
export SOFA_OFFLINE=1  # no update check: nothing leaves the machine
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_value() { reg_value "$run_key" Sofabay; }

use_fixture_steam

# ---- settings: the first start writes the file; sounds off, Start with Windows on ----------------
app=$(fresh_dist settings)
# Menu, right twice to Settings, choose; sounds off; down, Start with Windows on; down to the
# folders' rows; back out.
run_with_shots "$app" "3.2:menu 6.8:settings 10.8:settings-switched 15.2:settings-lower" \
  --bench 17 --press 2S,3.2R,4.4R,5.6A,7.4A,8.6D,9.8A,11D,12.2D,13.4D,14.6D,16B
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
run_launcher "$app" --bench 11 --press 2S,3.2R,4.4R,5.6A,6.8A,8D,9.2A
log="$app/launcher.log"
expect_line "$log" '^setting: sounds on$'
expect_line "$log" '^setting: start with Windows off$'
grep -qx 'sounds=1' "$app/settings.txt" || fail "sounds on was not saved"
grep -qx 'autostart=0' "$app/settings.txt" || fail "Start with Windows off was not saved"
[[ -z $(run_value) ]] || fail "the Run value is still there after off: $(run_value)"

# ---- a folder row: the first press arms "Press again to remove", the second takes it out ---------
app=$(fresh_dist folders)
mkdir -p "$E2E_TMP/games/Kept" "$E2E_TMP/games/Gone"
printf 'sounds=1\nautostart=0\nhide=1\ndim=1\nfolder=Z:%s/games/Gone\nfolder=Z:%s/games/Kept\n' "$E2E_TMP" "$E2E_TMP" >"$app/settings.txt"
run_with_shots "$app" "10.6:settings-remove-armed" --bench 15 --press 2S,3.2R,4.4R,5.6A,6.6],7.4D,8.2D,9.0D,9.8A,11.6A
log="$app/launcher.log"
expect_line "$log" "^removed: Z:$E2E_TMP/games/Gone$" "the second press did not remove the folder"
grep -q '/games/Gone$' "$app/settings.txt" && fail "the removed folder is still in settings.txt"
grep -q '/games/Kept$' "$app/settings.txt" || fail "the other folder went too"

# ---- power actions in bench mode: each armed, then run; they log and do nothing ------------------
app=$(fresh_dist power)
run_with_shots "$app" "6.6:menu-armed" --bench 30 \
  --press 2S,3R,4R,5R,6A,7.5A,8.5S,9.5R,10.5R,11.5R,12.5R,13.5A,15A,16S,17R,18R,19R,20R,21R,22A,23.5A
[[ $RUN_STATUS == 0 ]] || fail "the power run ended with $RUN_STATUS (a power action was carried out?)"
log="$app/launcher.log"
for kind in sleep restart "shut down"; do
  expect_line "$log" "^power: $kind \\(a bench: not done\\)$" "no bench line for $kind"
done
wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "the Wine session did not survive the bench power actions"

# ---- dimming: SOFA_DIM_AFTER=3; the first press wakes, the second moves ---------------------------
app=$(fresh_dist dim)
SOFA_DIM_AFTER=3 run_with_shots "$app" "12.5:dim 14.6:woken" --bench 19 --press 1.5R,13.5R,16R
log="$app/launcher.log"
expect_line "$log" '^dim: dimmed$' "the screen did not dim after 3 s"
expect_line "$log" '^dim: woken$' "the press on the dim screen was not swallowed"
# One focus line for the start, one for the press at 1.5 s; none for the waking press; one after.
before=$(awk '/^dim: woken$/ { exit } /^focus: / { n++ } END { print n + 0 }' "$log")
after=$(awk 'seen && /^focus: / { n++ } /^dim: woken$/ { seen = 1 } END { print n + 0 }' "$log")
[[ $before == 2 && $after == 1 ]] || fail "focus moves around the waking press: $before before, $after after (2 and 1 expected)"

# ---- "Surprise me": rolls along All games to a game other than its focused one --------------------
app=$(fresh_dist surprise)
run_with_shots "$app" "3.6:menu-surprise 5.0:rolling 20:surprised" --bench 24 --press 2S,3.2R,4.4A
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
