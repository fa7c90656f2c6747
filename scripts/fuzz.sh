#!/usr/bin/env bash
# Fuzzes the Skin command: builds the libFuzzer harness (preset fuzz, build/fuzz), turns the example
# scenes into seed inputs, and runs the fuzzer on them, on its corpus so far and on every input kept
# under tests/fuzz/regressions. Fails when the fuzzer finds an input that breaks a promise.
#
# Usage: scripts/fuzz.sh [--short] [--time SECONDS] [--runs N] [--jobs N] [-- LIBFUZZER_OPTIONS...]
#   --short        one process for 60 seconds (what scripts/test-all.sh runs)
#   --time S       each process fuzzes for S seconds (default 3600)
#   --runs N       each process stops after N inputs instead
#   --jobs N       N processes side by side (default: the processor count less two)
# The corpus grows in build/fuzz/fuzz-corpus; findings land in build/fuzz/fuzz-artifacts, the logs of
# each run in a folder of its own under build/fuzz/fuzz-logs. At the end the total number of inputs
# run is printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=3600
runs=""
jobs=$(($(nproc) > 3 ? $(nproc) - 2 : 1))
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
  --short) seconds=60 jobs=1 ;;
  --time) seconds=$2; shift ;;
  --runs) runs=$2; shift ;;
  --jobs) jobs=$2; shift ;;
  --) shift; extra=("$@"); break ;;
  *) echo "fuzz.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done

"$root/scripts/install-native-deps.sh"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target skin_fuzzer skin_fuzz_tool

fuzz=$root/build/fuzz
seeds=$fuzz/fuzz-seeds
corpus=$fuzz/fuzz-corpus
artifacts=$fuzz/fuzz-artifacts
logs=$fuzz/fuzz-logs/$(date +%Y%m%d-%H%M%S)-$$
rm -rf "$seeds"
mkdir -p "$corpus" "$artifacts" "$logs"
"$fuzz/tests/reliability/skin_fuzz_tool" seeds "$seeds" examples/*.json examples/errors/*.json
found_before=$(find "$artifacts" -type f | wc -l)

options=(-max_len=4096 -rss_limit_mb=1536 -timeout=30 -print_final_stats=1 "-artifact_prefix=$artifacts/")
if [ -n "$runs" ]; then options+=("-runs=$runs"); else options+=("-max_total_time=$seconds"); fi
# A smaller quarantine keeps many processes within memory; use-after-free is still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=10}

status=0
if [ "$jobs" -le 1 ]; then
  "$fuzz/tests/fuzz/skin_fuzzer" "${options[@]}" "${extra[@]}" "$corpus" "$seeds" tests/fuzz/regressions \
    >"$logs/fuzz-0.log" 2>&1 || status=$?
else
  # Each job is one fuzzing process with the options above; they share the corpus folder.
  (cd "$logs" && "$fuzz/tests/fuzz/skin_fuzzer" "-jobs=$jobs" "-workers=$jobs" "${options[@]}" "${extra[@]}" \
    "$corpus" "$seeds" "$root/tests/fuzz/regressions" >"$logs/driver.log" 2>&1) || status=$?
fi

executions=$(cat "$logs"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{n += $1} END {print n + 0}')
found=$(($(find "$artifacts" -type f | wc -l) - found_before))
echo "fuzzing: $jobs process(es), $executions inputs run, $found new finding(s), corpus of $(ls "$corpus" | wc -l)"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  grep -h -A3 -E "^(broken promise|==[0-9]+==ERROR|SUMMARY)" "$logs"/*.log | head -40 >&2 || true
  echo "the fuzzer found inputs that break a promise, in $artifacts; keep each one as" \
    "tests/fuzz/regressions/<what-it-breaks>.bin once it is mended (logs in $logs)" >&2
  exit 1
fi
