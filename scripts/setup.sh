#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine (as root), then builds: the native tree
# (tools and tests), the assets, and the Windows program in dist/. Sourced by run.sh and test.sh.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${SOFA_BUILD_ROOT:-$ROOT/build}
JOBS=${SOFA_JOBS:-$(nproc)}

PACKAGES=(cmake ninja-build g++ clang bc libclang-rt-14-dev googletest libgtest-dev
  g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb x11-apps imagemagick
  woff2 python3-fonttools libstb-dev fonts-dejavu-core nodejs npm ca-certificates openssl
  rapidjson-dev)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # node and npm may come from elsewhere than Debian's packages; any working pair will do.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    local kept=()
    for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || kept+=("$p"); done
    missing=("${kept[@]+"${kept[@]}"}")
  fi
  if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

build_native() {
  cmake -S "$ROOT" -B "$BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
  ninja -C "$BUILD/native" -j "$JOBS"
}

# A third native tree for ThreadSanitizer, which cannot share a build with AddressSanitizer: only
# the unit tests (and the stand-in game they start), at -O1 as TSan advises.
build_tsan() {
  local flags="-fsanitize=thread -O1 -g -fno-omit-frame-pointer"
  cmake -S "$ROOT" -B "$BUILD/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSOFA_SANITIZE=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
  ninja -C "$BUILD/tsan" -j "$JOBS" unit_tests write_args
}

build_assets() {
  mkdir -p "$BUILD/win"
  bash "$ROOT/tools/make_assets.sh" "$BUILD/native" "$ROOT/dist/assets" "$BUILD/win/sofabay.ico"
}

build_windows() {
  cmake -S "$ROOT" -B "$BUILD/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DSOFA_DIST="$ROOT/dist" >/dev/null
  ninja -C "$BUILD/win" -j "$JOBS"
}

# Everything the two commands need before they run anything.
build_all() {
  install_packages
  build_native
  build_assets
  build_windows
}

# Wine: a prefix of the project's own, no Mono/Gecko dialogs, quiet.
wine_env() {
  export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "setup: making the Wine prefix"
    wineboot -i >/dev/null 2>&1 </dev/null || true
    wineserver -w || true
  fi
}

# A persistent wineserver, warmed with its streams detached, so that ctest's pipes are not held.
wine_start() {
  wine_env
  wineserver -p >/dev/null 2>&1 </dev/null &
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_stop() {
  WINEPREFIX="$BUILD/wineprefix" wineserver -k >/dev/null 2>&1 || true
}

XVFB_PID=
xvfb_start() {
  local n
  for n in $(seq 90 130); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    sleep 1
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "setup: no display could be started" >&2
  return 1
}

xvfb_stop() {
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# bench_world NAME: for the bench scripts, a scratch folder in $work, a virtual screen and a
# wineserver, all taken away when the script ends.
bench_world() {
  work=$(mktemp -d "/tmp/sofa-$1-XXXXXX")
  trap 'xvfb_stop; wine_stop; rm -rf "$work"' EXIT
  xvfb_start
  wine_start
}
