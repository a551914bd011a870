#!/usr/bin/env bash
# The emulator setup screens under Wine with scripted controller presses a second apart: from the
# settings, Emulators, "Add an emulator", and a stand-in program chosen in the file browser on a
# drive of the test's own (the message shows); Game Boy Advance turned on on its systems page, then
# chosen for Game Boy Advance on the per-system page over the mGBA found in the folder of games; back
# on the home screen the Game Boy Advance game starts in it with exactly the expected command line.
# Screenshots of the list, the emulator's page and the per-system page stay in $SOFA_TEST_OUT.
source "$(dirname "$0")/lib.sh"

use_folder_world app
export SOFA_ARGS_OUT="Z:$E2E_TMP/emulator-args.txt"

# mGBA is found on its own in the folder of games; the game is a Game Boy Advance cartridge.
mkdir -p "$games/Emulators/mGBA" "$games/GBA"
cp "$stand_in" "$games/Emulators/mGBA/mgba.exe"
printf 'gba' >"$games/GBA/Advance Wars (USA).gba"
win() { printf 'Z:%s' "${1//\//\\}"; }
printf 'sounds=0\nfolder=%s\n' "$(win "$games")" >"$app/settings.txt"

# The program to add sits on drive Y:, the one before Z: on This PC; Wine's mount manager reads
# the drive links when it starts, so a new one needs a fresh wineserver.
drive="$E2E_TMP/drive"
mkdir -p "$drive/Emus"
cp "$stand_in" "$drive/Emus/MyEmu.exe"
ln -sfn "$drive" "$WINEPREFIX/dosdevices/y:"
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -p60 >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

# Menu, right twice, Settings; ] and two downs to "Emulators"; A opens the list, A "Add an
# emulator"; in the browser ] to the last drive (Z:), up to Y:, into Emus, MyEmu.exe chosen. Its
# systems page opens: A turns Game Boy Advance (the first row) on; back to its page, back to the
# list; ] to "Which emulator plays each system", A; A moves Game Boy Advance from automatic to
# MyEmu. Back three times to the home screen, and A starts the focused game. Each screenshot waits
# for the log line of what it shows, so a loaded machine's slow frames don't take it too early.
press="2S,3R,4R,5A,6],7D,8D,9A,10A,11],12U,13A,14A,15A,17A,18B,20B,22],23A,24A,26B,27B,28B,31A"
timeout 150 wine "$app/sofabay.exe" --bench 36 --press "$press" >"$app/wine-output.txt" 2>&1 </dev/null &
launcher=$!
# shot_after REGEX NAME SECONDS: the screenshot that long after the line (the next press is later).
shot_after() {
  if wait_for_line 60 "$log" "$1"; then
    sleep "$3"
    screenshot_of_run "$launcher" "$2"
  else
    fail "no line /$1/ for the screenshot $2"
  fi
}
shot_after '^notice: MyEmu added\. Choose the systems it plays\.$' emulator-added 1.3
shot_after '^emulators: page "MyEmu"$' emulator-page 0.8
shot_after '^emulators: page "Emulators"$' emulators-list 0.8
shot_after '^emulators: gba plays with MyEmu$' emulator-choice-page 0.8
RUN_STATUS=0
wait "$launcher" || RUN_STATUS=$?
[[ $RUN_STATUS == 0 ]] || fail "the launcher ended with $RUN_STATUS"
expect_line "$log" '^browser: at "This PC", .*Y: Z:' "drive Y: is not just before Z: on This PC"
expect_line "$log" '^browser: chose Y:/Emus/MyEmu.exe$' "the stand-in program was not chosen in the browser"
expect_line "$app/settings.txt" $'^emulator=-a\tMyEmu\tY:/Emus/MyEmu.exe\t gba \t' "settings.txt lacks MyEmu for Game Boy Advance"
expect_line "$app/settings.txt" $'^system=gba\tMyEmu$' "settings.txt lacks Game Boy Advance's choice"
got=$(tr -d '\r' <"$E2E_TMP/emulator-args.txt" 2>/dev/null | grep -a -E '^(argc|arg)=' || true)
want=$(printf 'argc=2\narg=Z:%s' "$(sed 's|/|\\|g' <<<"$games/GBA/Advance Wars (USA).gba")")
[[ $got == "$want" ]] || fail "the stand-in got another command line: [$got], not [$want]"
cp "$log" "$app/settings.txt" "$E2E_OUT/" 2>/dev/null || true
e2e_finish
