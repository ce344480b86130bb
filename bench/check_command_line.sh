#!/usr/bin/env bash
# The benchmark's command line: usage on --help, usage and status 2 for an
# unknown or incomplete option, status 1 for an output file that cannot be
# written or a baseline library that cannot be loaded, and Google Benchmark's
# flags passed through (a filtered run with its own repetition count, JSON
# beside our CSV and Markdown).
# Usage: check_command_line.sh path/to/fft_benchmark work-directory
set -uo pipefail
benchmark=$1
work=$2
mkdir -p "$work"
failures=0

# expect STATUS PATTERN ARGS...: the exit status and a line of the output.
expect() {
    local status=$1 pattern=$2
    shift 2
    "$benchmark" "$@" >"$work/out.txt" 2>&1
    local got=$?
    if [ "$got" != "$status" ]; then
        echo "FAIL: fft_benchmark $* ended with status $got, expected $status"
        failures=$((failures + 1))
    elif ! grep -q -- "$pattern" "$work/out.txt"; then
        echo "FAIL: fft_benchmark $* did not print '$pattern'"
        failures=$((failures + 1))
    fi
}

expect 0 "^Usage: fft_benchmark" --help
expect 0 "^Usage: fft_benchmark" -h
expect 2 "unknown option '--bogus'" --bogus
expect 2 "^Usage: fft_benchmark" --bogus
expect 2 "unknown option 'stray'" --quick stray
expect 2 "unknown option '--benchmark_no_such_flag=1'" --benchmark_no_such_flag=1
expect 2 "unknown option '--benchmark_repetitions=many'" --benchmark_repetitions=many
expect 2 "option --csv needs a file name" --csv
expect 2 "option --markdown needs a file name" --markdown=
expect 1 "cannot write '$work/no/such/dir.csv'" --csv "$work/no/such/dir.csv"
expect 1 "cannot load the baseline '$work/no-such-library.so'" --quick --baseline "$work/no-such-library.so"
expect 2 "option --baseline needs a file name" --baseline
expect 2 "option --lengths needs positive lengths" --lengths
expect 2 "option --lengths needs positive lengths" --lengths=1024,,7776
expect 2 "option --lengths needs positive lengths" --lengths=0

rm -f "$work/run.csv" "$work/run.md" "$work/run.json"
expect 0 "^Build: " --quick --benchmark_filter='^complex/720/run_transform/' --benchmark_repetitions=2 \
    --csv "$work/run.csv" --markdown="$work/run.md" \
    --benchmark_out="$work/run.json" --benchmark_out_format=json
grep -q "^complex,720,run_transform,[0-9]*,[0-9]*,[0-9.]*,1.000,ok$" "$work/run.csv" ||
    { echo "FAIL: the CSV lacks the run_transform row"; failures=$((failures + 1)); }
awk -F, 'NF != 8 { bad = 1 } END { exit bad }' "$work/run.csv" ||
    { echo "FAIL: a CSV line has other than 8 fields"; failures=$((failures + 1)); }
grep -q "^| 720 | [0-9]* | [0-9]* |" "$work/run.md" ||
    { echo "FAIL: the Markdown lacks the complex table row"; failures=$((failures + 1)); }
grep -q '"aggregate_name": "best"' "$work/run.json" ||
    { echo "FAIL: the JSON lacks the best aggregate"; failures=$((failures + 1)); }

rm -f "$work/lengths.csv"
expect 0 "^Build: " --quick --lengths 7776 --benchmark_filter='/run_transform/' --csv "$work/lengths.csv"
grep -q "^complex,7776,run_transform," "$work/lengths.csv" ||
    { echo "FAIL: --lengths 7776 gave no row of 7776"; failures=$((failures + 1)); }
grep -q "^complex,720," "$work/lengths.csv" &&
    { echo "FAIL: --lengths 7776 timed the usual lengths too"; failures=$((failures + 1)); }

((failures == 0)) && echo "command line: all checks passed"
exit $((failures > 0))
