#!/usr/bin/env bash
# Makes the four Exo 2 faces the launcher draws with (TrueType, latin and latin-ext merged) from
# the npm package @fontsource/exo-2, with the font's license beside them. Nothing here is
# committed: the package is fetched once into a cache folder and checked against its known digest.
#
#   tools/fetch_fonts.sh <fonts-out-dir> [<cache-dir>]      (cache default: build/font-cache)
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <fonts-out-dir> [<cache-dir>]" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$1"
cache="${2:-$here/../build/font-cache}"

# A pinned version and its registry digest: a changed or tampered package stops the build.
package="@fontsource/exo-2"
version="5.3.0"
integrity="sha512-jVI6qXPPuV1Fne7m2Hpyc9rTt4O7ZIo+wsUZZzAW+u/iHem4CyWXXCGUoSw3utZUW82/bsGVQO9yO+hDsjZH8A=="
tarball="fontsource-exo-2-$version.tgz"

# weight -> file name the launcher loads
faces=("400 Exo2" "600 Exo2-SemiBold" "700 Exo2-Bold" "800 Exo2-ExtraBold")

find_python() {
    # Debian's python3-fonttools lives beside the system interpreter, not a pyenv one.
    for p in /usr/bin/python3 python3; do
        if command -v "$p" >/dev/null 2>&1 && "$p" -c "import fontTools.merge" >/dev/null 2>&1; then
            echo "$p"
            return 0
        fi
    done
    return 1
}

need_packages=()
command -v woff2_decompress >/dev/null 2>&1 || need_packages+=(woff2)
find_python >/dev/null || need_packages+=(python3-fonttools)
command -v npm >/dev/null 2>&1 || need_packages+=(npm)
if [ ${#need_packages[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "fetch_fonts: installing ${need_packages[*]}" >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need_packages[@]}" >&2 ||
            { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need_packages[@]}" >&2; }
    else
        echo "fetch_fonts: missing Debian packages: ${need_packages[*]}" >&2
        exit 1
    fi
fi
python="$(find_python)"

digest_of() {
    echo "sha512-$(openssl dgst -sha512 -binary "$1" | base64 -w0)"
}

mkdir -p "$cache" "$out"
made="$cache/ttf-$version"

if [ ! -f "$made/.done" ]; then
    if [ ! -f "$cache/$tarball" ] || [ "$(digest_of "$cache/$tarball")" != "$integrity" ]; then
        rm -f "$cache/$tarball"
        (cd "$cache" && npm pack --silent "$package@$version" >/dev/null) || {
            echo "fetch_fonts: npm could not fetch $package@$version from its registry" >&2
            exit 1
        }
    fi
    if [ "$(digest_of "$cache/$tarball")" != "$integrity" ]; then
        echo "fetch_fonts: $tarball does not match its known digest; not used" >&2
        rm -f "$cache/$tarball"
        exit 1
    fi

    work="$cache/work-$version"
    rm -rf "$work" "$made"
    mkdir -p "$work" "$made"
    tar -xzf "$cache/$tarball" -C "$work"
    for face in "${faces[@]}"; do
        weight="${face%% *}"
        name="${face#* }"
        parts=()
        for subset in latin latin-ext; do
            src="$work/package/files/exo-2-$subset-$weight-normal.woff2"
            [ -f "$src" ] || { echo "fetch_fonts: the package lacks $(basename "$src")" >&2; exit 1; }
            # woff2_decompress writes beside its input.
            cp "$src" "$work/$subset-$weight.woff2"
            woff2_decompress "$work/$subset-$weight.woff2" >/dev/null
            parts+=("$work/$subset-$weight.ttf")
        done
        "$python" - "$made/$name.ttf" "${parts[@]}" <<'EOF'
import sys
from fontTools.merge import Merger
font = Merger().merge(sys.argv[2:])
font.save(sys.argv[1])
EOF
    done
    cp "$work/package/LICENSE" "$made/OFL.txt"
    rm -rf "$work"
    touch "$made/.done"
fi

for face in "${faces[@]}"; do
    cp "$made/${face#* }.ttf" "$out/"
done
cp "$made/OFL.txt" "$out/OFL.txt"
echo "fetch_fonts: $out: Exo2, Exo2-SemiBold, Exo2-Bold, Exo2-ExtraBold (.ttf), OFL.txt"
