#!/usr/bin/env bash
# Builds the console test bench and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure_packages.sh cmake g++ make
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
# The build prints only on failure, so the dialogue starts on a clean screen.
cmake --build build/release -j "$(nproc)" --target pulsebench >build/release/pulsebench-build.log ||
    { cat build/release/pulsebench-build.log; exit 1; }
exec build/release/pulsebench
