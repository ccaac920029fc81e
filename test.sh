#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
nar_setup

BUILD_TYPE=${NAR_TEST_BUILD_TYPE:-Debug}
JOBS=${NAR_JOBS:-$(nproc)}
if [ "$BUILD_TYPE" = Debug ]; then
  BUILD_DIR=${NAR_TEST_BUILD_DIR:-build/test}
  # Line tables (-g1) are all the sanitizers' reports need; full debug
  # information costs about a third more compile time on a small CI machine.
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DNAR_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
else
  # The same suite on the plain allocator and optimiser, without sanitizers,
  # in a build directory of its own.
  BUILD_DIR=${NAR_TEST_BUILD_DIR:-build/test-$(echo "$BUILD_TYPE" | tr '[:upper:]' '[:lower:]')}
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DNAR_SANITIZE=OFF >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS"

nar_ensure_display
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
# The sanitizer runtime of this toolchain misreads the dynamic TLS blocks of
# libraries loaded at run time (Mesa's driver beside FFmpeg and OpenAL Soft),
# and LeakSanitizer's tracer then crashes at exit after a passing test; not
# tracking __tls_get_addr avoids that.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
