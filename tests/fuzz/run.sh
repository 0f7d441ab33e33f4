#!/usr/bin/env bash
# Builds the GetKeyValue fuzzer (clang, in $BUILD_ROOT/fuzz, default build/fuzz) and runs it for a
# bounded time.
#   run.sh SECONDS CORPUS
# CORPUS is the folder libFuzzer works in and adds its finds to; it is filled from the seed
# corpus in the tree when it does not exist, so the tree itself is never written. A crashing
# input is kept in $BUILD_ROOT/fuzz/crashes. Ends with one line of the executions and the crashes.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?seconds}
corpus=${2:?corpus folder}
out=${BUILD_ROOT:-build}/fuzz

compiler=$(command -v clang++-14 || true)
if [ -z "$compiler" ]; then
    echo "fuzz: clang++-14 is missing (scripts/setup.sh test installs it)" >&2
    echo "fuzz: 0 executions, not run"
    exit 1
fi
[ -f "$out/build.ninja" ] \
    || cmake -S tests/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$out"

if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    cp tests/fuzz/corpus/* "$corpus"/
fi
mkdir -p "$out/crashes"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

status=0
# One process, so the run takes the time asked for on any machine; -max_len covers the largest
# value (2000 bytes) from a pattern of any length plus the header.
"$out/getkeyvalue_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/" "$corpus" >"$log" 2>&1 || status=$?

grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^(==[0-9]+==ERROR|SUMMARY|GetKeyValue:|  wanted|artifact_prefix|Test unit written)' \
    "$log" || true
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
crashes=$(grep -c 'Test unit written' "$log" || true)
if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then
    tail -40 "$log"
    crashes=1
fi
echo "fuzz: ${executions:-0} executions, ${crashes} crashes (a run of at most ${seconds}s)"
[ "$status" -eq 0 ] && [ "$crashes" -eq 0 ]
