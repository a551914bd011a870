#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and gives each a short run (SOFA_FUZZ_SECONDS, 15 by
# default; each input may take SOFA_FUZZ_INPUT_SECONDS, 10 by default). A crash or a slow input
# fails the run and leaves the input in build/fuzz/crashes.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${SOFA_BUILD_ROOT:-$ROOT/build}/fuzz
SECONDS_EACH=${SOFA_FUZZ_SECONDS:-15}
INPUT_SECONDS=${SOFA_FUZZ_INPUT_SECONDS:-10}
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DSOFA_FUZZ=ON >/dev/null
ninja -C "$BUILD" -j "${SOFA_JOBS:-$(nproc)}" >/dev/null
mkdir -p "$BUILD/crashes"
# One target per processor at a time (libFuzzer runs on one); each writes its own log and result.
lanes=${SOFA_JOBS:-$(nproc)}
run_target() {
  local src=$1 name corpus seeds dict fonts
  name=$(basename "$src" .cpp)
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  seeds="$ROOT/tests/fuzz/seeds/$name"
  [[ -d $seeds ]] || seeds=
  dict="$ROOT/tests/fuzz/dicts/$name.dict"
  [[ -f $dict ]] || dict=
  # Fonts are not ours to commit: the built assets' fonts seed the font target.
  fonts=
  [[ $name == fuzz_font && -d $ROOT/dist/assets/fonts ]] && fonts="$ROOT/dist/assets/fonts"
  # -timeout: one input that takes seconds is a fault (a loop that never ends), not a slow machine.
  if "$BUILD/$name" -max_total_time="$SECONDS_EACH" -timeout="$INPUT_SECONDS" -artifact_prefix="$BUILD/crashes/$name-" ${dict:+-dict="$dict"} \
      "$corpus" ${seeds:+"$seeds"} ${fonts:+"$fonts"} >"$BUILD/$name.log" 2>&1; then
    echo passed >"$BUILD/$name.result"
  else
    echo failed >"$BUILD/$name.result"
  fi
}
targets=("$ROOT"/tests/fuzz/*.cpp)
for src in "${targets[@]}"; do
  rm -f "$BUILD/$(basename "$src" .cpp).result"
  while (($(jobs -rp | wc -l) >= lanes)); do wait -n || true; done
  run_target "$src" &
done
wait
passed=0 failed=0
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  if [[ $(cat "$BUILD/$name.result" 2>/dev/null) == passed ]]; then
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$BUILD/$name.log" | tail -1)"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (see $BUILD/$name.log)"
    tail -30 "$BUILD/$name.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
