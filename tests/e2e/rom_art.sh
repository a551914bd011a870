#!/usr/bin/env bash
# Box art for emulator games from the collections on the loopback server: a user folder of games
# for three systems (one whose repository tree comes cut short, one picture that is a git link,
# one game the collection does not have). The covers land in the cache; the next start asks the
# collections nothing, and the missing game's marker keeps it from being asked again.
source "$(dirname "$0")/lib.sh"
source "$E2E_ROOT/tests/server/server.sh"
trap 'status=$?; server_stop; (exit $status); e2e_cleanup' EXIT

mkdir -p "$E2E_TMP/served"
requests="$E2E_OUT/requests.log"
server_start "$E2E_TMP/served" "$requests"
export SOFA_HOSTS=$SERVER_URL
export SOFA_STEAM="Z:$E2E_TMP/no-steam"
export SOFA_FIXED_DRIVES=-  # the emulator search looks at no drive of this machine
: "${SOFA_BUILD:=$E2E_ROOT/build/win}"
stand_in="$SOFA_BUILD/tests/write_args.exe"
[[ -f $stand_in ]] || { echo "no stand-in program at $stand_in" >&2; exit 1; }

app=$(fresh_dist romart)
log="$app/launcher.log"
games="${E2E_TMP:?}/Games"
mkdir -p "$games/SNES" "$games/Nintendo - Game Boy Advance" "$games/Genesis"
# Games with no emulator on the PC are not shown: stand-ins under the names the catalogue knows.
emulator() { mkdir -p "$games/Emulators/$(dirname "$1")"; cp "$stand_in" "$games/Emulators/$1"; }
emulator "mGBA/mgba.exe"
emulator "Kega Fusion/Fusion.exe"
emulator "RetroArch/retroarch.exe"
mkdir -p "$games/Emulators/RetroArch/cores"
cp "$stand_in" "$games/Emulators/RetroArch/cores/snes9x_libretro.dll"
printf 'sfc' >"$games/SNES/Super Metroid.sfc"
printf 'sfc' >"$games/SNES/Unknown Homebrew (World).sfc"
printf 'gba' >"$games/Nintendo - Game Boy Advance/Metroid Fusion (Europe).gba"
printf 'gba' >"$games/Nintendo - Game Boy Advance/Golden Sun (USA, Europe).gba"
python3 -c "
import sys
b = bytearray(1024); b[256:268] = b'SEGA GENESIS'
open(sys.argv[1], 'wb').write(bytes(b))" "$games/Genesis/Sonic the Hedgehog (USA, Europe).md"
printf 'folder=%s\n' "Z:$games" >"$app/settings.txt"

# 0. The first start reads the folders into library.cache; the art worker gets the games of the
# library as it stands at start-up, so the next start is the one that asks.
run_launcher "$app" --bench 6
cp "$log" "$E2E_OUT/run-0.log"
expect_line "$log" '^library.cache written: '

covers_in() {
  local n
  n=$(find "$app/cache/roms" -name cover.jpg -size +0 2>/dev/null | wc -l)
  [[ $n -ge 4 && -s $(find "$app/cache/roms" -name none.txt | head -1) ]]
}
run_launcher_bg() {
  rm -f "$log"
  timeout $(($1 + 60)) wine "Z:${app//\//\\}\\sofabay.exe" --mute --bench "$1" >"$app/wine-output.txt" 2>&1 </dev/null &
  RUN_PID=$!
}

# 1. An empty art cache: every game is looked up in its system's collection.
run_launcher_bg 60
wait_for 110 covers_in || fail "the emulator games' covers did not arrive in the cache"
wait "$RUN_PID" || fail "the first art run ended with $?"
cp "$log" "$E2E_OUT/run-1.log"
for name in "Super Metroid (Europe) (En,Fr,De)" "Metroid Fusion (Europe) (En,Fr,De,Es,It)" \
            "Golden Sun (USA, Europe)" "Sonic The Hedgehog (USA, Europe)"; do
  grep -rqxF "$name" --include=name.txt "$app/cache/roms" || fail "no cover matched to \"$name\""
done
expect_line "$requests" '^GET /api\.github\.com/repos/libretro-thumbnails/Sega_-_Mega_Drive_-_Genesis/git/trees/[0-9a-f]{40} 200 ' \
  "the cut-short Genesis tree was not read through its Named_Boxarts subtree"
expect_line "$requests" 'Named_Boxarts/Golden%20Sun%20%28USA%2C%20Europe%29%20%28Rev%201%29\.png 200 ' "the link picture was not followed"
expect_no_line "$requests" 'Named_Boxarts/Unknown' "a game missing from a complete list was guessed at"
[[ $(cat "$(find "$app/cache/roms" -name none.txt | head -1)") == none ]] || fail "no none.txt for the missing game"
for f in $(find "$app/cache/roms" -name cover.jpg); do
  size=$(identify -format '%wx%h' "$f" 2>/dev/null || echo none)
  [[ $size == 600x900 ]] || fail "$f is $size, not a 600 by 900 cover"
done
[[ -z $(find "$app/cache/roms" -name 'box.png') ]] || fail "a downloaded box.png was left behind"
[[ -s $app/cache/roms/lists/Nintendo_-_Super_Nintendo_Entertainment_System.json ]] || fail "the SNES listing is not cached"

# 2. The next start finds everything in the cache and asks the collections nothing.
before=$(wc -l <"$requests")
run_launcher_bg 20
wait_for_line 60 "$log" '^art: "Super Metroid" found$' || fail "the second start did not get to the SNES game"
# The covers are decoded and placed over a few frames once the games' paths are filled.
sleep 8
screenshot_of_run "$RUN_PID" home-with-box-art
wait "$RUN_PID" || fail "the second art run ended with $?"
cp "$log" "$E2E_OUT/run-2.log"
tail -n +"$((before + 1))" "$requests" >"$E2E_OUT/requests-2.log"
expect_no_line "$E2E_OUT/requests-2.log" 'api\.github\.com|raw\.githubusercontent\.com' "the second start asked a collection again"
expect_line "$log" '^art: "Super Metroid" found$'

e2e_finish
