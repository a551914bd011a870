#!/usr/bin/env bash
# A DLL planted beside the program (a Downloads folder) is never loaded: one DLL of ours under
# each name the program imports or loads at run time, each marking its load from DllMain, and a
# bench run must leave no mark. The names come from the exe itself, so a new import is covered.
source "$(dirname "$0")/lib.sh"

exe="$SOFA_DIST/sofabay.exe"
cc=x86_64-w64-mingw32-gcc
tools="$E2E_TMP/tools"
mkdir -p "$tools"
$cc -shared -O1 -o "$tools/marker.dll" "$E2E_ROOT/tests/e2e/planted/marker_dll.c" ||
  { fail "the marker DLL does not build"; e2e_finish; }
$cc -O1 -o "$tools/load_one.exe" "$E2E_ROOT/tests/e2e/planted/load_one.c" ||
  { fail "the loader does not build"; e2e_finish; }

# The marker marks when it is loaded: else a pass below would prove nothing.
cp "$tools/marker.dll" "$tools/control.dll"
timeout 60 wine "$tools/load_one.exe" "Z:$tools/control.dll" >/dev/null 2>&1 </dev/null || true
[[ -f $tools/control.dll.loaded ]] || fail "the marker DLL left no mark when loaded on purpose"

# Every name: the static imports, the delay-loaded ones, and those loaded by name at run time
# (found as strings in the exe), plus the classic planted names.
names=$(
  {
    x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}'
    strings -a "$exe" | grep -iE '^[a-z0-9_.-]+\.dll$'
    printf '%s\n' version.dll xinput1_3.dll xinput9_1_0.dll dwmapi.dll uxtheme.dll dbghelp.dll
  } | tr 'A-Z' 'a-z' | sort -u
)
grep -qx hid.dll <<<"$names" || fail "hid.dll is not among the names the exe uses: $names"
grep -qx xinput1_4.dll <<<"$names" || fail "xinput1_4.dll is not among the names the exe uses"

app=$(fresh_dist planted)
for n in $names; do cp "$tools/marker.dll" "$app/$n"; done
use_fixture_steam
run_launcher "$app" --window --bench 3
[[ $RUN_STATUS == 0 ]] || fail "the bench run among planted DLLs ended with $RUN_STATUS"
[[ -f $app/launcher.log ]] || fail "no launcher.log: the program did not start"
for n in $names; do
  [[ -f $app/$n.loaded ]] && fail "$n beside the program was loaded"
done
echo "planted: $(wc -w <<<"$names") names: $(tr '\n' ' ' <<<"$names")"
screenshot planted
e2e_finish
