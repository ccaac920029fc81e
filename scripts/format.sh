#!/usr/bin/env bash
# Formats every tracked C/C++ source in place with the repository's
# .clang-format. With --check it changes nothing and fails when a file differs
# from its formatted form, naming the file and the place.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

source scripts/setup.sh
nar_setup

# The language table (.inc) is left as its generator writes it.
mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ "${#files[@]}" -eq 0 ]; then
  exit 0
fi
if [ "$check" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror
else
  printf '%s\0' "${files[@]}" | xargs -0 clang-format -i
fi
