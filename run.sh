#!/usr/bin/env bash
# Builds Sofabay and starts it under Wine in a 1,600 by 900 window (on a virtual screen when
# there is no display). Without a Steam folder of your own it shows a small sample library.
# Extra arguments go to the launcher, e.g. ./run.sh --mute
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
install_packages
build_native
build_assets
build_windows
wine_env
trap 'xvfb_stop' EXIT
if [[ -z ${DISPLAY:-} ]]; then
  xvfb_start
  echo "run: no display here, so the launcher runs on the virtual screen $DISPLAY"
fi
if [[ -z ${SOFA_STEAM:-} && ! -d "$WINEPREFIX/drive_c/Program Files (x86)/Steam/steamapps" ]]; then
  export SOFA_STEAM="Z:$ROOT/tests/fixtures/steam"
  echo "run: no Steam here, so the sample library in tests/fixtures/steam is shown"
fi
wine "$ROOT/dist/sofabay.exe" --window "$@"
