#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, build-fuzz/) and runs each for SECONDS,
# all at once over the cores, starting from its corpus in fuzz/corpus/<target>/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   default 60 seconds, every target
#   scripts/fuzz.sh --merge [TARGET...]     add what the last run found that reaches new edges to
#                                           fuzz/corpus/<target>/ (libFuzzer's -merge=1)
# New inputs of a run stay in build-fuzz/fuzz-work/<target>/; crashes, leaks, timeouts and
# out-of-memory inputs go to build-fuzz/findings/<target>/ and make the script exit 1.
# FUZZ_JOBS caps how many targets run at once (default: the number of cores), FUZZ_BUILD_JOBS the
# build (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
merge=0
seconds=60
if [[ "${1:-}" == "--merge" ]]; then
  merge=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

command -v clang++ >/dev/null ||
  { echo "fuzz: needs clang and its fuzzer runtime (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DABISMO_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers -j "${FUZZ_BUILD_JOBS:-6}"

# "name max_len dict" per line (dict "-" for none), written by fuzz/CMakeLists.txt
declare -A max_len dict
all=()
while read -r name len words; do
  max_len[$name]=$len
  dict[$name]=$words
  all+=("$name")
done <"$build/fuzz_targets.txt"
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ -n "${max_len[$t]:-}" ]] || { echo "fuzz: no target '$t' (targets: ${all[*]})" >&2; exit 2; }
done

work=$build/fuzz-work
findings=$build/findings
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [[ $merge -eq 1 ]]; then
  for t in "${targets[@]}"; do
    [[ -d "$work/$t" ]] || continue
    before=$(find "fuzz/corpus/$t" -type f | wc -l)
    "$build/fuzz/${t}_fuzz" -merge=1 -use_counters=0 -max_len="${max_len[$t]}" -rss_limit_mb=2048 -timeout=20 \
      "fuzz/corpus/$t" "$work/$t" >"$work/$t.merge.log" 2>&1 ||
      { echo "fuzz: $t: merge failed, see $work/$t.merge.log" >&2; exit 1; }
    echo "$t: $(( $(find "fuzz/corpus/$t" -type f | wc -l) - before )) inputs added to fuzz/corpus/$t"
  done
  exit 0
fi

run_one() {
  local t=$1
  mkdir -p "$work/$t" "$findings/$t"
  # The tree's corpus is read, never written: new inputs go to the work folder (the first).
  rm -f "$work/$t.rc"
  local rc=0 words=()
  [[ "${dict[$t]}" != - ]] && words=(-dict="${dict[$t]}")
  "$build/fuzz/${t}_fuzz" "$work/$t" "fuzz/corpus/$t" "${words[@]}" \
    -max_total_time="$seconds" -max_len="${max_len[$t]}" -rss_limit_mb=2048 -timeout=20 \
    -artifact_prefix="$findings/$t/" -print_final_stats=1 >"$work/$t.log" 2>&1 || rc=$?
  echo $rc >"$work/$t.rc"
}

jobs_max=${FUZZ_JOBS:-$(nproc)}
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, up to $jobs_max at once; logs in $work/"
declare -A pid_of
running=0
for t in "${targets[@]}"; do
  while [[ $running -ge $jobs_max ]]; do
    wait -n || true
    running=$((running - 1))
  done
  find "$findings/$t" -type f -delete 2>/dev/null || true
  run_one "$t" &
  pid_of[$t]=$!
  running=$((running + 1))
done

failed=0
for t in "${targets[@]}"; do
  wait "${pid_of[$t]}" 2>/dev/null || true
  status=$(cat "$work/$t.rc" 2>/dev/null || echo 1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' | tail -1)
  # A run that stopped on a finding has no final stats: its last status line has the count.
  [[ -n "$runs" ]] || runs=$(grep -oE '^#[0-9]+' "$work/$t.log" | tail -1 | tr -d '#')
  found=$(find "$findings/$t" -type f ! -name 'slow-unit-*' | wc -l)
  if [[ $status -ne 0 || $found -ne 0 ]]; then
    failed=1
    echo "$t: ${runs:-?} executions, FOUND $found (exit $status): see $work/$t.log and $findings/$t/"
  else
    echo "$t: ${runs:-?} executions, nothing found"
  fi
done
exit $failed
