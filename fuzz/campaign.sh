#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build for a given time each on a given number
# of workers, with their seeds and dictionaries, and prints one table of
# target | runs | runs/s | findings. The corpora, findings, logs and the run
# counts live in a campaign directory that later sessions continue from: new
# inputs are kept, and runs and seconds add up in its state file.
#
# Usage: fuzz/campaign.sh [-b BUILD] [-d DIRECTORY] [-t SECONDS] [-w WORKERS] [-T TEST_BUILD] [-r] [TARGET...]
#   -b BUILD       the fuzz build (default build/fuzz, see fuzz/README.md)
#   -d DIRECTORY   the campaign directory (default BUILD/campaign)
#   -t SECONDS     fuzzing time of each target in this session (default 60)
#   -w WORKERS     targets fuzzed at once, one process each (default 1)
#   -T TEST_BUILD  a test build whose tests write the seeds of project_update_fuzz
#                  and video_pipeline_fuzz (default build/test when it has them)
#   -r             only print the table of the campaign so far
#   TARGET...      the targets to fuzz (default every *_fuzz of the build)
# SIGINT or SIGTERM stops the workers; their runs are still counted.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=build/fuzz
directory=
seconds=60
workers=1
test_build=
report_only=0
while getopts "b:d:t:w:T:rh" option; do
  case $option in
    b) build=$OPTARG ;;
    d) directory=$OPTARG ;;
    t) seconds=$OPTARG ;;
    w) workers=$OPTARG ;;
    T) test_build=$OPTARG ;;
    r) report_only=1 ;;
    *)
      sed -n '7,16p' "$0" | sed 's/^# \{0,1\}//'
      [[ $option == h ]] && exit 0 || exit 2
      ;;
  esac
done
shift $((OPTIND - 1))
if ! [[ $seconds =~ ^[0-9]+$ && $workers =~ ^[1-9][0-9]*$ ]]; then
  echo "campaign.sh: -t takes whole seconds and -w a positive number of workers" >&2
  exit 2
fi
[[ $build = /* ]] || build=$root/$build
directory=${directory:-$build/campaign}
mkdir -p "$directory" || exit 1
directory=$(cd "$directory" && pwd)
bin=$build/fuzz
state=$directory/runs.tsv
touch "$state"

# The state file: one line per target with its runs and seconds so far.
add_runs() { # target runs seconds
  (
    flock 9
    awk -v t="$1" -v r="$2" -v s="$3" 'BEGIN { FS = OFS = "\t" }
      $1 == t { $2 += r; $3 += s; found = 1 } { print }
      END { if (!found) print t, r, s }' "$state" >"$state.new" && mv "$state.new" "$state"
  ) 9>"$state.lock"
}

findings_of() { # target
  find "$directory/findings/$1" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null | wc -l
}

print_table() {
  printf '| target | runs | runs/s | findings |\n|---|---:|---:|---:|\n'
  sort "$state" | while IFS=$'\t' read -r target runs spent; do
    [[ -n $target ]] || continue
    rate=$(awk -v r="$runs" -v s="$spent" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')
    printf '| %s | %s | %s | %s |\n' "$target" "$runs" "$rate" "$(findings_of "$target")"
  done
  local listed
  listed=$(find "$directory/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) 2>/dev/null | sort)
  [[ -z $listed ]] || printf '\nFindings:\n%s\n' "$listed"
}

if ((report_only)); then
  print_table
  exit 0
fi

if (($# > 0)); then
  targets=("$@")
else
  mapfile -t targets < <(find "$bin" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x -printf '%f\n' | sort)
fi
if ((${#targets[@]} == 0)); then
  echo "campaign.sh: no fuzz targets in $bin (build them first, see fuzz/README.md)" >&2
  exit 1
fi
for target in "${targets[@]}"; do
  if [[ ! -x $bin/$target ]]; then
    echo "campaign.sh: no target $bin/$target" >&2
    exit 1
  fi
done
if [[ -z $test_build && -x $root/build/test/tests/schema_tests ]]; then
  test_build=$root/build/test
fi
[[ -z $test_build || $test_build = /* ]] || test_build=$root/$test_build

# The sanitizers as test.sh sets them (see there), plus a stop at the first
# UBSan report; the targets carry their own leak suppressions besides the
# tests' ones.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

# Seeds that targets and tests write themselves, made once per campaign.
self_seeds() { # target -> the variable that makes the target write its seeds
  case $1 in
    world_state_fuzz) echo NAR_WORLD_STATE_SEEDS ;;
    savegame_fuzz) echo NAR_SAVEGAME_SEEDS ;;
    savegame_load_fuzz) echo NAR_SAVEGAME_LOAD_SEEDS ;;
    scene_fuzz) echo NAR_SCENE_SEEDS ;;
    game_load_fuzz) echo NAR_GAME_LOAD_SEEDS ;;
  esac
}
make_seeds() { # target
  local seeds=$directory/seeds/$1 variable
  [[ -d $seeds ]] && return 0
  rm -rf "$seeds.new"
  mkdir -p "$seeds.new"
  variable=$(self_seeds "$1")
  if [[ -n $variable ]]; then
    (cd "$seeds.new" && env "$variable=$seeds.new" "$bin/$1" >/dev/null 2>&1)
  elif [[ -n $test_build && $1 == project_update_fuzz ]]; then
    NAR_FUZZ_SEED_DIR=$seeds.new "$test_build/tests/schema_tests" --gtest_filter='*ProjectUpdate.*' >/dev/null 2>&1
  elif [[ -n $test_build && $1 == video_pipeline_fuzz ]]; then
    NAR_FUZZ_SEED_DIR=$seeds.new "$test_build/tests/mmedialib_tests" --gtest_filter='VideoPipeline.*' \
      >/dev/null 2>&1
  fi
  # Kept only when something was written, so that a later session with a
  # test build tries again.
  if [[ -n $(ls -A "$seeds.new") ]]; then
    mv "$seeds.new" "$seeds"
  else
    rm -rf "$seeds.new"
  fi
}

dictionary_of() { # target
  case $1 in
    project_file_reader_fuzz | project_update_fuzz | game_load_fuzz | game_start_fuzz | scene_fuzz | \
      world_state_fuzz | savegame_load_fuzz)
      echo "$bin/corpus/project_file_reader_fuzz.dict" ;;
    script_fuzz | object_path_fuzz) echo "$root/fuzz/script_fuzz.dict" ;;
  esac
}

# Fuzzes one target for the session's time, starting it again after a
# finding (at most a few times, so that a target that fails on its seeds
# does not spin), and adds its runs to the state file.
fuzz_target() { # target
  local target=$1 corpus=$directory/corpus/$1 found=$directory/findings/$1 log=$directory/logs/$1.log
  local start now left runs pid stopping=0 starts=0 dictionary
  mkdir -p "$corpus" "$found" "$directory/logs"
  make_seeds "$target"
  dictionary=$(dictionary_of "$target")
  # Without the entropic schedule: on these targets its bookkeeping of every
  # covered feature took up to two fifths of each run (perf), and plain
  # scheduling runs about 1.4 to 1.8 times as many inputs.
  local arguments=(-entropic=0 -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$found/")
  [[ -n $dictionary && -f $dictionary ]] && arguments+=(-dict="$dictionary")
  local inputs=("$corpus")
  [[ -d $bin/corpus/$target ]] && inputs+=("$bin/corpus/$target")
  [[ -d $directory/seeds/$target ]] && inputs+=("$directory/seeds/$target")
  trap 'stopping=1; [[ -n ${pid:-} ]] && kill -TERM "$pid" 2>/dev/null' TERM INT
  start=$(date +%s)
  : >"$log"
  while ((!stopping && starts < 5)); do
    now=$(date +%s)
    left=$((seconds - (now - start)))
    ((left > 0)) || break
    starts=$((starts + 1))
    local before
    before=$(findings_of "$target")
    # The targets that change directory need absolute paths, given here.
    (cd "$found" && exec "$bin/$target" "${arguments[@]}" -max_total_time="$left" "${inputs[@]}") \
      >>"$log" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
      wait "$pid"
    done
    pid=
    (($(findings_of "$target") > before)) || break
  done
  now=$(date +%s)
  # Every run of libFuzzer ends with its count of executed inputs.
  runs=$(awk '/^stat::number_of_executed_units:/ { sum += $2 } END { print sum + 0 }' "$log")
  add_runs "$target" "$runs" "$((now - start))"
  printf '%s: %s runs in %s s, %s findings\n' "$target" "$runs" "$((now - start))" "$(findings_of "$target")"
}

running=()
stop_all() {
  trap '' TERM INT
  for pid in "${running[@]}"; do
    kill -TERM "$pid" 2>/dev/null
  done
  wait
  echo
  print_table
  exit 130
}
trap stop_all TERM INT

for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= workers)); do
    wait -n
  done
  fuzz_target "$target" &
  running+=($!)
done
wait
echo
print_table
