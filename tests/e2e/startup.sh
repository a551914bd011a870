#!/usr/bin/env bash
# Start-up under Wine: the first log line, the Steam summary of the fixture library, and the
# single-instance rule (a second start shows the first and ends; a bench start runs beside it).
source "$(dirname "$0")/lib.sh"

use_fixture_steam
app=$(fresh_dist first)
run_launcher "$app" --window --bench 3
log="$app/launcher.log"
[[ $RUN_STATUS == 0 ]] || fail "a bench run ended with $RUN_STATUS"
[[ -f $log ]] || fail "no launcher.log beside the program"
first=$(head -n 1 "$log")
win_app="Z:${app}"
version=$(tr -d '\r\n' <"$E2E_ROOT/VERSION")
version_re=${version//./\\.}
[[ $first =~ ^Sofabay\ ${version_re}\ \(built\ [A-Z][a-z]{2}\ [0-9]{1,2}\ [0-9]{4}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\),\ assets\ .+/assets,\ its\ data\ .+,\ windowed$ ]] ||
  fail "first line: $first"
[[ $first == *"assets $win_app/assets, its data $win_app, windowed" ]] || fail "folders in the first line: $first"
expect_line "$log" "^Steam \(.*\): 12 game\(s\) in 2 library folder\(s\), read in [0-9]+ ms and their hours in [0-9]+" \
  "the Steam summary with 12 games in 2 library folders"
expect_line "$log" "^closed$"

# The data folder moves under LOCALAPPDATA when the program's folder can't take the log. Wine
# sets LOCALAPPDATA from its own profile, so ask it where that is.
ro=$(fresh_dist readonly)
mkdir -p "$ro/launcher.log"  # a folder where the log would go: the log can't be opened there
local_win=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null </dev/null | tr -d '\r')
local_unix=$(winepath -u "$local_win" 2>/dev/null </dev/null)
rm -rf "$local_unix/Sofabay"
run_launcher "$ro" --bench 1
fallback="$local_unix/Sofabay/launcher.log"
if [[ -f $fallback ]]; then
  expect_line "$fallback" "its data ${local_win//\\//}/Sofabay$" "the first line names the fallback folder"
  cp "$fallback" "$E2E_OUT/fallback-launcher.log"
else
  fail "no log under LOCALAPPDATA/Sofabay ($local_unix)"
fi

# Single instance: a second start without --bench ends at once with 0 and leaves the first.
app2=$(fresh_dist second)
rm -f "$log"
wine "$app/sofabay.exe" --bench 8 >/dev/null 2>&1 </dev/null &
first_pid=$!
wait_for_line 15 "$log" '^Steam' || true
[[ -f $log ]] || fail "the first instance did not start"
status=0
timeout 30 wine "$app2/sofabay.exe" --window >/dev/null 2>&1 </dev/null || status=$?
[[ $status == 0 ]] || fail "the second instance ended with $status"
[[ -f $app2/launcher.log ]] && fail "the second instance opened a log of its own"
kill -0 "$first_pid" 2>/dev/null || fail "the first instance did not keep running"
# With --bench a second instance runs beside the first.
run_launcher "$app2" --bench 1
[[ -f $app2/launcher.log ]] && expect_line "$app2/launcher.log" "^closed$" "a bench instance runs beside the first"
[[ -f $app2/launcher.log ]] || fail "a bench instance did not run beside the first"
wait "$first_pid" || fail "the first instance ended badly"

# Without its assets (no fonts, logo or sounds) the launcher still starts, draws and ends.
bare=$(fresh_dist bare)
rm -rf "$bare/assets"
run_launcher "$bare" --window --bench 2
[[ $RUN_STATUS == 0 ]] || fail "a run without assets ended with $RUN_STATUS"
expect_line "$bare/launcher.log" "^first frame [0-9]+ ms after starting" "a run without assets draws its first frame"
expect_line "$bare/launcher.log" "^closed$" "a run without assets ends normally"
e2e_finish
