#!/usr/bin/env bash
# Lays a whole fixture PC under DEST: the Steam library (lay_steam_fixture.sh) and the files of
# every other store (tests/fixtures/pc), and imports the stores' registry keys with regedit into
# $WINEPREFIX under HKEY_CURRENT_USER\<key> ($SOFA_FIXTURE_REG_ROOT, default
# Software\SofabayFixturePC). With STAND_IN, that program becomes the GOG game's witcher3.exe.
# Prints what the launcher needs, one NAME=VALUE a line: SOFA_STEAM, SOFA_REG_ROOT, PROGRAMDATA.
# Usage: lay_fixture_pc.sh DEST [STAND_IN]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEST=$(realpath -m "$1")
STAND_IN=${2:-}
REG_ROOT=${SOFA_FIXTURE_REG_ROOT:-'Software\SofabayFixturePC'}

steam=$(bash "$ROOT/scripts/lay_steam_fixture.sh" "$DEST" | head -n 1)
rm -rf "$DEST/pc"
cp -r "$ROOT/tests/fixtures/pc" "$DEST/pc"
find "$DEST/pc" -name .keep -delete
if [[ -n $STAND_IN ]]; then
  cp "$STAND_IN" "$DEST/pc/Games/GOG/The Witcher 3/bin/x64/witcher3.exe"
fi

# Placeholders: @PC@ (.reg string escaping), @PC_JSON@ (JSON escaping), @PC_FORWARD@, @ROOT@;
# "name.utf16" files become "name" in UTF-16 with its byte-order mark, as EA's installer writes.
python3 - "$DEST/pc" "$REG_ROOT" <<'PY'
import os, sys
pc, reg_root = sys.argv[1], sys.argv[2]
win = "Z:" + pc.replace("/", "\\")
subs = {"@PC_JSON@": win.replace("\\", "\\\\"), "@PC_FORWARD@": "Z:" + pc,
        "@PC@": win.replace("\\", "\\\\"), "@ROOT@": "HKEY_CURRENT_USER\\" + reg_root}
for folder, _, files in os.walk(pc):
    for name in files:
        path = os.path.join(folder, name)
        if name.endswith(".in"):
            text = open(path, "rb").read().decode("utf-8")
            for k, v in subs.items():
                text = text.replace(k, v)
            out = path[:-3]
            if out.endswith(".reg"):
                open(out, "wb").write(b"\xff\xfe" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-16-le"))
            else:
                open(out, "wb").write(text.encode("utf-8"))
            os.remove(path)
        elif name.endswith(".utf16"):
            text = open(path, "rb").read().decode("utf-8")
            open(path[:-6], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
            os.remove(path)
PY

reg_file="Z:$(printf '%s' "$DEST/pc/stores.reg" | tr '/' '\\')"
wine regedit /S "$reg_file" >/dev/null 2>&1 </dev/null
echo "SOFA_STEAM=$steam"
echo "SOFA_REG_ROOT=$REG_ROOT"
echo "PROGRAMDATA=Z:$(printf '%s' "$DEST/pc/ProgramData" | tr '/' '\\')"
