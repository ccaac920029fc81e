#!/usr/bin/env bash
# Installs what is missing, builds the release build and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
nar_setup

BUILD_DIR=${NAR_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DNAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

echo "Built the libraries and tools in $BUILD_DIR."
echo "The player itself is not there yet: nothing to run."
