#!/usr/bin/env bash
# Builds Glomeran and starts the window program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
echo "Built build/app/glomeran and build/app/glomeran-batch"
exec build/app/glomeran "$@"
