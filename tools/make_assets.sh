#!/usr/bin/env bash
# Fills the launcher's assets folder: the Exo 2 fonts (fetched and converted), the logo and the
# seven sounds (made by our own programs), and writes the program's icon for the resource file.
# Builds nothing: the native build must already hold tools/make_sounds and tools/make_logo.
#
#   tools/make_assets.sh <native-build-dir> <dist-assets-dir> <ico-out>
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <native-build-dir> <dist-assets-dir> <ico-out>" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
assets="$2"
ico="$3"

for tool in make_sounds make_logo; do
    if [ ! -x "$build/tools/$tool" ]; then
        echo "make_assets: $build/tools/$tool is missing: build it first (ninja -C $build $tool)" >&2
        exit 1
    fi
done

mkdir -p "$assets/fonts" "$assets/images" "$assets/sounds" "$(dirname "$ico")"
"$build/tools/make_sounds" "$assets/sounds"
"$build/tools/make_logo" "$assets/images/logo.png" "$ico"
"$here/fetch_fonts.sh" "$assets/fonts" "$build/font-cache"
