#!/usr/bin/env bash
# Lays the fixture Steam library out under DEST (see tests/support/test_support.h) and prints the
# Steam folder as Wine sees it (Z:/...). Usage: lay_steam_fixture.sh DEST
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEST=$(realpath -m "$1")
rm -rf "$DEST/Steam" "$DEST/SteamLibrary2"
mkdir -p "$DEST"
cp -r "$ROOT/tests/fixtures/steam" "$DEST/Steam"
cp -r "$ROOT/tests/fixtures/steam_library2" "$DEST/SteamLibrary2"
win() { printf 'Z:%s' "$1"; }
lib2=$(win "$DEST/SteamLibrary2" | sed 's#/#\\\\\\\\#g')
sed -e "s#@STEAM@#$(win "$DEST/Steam")#" -e "s#@LIBRARY2_ESCAPED@#$lib2#" -e "s#@MISSING@#$(win "$DEST/NoSuchLibrary")#" \
  "$DEST/Steam/steamapps/libraryfolders.vdf.in" >"$DEST/Steam/steamapps/libraryfolders.vdf"
touch -d '1 day ago' "$DEST/Steam/userdata/111/config/localconfig.vdf"
touch -d '1 minute ago' "$DEST/Steam/userdata/222/config/localconfig.vdf"
win "$DEST/Steam"
echo
