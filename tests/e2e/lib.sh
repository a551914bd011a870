# Shared by the end-to-end scripts (sourced, not run). Each script runs alone in a world of its own:
# its own Xvfb, its own copy of the Wine prefix with its own wineserver (so registry keys it adds
# and instances it starts touch no other test), its own data folders, and a clean-up that runs
# however the script ends (EXIT, INT, TERM). Also: the fixture Steam library, running the launcher,
# bounded waits, screenshots and log checks.
# Expects SOFA_DIST, SOFA_FIXTURES_DIR, SOFA_TEST_OUT (set by ctest) and the project's Wine prefix
# (WINEPREFIX, else build/wineprefix) made by scripts/setup.sh.
set -euo pipefail
E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${SOFA_DIST:=$E2E_ROOT/dist}"
: "${SOFA_TEST_OUT:=$E2E_ROOT/build/test-output}"
: "${SOFA_FIXTURES_DIR:=$E2E_ROOT/tests/fixtures}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
E2E_BASE_PREFIX=${WINEPREFIX:-$E2E_ROOT/build/wineprefix}

E2E_NAME=$(basename "$0" .sh)
E2E_OUT="$SOFA_TEST_OUT/$E2E_NAME"
E2E_FAILED=0
E2E_XVFB_PID=
E2E_PREFIX_UP=0

# A script killed outright (SIGKILL) leaves its folder and its Xvfb behind; its wineserver ends by
# itself a minute after its last program. Take away those whose script is gone.
for old in /tmp/sofa-e2e-*/; do
  [[ -f $old/owner ]] || continue
  owner=$(cat "$old/owner" 2>/dev/null || true)
  [[ $owner =~ ^[0-9]+$ ]] || continue
  kill -0 "$owner" 2>/dev/null && continue
  xvfb=$(cat "$old/xvfb.pid" 2>/dev/null || true)
  if [[ $xvfb =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$xvfb/cmdline" 2>/dev/null | grep -q '^Xvfb -displayfd '; then
    kill "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$old"
done

E2E_TMP=$(mktemp -d "/tmp/sofa-e2e-$E2E_NAME-XXXXXX")
echo $$ >"$E2E_TMP/owner"
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"

e2e_cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # The copied prefix's server first: it holds the display, and its registry dies with the copy.
  if ((E2E_PREFIX_UP)); then
    WINEPREFIX="$E2E_TMP/prefix" wineserver -k >/dev/null 2>&1 </dev/null || true
  fi
  if [[ -n $E2E_XVFB_PID ]]; then kill "$E2E_XVFB_PID" 2>/dev/null || true; fi
  # Keep the logs of a failed run beside its screenshots for a person to read.
  for f in "$E2E_TMP"/*/launcher.log; do
    [[ -f $f ]] && cp "$f" "$E2E_OUT/$(basename "$(dirname "$f")")-launcher.log" 2>/dev/null
  done
  rm -rf "$E2E_TMP"
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# wait_for SECONDS COMMAND...: polls the command every tenth of a second until it succeeds;
# false when the time is up.
wait_for() {
  local tenths=$(($1 * 10))
  shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  "$@" 2>/dev/null
}

# wait_for_line SECONDS FILE REGEX: a line of the file matches the extended regular expression.
wait_for_line() {
  wait_for "$1" grep -Eq -- "$3" "$2"
}

# A virtual screen of this script's own; Xvfb picks a free display number itself and tells it.
e2e_xvfb() {
  local fd_file="$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 </dev/null &
  E2E_XVFB_PID=$!
  echo "$E2E_XVFB_PID" >"$E2E_TMP/xvfb.pid"
  if ! wait_for 20 grep -Eq '^[0-9]+$' "$fd_file"; then
    echo "FAIL: no virtual screen could be started" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$fd_file")"
}

# A copy of the project's prefix and a wineserver for it, started after the screen (Wine's desktop
# takes its size from the screen) with its streams detached (ctest's pipes are not held).
e2e_prefix() {
  if [[ ! -f $E2E_BASE_PREFIX/system.reg ]]; then
    echo "FAIL: no Wine prefix at $E2E_BASE_PREFIX (scripts/setup.sh makes it)" >&2
    exit 1
  fi
  # Without the unit tests' scratch folders in its Temp: they may be hundreds of megabytes, and
  # the Windows unit tests, running beside this script, make and remove them while it copies.
  mkdir -p "$E2E_TMP/prefix"
  # tar's status 1 says a file changed while it was read (the shared wineserver saves the base
  # prefix's registry when it likes); the copy is whole all the same.
  { tar -C "$E2E_BASE_PREFIX" --exclude='./drive_c/users/*/Temp/*' --warning=no-file-changed -cf - . || (($? == 1)); } |
    tar -C "$E2E_TMP/prefix" -xf -
  export WINEPREFIX="$E2E_TMP/prefix"
  E2E_PREFIX_UP=1
  # Kept a minute after the last program, so that a killed run's server still goes away.
  wineserver -p60 >/dev/null 2>&1 </dev/null
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

e2e_xvfb
e2e_prefix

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
# The launcher's own web services go to a closed loopback port unless a script names its server,
# so that no run reaches the internet (the art worker asks the stores at start-up).
export SOFA_HOSTS=${SOFA_HOSTS:-http://127.0.0.1:9}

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

# screenshot_of_run PID NAME: a screenshot of a running launcher that has drawn its first frame,
# failed when it is all black. A shot that ends after the launcher has gone shows the bare screen:
# it says nothing of the launcher and is only noted (on a loaded machine a shot takes seconds).
screenshot_of_run() {
  local pid=$1 name=$2
  screenshot "$name"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "note: $name was taken after the launcher had ended; not judged" >&2
    return 0
  fi
  local mean
  mean=$(convert "$E2E_OUT/$name.png" -format '%[fx:mean]' info: 2>/dev/null || echo 0)
  if ! awk -v m="$mean" 'BEGIN { exit !(m > 0) }'; then
    fail "$name: the screen is all black while the launcher runs"
  fi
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


# use_folder_world NAME: a fresh dist/ copy in $app (its log in $log) whose games come only from
# the user's folder $games, with $stand_in the stand-in program that writes the arguments it was
# given; no Steam, no drive of this machine looked at, nothing asked of the network.
use_folder_world() {
  : "${SOFA_BUILD:=$E2E_ROOT/build/win}"
  stand_in="$SOFA_BUILD/tests/write_args.exe"
  [[ -f $stand_in ]] || { echo "no stand-in program at $stand_in" >&2; exit 1; }
  app=$(fresh_dist "$1")
  log="$app/launcher.log"
  games="$E2E_TMP/Games"
  export SOFA_STEAM="Z:$E2E_TMP/no-steam"
  export SOFA_FIXED_DRIVES=-
  export SOFA_OFFLINE=1
}

# reg_value KEY NAME: the line "NAME  TYPE  DATA" of the value in this script's prefix, or nothing
# when reg says the key or the value isn't there. Any other outcome (reg itself failing to start or
# answer, as happens on a loaded machine) is asked again, up to five times a second apart; what
# reg said each time is kept in reg.log beside the screenshots.
reg_value() {
  local out err try
  for try in 1 2 3 4 5; do
    err=$E2E_TMP/reg.err
    out=$(wine reg query "$1" /v "$2" 2>"$err" </dev/null | tr -d '\r') || true
    { echo "== try $try: reg query $1 /v $2"; echo "$out"; cat "$err"; } >>"$E2E_OUT/reg.log" 2>/dev/null
    if grep -Eq "^\s+$2\s" <<<"$out"; then
      grep -E "^\s+$2\s" <<<"$out"
      return 0
    fi
    # reg says so on its standard output.
    grep -q 'Unable to find the specified registry' <<<"$out" && return 0
    grep -q 'Unable to find the specified registry' "$err" && return 0
    sleep 1
  done
  return 0
}
e2e_finish() {
  if ((E2E_FAILED)); then
    echo "--- launcher.log files:" >&2
    for f in "$E2E_TMP"/*/launcher.log; do echo "== $f" >&2; cat "$f" >&2; done
    exit 1
  fi
  echo "$E2E_NAME: passed"
}

# run_with_shots DIR "t:name ..." ARGS...: runs the launcher of DIR in the background, takes the
# named screenshots at those times after its first frame, and sets RUN_STATUS when it has ended.
run_with_shots() {
  local dir=$1 shots=$2
  shift 2
  local log="$dir/launcher.log"
  timeout 150 wine "$dir/sofabay.exe" "$@" >"$dir/wine-output.txt" 2>&1 </dev/null &
  local pid=$!
  for _ in $(seq 1 900); do grep -q "^first frame" "$log" 2>/dev/null && break; sleep 0.05; done
  local start
  start=$(date +%s.%N)
  for s in $shots; do
    local t=${s%%:*} name=${s#*:}
    local wait
    wait=$(echo "$t - ($(date +%s.%N) - $start)" | bc -l)
    if (($(echo "$wait > 0" | bc -l))); then sleep "$wait"; fi
    screenshot_of_run "$pid" "$name"
  done
  RUN_STATUS=0
  wait "$pid" || RUN_STATUS=$?
}
