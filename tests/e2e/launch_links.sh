#!/usr/bin/env bash
# A Steam game's link reaches the handler registered for "steam:" under HKEY_CLASSES_ROOT.
# The stand-in game is registered as that handler in this script's own prefix and writes the link
# it was given; the launch test itself (LaunchLinks.*) checks the launch status and the log line.
source "$(dirname "$0")/lib.sh"

build="${SOFA_BUILD:?SOFA_BUILD names the Windows build folder}"
tests="$build/tests/unit_tests.exe"
helper="$build/tests/write_args.exe"
args_out="$E2E_TMP/steam-args.txt"

# The prefix is a copy: whatever a killed run of another script left in it is replaced here.
key='HKCR\steam'
wine reg delete "$key" /f >/dev/null 2>&1 </dev/null || true
win_helper="Z:${helper//\//\\}"
wine reg add "$key" /ve /d "URL:steam" /f >/dev/null 2>&1 </dev/null
wine reg add "$key" /v "URL Protocol" /d "" /f >/dev/null 2>&1 </dev/null
wine reg add "$key\\shell\\open\\command" /ve /d "\"$win_helper\" \"%1\"" /f >/dev/null 2>&1 </dev/null

log="$E2E_OUT/unit_tests.txt"
status=0
SOFA_TEST_STEAM_HANDLER=1 SOFA_ARGS_OUT="Z:$args_out" \
  timeout 120 wine "$tests" --gtest_filter='LaunchLinks.*' >"$log" 2>&1 </dev/null || status=$?
cat "$log"
[[ $status == 0 ]] || fail "the launch test failed ($status)"
grep -q '\[  PASSED  \] 1 test' "$log" || fail "the launch test did not run"
if grep -qx 'arg=steam://rungameid/440' "$args_out" 2>/dev/null; then
  cp "$args_out" "$E2E_OUT/"
else
  fail "the handler did not get the link: $(cat "$args_out" 2>/dev/null || echo 'no file')"
fi
e2e_finish
