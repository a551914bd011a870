#!/usr/bin/env bash
# A whole session over the user's folders: games for eight systems and one without an emulator,
# PC games in the layouts people have (a program at the top, in bin/x64, an Unreal Engine game,
# a non-ASCII name, a setup beside the game) and a single game chosen by its program. The first
# start says what it found and keeps it in library.cache; the second reads it back, writes
# nothing, and confirm on an emulator game whose emulator closes after two seconds shows the
# "closed right away" notice (screenshot kept).
source "$(dirname "$0")/lib.sh"

use_folder_world app

put_program() { mkdir -p "$(dirname "$1")"; cp "$stand_in" "$1"; }
for p in "mGBA/mgba.exe" "DuckStation/duckstation-qt-x64-ReleaseLTCG.exe" "Dolphin/Dolphin.exe" \
  "Kega Fusion/Fusion.exe" "Azahar/azahar.exe" "RetroArch/retroarch.exe" \
  "RetroArch/cores/snes9x_libretro.dll" "RetroArch/cores/nestopia_libretro.dll"; do
  put_program "$games/Emulators/$p"
done

pc="$games/PC Games"
put_program "$pc/Hollow_Knight/hollow_knight.exe"
{ cat "$stand_in"; head -c 2000000 /dev/zero; } >"$pc/Hollow_Knight/setup.exe"
put_program "$pc/Celeste/Celeste.exe"
put_program "$pc/Celeste/Mono/mono-sgen.exe"
put_program "$pc/Beta/bin/x64/Beta.exe"
put_program "$pc/Space Game/Engine/Binaries/Win64/CrashReportClient.exe"
put_program "$pc/Space Game/SpaceGame/Binaries/Win64/SpaceGame-Win64-Shipping.exe"
mkdir -p "$pc/Space Game/SpaceGame/Content/Paks" "$pc/Empty Folder"
put_program "$pc/Ōkami HD/okami.exe"
put_program "$E2E_TMP/Other/Puzzle_Box/bin/puzzle.exe"

python3 - "$games" <<'PY'
import os, sys
root = sys.argv[1]
def put(rel, data=b"", at=None):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
def image(size, parts):
    b = bytearray(size)
    for at, data in parts:
        b[at:at + len(data)] = data
    return bytes(b)
put("Nintendo - Game Boy Advance/Advance Wars (USA).gba", b"gba")
put("Genesis/Sonic the Hedgehog (USA, Europe).md", image(1024, [(256, b"SEGA GENESIS")]))
put("3DS/Legend of Zelda, The - A Link Between Worlds (USA).3ds", image(1024, [(256, b"NCSD")]))
put("SNES/Super Metroid (Japan, USA) (En,Ja).sfc", b"sfc")
put("NES/Legend of Zelda, The (USA) (Rev 1).nes", b"nes")
put("GameCube/Luigi's Mansion (USA).iso", image(4096, [(28, b"\xc2\x33\x9f\x3d")]))
put("Wii/Super Mario Galaxy (USA).wbfs", b"wbfs")
put("PS1/Final Fantasy VII (USA) (Disc 1).chd", b"c1")
put("PS1/Final Fantasy VII (USA) (Disc 2).chd", b"c2")
put("N64/Super Mario 64 (USA).z64", b"z64")
PY

win() { printf 'Z:%s' "${1//\//\\}"; }
printf 'sounds=0\nfolder=%s\ngame=%s\n' "$(win "$games")" "$(win "$E2E_TMP/Other/Puzzle_Box/bin/puzzle.exe")" \
  >"$app/settings.txt"

run_launcher "$app" --window --bench 5
cp "$log" "$E2E_OUT/first-start.log"
[[ $RUN_STATUS == 0 ]] || fail "the launcher ended with $RUN_STATUS"
expect_line "$log" "your folders: 14 game\(s\), 8 of them for emulators; 1 Nintendo 64 game\(s\) with no emulator found \(read in" "the folders' summary"
for line in \
  'PC: Hollow Knight \(Z:.*/PC Games/Hollow_Knight/hollow_knight.exe\)' \
  'PC: Celeste \(Z:.*/PC Games/Celeste/Celeste.exe\)' \
  'PC: Beta \(Z:.*/PC Games/Beta/bin/x64/Beta.exe\)' \
  'PC: Space Game \(Z:.*/SpaceGame/Binaries/Win64/SpaceGame-Win64-Shipping.exe\)' \
  'PC: Ōkami HD \(Z:.*/PC Games/Ōkami HD/okami.exe\)' \
  'PC: Puzzle Box \(Z:.*/Other/Puzzle_Box/bin/puzzle.exe\)' \
  'GBA: Advance Wars \(Z:.*/mgba.exe\)' \
  'Genesis: Sonic the Hedgehog \(Z:.*/Fusion.exe\)' \
  '3DS: The Legend of Zelda - A Link Between Worlds \(Z:.*/azahar.exe\)' \
  'SNES: Super Metroid \(Z:.*/retroarch.exe\)' \
  'NES: The Legend of Zelda \(Z:.*/retroarch.exe\)' \
  'GameCube: Luigi.s Mansion \(Z:.*/Dolphin.exe\)' \
  'Wii: Super Mario Galaxy \(Z:.*/Dolphin.exe\)' \
  'PS1: Final Fantasy VII \(Z:.*duckstation-qt-x64-ReleaseLTCG.exe\)'; do
  expect_line "$log" "^  $line$" "no game line matching /$line/"
done
expect_no_line "$log" '^  PC: .*(setup|CrashReport|mono-sgen|mgba|retroarch|Dolphin|Fusion|azahar|duckstation)' \
  "a setup, a crash reporter, a runtime or an emulator was taken for a PC game"
expect_line "$log" "^library.cache written: 0 store game\(s\), 14 folder game\(s\)$"

before=$(stat -c %Y.%s "$app/library.cache")
sleep 1.1
# The emulator stand-ins live two seconds: seen running on the first check, ended well within 15 s.
export SOFA_STAND_IN_OPTIONS="--run 2.5"
export SOFA_ARGS_OUT="Z:$E2E_TMP/emulator-args.txt"
timeout 120 wine "$app/sofabay.exe" --window --bench 14 --press 4A >"$app/wine-output.txt" 2>&1 </dev/null &
launcher=$!
wait_for_line 40 "$log" '^notice: mGBA closed right away' || fail "no \"closed right away\" notice"
sleep 1  # the notice's pill drawn in a frame or two after its line
screenshot_of_run "$launcher" closed-right-away
wait $launcher || true
cp "$log" "$E2E_OUT/second-start.log"
expect_line "$log" "^14 game\(s\) as last read, being read again" "the folder games come back from library.cache"
expect_line "$log" '^focus: "Advance Wars"' "the first game by name has the focus"
expect_line "$log" '^handed off: GBA r[0-9a-f]{16} after [0-9]+ s$'
expect_line "$log" '^notice: mGBA closed right away. Open mGBA on its own once to see what it wants.$'
expect_no_line "$log" "^library.cache written" "a second start with nothing changed writes no cache"
[[ $(stat -c %Y.%s "$app/library.cache") == "$before" ]] || fail "library.cache changed on disk"
got=$(grep -a '^arg=' "$E2E_TMP/emulator-args.txt" 2>/dev/null | tr -d '\r' | tail -1)
[[ $got == *'Advance Wars (USA).gba' ]] || fail "mGBA was not given the game's file: $got"
e2e_finish
