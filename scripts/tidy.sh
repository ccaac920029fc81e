#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source under src/,
# or over the files given as arguments, and fails when a check reports
# anything. NAR_JOBS=N runs N files at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
nar_setup

BUILD_DIR=${NAR_TIDY_BUILD_DIR:-build/tidy}
JOBS=${NAR_JOBS:-$(nproc)}
# A compile database of its own, configured without precompiled headers:
# clang cannot read the ones GCC makes for the other builds. Nothing is built.
cmake -S . -B "$BUILD_DIR" -DNAR_PCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'src/*.cpp')
fi
# Findings in the project's own headers count too, wherever they are included.
set +e
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$JOBS" -n 1 clang-tidy -p "$BUILD_DIR" --quiet --warnings-as-errors='*' \
    --header-filter="^$PWD/(src|tests|tools|bench|fuzz)/" 2>&1 |
  grep -v '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$'
statuses=("${PIPESTATUS[@]}")
set -e
exit "${statuses[1]}"
