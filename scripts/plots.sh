#!/usr/bin/env bash
# Draws the documentation's plots (docs/*.svg) from the measured CSV files in
# docs/data/ with gnuplot; any warning of gnuplot (a series without data: a
# label or column the CSV no longer has) fails the run.
#
#   bash scripts/plots.sh            draws every plot from the CSVs as they are
#   bash scripts/plots.sh --measure  first measures again and rewrites the CSVs:
#       the benchmark, the accuracy table and the Python benchmark pinned to
#       one core (PLOTS_CORE, default 3), the thread benchmark to eight
#       (PLOTS_THREAD_CORES, default 4-11); builds build/release and
#       build/venv when they are missing. It takes about 20 minutes; note
#       the date and the machine's load in docs/data/README.md afterwards.
#   bash scripts/plots.sh --out DIR  draws into DIR instead of docs/
#   bash scripts/plots.sh --benchmark-csv FILE --out DIR
#       draws only the plots of fft_benchmark's CSV, from FILE (the test that
#       the benchmark's rows still carry the labels the plots look for)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure_packages.sh gnuplot-nox
data=docs/data
out=docs
measure=0
benchmark_csv=$data/benchmark.csv
benchmark_only=0
usage() {
    echo "usage: $0 [--measure] [--out DIR] [--benchmark-csv FILE]" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --measure) measure=1 ;;
    --out)
        [ $# -ge 2 ] || usage
        out=$2
        shift
        ;;
    --benchmark-csv)
        [ $# -ge 2 ] || usage
        benchmark_csv=$2
        benchmark_only=1
        shift
        ;;
    *) usage ;;
    esac
    shift
done

# The benchmarks behind the CSVs, as docs/data/README.md lists them.
measure_all() {
    local core=${PLOTS_CORE:-3} thread_cores=${PLOTS_THREAD_CORES:-4-11} build=build/release
    if [ ! -x "$build/bench/fft_benchmark" ]; then
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
        cmake --build "$build" -j 4 --target fft_benchmark threads_benchmark accuracy_table
    fi
    if ! build/venv/bin/python -c 'import mixedradix' 2>/dev/null; then
        /usr/bin/python3 -m venv --system-site-packages build/venv
        MIXEDRADIX_BUILD_JOBS=4 build/venv/bin/python -m pip install . --no-build-isolation
    fi
    taskset -c "$core" "$build/bench/fft_benchmark" --benchmark_repetitions=3 \
        --csv "$data/benchmark.csv" --markdown build/plots-benchmark.md
    taskset -c "$core" "$build/tests/accuracy_table" --faithful --accurate --csv >"$data/accuracy.csv"
    taskset -c "$thread_cores" "$build/bench/threads_benchmark" --csv "$data/threads.csv"
    taskset -c "$core" build/venv/bin/python bench/python_benchmark.py --csv "$data/python.csv"
}

# Draws one plot: bench/plots/SCRIPT.gp from CSV into OUT; fails on any
# message of gnuplot.
draw() {
    local script=$1 csv=$2 svg=$3 messages
    messages=$(gnuplot -e "csv='$csv'; out='$svg'" "bench/plots/$script.gp" 2>&1) || true
    if [ -n "$messages" ] || [ ! -s "$svg" ]; then
        echo "plot $svg from $csv failed:" >&2
        echo "$messages" >&2
        return 1
    fi
    echo "drew $svg"
}

[ "$measure" = 1 ] && measure_all
mkdir -p "$out"
draw complex "$benchmark_csv" "$out/benchmark.svg"
draw complex_split "$benchmark_csv" "$out/benchmark-split.svg"
draw real "$benchmark_csv" "$out/benchmark-real.svg"
draw any_length "$benchmark_csv" "$out/benchmark-any-length.svg"
draw shapes "$benchmark_csv" "$out/benchmark-shapes.svg"
[ "$benchmark_only" = 1 ] && exit 0
draw threads "$data/threads.csv" "$out/threads.svg"
draw python "$data/python.csv" "$out/python.svg"
draw python_2d "$data/python.csv" "$out/python-2d.svg"
draw accuracy "$data/accuracy.csv" "$out/accuracy.svg"
