#!/usr/bin/env bash
# Builds Sofabay and starts it under Wine in a 1,600 by 900 window (on a virtual screen when
# there is no display). Without a Steam folder of your own it shows a small sample library.
# Extra arguments go to the launcher, e.g. ./run.sh --mute
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
build_all
wine_env
trap 'xvfb_stop' EXIT
if [[ -z ${DISPLAY:-} ]]; then
  xvfb_start
  echo "run: no display here, so the launcher runs on the virtual screen $DISPLAY"
fi
if [[ -z ${SOFA_STEAM:-} && ! -d "$WINEPREFIX/drive_c/Program Files (x86)/Steam/steamapps" ]]; then
  SOFA_STEAM=$(bash "$ROOT/scripts/lay_steam_fixture.sh" "$BUILD/sample-stores")
  export SOFA_STEAM
  echo "run: no Steam here, so a sample library made from tests/fixtures is shown"
fi
# The launcher keeps its files beside itself: run a copy, so that dist/ stays as a user unzips it
# and the settings, marks and play time of earlier runs are kept.
mkdir -p "$BUILD/run"
cp -r "$ROOT/dist/." "$BUILD/run/"
echo "run: its files and launcher.log are in $BUILD/run"
wine "$BUILD/run/sofabay.exe" --window "$@"
