#!/usr/bin/env bash
# Installs what is missing, builds the release build (with the demo game) and
# runs the main job: the inspection tool loads the demo game, as a plain
# project and as a packed game, and prints what it holds; then the player
# plays the packed demo in a window for NAR_RUN_SECONDS seconds (default 5; 0
# waits until the window is closed), is ended with SIGTERM, and its exit code
# and log are printed. The player's per-user files go to the build tree.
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

# The player gets a private X server (unless a display is given) and per-user
# directories of its own in the build tree.
nar_ensure_display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
case "$BUILD_DIR" in
  /*) BUILD_PATH=$BUILD_DIR ;;
  *) BUILD_PATH=$PWD/$BUILD_DIR ;;
esac
RUN_HOME="$BUILD_PATH/run"
mkdir -p "$RUN_HOME/data" "$RUN_HOME/config" "$RUN_HOME/runtime"
chmod 700 "$RUN_HOME/runtime"
export XDG_DATA_HOME="$RUN_HOME/data" XDG_CONFIG_HOME="$RUN_HOME/config" XDG_RUNTIME_DIR="$RUN_HOME/runtime"

SECONDS_TO_RUN=${NAR_RUN_SECONDS:-5}
echo
DEMO="$BUILD_PATH/demo/demo.nar"
echo "== nrplayer -w -ll info $DEMO (${SECONDS_TO_RUN}s; 0: until the window is closed)"
status=0
if [ "$SECONDS_TO_RUN" = "0" ]; then
  "$BUILD_DIR/nrplayer" -w -ll info "$DEMO" || status=$?
else
  timeout --preserve-status -s TERM "$SECONDS_TO_RUN" "$BUILD_DIR/nrplayer" -w -ll info "$DEMO" ||
    status=$?
fi
echo "exit code: $status"
echo "== messages.log"
cat "$XDG_DATA_HOME/Narravelle/Lamplight/messages.log" || true
exit "$status"
