#!/usr/bin/env bash
# Fuzzes the product with libFuzzer (preset fuzz, build/fuzz), one harness after another:
#   skin          the Skin command on scenes decoded from the fuzzer's own byte format
#   scene-file    arbitrary bytes as a scene file through tsxskin's reader, audit, command and writers
#   obj-sections  the same with the bytes as an OBJ sections file
#   capi          call sequences of the C interface decoded from the bytes, every skin compared with the
#                 same scene skinned afresh and with the reference host's
# Each starts from seeds (the example scenes; for the readers also every file their tests refuse), its
# corpus so far and every input kept under tests/fuzz/regressions. Fails when a fuzzer finds an input
# that breaks a promise.
#
# Usage: scripts/fuzz.sh [--short] [--large] [--harness NAME]... [--time SECONDS] [--runs N] [--jobs N]
#                        [-- LIBFUZZER_OPTIONS...]
#   --short        each harness in one process for 20 seconds (what scripts/test-all.sh runs)
#   --large        the readers' harnesses and the C interface's (unless --harness names others) on inputs
#                  of up to 4 MB, each input's picture drawn and written as well (tsxskin --png); the C
#                  interface's then makes calls without limit, of batches and polyhedra up to the
#                  command's sizes; a run of its own, with its own corpora (HARNESS-large), as large
#                  inputs slow the search for small faults; its seeds include a star of 300 sections of
#                  301 points (OBJ 330 KB, scene file 2.2 MB)
#   --harness H    only harness H (skin, scene-file, obj-sections, capi); may be given more than once
#   --time S       each process fuzzes for S seconds (default 3600)
#   --runs N       each process stops after N inputs instead
#   --jobs N       N processes side by side per harness (default: the processor count less two)
# The corpora grow in build/fuzz/fuzz-corpus/HARNESS; findings land in build/fuzz/fuzz-artifacts, the
# logs and seeds of each run in a folder of its own under build/fuzz/fuzz-logs. At the end the number
# of inputs run, the coverage reached and the corpus size are printed per harness.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=3600
runs=""
jobs=$(($(nproc) > 3 ? $(nproc) - 2 : 1))
harnesses=()
extra=()
large=""
while [ $# -gt 0 ]; do
  case "$1" in
  --short) seconds=20 jobs=1 ;;
  --large) large=1 ;;
  --harness)
    case "$2" in
    skin | scene-file | obj-sections | capi) harnesses+=("$2") ;;
    *) echo "fuzz.sh: unknown harness $2 (skin, scene-file, obj-sections, capi)" >&2; exit 64 ;;
    esac
    shift ;;
  --time) seconds=$2; shift ;;
  --runs) runs=$2; shift ;;
  --jobs) jobs=$2; shift ;;
  --) shift; extra=("$@"); break ;;
  *) echo "fuzz.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done
if [ -n "$large" ]; then
  [ ${#harnesses[@]} -gt 0 ] || harnesses=(scene-file obj-sections capi)
  for harness in "${harnesses[@]}"; do
    [ "$harness" != skin ] || { echo "fuzz.sh: --large is for the readers' and the C interface's harnesses" >&2; exit 64; }
  done
  export VELDAMO_FUZZ_PICTURE=1
fi
[ ${#harnesses[@]} -gt 0 ] || harnesses=(skin scene-file obj-sections capi)

"$root/scripts/install-native-deps.sh"
cmake --preset fuzz >/dev/null
# The readers' seeds come from the tables of refused files in their tests.
cmake --build build/fuzz --target skin_fuzzer skin_fuzz_tool scene_file_fuzzer obj_sections_fuzzer \
  capi_fuzzer refhost_tests tsxskin_tools_unit_test

fuzz=$root/build/fuzz
artifacts=$fuzz/fuzz-artifacts
logs=$fuzz/fuzz-logs/$(date +%Y%m%d-%H%M%S)-$$
# Seeds of their own per run, so that runs side by side (one per harness) leave each other's alone.
seeds=$logs/seeds
mkdir -p "$artifacts" "$logs" "$seeds/skin" "$seeds/scene-file" "$seeds/obj-sections" "$seeds/capi"
"$fuzz/tests/reliability/skin_fuzz_tool" seeds "$seeds/skin" examples/*.json examples/errors/*.json >/dev/null
cp examples/*.json examples/errors/*.json "$seeds/scene-file/"
cp examples/*.obj "$seeds/obj-sections/"
if [ -n "$large" ]; then
  # Large seeds, so that the search starts among inputs of a size the small seeds take long to grow to: a
  # star of 301 points, alternately 1 and 100 out, in 300 sections each turned 97 points further (every face
  # of the skin spans the picture), as OBJ sections and as a scene file.
  python3 - "$seeds" <<'EOF_SEEDS'
import json, math, sys
n, count, v = 301, 300, []
for k in range(n):
    r, a = (1 if k % 2 == 0 else 100), 2 * math.pi * k / n
    v.append([round(r * math.cos(a), 4), round(r * math.sin(a), 4)])
obj = ["v %g %g 0" % tuple(p) for p in v]
nodes = []
for i in range(count):
    order = [(k + 97 * i) % n for k in range(n)]
    obj += ["o s%d" % i, "f " + " ".join(str(m + 1) for m in order)]
    nodes.append({"name": "s%d" % i, "type": "polyhedron", "vertices": [v[m] + [i] for m in order]})
open(sys.argv[1] + "/obj-sections/large-star.obj", "w").write("\n".join(obj) + "\n")
scene = {"selection": "Star", "nodes": [{"name": "Star", "type": "group", "children": nodes}]}
open(sys.argv[1] + "/scene-file/large-star.json", "w").write(json.dumps(scene))
EOF_SEEDS
fi
VELDAMO_FUZZ_SEEDS=$seeds "$fuzz/tests/refhost/refhost_tests" --gtest_filter='SceneFile.Refuses*' >/dev/null
VELDAMO_FUZZ_SEEDS=$seeds "$fuzz/tests/tools/tsxskin_tools_unit_test" --gtest_filter='ObjSections.BadFiles*' \
  >/dev/null
found_before=$(find "$artifacts" -type f | wc -l)

# A smaller quarantine keeps many processes within memory; use-after-free is still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=10}

status=0
summary=()
for harness in "${harnesses[@]}"; do
  regressions=$root/tests/fuzz/regressions
  options=(-rss_limit_mb=1536 -timeout=30 -print_final_stats=1 "-artifact_prefix=$artifacts/$harness-")
  case "$harness" in
  skin) fuzzer=skin_fuzzer; options+=(-max_len=4096) ;;
  scene-file)
    fuzzer=scene_file_fuzzer regressions=$regressions/scene-file
    options+=(-max_len=16384 "-dict=$root/tests/fuzz/scene-file.dict") ;;
  obj-sections)
    fuzzer=obj_sections_fuzzer regressions=$regressions/obj-sections
    options+=(-max_len=16384 "-dict=$root/tests/fuzz/obj-sections.dict") ;;
  capi) fuzzer=capi_fuzzer regressions=$regressions/capi; options+=(-max_len=4096) ;;
  esac
  mkdir -p "$regressions"
  if [ -n "$runs" ]; then options+=("-runs=$runs"); else options+=("-max_total_time=$seconds"); fi
  corpus=$fuzz/fuzz-corpus/$harness
  if [ -n "$large" ]; then
    # The last -max_len given counts, and with -len_control=0 it holds from the start instead of growing
    # slowly from small inputs. A large input takes seconds to audit, skin and draw twice under the
    # sanitizers (the large seeds about 40 s): only one past the timeout is a finding.
    options+=(-max_len=4194304 -len_control=0 -rss_limit_mb=2560 -timeout=120 -report_slow_units=120)
    corpus=$corpus-large
  fi
  mkdir -p "$corpus" "$logs/$harness"
  # Each job is one fuzzing process with the options above, logging to fuzz-N.log; they share the corpus.
  parallel=() log=fuzz-0.log
  [ "$jobs" -le 1 ] || parallel=("-jobs=$jobs" "-workers=$jobs") log=driver.log
  (cd "$logs/$harness" && "$fuzz/tests/fuzz/$fuzzer" "${parallel[@]}" "${options[@]}" "${extra[@]}" \
    "$corpus" "$seeds/$harness" "$regressions" >"$log" 2>&1) || status=$?
  executions=$(cat "$logs/$harness"/fuzz-*.log |
    sed -n 's/^stat::number_of_executed_units: *//p' | awk '{n += $1} END {print n + 0}')
  coverage=$(grep -ho 'cov: [0-9]*' "$logs/$harness"/fuzz-*.log | awk '$2 > n {n = $2} END {print n + 0}')
  # The corpus as libFuzzer holds it at the end (the folder also keeps the inputs it has since reduced).
  units=$(grep -ho 'DONE .* corp: [0-9]*' "$logs/$harness"/fuzz-*.log | sed 's/.*corp: //' |
    awk '$1 > n {n = $1} END {print n + 0}')
  summary+=("$harness: $jobs process(es), $executions inputs run, coverage $coverage edges, corpus of $units inputs")
done

found=$(($(find "$artifacts" -type f | wc -l) - found_before))
printf 'fuzzing: %s\n' "${summary[@]}"
echo "fuzzing: $found new finding(s)"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  grep -rh -A3 -E "^(broken promise|==[0-9]+==ERROR|SUMMARY)" "$logs" | head -40 >&2 || true
  echo "the fuzzer found inputs that break a promise, in $artifacts; keep each one in" \
    "tests/fuzz/regressions (skin) or its scene-file, obj-sections or capi folder, named for what it breaks," \
    "once it is mended (logs in $logs)" >&2
  exit 1
fi
