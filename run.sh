#!/usr/bin/env bash
# Installs what is missing, builds the release build (with the demo game) and
# runs the main job: until the player exists, the inspection tool loads the
# demo game, as a plain project and as a packed game, and prints what it holds.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
nar_setup

BUILD_DIR=${NAR_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DNAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${NAR_JOBS:-$(nproc)}"

for game in demo.ned demo.nar; do
  echo
  echo "== narinspect $BUILD_DIR/demo/$game"
  "$BUILD_DIR/tools/inspect/narinspect" "$BUILD_DIR/demo/$game"
done
