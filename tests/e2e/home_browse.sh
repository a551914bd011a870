#!/usr/bin/env bash
# The home screen under Wine with the fixture Steam library of twelve games and scripted presses:
# moving right and down changes the focused game and shelf, the Shelves screen opens and jumps,
# confirm hands "steam://rungameid/<id>" to the shell, Escape twice quits; and the empty home.
# Screenshots of each stay in $SOFA_TEST_OUT/home_browse for a person to look at.
source "$(dirname "$0")/lib.sh"

# A handler for steam: links, so that the shell has something to hand them to. The prefix is this
# script's own copy: the key goes with it, however the script ends.
wine reg add 'HKCR\steam' /ve /d "URL:steam" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\steam' /v "URL Protocol" /d "" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\steam\shell\open\command' /ve /d 'rundll32.exe' /f >/dev/null 2>&1 </dev/null

use_fixture_steam

# Browse: right twice on "Continue playing", down to "All games", right twice and a page right
# (the letter badge), then the Shelves screen: open, down twice, confirm.
app=$(fresh_dist browse)
run_with_shots "$app" "1.6:home 3.9:home-moved 5.35:home-fast 7.1:shelves-screen 9.0:after-jump" \
  --bench 14 --battery 76 --press 2R,2.4R,3.4D,4.9R,5.1R,5.3],6.5H,7.3D,7.7D,8.3A
log="$app/launcher.log"
[[ $RUN_STATUS == 0 ]] || fail "the browse run ended with $RUN_STATUS"
expect_line "$log" '^focus: "[^"]+" on "Continue playing"$' "the first focus on Continue playing"
first=$(grep -m1 '^focus: ' "$log" || true)
moved=$(grep '^focus: ' "$log" | sed -n 3p || true)
[[ -n $moved && $moved != "$first" ]] || fail "two moves right did not change the focused game ($first / $moved)"
expect_line "$log" '^focus: "[^"]+" on "All games"$' "down moved to All games"
expect_line "$log" '^shelf: "All games", 2 of [0-9]+$' "the shelf line after down"
expect_line "$log" '^shelf: "[^"]+", 4 of [0-9]+$' "the Shelves screen jumped two shelves down"
expect_line "$log" '^closed$'

# Start: confirm on the first cover of "Continue playing" hands the game's link to the shell.
app=$(fresh_dist start)
run_with_shots "$app" "2.4:launch" --bench 4 --press 2A
log="$app/launcher.log"
expect_line "$log" '^open steam://rungameid/[0-9]+: [0-9]+$' "the Steam link handed to the shell"
link=$(grep -m1 '^open steam://' "$log" | sed 's/^open \(steam:[^:]*\):.*/\1/')
result=$(grep -m1 '^open steam://' "$log" | sed 's/.*: //')
name=$(grep -m1 '^focus: ' "$log" | sed 's/^focus: "\(.*\)" on .*/\1/')
manifest=$(grep -l "\"name\"[[:space:]]*\"$name\"" "$SOFA_FIXTURES_DIR"/steam*/steamapps/*.acf | head -n 1)
appid=$(sed -n 's/.*"appid"[[:space:]]*"\([0-9]*\)".*/\1/p' "$manifest" | head -n 1)
[[ $link == "steam://rungameid/$appid" ]] || fail "the focused game $name ($appid) was not the one started: $link"
((result > 32)) || fail "the shell refused $link ($result)"

# The pointer: a click on the second cover focuses it, a second click starts it.
app=$(fresh_dist pointer)
run_launcher "$app" --bench 4 --press 2@404:800,2.8@404:800
log="$app/launcher.log"
second=$(grep '^focus: ' "$log" | sed -n 2p | sed 's/^focus: "\(.*\)" on .*/\1/')
[[ -n $second ]] || fail "a click on the second cover did not focus it"
manifest=$(grep -l "\"name\"[[:space:]]*\"$second\"" "$SOFA_FIXTURES_DIR"/steam*/steamapps/*.acf | head -n 1)
appid=$(sed -n 's/.*"appid"[[:space:]]*"\([0-9]*\)".*/\1/p' "$manifest" | head -n 1)
expect_line "$log" "^open steam://rungameid/$appid: " "a click on the focused cover starts $second"

# Quit: Escape twice within 1.5 s ends a run whose bench time (ten minutes) is far past the run's
# time limit, so only the quit can end it in time.
app=$(fresh_dist quit)
run_with_shots "$app" "2.25:escape-pill" --bench 600 --press 2E,2.6E
log="$app/launcher.log"
expect_line "$log" '^quit: Escape twice$'
expect_line "$log" '^closed$'
[[ $RUN_STATUS == 0 ]] || fail "Escape twice did not end the run (it ended with $RUN_STATUS)"

# A lone Escape, and another 1.7 s later, does not quit.
app=$(fresh_dist noquit)
run_launcher "$app" --bench 5 --press 2E,3.7E
expect_no_line "$app/launcher.log" '^quit: ' "two Escapes 1.7 s apart quit"

# The empty home: no Steam, no folders.
export SOFA_STEAM="Z:$E2E_TMP/no-steam-here"
app=$(fresh_dist empty)
run_with_shots "$app" "2.5:empty-home" --bench 3
expect_line "$app/launcher.log" '^closed$'
e2e_finish
