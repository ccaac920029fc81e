#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Sourced or run by run.sh and test.sh; a fresh Debian 12 machine needs nothing else.
set -euo pipefail

NAR_PACKAGES=(
  build-essential cmake pkg-config ccache clang
  clang-format clang-tidy     # scripts/format.sh and scripts/tidy.sh
  libwxgtk3.2-dev             # wx-config and the wxWidgets base library
  libxml2-dev zlib1g-dev libpng-dev libjpeg-dev libgif-dev
  liblua5.1-0-dev libglew-dev libassimp-dev libsquish-dev libglm-dev
  libsdl1.2-dev
  libx11-dev                  # the player notices a lost display; its tests close its window
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libopenal-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  locales-all                 # a decimal-comma locale for the number-format tests
  iso-codes                   # scripts/make_language_table.py reads its language list
)

nar_missing_packages() {
  local pkg missing=()
  for pkg in "${NAR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  echo "${missing[@]:-}"
}

nar_setup() {
  local missing
  missing=$(nar_missing_packages)
  if [ -n "$missing" ]; then
    echo "setup: installing $missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
  fi
}

# Starts a private Xvfb when there is no display, and exports DISPLAY.
# The server ends with the calling script.
nar_ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  NAR_XVFB_PID=$!
  trap 'kill "$NAR_XVFB_PID" 2>/dev/null || true' EXIT
  local i
  for i in $(seq 1 100); do
    if [ -s "$fdfile" ]; then break; fi
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    echo "setup: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  nar_setup
fi
