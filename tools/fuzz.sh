#!/bin/bash
# Runs fuzz targets side by side, each for SECONDS, and fails when any of them fails.
#   tools/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# TARGETs default to every tests/fuzz/*.cpp. Each target T has its own corpus
# BUILD_DIR/corpus/T (where new inputs go), is seeded from tests/fuzz/corpus,
# tests/fuzz/seeds/T and the directories in FUZZ_SEEDS, writes crashes to
# BUILD_DIR/artifacts/T/ and its output to BUILD_DIR/fuzz-T.log. tests/fuzz/T.options, when
# present, holds libFuzzer flags for T that replace the defaults below.
set -u
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:?seconds}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# Whatever the targets and libFuzzer's workers leave in the temporary folder (a worker that
# is stopped cleans up nothing) goes with this run's own folder.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kdj-fuzz-run-XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp

declare -A pids
for t in "${targets[@]}"; do
  if [ ! -x "$build/$t" ]; then
    echo "fuzz: $build/$t is not built" >&2
    exit 1
  fi
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  seeds=(tests/fuzz/corpus)
  [ -d "tests/fuzz/seeds/$t" ] && seeds+=("tests/fuzz/seeds/$t")
  for dir in ${FUZZ_SEEDS:-}; do [ -d "$dir" ] && seeds+=("$dir"); done
  options=()
  if [ -f "tests/fuzz/$t.options" ]; then
    read -r -a options < <(grep -v '^#' "tests/fuzz/$t.options" | tr '\n' ' ')
  fi
  "$build/$t" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "${options[@]}" \
    "$build/corpus/$t" "${seeds[@]}" >"$build/fuzz-$t.log" 2>&1 &
  pids[$t]=$!
done

# A line of progress every FUZZ_PROGRESS seconds (default 60): each target's inputs so far, as
# its last status line counts them.
(
  interval=${FUZZ_PROGRESS:-60}
  started=$(date +%s)
  nap=
  trap 'kill $nap 2>/dev/null; exit 0' TERM
  while :; do
    sleep "$interval" </dev/null >/dev/null 2>&1 &
    nap=$!
    wait $nap
    line=""
    for t in "${targets[@]}"; do
      runs=$(grep -o '^#[0-9]*' "$build/fuzz-$t.log" 2>/dev/null | tail -n 1)
      line="$line $t ${runs:-#0}"
    done
    echo "fuzz: $(( $(date +%s) - started )) of $seconds s:$line"
  done
) &
progress=$!

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/fuzz-$t.log")
    if [ -z "$runs" ]; then
      # A target run with -fork=N prints no final statistics; its last status line counts
      # the inputs of all its workers.
      runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$build/fuzz-$t.log" | tail -n 1)
      [ -n "$runs" ] && rate=$((runs / seconds))
    fi
    echo "fuzz: $t: ${runs:-?} inputs in ${seconds} s, ${rate:-?} a second"
  else
    failed=1
    echo "fuzz: $t FAILED (log: $build/fuzz-$t.log, inputs: $build/artifacts/$t/)" >&2
    tail -n 60 "$build/fuzz-$t.log" >&2
  fi
done
kill "$progress" 2>/dev/null
wait "$progress" 2>/dev/null
exit $failed
