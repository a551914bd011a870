# Shared by the end-to-end scripts (sourced, not run): a fresh copy of dist/ per test, the fixture
# Steam library, running the launcher under Wine, screenshots and log checks.
# Expects SOFA_DIST, SOFA_FIXTURES_DIR, SOFA_TEST_OUT (set by ctest) and a running Xvfb (DISPLAY).
set -euo pipefail
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${SOFA_DIST:=$E2E_ROOT/dist}"
: "${SOFA_TEST_OUT:=$E2E_ROOT/build/test-output}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:=$E2E_ROOT/build/wineprefix}"
export WINEPREFIX

E2E_NAME=$(basename "$0" .sh)
E2E_TMP=$(mktemp -d "/tmp/sofa-e2e-$E2E_NAME-XXXXXX")
E2E_OUT="$SOFA_TEST_OUT/$E2E_NAME"
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
E2E_FAILED=0
trap 'e2e_cleanup' EXIT

e2e_cleanup() {
  # Keep the logs of a failed run beside its screenshots for a person to read.
  cp "$E2E_TMP"/*/launcher.log "$E2E_OUT"/ 2>/dev/null || true
  rm -rf "$E2E_TMP"
}

# A fresh copy of dist/ in its own folder; prints the folder.
fresh_dist() {
  local dir="$E2E_TMP/${1:-app}"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$SOFA_DIST"/. "$dir"/
  echo "$dir"
}

# Lays the fixture Steam library in the test's folder and exports SOFA_STEAM (Wine's path).
use_fixture_steam() {
  SOFA_STEAM=$(bash "$E2E_ROOT/scripts/lay_steam_fixture.sh" "$E2E_TMP/stores")
  export SOFA_STEAM
}

# Runs the launcher to its end with a time limit; sets RUN_STATUS.
run_launcher() {
  local dir=$1
  shift
  RUN_STATUS=0
  timeout 120 wine "$dir/sofabay.exe" "$@" >"$dir/wine-output.txt" 2>&1 </dev/null || RUN_STATUS=$?
}

screenshot() {
  local name=$1
  import -display "$DISPLAY" -window root "$E2E_OUT/$name.png" 2>/dev/null ||
    xwd -root -display "$DISPLAY" -silent | convert xwd:- "$E2E_OUT/$name.png"
}

fail() {
  echo "FAIL: $*" >&2
  E2E_FAILED=1
}

# expect_line FILE REGEX [MESSAGE]: a line of the file matches the extended regular expression.
expect_line() {
  grep -Eq -- "$2" "$1" || fail "${3:-no line matching /$2/ in $1}"
}

expect_no_line() {
  if grep -Eq -- "$2" "$1"; then fail "${3:-a line matches /$2/ in $1}"; fi
}

e2e_finish() {
  if ((E2E_FAILED)); then
    echo "--- launcher.log files:" >&2
    for f in "$E2E_TMP"/*/launcher.log; do echo "== $f" >&2; cat "$f" >&2; done
    exit 1
  fi
  echo "$E2E_NAME: passed"
}
