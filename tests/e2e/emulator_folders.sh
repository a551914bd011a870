#!/usr/bin/env bash
# Games for emulators in the user's folders, with the real program under Wine: a folder of games
# for nine systems and one without an emulator (cartridges, a zip, disc images told by their headers and folders, a disc
# set, a playlist) and stand-in emulators under the names the catalogue knows. The scan finds
# the emulators, makes one game per title, says what it found, keeps it in library.cache, and a
# second start with nothing changed writes nothing, and confirm starts the focused game in its
# emulator with exactly the expected command line.
source "$(dirname "$0")/lib.sh"

use_folder_world app

emulator() { mkdir -p "$games/Emulators/$(dirname "$1")"; cp "$stand_in" "$games/Emulators/$1"; }
emulator "mGBA/mgba.exe"
emulator "DuckStation/duckstation-qt-x64-ReleaseLTCG.exe"
emulator "PCSX2/pcsx2-qt.exe"
emulator "Dolphin/Dolphin.exe"
emulator "Kega Fusion/Fusion.exe"
emulator "Azahar/azahar.exe"
emulator "RetroArch/retroarch.exe"
mkdir -p "$games/Emulators/RetroArch/cores"
cp "$stand_in" "$games/Emulators/RetroArch/cores/snes9x_libretro.dll"
cp "$stand_in" "$games/Emulators/RetroArch/cores/nestopia_libretro.dll"

python3 - "$games" <<'PY'
import os, sys, zipfile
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
put("Nintendo - Game Boy Advance/Metroid Fusion (USA).gba", b"gba")
with zipfile.ZipFile(os.path.join(root, "Nintendo - Game Boy Advance/Golden Sun (USA, Europe).zip"), "w") as z:
    z.writestr("Golden Sun (USA, Europe).gba", b"\0" * 65536)
    z.writestr("readme.txt", b"hello")
put("Genesis/Sonic the Hedgehog (USA, Europe).md", image(1024, [(256, b"SEGA GENESIS")]))
put("Genesis/Not a game (USA).md", image(1024, []))
put("3DS/Legend of Zelda, The - A Link Between Worlds (USA).3ds", image(1024, [(256, b"NCSD")]))
put("SNES/Super Metroid (Japan, USA) (En,Ja).sfc", b"sfc")
put("GameCube/Luigi's Mansion (USA).iso", image(4096, [(28, b"\xc2\x33\x9f\x3d")]))
iso = bytearray(22 * 2048)
d = 16 * 2048
iso[d:d + 6] = b"\x01CD001"
iso[d + 8:d + 40] = b"PLAYSTATION".ljust(32)
iso[d + 158:d + 162] = (20).to_bytes(4, "little")
r = 20 * 2048 + 34
iso[20 * 2048] = 34
name = b"SYSTEM.CNF;1"
iso[r] = 33 + len(name) + 1
iso[r + 2:r + 6] = (21).to_bytes(4, "little")
iso[r + 32] = len(name)
iso[r + 33:r + 33 + len(name)] = name
cnf = b"BOOT2 = cdrom0:\\SLUS_203.12;1\r\nVER = 1.00\r\n"
iso[21 * 2048:21 * 2048 + len(cnf)] = cnf
put("Disc images/Ratchet & Clank (USA).iso", bytes(iso))
put("PS1/Final Fantasy VII (USA) (Disc 1).chd", b"c1")
put("PS1/Final Fantasy VII (USA) (Disc 2).chd", b"c2")
put("PS1/Final Fantasy VII (USA) (Disc 3).chd", b"c3")
put("PS1/Playlists/Discs/Metal Gear Solid (USA) (Disc 1).chd", b"m1")
put("PS1/Playlists/Discs/Metal Gear Solid (USA) (Disc 2).chd", b"m2")
put("PS1/Playlists/Metal Gear Solid (USA).m3u",
    b"\xef\xbb\xbf#EXTM3U\r\nDiscs\\Metal Gear Solid (USA) (Disc 1).chd\r\nDiscs\\Metal Gear Solid (USA) (Disc 2).chd\r\n")
put("PS1/Playlists/Loop.m3u", b"Loop.m3u\n")
put("N64/Super Mario 64 (USA).z64", b"z64")
put("NES/Legend of Zelda, The (USA) (Rev 1).nes", b"nes")
put("Wii/Super Mario Galaxy (USA).wbfs", b"wbfs")
PY

games_win="Z:$games"
printf 'folder=%s\n' "$games_win" >"$app/settings.txt"

run_launcher "$app" --bench 3
cp "$log" "$E2E_OUT/first-start.log"
[[ $RUN_STATUS == 0 ]] || fail "the launcher ended with $RUN_STATUS"
expect_line "$log" "your folders: 11 game\(s\), 11 of them for emulators; 1 Nintendo 64 game\(s\) with no emulator found \(read in" "the folders' summary"
expect_line "$log" "^emulators: mGBA \(Z:.*/Emulators/mGBA/mgba.exe\); Dolphin \(.*\); PCSX2 \(.*\); DuckStation \(.*\); Azahar \(.*\); Kega Fusion \(.*\); RetroArch \(.*\);$"
expect_line "$log" "^  GBA: Metroid Fusion \(Z:.*/Emulators/mGBA/mgba.exe\)$"
expect_line "$log" "^  GBA: Golden Sun \(Z:.*/Emulators/mGBA/mgba.exe\)$"
expect_line "$log" "^  Genesis: Sonic the Hedgehog \(Z:.*/Kega Fusion/Fusion.exe\)$"
expect_line "$log" "^  3DS: The Legend of Zelda - A Link Between Worlds \(Z:.*/azahar.exe\)$"
expect_line "$log" "^  SNES: Super Metroid \(Z:.*/retroarch.exe\)$"
expect_line "$log" "^  NES: The Legend of Zelda \(Z:.*/retroarch.exe\)$"
expect_line "$log" "^  Wii: Super Mario Galaxy \(Z:.*/Dolphin.exe\)$"
expect_line "$log" "^  GameCube: Luigi's Mansion \(Z:.*/Dolphin.exe\)$"
expect_line "$log" "^  PS2: Ratchet & Clank \(Z:.*/pcsx2-qt.exe\)$"
expect_line "$log" "^  PS1: Final Fantasy VII \(Z:.*duckstation-qt-x64-ReleaseLTCG.exe\)$"
expect_line "$log" "^  PS1: Metal Gear Solid \(Z:.*duckstation-qt-x64-ReleaseLTCG.exe\)$"
expect_no_line "$log" "Not a game|\(Disc 2\)|Loop" "a file that is no game, a second disc or a broken playlist became a game"
expect_line "$log" "^library.cache written: 0 store game\(s\), 11 folder game\(s\)$"
list=$(find "$app/discs/ps1" -name 'Final Fantasy VII (USA).m3u' | head -1)
[[ -n $list ]] || fail "no disc list for the three-disc game"
[[ -n $list && $(tr -d '\r' <"$list" | wc -l) == 3 ]] || fail "the disc list does not hold three discs"
grep -q 'Z:\\.*\\PS1\\Final Fantasy VII (USA) (Disc 2).chd' "$list" 2>/dev/null || fail "the disc list does not name disc 2 by its Windows path"

before=$(stat -c %Y.%s "$app/library.cache")
sleep 1.1
run_launcher "$app" --bench 4 --press 2A
cp "$log" "$E2E_OUT/second-start.log"
expect_line "$log" "^11 game\(s\) as last read, being read again" "the folder games come back from library.cache"
expect_no_line "$log" "^library.cache written" "a second start with nothing changed writes no cache"
[[ $(stat -c %Y.%s "$app/library.cache") == "$before" ]] || fail "library.cache changed on disk"

# Confirm on the focused game (the three-disc one) starts DuckStation's stand-in with its disc list.
expect_line "$log" '^focus: "Final Fantasy VII"' "the three-disc game has the focus"
args="$games/Emulators/DuckStation/args.txt"
for _ in $(seq 100); do [[ -f $args ]] && break; sleep 0.1; done
list_win="Z:${list//\//\\}"
expected=$(printf 'argc=5\narg=-batch\narg=-fullscreen\narg=--\narg=%s' "$list_win")
got=$(grep -a '^arg' "$args" 2>/dev/null | tr -d '\r')
[[ $got == "$expected" ]] || fail "DuckStation got: $got; expected: $expected"

e2e_finish
