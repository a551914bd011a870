#!/usr/bin/env bash
# Builds everything and runs every test: the check of the layers (first), the native unit and
# platform tests under ASan and UBSan, the unit tests again under ThreadSanitizer, the same tests as
# Windows programs under Wine, the window and OpenGL tests and the end-to-end runs of
# dist/sofabay.exe on virtual screens, and a short run of each fuzzer. A failing step fails the
# command at the end; the steps after it still run.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"

# No test may reach the network beyond this machine: every web service address is sent to a closed
# loopback port unless a test names its own server.
export SOFA_HOSTS=${SOFA_HOSTS:-http://127.0.0.1:9}

status=0
# First, and before the build: an include against the layers fails the command, but every other
# test still runs so that one report shows everything.
echo "== layers"
bash "$ROOT/scripts/layers.sh" || status=1

build_all

echo "== release"
# The zip and the installer the Windows tests install and run; a release that no longer builds
# fails the command.
bash "$ROOT/scripts/release.sh" || status=1

echo "== native tests"
ctest --test-dir "$BUILD/native" --output-on-failure -j "$JOBS" || status=1

echo "== native unit tests under ThreadSanitizer"
if build_tsan; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$BUILD/tsan" -R '^unit_tests$' --output-on-failure || status=1
else
  status=1
fi

echo "== Windows tests under Wine"
# The display first: Wine's desktop takes the screen's size from it when the server starts.
# The unit tests' scratch folders from earlier runs, in the prefix's Temp, go first.
rm -rf "$BUILD"/wineprefix/drive_c/users/*/Temp/sofa-test-*
xvfb_start
trap 'xvfb_stop; wine_stop' EXIT
wine_start
# Two at a time: most end-to-end runs wait on timers and servers rather than the processor.
ctest --test-dir "$BUILD/win" --output-on-failure -j 2 || status=1
xvfb_stop
wine_stop

echo "== fuzzers"
bash "$ROOT/scripts/fuzz.sh" || status=1
exit $status
