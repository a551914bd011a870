#!/usr/bin/env bash
# marks.txt held open without sharing by another program while the launcher starts: the marks
# can't be read, so the file is left alone. Pressing X twice keeps the changes in memory, the user
# is told once that changes can't be saved, and after the launcher quits and the other program
# lets go, every earlier mark is still in the file. The next start reads and saves as usual.
source "$(dirname "$0")/lib.sh"
: "${SOFA_BUILD:=$E2E_ROOT/build/win}"
HOLD="$SOFA_BUILD/tests/hold_file.exe"
[[ -f $HOLD ]] || { echo "no $HOLD: build the Windows tree first" >&2; exit 1; }

use_fixture_steam
app=$(fresh_dist locked)
marks=$'f\tSteam\t1002\tCopper Tides\nh\tSteam\t9999\tA Game No Longer Here\nn\tPC\tx0123456789abcdef\tMy Own Name\tOwn Game\n'
printf '%s' "$marks" >"$app/marks.txt"

ready="$app/held.flag" release="$app/release.flag"
wine "$HOLD" "$(printf 'Z:%s' "$app/marks.txt")" "Z:$ready" "Z:$release" >"$app/hold-output.txt" 2>&1 </dev/null &
hold_pid=$!
wait_for 20 test -f "$ready" || fail "the helper did not take hold of marks.txt"

timeout 120 wine "$app/sofabay.exe" --window --bench 10 --press 2F,7F >"$app/wine-output.txt" 2>&1 </dev/null &
run_pid=$!
wait_for_line 60 "$app/launcher.log" '^first frame' || fail "no first frame"
sleep 6.5
screenshot "told-once"  # the notice, after the one of the change itself
RUN_STATUS=0
wait "$run_pid" || RUN_STATUS=$?
touch "$release"
wait "$hold_pid" || fail "the helper ended badly: $(cat "$app/hold-output.txt")"

log="$app/launcher.log"
[[ $RUN_STATUS == 0 ]] || fail "the run ended with $RUN_STATUS"
expect_line "$log" "^marks\.txt can't be read \(error 32\): it is left as it is" "the sharing violation (32) said in the log"
expect_line "$log" '^marks not written to .*marks\.txt: it could not be read at start' "the refused save said in the log"
expect_line "$log" '^notice: (Added to|Taken out of) Favourites$' "the change itself is shown"
told=$(grep -c "^notice: Your changes can't be saved" "$log" || true)
[[ $told == 1 ]] || fail "the user was told $told times that changes can't be saved, not once"
[[ "$(cat "$app/marks.txt")"$'\n' == "$marks" ]] || fail "marks.txt changed: $(cat -A "$app/marks.txt")"
[[ ! -e "$app/marks.txt.part" ]] || fail "a part file was left beside marks.txt"
expect_line "$log" '^closed$'

# The next start, with nothing holding the file, reads it and saves the change.
timeout 120 wine "$app/sofabay.exe" --window --bench 4 --press 2F >"$app/wine-output.txt" 2>&1 </dev/null || fail "the second run ended badly"
expect_no_line "$log" "can't be read" "the second start read marks.txt"
for line in $'h\tSteam\t9999\tA Game No Longer Here' $'n\tPC\tx0123456789abcdef\tMy Own Name\tOwn Game'; do
  grep -qF "$line" "$app/marks.txt" || fail "an earlier mark is gone after the second start: $line"
done
e2e_finish
