#!/usr/bin/env bash
# A Steam game's link reaches the handler registered for "steam:" under HKEY_CLASSES_ROOT.
# The stand-in game is registered as that handler for the run and writes the link it was given;
# the launch test itself (LaunchLinks.*) checks the launch status and the log line.
set -euo pipefail

build="${SOFA_BUILD:?SOFA_BUILD names the Windows build folder}"
out="${SOFA_TEST_OUT:-$build/test-output}/launch_links"
tests="$build/tests/unit_tests.exe"
helper="$build/tests/write_args.exe"
mkdir -p "$out"
rm -f "$out/steam-args.txt" "$out/steam-args.txt.part"

key='HKCR\steam'
if wine reg query "$key" >/dev/null 2>&1; then
    echo "launch_links: this Wine prefix already has a steam: handler; not touching it" >&2
    exit 1
fi
cleanup() { wine reg delete "$key" /f >/dev/null 2>&1 || true; }
trap cleanup EXIT

win_helper="Z:${helper//\//\\}"
wine reg add "$key" /ve /d "URL:steam" /f >/dev/null
wine reg add "$key" /v "URL Protocol" /d "" /f >/dev/null
wine reg add "$key\\shell\\open\\command" /ve /d "\"$win_helper\" \"%1\"" /f >/dev/null

log="$out/unit_tests.txt"
SOFA_TEST_STEAM_HANDLER=1 SOFA_ARGS_OUT="Z:$out/steam-args.txt" \
    wine "$tests" --gtest_filter='LaunchLinks.*' >"$log" 2>&1 </dev/null || {
    cat "$log"
    exit 1
}
cat "$log"
grep -q '\[  PASSED  \] 1 test' "$log" && ! grep -q SKIPPED "$log" || { echo "launch_links: the test did not run" >&2; exit 1; }
grep -qx 'arg=steam://rungameid/440' "$out/steam-args.txt" || {
    echo "launch_links: the handler did not get the link" >&2
    cat "$out/steam-args.txt" >&2 || true
    exit 1
}
echo "launch_links: steam://rungameid/440 reached the registered handler"
