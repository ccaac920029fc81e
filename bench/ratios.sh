#!/usr/bin/env bash
# Runs every benchmark that measures our code beside a plain reference, from
# a build directory that is already built, and prints one table:
#   measure | ours | reference | ratio | goal | met | range [| before]
# Builds nothing. Each round runs every measure once, each in its own process
# pinned to the same cores; the rounds alternate the order of the measures,
# so that ours and the reference meet the same load of the machine. The
# table shows the median over the rounds (ratio range: lowest to highest).
# With -b, each measure runs also from an earlier build right beside it, in
# alternating order, and the table adds that build's median ratio.
#
# Usage: bench/ratios.sh [-r ROUNDS] [-c CPU_LIST | -n] [-m REGEX] [-b BEFORE_DIR] [-k] BUILD_DIR
#   -r ROUNDS      rounds (default 5)
#   -c CPU_LIST    the cores to pin to, as taskset takes them (default 0,1)
#   -n             do not pin
#   -m REGEX       only the measures whose name matches (grep -E)
#   -b BEFORE_DIR  an earlier build directory to compare with
#   -k             keep the raw JSON output (its directory is printed)
# The exit status is 1 when a benchmark fails or a goal is missed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

rounds=5
cpus=0,1
pin=1
only=""
keep=0
before=""
while getopts "r:c:nm:b:kh" option; do
  case $option in
    r) rounds=$OPTARG ;;
    c) cpus=$OPTARG ;;
    n) pin=0 ;;
    m) only=$OPTARG ;;
    b) before=$OPTARG ;;
    k) keep=1 ;;
    *)
      sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
      exit 2
      ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 1 ] || [ ! -d "$1/bench" ]; then
  echo "usage: $0 [-r ROUNDS] [-c CPU_LIST | -n] [-m REGEX] [-b BEFORE_DIR] [-k] BUILD_DIR (built)" >&2
  exit 2
fi
bench_dir=$(cd "$1/bench" && pwd)
before_dir=""
if [ -n "$before" ]; then
  if [ ! -d "$before/bench" ]; then
    echo "$0: $before has no bench directory" >&2
    exit 2
  fi
  before_dir=$(cd "$before/bench" && pwd)
fi
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: ROUNDS must be a positive number" >&2
  exit 2
fi

# One measure a line: name ; binary ; benchmark filter ; how ; goal.
# How:
#   pair OURS REFERENCE        two benchmarks of one run, their real times
#   counter RATIO OURS REF     one benchmark: its ratio counter, and the
#                              counters (or @time, its real time) of ours
#                              and of the reference
measures=(
  "action interpreter vs plain loop;action_interpreter_bench;^BM_SetValueParts(/|\$);counter ratio @time reference_ms;3"
  "cold project load vs libxml2;project_file_reader_bench;^BM_ColdLoadProject(/|\$);counter ratio @time reference_ms;2"
  "GetObject, 100 random ids;data_objects_bench;^BM_GetObjectById/100\$|^BM_LowerBoundReference/100\$;pair BM_GetObjectById/100 BM_LowerBoundReference/100;2"
  "GetObject, 10000 random ids;data_objects_bench;^BM_GetObjectById/10000\$|^BM_LowerBoundReference/10000\$;pair BM_GetObjectById/10000 BM_LowerBoundReference/10000;2"
  "sprites vs minimal GL loop;graphics_ogl_bench;^BM_DrawSprites(/|\$);counter ratio @time reference_ms;1.3"
  "game frame vs direct drawing;game_frame_bench;^BM_StartSceneFrame(/|\$);counter ratio game_us direct_us;1.3"
  "running animations vs plain loop;running_animations_bench;^BM_UpdateRunningAnimations(/|\$);counter ratio @time reference_ms;1.5"
  "script getObject vs path resolve;script_commands_bench;^BM_GetObjectOverResolve(/|\$);counter ratio measured_us reference_us;2"
  "animation Evaluate, many vs few keys;model_bench;^BM_EvaluateManyKeysBesideFewKeys(/|\$);counter ratio many_us few_us;1.5"
  "video playback vs plain decode;video_pipeline_bench;^BM_RealTimePlayback(/|\$);counter cpu_ratio playback_cpu_ms reference_cpu_ms;1.3"
)
declare -a names binaries filters hows goals
for line in "${measures[@]}"; do
  IFS=';' read -r name binary filter how goal <<<"$line"
  if [ -n "$only" ] && ! grep -Eq -- "$only" <<<"$name"; then
    continue
  fi
  names+=("$name")
  binaries+=("$binary")
  filters+=("$filter")
  hows+=("$how")
  goals+=("$goal")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "$0: no measure matches '$only'" >&2
  exit 2
fi

# The OpenGL benchmarks need a display; sound goes nowhere.
source "$here/../scripts/setup.sh"
nar_ensure_display
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null

out=$(mktemp -d)
if [ $keep -eq 0 ]; then
  trap 'rm -rf "$out"; [ -n "${NAR_XVFB_PID:-}" ] && kill "$NAR_XVFB_PID" 2>/dev/null; true' EXIT
fi
runner=()
if [ $pin -eq 1 ]; then
  runner=(taskset -c "$cpus")
fi

# Runs measure $1 from the bench directory $2 into the result file $3.
run_measure() {
  local i=$1 binary="$2/${binaries[$1]}" result=$3 status=0
  if [ ! -x "$binary" ]; then
    echo "missing $binary" >"$result.error"
    return
  fi
  "${runner[@]}" "$binary" --benchmark_filter="${filters[$i]}" --benchmark_format=json \
    --benchmark_out_format=json --benchmark_out="$result" >/dev/null 2>"$result.stderr" || status=$?
  if [ $status -ne 0 ]; then
    echo "exit status $status of ${binaries[$i]}" >"$result.error"
  fi
}

count=${#names[@]}
for ((round = 1; round <= rounds; ++round)); do
  order=$(seq 0 $((count - 1)))
  if [ $((round % 2)) -eq 0 ]; then
    order=$(seq $((count - 1)) -1 0)
  fi
  for i in $order; do
    printf 'round %d/%d: %s\n' "$round" "$rounds" "${names[$i]}" >&2
    if [ -n "$before_dir" ] && [ $(((round + i) % 2)) -eq 0 ]; then
      run_measure "$i" "$before_dir" "$out/b$i.r$round.json"
    fi
    run_measure "$i" "$bench_dir" "$out/m$i.r$round.json"
    if [ -n "$before_dir" ] && [ $(((round + i) % 2)) -eq 1 ]; then
      run_measure "$i" "$before_dir" "$out/b$i.r$round.json"
    fi
  done
done

for ((i = 0; i < count; ++i)); do
  printf '%s\t%s\t%s\t%s\n' "$i" "${names[$i]}" "${hows[$i]}" "${goals[$i]}"
done >"$out/measures.tsv"

status=0
python3 - "$out" "$rounds" "${before_dir:+yes}" <<'EOF' || status=$?
import json, os, statistics, sys

out, rounds, compare = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "yes"
units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(entry, key):
    """A time of the entry in seconds: @time is its real time, a counter
    name ending in _ns/_us/_ms/_s is in that unit."""
    if key == "@time":
        return entry["real_time"] * units[entry["time_unit"]]
    value = entry.get(key)
    if value is None:
        raise KeyError("no counter " + key)
    return value * units[key.rsplit("_", 1)[1]]


def one_round(path, how):
    with open(path) as f:
        entries = {e["name"]: e for e in json.load(f)["benchmarks"] if e.get("run_type", "iteration") == "iteration"}
    for e in entries.values():
        if e.get("error_occurred"):
            raise RuntimeError(e["name"] + ": " + e.get("error_message", "error"))
    words = how.split()
    if words[0] == "pair":
        ours, ref = (seconds(entries[n], "@time") for n in words[1:3])
        return ours, ref, ours / ref
    if len(entries) != 1:
        raise RuntimeError("expected one benchmark, got %d" % len(entries))
    entry = next(iter(entries.values()))
    if words[1] not in entry:
        raise KeyError("no counter " + words[1])
    # A benchmark of an older build may lack the time counters: its ratio
    # still counts.
    times = []
    for key in words[2:4]:
        try:
            times.append(seconds(entry, key))
        except KeyError:
            times.append(None)
    return times[0], times[1], entry[words[1]]


def show(value):
    if value is None:
        return "-"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if value >= scale:
            return "%.3g %s" % (value / scale, unit)
    return "%.3g ns" % (value / 1e-9)


def collect(prefix, index, how):
    """The results of one measure's rounds, and the errors met."""
    results, errors = [], []
    for r in range(1, rounds + 1):
        path = os.path.join(out, "%s%s.r%d.json" % (prefix, index, r))
        if os.path.exists(path + ".error"):
            with open(path + ".error") as e:
                errors.append(e.read().strip())
            continue
        try:
            results.append(one_round(path, how))
        except (OSError, ValueError, KeyError, RuntimeError) as e:
            errors.append(str(e))
    return results, errors


def middle(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


rows = [("measure", "ours", "reference", "ratio", "goal", "met", "range") + (("before",) if compare else ())]
failed = missed = False
with open(os.path.join(out, "measures.tsv")) as f:
    for line in f:
        index, name, how, goal = line.rstrip("\n").split("\t")
        extra = ()
        if compare:
            earlier, earlierErrors = collect("b", index, how)
            extra = ("%.2f" % middle(r[2] for r in earlier) if earlier and not earlierErrors else "FAILED",)
        results, errors = collect("m", index, how)
        if errors or not results:
            failed = True
            rows.append((name, "-", "-", "FAILED", "<= " + goal, "no", (errors or ["no result"])[0][:60]) + extra)
            continue
        ratios = [r[2] for r in results]
        ratio = statistics.median(ratios)
        met = ratio <= float(goal)
        missed |= not met
        rows.append((name, show(middle(r[0] for r in results)), show(middle(r[1] for r in results)), "%.2f" % ratio,
                     "<= " + goal, "yes" if met else "no", "%.2f-%.2f" % (min(ratios), max(ratios))) + extra)

widths = [max(len(row[c]) for row in rows) for c in range(len(rows[0]))]
for n, row in enumerate(rows):
    print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
    if n == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
sys.exit(1 if failed or missed else 0)
EOF
if [ $keep -eq 1 ]; then
  echo "raw output: $out" >&2
fi
exit $status
