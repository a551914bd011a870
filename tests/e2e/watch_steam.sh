#!/usr/bin/env bash
# A Steam game followed through Steam's running record: the test plays the Steam client, setting
# and clearing the DWORD "RunningAppID" under HKCU\Software\Valve\Steam while the launcher runs.
# A value of the wrong type or naming another game is not the game; the right one is "playing",
# the launcher steps aside (its window unmapped) after 2 s, and when the value is cleared it logs
# "ended ... after N s" with N as long as the value was set, and its window is back.
source "$(dirname "$0")/lib.sh"

helper="${SOFA_BUILD:?SOFA_BUILD names the Windows build folder}/tests/write_args.exe"
steam_key='HKCU\Software\Valve\Steam'
handler_key='HKCR\steam'
# A registry write that fails is said so, not left to end the script without a word.
reg() {
  local i
  for i in 1 2 3; do
    wine reg "$@" >/dev/null 2>&1 </dev/null && return 0
    sleep 0.5
  done
  [[ $1 == delete ]] || fail "wine reg $* failed"
  return 0
}

# The stand-in game opens the links, as the Steam client would, and ends at once. The prefix is
# this script's own copy: whatever another run left in it is replaced here.
reg delete "$handler_key" /f
reg delete "$steam_key" /v RunningAppID /f
win_helper="Z:${helper//\//\\}"
reg add "$handler_key" /ve /d "URL:steam" /f
reg add "$handler_key" /v "URL Protocol" /d "" /f
reg add "$handler_key\\shell\\open\\command" /ve /d "\"$win_helper\" \"%1\"" /f

use_fixture_steam
app=$(fresh_dist app)
log="$app/launcher.log"
export SOFA_ARGS_OUT="Z:$E2E_TMP/handler-args.txt"

timeout 120 wine "$app/sofabay.exe" --window --bench 45 --press 3A >"$app/wine-output.txt" 2>&1 </dev/null &
launcher=$!

map_state() {
  xwininfo -display "$DISPLAY" -name Sofabay 2>/dev/null | sed -n 's/^ *Map State: //p' | head -1
}

wait_for_line 30 "$log" '^open steam://rungameid/[0-9]+: ' || fail "the focused Steam game was not opened"
id=$(grep -Eo '^open steam://rungameid/[0-9]+' "$log" | head -1 | grep -Eo '[0-9]+$' || true)
if [[ -z $id ]]; then
  fail "no app id in the log"
  wait $launcher || true
  e2e_finish
fi

# Not the game: a text value, then another game's id.
reg add "$steam_key" /v RunningAppID /t REG_SZ /d "$id" /f
sleep 2.5
reg add "$steam_key" /v RunningAppID /t REG_DWORD /d 999999 /f
sleep 2.5
expect_no_line "$log" "^playing " "a text value or another game's id counted as the game running"

reg add "$steam_key" /v RunningAppID /t REG_DWORD /d "$id" /f
set_at=$(date +%s.%N)
wait_for_line 10 "$log" "^playing Steam $id$" || fail "no \"playing Steam $id\" line"
unmapped() { [[ $(map_state) == IsUnMapped ]]; }
wait_for 8 unmapped || fail "the launcher's window was not hidden while the game ran ($(map_state); $(xwininfo -display "$DISPLAY" -root -tree | grep -i sofabay))"
screenshot while-playing
sleep 2
reg add "$steam_key" /v RunningAppID /t REG_DWORD /d 0 /f
cleared_at=$(date +%s.%N)
wait_for_line 10 "$log" "^ended Steam $id after [0-9]+ s$" || fail "no \"ended Steam $id after N s\" line"
viewable() { [[ $(map_state) == IsViewable ]]; }
wait_for 8 viewable || fail "the launcher's window did not come back ($(map_state))"
sleep 2  # a few frames drawn since it came back
screenshot after-the-game
lit=$(convert "$E2E_OUT/after-the-game.png" -format "%[fx:mean>0.02]" info: 2>/dev/null || echo 0)
[[ $lit == 1 ]] || fail "the screen is dark after the game: the launcher was not drawn again"

wait $launcher || true
cp "$log" "$E2E_OUT/launcher.log"
n=$(grep -Eo "^ended Steam $id after [0-9]+" "$log" | grep -Eo '[0-9]+$' || echo -1)
want=$(echo "$cleared_at - $set_at" | bc)
# Seen and lost on the once-a-second checks: within a second and a half of the time it was set.
if [[ $(echo "$n >= $want - 1.5 && $n <= $want + 1.5" | bc) != 1 ]]; then
  fail "ended after $n s, but the value was set for $want s"
fi
expect_no_line "$log" "^handed off" "a Steam game is never handed off"
e2e_finish
