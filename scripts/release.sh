#!/usr/bin/env bash
# Builds the Windows program and makes the two things a Windows user downloads:
#   build/release/sofabay-<version>-win64.zip    Sofabay/ with sofabay.exe, assets/, README.txt
#   build/release/sofabay-<version>-setup.exe    the per-user installer (NSIS)
# Reproducible from one commit: SOURCE_DATE_EPOCH is the commit's time, every file gets it as its
# time, the zip holds no extra fields (-X) and lists its files in a fixed order.
#   scripts/release.sh [--package-only]   (--package-only: take the last release build as it is)
set -euo pipefail
source "$(dirname "$0")/setup.sh"

VERSION=$(head -n 1 "$ROOT/VERSION")
[[ $VERSION =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: VERSION holds '$VERSION'" >&2; exit 1; }
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 946684800)
fi
export SOURCE_DATE_EPOCH
OUT="$BUILD/release"
WIN="$BUILD/release-win"
STAGE="$OUT/stage/Sofabay"

if [[ ${1:-} != --package-only ]]; then
  install_packages
  # The native tools make the sounds and the logo; the fonts come with them.
  cmake -S "$ROOT" -B "$BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
  ninja -C "$BUILD/native" -j "$JOBS" make_sounds make_logo
  build_assets
  # A tree of its own, so that a release never takes a developer's half-built dist/.
  cmake -S "$ROOT" -B "$WIN" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DSOFA_DIST="$WIN/dist" \
    -DSOFA_ICON="$BUILD/win/sofabay.ico" -DSOFA_REPRODUCIBLE=ON >/dev/null
  ninja -C "$WIN" -j "$JOBS" sofabay
fi
[[ -f $WIN/dist/sofabay.exe ]] || { echo "release: no $WIN/dist/sofabay.exe (build first)" >&2; exit 1; }

rm -rf "$OUT/stage"
mkdir -p "$STAGE"
cp "$WIN/dist/sofabay.exe" "$STAGE/"
cp -r "$ROOT/dist/assets" "$STAGE/assets"
cp "$ROOT/dist/assets/fonts/OFL.txt" "$STAGE/LICENSE-Exo2-font.txt"
[[ -f $ROOT/LICENSE ]] && cp "$ROOT/LICENSE" "$STAGE/LICENSE.txt"
sed "s/@VERSION@/$VERSION/g" "$ROOT/installer/README.txt" | sed 's/$/\r/' >"$STAGE/README.txt"
find "$OUT/stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

zip_file="$OUT/sofabay-$VERSION-win64.zip"
rm -f "$zip_file"
(cd "$OUT/stage" && find Sofabay -print | LC_ALL=C sort | zip -X -q -D -@ "$zip_file")

# The installer's file lists come from the staged folder: it installs and removes exactly these.
install_list="$OUT/files_install.nsh"
uninstall_list="$OUT/files_uninstall.nsh"
: >"$install_list"
: >"$uninstall_list"
while IFS= read -r dir; do
  rel=${dir#"$STAGE"}
  echo "SetOutPath \"\$INSTDIR${rel//\//\\}\"" >>"$install_list"
  while IFS= read -r f; do
    name=${f#"$STAGE/"}
    echo "File \"$f\"" >>"$install_list"
    echo "Delete \"\$INSTDIR\\${name//\//\\}\"" >>"$uninstall_list"
  done < <(find "$dir" -maxdepth 1 -type f | LC_ALL=C sort)
done < <(find "$STAGE" -type d | LC_ALL=C sort)
# Folders deepest first, each only when empty.
while IFS= read -r dir; do
  rel=${dir#"$STAGE/"}
  echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$uninstall_list"
done < <(find "$STAGE" -mindepth 1 -type d | LC_ALL=C sort -r)

size_kb=$(du -sk --apparent-size "$STAGE" | cut -f1)
setup_file="$OUT/sofabay-$VERSION-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DOUT="$setup_file" -DSIZE_KB="$size_kb" \
  -DFILES_INSTALL="$install_list" -DFILES_UNINSTALL="$uninstall_list" "$ROOT/installer/sofabay.nsi"
touch -d "@$SOURCE_DATE_EPOCH" "$zip_file" "$setup_file"
echo "release: $zip_file"
echo "release: $setup_file"
(cd "$OUT" && sha256sum "$(basename "$zip_file")" "$(basename "$setup_file")")
