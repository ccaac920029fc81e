#!/usr/bin/env bash
# Installs what is missing, makes the release build (with the demo game) and
# plays the packed demo in the player, in a 640x480 window, until the window
# is closed or F10 is pressed. Without a display it says so and plays the
# demo with the scripted playthrough under a private X server instead,
# printing each step and where its screenshots went.
# NAR_RUN_SECONDS=N ends the player with SIGTERM after N seconds and prints
# its exit code and log (a check that the release player runs and ends cleanly).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
nar_setup

BUILD_DIR=${NAR_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DNAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${NAR_JOBS:-$(nproc)}" --target nrplayer narplaythrough demo_game
case "$BUILD_DIR" in
  /*) BUILD_PATH=$BUILD_DIR ;;
  *) BUILD_PATH=$PWD/$BUILD_DIR ;;
esac

if [ -z "${DISPLAY:-}" ]; then
  echo
  echo "There is no display: the demo is played by the scripted playthrough under a private X server."
  nar_ensure_display
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
  status=0
  "$BUILD_PATH/tools/playthrough/narplaythrough" --game "$BUILD_PATH/demo/demo.ned" \
    --references "$PWD/tests/playthrough/reference" --output "$BUILD_PATH/playthrough" || status=$?
  exit "$status"
fi

# The player's per-user directories (settings, log, savegames) lie in the
# build tree.
RUN_HOME="$BUILD_PATH/run"
mkdir -p "$RUN_HOME/data" "$RUN_HOME/config" "$RUN_HOME/runtime"
chmod 700 "$RUN_HOME/runtime"
export XDG_DATA_HOME="$RUN_HOME/data" XDG_CONFIG_HOME="$RUN_HOME/config" XDG_RUNTIME_DIR="$RUN_HOME/runtime"
DEMO="$BUILD_PATH/demo/demo.nar"
LOG="$XDG_DATA_HOME/Narravelle/Lamplight/messages.log"
echo
echo "== nrplayer -w $DEMO: mouse to walk and act, wheel for the music volume, Escape for the journal,"
echo "   F5 and F9 to save and load the bookmark, F10 or closing the window to quit"
status=0
if [ -n "${NAR_RUN_SECONDS:-}" ]; then
  timeout --preserve-status -s TERM "$NAR_RUN_SECONDS" "$BUILD_DIR/nrplayer" -w -ll info "$DEMO" || status=$?
  echo "exit code: $status"
  echo "== messages.log"
  cat "$LOG" || true
else
  "$BUILD_DIR/nrplayer" -w "$DEMO" || status=$?
  echo "exit code: $status; the player's log: $LOG"
fi
exit "$status"
