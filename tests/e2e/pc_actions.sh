#!/usr/bin/env bash
# The PC actions under Wine, seen from outside: "Start with Windows" on and off in the registry
# (wine reg query), and power actions in bench mode that log their line and do nothing.
source "$(dirname "$0")/lib.sh"
build="${SOFA_BUILD:?SOFA_BUILD names the Windows build folder}"
helper="$build/tests/pc_action.exe"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
mkdir -p "$E2E_TMP"
step=0
# Runs the helper with a log of its own (each run truncates its log); sets log to it.
act() {
  step=$((step + 1))
  log="$E2E_TMP/pc-$step.log"
  wine "$helper" "$log" "$@" </dev/null >/dev/null 2>&1
}

run_value() { reg_value "$run_key" Sofabay; }

act autostart off || fail "turning it off when it is not there failed"
expect_line "$log" '^start with Windows off: 0$'
[[ -z $(run_value) ]] || fail "the Run value is there after off: $(run_value)"

act autostart on || fail "turning it on failed"
expect_line "$log" '^start with Windows on: 0$'
value=$(run_value)
[[ $value =~ REG_SZ[[:space:]]+\"[A-Z]:\\.*\\pc_action\.exe\"$ ]] || fail "the Run value is not the program's quoted path: '$value'"
echo "$value" >"$E2E_OUT/run-value-on.txt"

act autostart off || fail "turning it off failed"
expect_line "$log" '^start with Windows off: 0$'
[[ -z $(run_value) ]] || fail "the Run value is still there after off"

for kind in sleep restart shutdown; do
  act power "$kind" --bench || fail "power $kind in bench mode failed"
  [[ $kind == shutdown ]] && kind="shut down"
  [[ $(cat "$log") == "power: $kind (a bench: not done)" ]] || fail "power $kind logged: $(cat "$log")"
done
# Nothing was done: the Wine session is still up and answers.
wine cmd /c exit </dev/null >/dev/null 2>&1 || fail "the Wine session did not survive the bench power actions"
cat "$E2E_TMP"/pc-*.log >"$E2E_OUT/pc.log"
e2e_finish
