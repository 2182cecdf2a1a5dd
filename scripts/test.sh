#!/usr/bin/env bash
# Checks the layout of the sources, builds with every warning an error and
# runs clang-tidy, runs every test, then the whole suite again under the
# address and undefined-behaviour sanitizers, then the fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)

bash scripts/format.sh --check

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOMERAN_WERROR=ON
cmake --build build -j "$jobs"
bash scripts/tidy.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOMERAN_SANITIZE=ON -DGLOMERAN_WERROR=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The fuzz target: a build of its own with clang and libFuzzer, no Qt. Every
# kept input once, then a short search from them; what the search finds goes
# to a scratch directory, not into the kept corpus, and a failing input is
# written to build-fuzz/ as crash-<hash>. A build-fuzz/ once configured from
# fuzz/ alone cannot be configured from the top.
if grep -qx 'CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz' build-fuzz/CMakeCache.txt 2>/dev/null; then
  rm -rf build-fuzz
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOMERAN_FUZZ=ON \
  -DGLOMERAN_WERROR=ON
cmake --build build-fuzz -j "$jobs"
build-fuzz/glomeran-fuzz -artifact_prefix=build-fuzz/ fuzz/corpus/*
fuzz_found=$(mktemp -d)
trap 'rm -rf "$fuzz_found"' EXIT
fuzz_log=build-fuzz/last-run.log
if ! build-fuzz/glomeran-fuzz -max_total_time=60 -timeout=60 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
  "$fuzz_found" fuzz/corpus >"$fuzz_log" 2>&1; then
  tail -n 40 "$fuzz_log"
  echo "fuzz run FAILED (whole log: $fuzz_log)"
  exit 1
fi
echo "fuzz run passed: $(grep -o 'number_of_executed_units: *[0-9]*' "$fuzz_log" | grep -o '[0-9]*$') executions" \
  "in 60 seconds, $(grep -o 'new_units_added: *[0-9]*' "$fuzz_log" | grep -o '[0-9]*$') new inputs (log: $fuzz_log)"
