#!/usr/bin/env bash
# The update check against our loopback server: "0.2.0" announced shows in the top bar with the
# one-time notice (screenshot kept); "0.1.0" and "0.2.0-beta" show nothing; SOFA_OFFLINE asks
# nothing at all (the server's request log proves it); SOFA_HOSTS sends the built-in address
# to the server.
source "$(dirname "$0")/lib.sh"
source "$E2E_ROOT/tests/server/server.sh"
# The script's status is handed through server_stop, so that e2e_cleanup exits with it.
trap 's=$?; server_stop; (exit $s); e2e_cleanup' EXIT

root="$E2E_TMP/served"
requests="$E2E_OUT/server-requests.log"
for v in 0.2.0 0.1.0 0.2.0-beta; do
  mkdir -p "$root/$v"
  printf '{"version": "%s", "notes": "a test build"}\n' "$v" >"$root/$v/latest.json"
done
mkdir -p "$root/sofabay.github.io"
printf '{"version": "0.3.1"}\n' >"$root/sofabay.github.io/latest.json"
server_start "$root" "$requests"
use_fixture_steam

# Runs the launcher for 13 s (the first check comes after 8 s); a screenshot once the check is in.
run_with_check() {
  local dir=$1 shot=$2
  wine "$dir/sofabay.exe" --window --bench 13 >"$dir/wine-output.txt" 2>&1 </dev/null &
  local pid=$! i
  for i in $(seq 1 120); do
    grep -q '^fetch ' "$dir/launcher.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1.5
  [[ -n $shot ]] && screenshot "$shot"
  wait "$pid" || fail "$dir ended badly"
}

app=$(fresh_dist newer)
SOFA_LATEST="$SERVER_URL/0.2.0/latest.json" run_with_check "$app" update-0.2.0
expect_line "$app/launcher.log" "^fetch $SERVER_URL/0.2.0/latest.json: ok \([0-9]+ bytes\)$"
expect_line "$app/launcher.log" '^update: 0\.2\.0 is out$'
cmp -s "$app/latest.json" "$root/0.2.0/latest.json" || fail "latest.json was not copied into the data folder"

for v in 0.1.0 0.2.0-beta; do
  app=$(fresh_dist "same-$v")
  SOFA_LATEST="$SERVER_URL/$v/latest.json" run_with_check "$app" "update-$v"
  expect_line "$app/launcher.log" "^fetch $SERVER_URL/$v/latest.json: ok"
  expect_no_line "$app/launcher.log" '^update: '
done

app=$(fresh_dist hosts)
SOFA_HOSTS="$SERVER_URL" run_with_check "$app" ""
expect_line "$app/launcher.log" "^fetch $SERVER_URL/sofabay.github.io/latest.json: ok"
expect_line "$app/launcher.log" '^update: 0\.3\.1 is out$'

before=$(wc -l <"$requests")
app=$(fresh_dist offline)
SOFA_OFFLINE= SOFA_LATEST="$SERVER_URL/0.2.0/latest.json" run_launcher "$app" --window --bench 12
after=$(wc -l <"$requests")
[[ $before == "$after" ]] || fail "SOFA_OFFLINE: the server was asked $((after - before)) time(s)"
expect_no_line "$app/launcher.log" '^fetch '
expect_line "$app/launcher.log" '^closed$'
e2e_finish
