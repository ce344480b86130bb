#!/usr/bin/env bash
# Builds the project and runs every test: the whole suite in a Release build,
# the Python package against numpy.fft, the suite in a Debug build, the golden
# and oracle tests at -Og without inlining, the library as other projects take
# it (installed, through pkg-config and find_package, as a subproject; its
# exported symbols), the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the run), the thread test under
# ThreadSanitizer, then a short fuzz run of the console dialogue.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure_packages.sh cmake g++ make libgtest-dev libfftw3-dev libgsl-dev libkissfft-dev \
    libbenchmark-dev clang libclang-rt-14-dev pkgconf python3 python3-numpy python3-dev python3-venv python3-pip \
    python3-setuptools python3-pybind11 pybind11-dev python3-scipy python3-pytest \
    libopenmpi-dev openmpi-bin libfftw3-mpi-dev
jobs=$(nproc)
fuzz_seconds=${PULSEBENCH_FUZZ_SECONDS:-60}

echo "== Release build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DBUILD_SHARED_LIBS=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure

echo "== The Python package: installed into a virtual environment, tested against numpy.fft"
/usr/bin/python3 -m venv --system-site-packages build/venv
(. build/venv/bin/activate && python3 -m pip install . --no-build-isolation)
build/venv/bin/python -m pytest -q python/tests
build/venv/bin/python bench/python_benchmark.py --quick

echo "== Debug build (-O0) and tests: results must not depend on the optimisation level"
cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build/debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure

echo "== -Og build without inlining: the golden and oracle tests"
cmake -S . -B build/og -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-Og -g -fno-inline" -DBUILD_TESTING=ON
cmake --build build/og -j "$jobs" --target golden_tests engine_tests
ctest --test-dir build/og -j "$jobs" --output-on-failure -R 'Golden|Fftw|ServedLengthBlock'

echo "== The library from outside the tree: install, pkg-config, find_package, subprojects, symbols"
bash scripts/consumer_test.sh

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DPULSEBENCH_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

echo "== ThreadSanitizer build and the thread test"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DPULSEBENCH_TSAN=ON
cmake --build build/tsan -j "$jobs" --target thread_tests any_length_tests
build/tsan/tests/thread_tests
build/tsan/tests/any_length_tests --gtest_filter='AnyLength.PlanSharedByManyThreads*'

echo "== Fuzz run of the dialogue (${fuzz_seconds} s)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DPULSEBENCH_SANITIZE=ON -DPULSEBENCH_FUZZ=ON -DPULSEBENCH_FUZZ_SECONDS="$fuzz_seconds"
cmake --build build/fuzz -j "$jobs" --target dialogue_fuzz
ctest --test-dir build/fuzz -R dialogue_fuzz_short --output-on-failure
