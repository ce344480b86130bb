#!/usr/bin/env bash
# Builds the library of an earlier commit as a shared library, for
# fft_benchmark --baseline: its run_transform and real_series_step are then
# timed beside today's in the same run. Prints the library's path.
# Usage: bench/build_baseline.sh COMMIT [BUILD_DIRECTORY]
#   COMMIT           any commit of this repository (a hash, tag or branch)
#   BUILD_DIRECTORY  where the sources and the build go (default build/baseline-COMMIT)
# Example: the engine before plans, timed beside today's:
#   lib=$(bash bench/build_baseline.sh 22f3d16)
#   taskset -c 7 build/release/bench/fft_benchmark --baseline "$lib" --csv b.csv --markdown b.md
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 COMMIT [BUILD_DIRECTORY]" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
commit=$(git rev-parse --short "$1^{commit}")
directory=${2:-build/baseline-$commit}
rm -rf "$directory/source"
mkdir -p "$directory/source"
git archive "$commit" | tar -x -C "$directory/source"
# Release with the flags every build of the project sets itself; only the
# library: no dialogue, tests or benchmark. Older commits name the shared
# target mixedradix_shared; newer ones build it from mixedradix with
# BUILD_SHARED_LIBS.
cmake -S "$directory/source" -B "$directory/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DBUILD_TESTING=OFF -DPULSEBENCH_BUILD_DRIVER=OFF -DPULSEBENCH_BUILD_BENCHMARKS=OFF >"$directory/configure.log"
targets=$(cmake --build "$directory/build" --target help)
if grep -q 'mixedradix_shared' <<<"$targets"; then
    target=mixedradix_shared
else
    target=mixedradix
fi
cmake --build "$directory/build" -j "${BASELINE_JOBS:-4}" --target "$target" >"$directory/build.log"
library=$(find "$directory/build" -name 'libmixedradix.so' | head -n 1)
if [ -z "$library" ]; then
    echo "$0: no libmixedradix.so was built in $directory/build" >&2
    exit 1
fi
realpath "$library"
