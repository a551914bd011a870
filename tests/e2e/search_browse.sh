#!/usr/bin/env bash
# Search and the file browser under Wine with scripted presses. Search: the fixture Steam library,
# "la" typed on the on-screen keyboard with the controller's buttons, the results, and the game
# started; then the same with the keyboard. Browser: from the empty home screen, This PC with a
# drive of the test's own (a fixture tree: 3,100 folders, 3,100 pictures, names beginning with
# "$" and ".", Windows at the root and inside a folder, a path past 400 bytes, non-ASCII names),
# the depth limit, and a folder of games added whose game shows after the scan.
source "$(dirname "$0")/lib.sh"

wine reg add 'HKCR\steam' /ve /d "URL:steam" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\steam' /v "URL Protocol" /d "" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\steam\shell\open\command' /ve /d 'rundll32.exe' /f >/dev/null 2>&1 </dev/null

# A press script from a start time and a step: presses T0 STEP KEYS... (an empty key only waits).
presses() {
  local t=$1 step=$2 out=""
  shift 2
  for k in "$@"; do
    [[ -n $k ]] && out+="${out:+,}$(printf '%.2f' "$t")$k"
    t=$(echo "$t + $step" | bc -l)
  done
  echo "$out"
}

# ---- search with the controller's buttons ------------------------------------------------------
use_fixture_steam
app=$(fresh_dist search-pad)
# View opens it; down, right, confirm types "l"; up, left, confirm types "a"; page right goes to
# the results; confirm starts the first.
script=$(presses 2.0 0.7 Q D R A U L A "" ] "" "" "" A)
run_with_shots "$app" "6.6:search-pad-keyboard 8.4:search-pad-results" --bench 14 --press "$script"
log="$app/launcher.log"
[[ $RUN_STATUS == 0 ]] || fail "the search run ended with $RUN_STATUS"
expect_line "$log" '^search: "", [0-9]+ result\(s\)$' "the search opened with every game"
expect_line "$log" '^search: "l", [0-9]+ result\(s\)$' "l typed on the on-screen keyboard"
expect_line "$log" '^search: "la", [0-9]+ result\(s\)$' "la typed on the on-screen keyboard"
expect_line "$log" '^search: chose "Lanternfall"$' "the first result chosen"
expect_line "$log" '^open steam://rungameid/[0-9]+: [0-9]+$' "the chosen game started"

# ---- search with the keyboard: typing on the home screen opens it --------------------------------
app=$(fresh_dist search-keys)
script="2.0n,2.2e,2.4o,2.6_,4.0N"
run_with_shots "$app" "3.3:search-keys" --bench 7 --press "$script"
log="$app/launcher.log"
# On a loaded machine two presses can land in one frame: the first line holds one letter or more.
expect_line "$log" '^search: "ne?o?", [0-9]+ result\(s\)$' "typing on the home opened the search with the text"
expect_line "$log" '^search: "neo ", 1 result\(s\)$' "a space after a word is typed"
expect_line "$log" '^search: chose "Neon Drift 2"$' "Enter chose the result"

# ---- the file browser ------------------------------------------------------------------------------
export SOFA_STEAM="Z:$E2E_TMP/no-steam"
export SOFA_FIXED_DRIVES=-
drive="$E2E_TMP/drive"
stand_in="$SOFA_BUILD/tests/write_args.exe"
[[ -f $stand_in ]] || { echo "no stand-in program at $stand_in" >&2; exit 1; }
python3 - "$drive" <<'PY'
import os, sys
root = sys.argv[1]
def folder(rel):
    os.makedirs(os.path.join(root, rel), exist_ok=True)
def file(rel, data=b"x"):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
for name in ["Windows/System32", "$RECYCLE.BIN", ".trash", "Caf\u00e9 Jeux", "\u017daidimai \u0219i jocuri",
             "Games/Windows", "Games/GBA", "Pictures"]:
    folder(name)
file("Games/GBA/Metroid Fusion (USA).gba", b"gba")
for i in range(3100):
    file("Pictures/shot %04d.png" % i)
    folder("Many/folder %04d" % i)
file("Pictures/$hidden.png")
file("Pictures/.hidden.png")
# Six levels of thirty two-byte characters reach 373 bytes from "Y:"; a seventh passes 400.
deep = "Deep"
for level in range(7):
    deep += "/" + "\u00e9" * 30
folder(deep)
PY
mkdir -p "$drive/Games/Emulators/mGBA"
cp "$stand_in" "$drive/Games/Emulators/mGBA/mgba.exe"
# Wine's mount manager reads the drive links when it starts: a new one needs a fresh wineserver.
ln -sfn "$drive" "$WINEPREFIX/dosdevices/y:"
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -p60 >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

# First, which place This PC gives the test's drive.
app=$(fresh_dist browse-drives)
run_with_shots "$app" "3.4:browser-this-pc" --bench 5 --press 2.5A
log="$app/launcher.log"
expect_line "$log" '^browser: opened \(mode 0\)$' "confirm on the empty home opened the browser"
drives=$(grep -m1 '^browser: at "This PC"' "$log" | sed 's/.*listed, [0-9]* more: //')
index=-1
i=0
for d in $drives; do
  [[ $d == Y: ]] && index=$i
  i=$((i + 1))
done
((index >= 0)) || fail "the test's drive Y: is not on This PC ($drives)"

# The walk: into Y:, "Many" (the counter), "Pictures" (no folders), "Deep" to its limit, "Games"
# (Windows shows inside a folder), then X on "Games" adds it.
downs=()
for ((k = 0; k < index; k++)); do downs+=(D); done
# At Y: the folders are: Café Jeux, Deep, Games, Many, Pictures, Žaidimai și jocuri.
keys=(A "${downs[@]}" A "" D D D A "" B D A "" B U U U A A A A A A A "" A "" B B B B B B B D A "" B F)
step=0.7  # far enough apart that two presses never share a frame on a loaded machine
script=$(presses 2.5 $step "${keys[@]}")
n=${#keys[@]}
t_drive=$(echo "2.5 + $step * (${#downs[@]} + 2)" | bc -l)
t_many=$(echo "$t_drive + $step * 5" | bc -l)
t_pictures=$(echo "$t_many + $step * 4" | bc -l)
t_deep=$(echo "$t_pictures + $step * 14" | bc -l)
t_games=$(echo "$t_deep + $step * 10" | bc -l)
t_added=$(echo "2.5 + $step * $n + 0.6" | bc -l)
t_after=$(echo "$t_added + 5" | bc -l)
app=$(fresh_dist browse)
run_with_shots "$app" "$t_drive:browser-drive $t_many:browser-many $t_pictures:browser-pictures $t_deep:browser-too-deep $t_games:browser-games $t_added:home-added $t_after:home-after-scan" \
  --bench "$(echo "$t_after + 6" | bc -l)" --press "$script"
log="$app/launcher.log"
cp "$log" "$E2E_OUT/browse.log"
[[ $RUN_STATUS == 0 ]] || fail "the browse run ended with $RUN_STATUS"
expect_line "$log" '^browser: at "Y:", 6 listed, 0 more$' "Y: lists its six folders, not Windows, \$ or . names"
expect_line "$log" '^browser: at "Y:/Many", 3000 listed, 100 more$' "3,000 of 3,100 folders listed, the rest counted"
expect_line "$log" '^browser: at "Y:/Pictures", 0 listed, 0 more$' "no files in the folder-of-games mode"
expect_line "$log" '^notice: That folder is too deep to open\.$' "the depth limit said"
expect_line "$log" '^browser: at "Y:/Games", 3 listed, 0 more$' "Windows shows inside a folder"
expect_line "$log" '^browser: folder of games added: Y:/Games$' "X added the folder"
expect_line "$log" '^notice: Added Y:/Games\. Looking through it\.\.\.$' "the notice of the added folder"
grep -q '^folder=Y:/Games$' "$app/settings.txt" 2>/dev/null || fail "settings.txt does not hold the folder"
expect_line "$log" '^focus: "Metroid Fusion"' "the folder's game on the home screen after the scan"
expect_no_line "$log" "can't be opened" "a folder of the walk could not be read"

e2e_finish
