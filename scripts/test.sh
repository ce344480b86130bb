#!/usr/bin/env bash
# Builds the project and runs every test: the whole suite in a Release build,
# the Python package against numpy.fft, the suite in a Debug build, the golden
# and oracle tests at -Og without inlining, the library as other projects take
# it (installed, through pkg-config and find_package, as a subproject; its
# exported symbols), the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the run), the thread test under
# ThreadSanitizer, then a short fuzz run of the console dialogue.
#
# Each stage prints its name when it starts and its time when it ends; the
# configure steps write to build/logs/ and show their output only when they
# fail. The last line counts the tests of every stage: "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure_packages.sh cmake g++ make libgtest-dev libfftw3-dev libgsl-dev libkissfft-dev \
    libbenchmark-dev clang libclang-rt-14-dev pkgconf python3 python3-numpy python3-dev python3-venv python3-pip \
    python3-setuptools python3-pybind11 pybind11-dev python3-scipy python3-pytest \
    libopenmpi-dev openmpi-bin libfftw3-mpi-dev python3-mpi4py python3-mpi4py-fft gnuplot-nox
jobs=$(nproc)
# A few tests of the console bench wait on its timed pauses for seconds
# without computing; two more test slots than cores let other tests use the
# cores meanwhile.
test_jobs=$((jobs + 2))
# The instrumented builds compile at -O1 with line tables only: on two cores
# -O2 -g took twice as long to build and ran their tests about as fast.
sanitizer_flags="-O1 -g1 -DNDEBUG"
fuzz_seconds=${PULSEBENCH_FUZZ_SECONDS:-60}
logs=build/logs
mkdir -p "$logs"

passed=0
failed=0
run_start=$SECONDS
stage_name=""
stage_start=0

# The closing summary, also when a stage fails and ends the run.
summary() {
    local status=$?
    if [ "$status" != 0 ] && [ -n "$stage_name" ]; then
        echo "== FAILED in stage: $stage_name (after $((SECONDS - stage_start)) s)"
        # A build or set-up step that fails counts as one failure of its own.
        [ "$failed" = 0 ] && failed=1
    fi
    echo "== Test command: $((SECONDS - run_start)) s in all"
    echo "$passed passed, $failed failed"
}
trap summary EXIT

stage() {
    end_stage
    stage_name=$1
    stage_start=$SECONDS
    echo "== $stage_name"
}
end_stage() {
    [ -n "$stage_name" ] && echo "   $stage_name: done in $((SECONDS - stage_start)) s"
    stage_name=""
}

# Adds the counts that a test run of the given kind printed (ctest, gtest,
# pytest, consumer) to the totals.
count() {
    local kind=$1 log=$2 line
    while IFS= read -r line; do
        case $kind in
        ctest)
            [[ $line =~ tests\ passed,\ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]] || continue
            passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
            failed=$((failed + BASH_REMATCH[1]))
            ;;
        gtest)
            if [[ $line =~ ^\[\ \ PASSED\ \ \]\ ([0-9]+)\ test ]]; then
                passed=$((passed + BASH_REMATCH[1]))
            elif [[ $line =~ ^\[\ \ FAILED\ \ \]\ ([0-9]+)\ test ]]; then
                failed=$((failed + BASH_REMATCH[1]))
            fi
            ;;
        pytest)
            [[ $line =~ ^=*\ *(([0-9]+)\ failed,\ )?([0-9]+)\ passed ]] || continue
            passed=$((passed + BASH_REMATCH[3]))
            failed=$((failed + ${BASH_REMATCH[2]:-0}))
            ;;
        consumer)
            [[ $line =~ ^consumer\ checks:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]] || continue
            passed=$((passed + BASH_REMATCH[1]))
            failed=$((failed + BASH_REMATCH[2]))
            ;;
        esac
    done <"$log"
}

# Runs a test command of the given kind, its output shown and counted.
tests() {
    local kind=$1 log
    shift
    test_runs=$((test_runs + 1))
    log=$logs/tests-$test_runs.log
    set +e
    "$@" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    set -e
    count "$kind" "$log"
    return "$status"
}
test_runs=0

# A configure whose output goes to a log, shown only when it fails.
configure() {
    local tree=$1
    shift
    local log=$logs/configure-${tree//\//-}.log
    cmake -S . -B "$tree" "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}

stage "Release build and tests"
# The Python package's modules are built here too, from the same objects:
# the Python stage installs them from this tree, for the interpreter of its
# virtual environment (whose numpy's C headers they are built with).
configure build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DBUILD_SHARED_LIBS=ON -DMIXEDRADIX_BUILD_PYTHON=ON \
    -DPython_EXECUTABLE=/usr/bin/python3
cmake --build build/release -j "$jobs"
tests ctest ctest --test-dir build/release -j "$test_jobs" --output-on-failure

stage "The Python package: installed into a virtual environment, tested against numpy.fft"
/usr/bin/python3 -m venv --system-site-packages build/venv
(. build/venv/bin/activate && MIXEDRADIX_CMAKE_TREE=build/release python3 -m pip install . --no-build-isolation) >"$logs/python-install.log" 2>&1 ||
    { cat "$logs/python-install.log"; exit 1; }
tests pytest build/venv/bin/python -m pytest -q python/tests
build/venv/bin/python bench/python_benchmark.py --quick
build/venv/bin/python bench/python_benchmark.py --backend --quick
build/venv/bin/python bench/python_benchmark.py --single --quick

stage "Debug build (-O0) and tests: results must not depend on the optimisation level"
configure build/debug -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build/debug -j "$jobs"
# The direct-DFT blocks above 1024 points take a third of this stage at -O0;
# they run in the Release and sanitizer stages. The check of the generated
# kernels against a fresh run of their generator is a script, the same in
# every build; the Release stage runs it. The three longest lengths
# (checked against FFTW within a tolerance, and by round trip), the
# square-free reordering's sweep of block sizes, the scan of every length
# up to 100000 through both entries' checks, and the largest bit-identity
# tables (fused radix-2 steps against the passes, the float short kernels
# against fftwf_, large transforms on threads against one thread) take
# another third at -O0; the Release and sanitizer stages run all but the
# first, Release the first. The golden bits and the other tests still run
# here.
tests ctest ctest --test-dir build/debug -j "$test_jobs" --output-on-failure \
    -E 'ServedLengthBlock\.AgainstDirectDft/from(1[0-9]|2[0-9]|3[0-9])[0-9][0-9] |^short_kernels_generated$|LargeLength\.ForwardAndRoundTrip/(16777216|15482880|9765625)$|^SquareFreeReordering\.BlocksAndChunks$|^CheckAgreement\.EveryOneDimensionalLengthUpTo100000$|^FusedRadix2\.OddPowersOfTwoKeepTheBitsOfThePasses$|^SingleShort\.EveryFloatKernelAndPlanBesideFftwFloat$|^PlanThreads\.LargeTransformsEqualOneThread$'

# (With the interleaved-against-split table: the Debug build keeps
# interleaved data in pairs, an optimised one in blocks between passes.)
stage "-Og build without inlining: the golden and oracle tests"
configure build/og -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-Og -g -fno-inline" -DBUILD_TESTING=ON
cmake --build build/og -j "$jobs" --target golden_tests engine_tests
# The direct-DFT blocks above 1024 points, whose long-double oracle takes
# most of this stage without inlining, run in the Release and sanitizer
# stages (as for Debug above).
tests ctest ctest --test-dir build/og -j "$test_jobs" --output-on-failure -R 'Golden|Fftw|ServedLengthBlock|LayoutIdentity' \
    -E 'ServedLengthBlock\.AgainstDirectDft/from(1[0-9]|2[0-9]|3[0-9])[0-9][0-9] '

stage "The library from outside the tree: install, pkg-config, find_package, subprojects, symbols"
# The shared install comes from the Release tree above (the static library
# is still built alone, as if the test packages were absent).
tests consumer env MIXEDRADIX_CONSUMER_SHARED_TREE="$PWD/build/release" bash scripts/consumer_test.sh

stage "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
# The benchmarks' quick runs are left to the Release and Debug stages (on two
# cores their instrumented build cost minutes).
configure build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$sanitizer_flags" -DBUILD_TESTING=ON -DPULSEBENCH_SANITIZE=ON \
    -DPULSEBENCH_BUILD_BENCHMARKS=OFF
cmake --build build/sanitize -j "$jobs"
# The upper half of the FFTW blocks and the three longest lengths run the
# same code as the rest on more data; the other stages run them, and the
# generator's script check.
tests ctest ctest --test-dir build/sanitize -j "$test_jobs" --output-on-failure \
    -E 'ServedAgainstFftw\.Block/(1[2-9]|2[0-9])$|LargeLength\.ForwardAndRoundTrip/(16777216|15482880|9765625)$|^short_kernels_generated$'

stage "ThreadSanitizer build and the thread test"
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$sanitizer_flags" -DBUILD_TESTING=ON -DPULSEBENCH_TSAN=ON
cmake --build build/tsan -j "$jobs" --target thread_tests any_length_tests
tests gtest build/tsan/tests/thread_tests
tests gtest build/tsan/tests/any_length_tests --gtest_filter='AnyLength.PlanSharedByManyThreads*'

stage "Fuzz run of the dialogue (${fuzz_seconds} s)"
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$sanitizer_flags" -DBUILD_TESTING=ON \
    -DPULSEBENCH_SANITIZE=ON -DPULSEBENCH_FUZZ=ON -DPULSEBENCH_FUZZ_SECONDS="$fuzz_seconds"
cmake --build build/fuzz -j "$jobs" --target dialogue_fuzz
tests ctest ctest --test-dir build/fuzz -R dialogue_fuzz_short --output-on-failure
end_stage
