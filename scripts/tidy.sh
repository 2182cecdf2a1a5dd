#!/usr/bin/env bash
# Runs clang-tidy after .clang-tidy over the program's own sources (the
# libraries and programs; not the tests, benchmarks or fuzz target), with the
# compile commands of a configured build; any finding fails it.
#   bash scripts/tidy.sh [build-dir]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

if [ ! -f "$build/compile_commands.json" ]; then
  echo "error: $build/compile_commands.json missing: configure the build first" >&2
  exit 1
fi
tool=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tool" ]; then
  echo "error: run-clang-tidy not found (Debian: apt-get install clang-tidy)" >&2
  exit 1
fi

# A source that includes its moc output needs it generated.
cmake --build "$build" --target glomeran_platform_autogen >/dev/null

folders='app|clusters|fatal_signals|model|platform|research|resources|spanning|viewer'
log=$build/tidy.log
if ! "$tool" -p "$build" -j "$(nproc)" -quiet "^$root/($folders)/" >"$log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(error|warning): ' | sort -u || true
  echo "clang-tidy FAILED (whole log: $log)" >&2
  exit 1
fi
echo "clang-tidy passed: $(grep -cE "\"file\": \"$root/($folders)/" "$build/compile_commands.json") sources"
