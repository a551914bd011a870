#!/usr/bin/env bash
# A PC game with its own program, found in the user's folder, played from the home screen as a
# user does: the folder scan picks the game's program (not the larger setup beside it), confirm
# starts it inside the job, the stand-in game shows a window and runs 40 s, the launcher steps
# aside after 15 s and comes back when it ends, playtime.txt is credited a minute, and the next
# start shows the game on "Continue playing" with "Played just now". Screenshots are kept.
source "$(dirname "$0")/lib.sh"

use_folder_world app

game_dir="$games/Hollow_Knight"
mkdir -p "$game_dir/hollow_knight_Data" "$game_dir/saves"
cp "$stand_in" "$game_dir/hollow_knight.exe"
# A larger setup program beside the game: a helper, never the game.
{ cat "$stand_in"; head -c 2000000 /dev/zero; } >"$game_dir/setup.exe"
cp "$stand_in" "$game_dir/UnityCrashHandler64.exe"
printf 'sounds=0\nhide=1\nfolder=Z:%s\n' "${games//\//\\}" >"$app/settings.txt"

# The first start finds the game and keeps it in library.cache.
run_launcher "$app" --window --bench 4
cp "$log" "$E2E_OUT/first-start.log"
expect_line "$log" "your folders: 1 game\(s\) \(read in" "the folders' summary"
expect_line "$log" '^  PC: Hollow Knight \(Z:.*/Hollow_Knight/hollow_knight.exe\)$' "the game's own program was chosen"
expect_line "$log" "^library.cache written: 0 store game\(s\), 1 folder game\(s\)$"

# The second start plays it: confirm on the focused game, the stand-in opens its window after a
# second and runs until 40 s after its start.
export SOFA_STAND_IN_OPTIONS="--window-after 1 --run 40"
export SOFA_ARGS_OUT="Z:$E2E_TMP/game-args.txt"
timeout 150 wine "$app/sofabay.exe" --window --bench 62 --press 3A >"$app/wine-output.txt" 2>&1 </dev/null &
launcher=$!
map_state() {
  xwininfo -display "$DISPLAY" -name Sofabay 2>/dev/null | sed -n 's/^ *Map State: //p' | head -1
}
unmapped() { [[ $(map_state) == IsUnMapped ]]; }
viewable() { [[ $(map_state) == IsViewable ]]; }

wait_for_line 30 "$log" '^run Z:.*hollow_knight.exe' || fail "confirm did not start the game's program"
wait_for_line 20 "$log" '^playing PC x[0-9a-f]{16}$' || fail "no \"playing PC ...\" line"
wait_for 25 unmapped || fail "the launcher's window was not hidden while the game ran ($(map_state))"
screenshot while-playing
wait_for_line 45 "$log" '^ended PC x[0-9a-f]{16} after [0-9]+ s$' || fail "no \"ended PC ... after N s\" line"
wait_for 10 viewable || fail "the launcher's window did not come back ($(map_state))"
sleep 3
screenshot_of_run "$launcher" after-the-game
wait $launcher || true
cp "$log" "$E2E_OUT/second-start.log"
grep -q '^in_job=1' "$E2E_TMP/game-args.txt" 2>/dev/null || fail "the game did not run inside the launcher's job"
n=$(grep -Eo '^ended PC x[0-9a-f]{16} after [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo -1)
((n >= 36 && n <= 41)) || fail "ended after $n s; the game ran about 39 s after it was seen"
expect_no_line "$log" "^handed off" "a 40 s game was taken as handed off"
id=$(grep -Eo '^playing PC x[0-9a-f]{16}' "$log" | grep -Eo 'x[0-9a-f]{16}' | head -1)
grep -Eq "^$id 1 [0-9]{9,}$" "$app/playtime.txt" 2>/dev/null || fail "playtime.txt does not credit one minute to $id: $(cat "$app/playtime.txt" 2>/dev/null)"

# The third start: the game is on "Continue playing", played just now.
timeout 120 wine "$app/sofabay.exe" --window --bench 8 >"$app/wine-output.txt" 2>&1 </dev/null &
launcher=$!
wait_for_line 30 "$log" '^focus: ' || fail "no focus line on the third start"
sleep 2
screenshot_of_run "$launcher" next-start
wait $launcher || true
cp "$log" "$E2E_OUT/third-start.log"
expect_line "$log" '^focus: "Hollow Knight" on "Continue playing"$' "the played game is not focused on Continue playing"
e2e_finish
