"""Times mixedradix against numpy.fft and scipy.fft for complex128 1-D and 2-D
forward transforms and prints Markdown tables; then every function's largest
difference from numpy.fft's result.

Method: one warm-up call (plans made, caches filled), then batches of calls
calibrated to at least 20 ms, the best of 5 batches per call. The accuracy
table gives, per function, the largest |mixedradix - numpy| over numpy's
largest magnitude, over the benchmark's sizes (1-D functions on the 1-D
lengths, the others on the 2-D shapes), both modes.

The C library's allocator decides whether a large array comes from memory the
process already has or from fresh pages (a page fault per 4 KiB on first
touch, and returned to the system on free): numpy.fft allocates several
buffers of the transform's size per call, and in a fresh process that puts
page faults into every call of 64 Ki points and more (two to three times its
time here). A long-running process that once freed a large array has moved
glibc's thresholds past these sizes; the benchmark starts in that state by
allocating and freeing one 30 MiB array first (--fresh-allocator leaves the
allocator as it starts).

--backend times scipy.fft's functions through mixedradix.interfaces.scipy_fft
(scipy.fft.set_backend) against scipy.fft's own: the 1-D functions at 1024,
65536 and 2^20 points, the 2-D ones at 1024x1024, DCT-II and its inverse at
1024 and 2^20 points, on one worker and on --workers (default 6). The two
run in alternating batches; each cell gives the median time of --repeats
batches and its spread (the smallest to the largest, in percent of the
median). On a shared machine pin the run, e.g. taskset -c 0-5. Usage:
    python3 bench/python_benchmark.py [--quick] [--workers N] [--fresh-allocator] [--csv FILE]
    python3 bench/python_benchmark.py --backend [--workers N] [--repeats R] [--quick]
--single times fft, rfft and fft2 of complex64 / float32 data (the float
plans) against scipy.fft on the same data, alternating batches as --backend
does, on one worker:
    python3 bench/python_benchmark.py --single [--repeats R] [--quick]
--goals times fft2 of 1024x1024 and fft of a (4096, 1024) batch (along the
last axis): mixedradix, numpy.fft and scipy.fft on one worker, then
mixedradix and scipy.fft on --workers (default 6), in alternating batches,
medians of --repeats batches and their spread. Usage:
    python3 bench/python_benchmark.py --goals [--workers N] [--repeats R]
--scaling times mixedradix's fft, ifft, fft2, rfft and irfft on 1, 2, 4 and
6 workers (--workers N adds N) in alternating batches, and prints each
count's median time over the one-worker median (below 1: faster) and the
spread of the batch-by-batch ratios. Usage:
    python3 bench/python_benchmark.py --scaling [--workers N] [--repeats R] [--quick]
--quick runs a few sizes; --workers adds a column for mixedradix (and
scipy.fft) with N threads (-1: every core); --csv also writes every time as
CSV (kind,size,points,function,best_us: what scripts/plots.sh draws).
"""
import argparse
import csv
import contextlib
import os
import platform
import time

import numpy as np
import scipy
import scipy.fft

import mixedradix
from mixedradix.interfaces import scipy_fft as backend

LENGTHS_1D = [720, 1000, 1024, 4096, 14641, 16807, 59049, 65536, 215040, 279841, 390625, 1000000, 1048576]
SHAPES_2D = [(64, 64), (256, 256), (512, 512), (1024, 1024), (720, 1000)]
QUICK_1D = [720, 1024, 65536]
QUICK_2D = [(64, 64), (720, 1000)]
BATCH_SECONDS = 0.02
REPEATS = 5


def best_seconds(call):
    """Best time of one call over REPEATS batches of at least BATCH_SECONDS each."""
    call()
    count = 1
    while True:
        start = time.perf_counter()
        for _ in range(count):
            call()
        if time.perf_counter() - start >= BATCH_SECONDS:
            break
        count *= 2
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        for _ in range(count):
            call()
        best = min(best, (time.perf_counter() - start) / count)
    return best


def contenders(kind, workers):
    """(column name, callable of x) for each peer."""
    ours = mixedradix.fft if kind == "1-D" else mixedradix.fft2
    numpys = np.fft.fft if kind == "1-D" else np.fft.fft2
    scipys = scipy.fft.fft if kind == "1-D" else scipy.fft.fft2
    peers = [("mixedradix", lambda x: ours(x)), ("numpy.fft", lambda x: numpys(x)),
             ("scipy.fft", lambda x: scipys(x))]
    if workers is not None:
        peers.append((f"mixedradix workers={workers}", lambda x: ours(x, workers=workers)))
        peers.append((f"scipy.fft workers={workers}", lambda x: scipys(x, workers=workers)))
    return peers


def row(label, x, peers):
    """The Markdown row (the time of every peer, then numpy's time over each
    mixedradix variant's) and the times in seconds, in the peers' order."""
    times = [best_seconds(lambda: call(x)) for _, call in peers]
    numpys = times[[name for name, _ in peers].index("numpy.fft")]
    ratios = [f"{numpys / t:.2f}" for (name, _), t in zip(peers, times) if name.startswith("mixedradix")]
    text = f"| {label} | " + " | ".join(f"{t * 1e6:.1f}" for t in times) + " | " + " | ".join(ratios) + " |"
    return text, times


def header(kind, peers):
    ours = [name for name, _ in peers if name.startswith("mixedradix")]
    names = [name for name, _ in peers] + [f"numpy ÷ {name}" for name in ours]
    return f"| {kind} | " + " | ".join(names) + " |\n|---:|" + "---:|" * len(names)


FUNCTIONS_1D = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft"]
FUNCTIONS_ND = ["fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2", "rfftn", "irfftn"]
REAL_INPUT = {"rfft", "ihfft", "rfft2", "rfftn"}


def accuracy_table(lengths, shapes, rng):
    """Per function and mode, the largest difference from numpy.fft relative to its largest magnitude."""
    lines = ["| function | sizes | accurate | faithful |", "|---|---|---:|---:|"]
    for names, sizes in ((FUNCTIONS_1D, lengths), (FUNCTIONS_ND, shapes)):
        for name in names:
            worst = {"accurate": 0.0, "faithful": 0.0}
            for size in sizes:
                shape = (size,) if isinstance(size, int) else size
                x = rng.standard_normal(shape)
                if name not in REAL_INPUT:
                    x = x + 1j * rng.standard_normal(shape)
                expected = getattr(np.fft, name)(x)
                scale = np.max(np.abs(expected))
                for mode in worst:
                    error = np.max(np.abs(getattr(mixedradix, name)(x, mode=mode) - expected)) / scale
                    worst[mode] = max(worst[mode], error)
            label = f"{len(sizes)} {'lengths' if names is FUNCTIONS_1D else 'shapes'}"
            lines.append(f"| {name} | {label} | {worst['accurate']:.1e} | {worst['faithful']:.1e} |")
    return "\n".join(lines)


BACKEND_1D = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft"]
BACKEND_2D = ["fft2", "ifft2", "rfft2", "irfft2", "hfft2", "ihfft2"]
BACKEND_TRIG = ["dct", "idct"]
BACKEND_SIZES = [(BACKEND_1D, [1024, 65536, 1 << 20]), (BACKEND_2D, [(1024, 1024)]), (BACKEND_TRIG, [1024, 1 << 20])]
QUICK_BACKEND_SIZES = [(BACKEND_1D, [1024]), (BACKEND_TRIG, [1024])]


def batch_count(call):
    """Calls per batch: enough for BATCH_SECONDS (after one warm-up call)."""
    call()
    count = 1
    while True:
        start = time.perf_counter()
        for _ in range(count):
            call()
        if time.perf_counter() - start >= BATCH_SECONDS:
            return count
        count *= 2


def alternating_seconds(calls, repeats):
    """Per (call, context) pair, the seconds per call of each of `repeats`
    batches, each batch run inside its context, the pairs' batches in turn."""
    counts = []
    for call, context in calls:
        with context():
            counts.append(batch_count(call))
    seconds = [[] for _ in calls]
    for _ in range(repeats):
        for (call, context), count, times in zip(calls, counts, seconds):
            with context():
                start = time.perf_counter()
                for _ in range(count):
                    call()
                times.append((time.perf_counter() - start) / count)
    return seconds


def median_and_spread(times):
    """The median and (largest - smallest) / median in percent."""
    middle = float(np.median(times))
    return middle, 100 * (max(times) - min(times)) / middle


def backend_input(name, size, rng):
    """The input of a function at this size: for the real-output ones the
    half spectrum of a real series of that size."""
    shape = (size,) if isinstance(size, int) else size
    if name in ("irfft", "hfft", "irfft2", "hfft2"):
        shape = shape[:-1] + (shape[-1] // 2 + 1,)
    x = rng.standard_normal(shape)
    real = name in ("rfft", "ihfft", "rfft2", "ihfft2", "dct", "idct")
    return x if real else x + 1j * rng.standard_normal(shape)


def backend_table(sizes, worker_counts, repeats, rng):
    """Prints scipy.fft's functions through the backend against scipy.fft's own, per worker count."""
    columns = []
    for workers in worker_counts:
        columns += [f"scipy w={workers}", f"backend w={workers}", f"scipy ÷ backend w={workers}"]
    print("| function | size | " + " | ".join(columns) + " |\n|---|---:|" + "---:|" * len(columns))
    for names, lengths in sizes:
        for size in lengths:
            for name in names:
                x = backend_input(name, size, rng)
                scipys = getattr(scipy.fft, name)
                n = {"s": size} if name in ("irfft2", "hfft2") else {"n": size} if name in ("irfft", "hfft") else {}
                cells = []
                for workers in worker_counts:
                    def call():
                        return scipys(x, workers=workers, **n)

                    own_times, served_times = alternating_seconds(
                        [(call, contextlib.nullcontext), (call, lambda: scipy.fft.set_backend(backend, only=True))],
                        repeats)
                    (own_median, own_spread), (served_median, served_spread) = \
                        median_and_spread(own_times), median_and_spread(served_times)
                    cells += [f"{own_median * 1e6:.1f} ±{own_spread:.0f}%",
                              f"{served_median * 1e6:.1f} ±{served_spread:.0f}%", f"{own_median / served_median:.2f}"]
                label = str(size) if isinstance(size, int) else "×".join(map(str, size))
                print(f"| {name} | {label} | " + " | ".join(cells) + " |", flush=True)


SINGLE_SIZES = [("fft", [720, 1000, 1024, 4096, 65536, 1 << 20]), ("rfft", [1024, 4096, 65536, 1 << 20]),
                ("fft2", [(256, 256), (720, 1000), (1024, 1024)])]
QUICK_SINGLE_SIZES = [("fft", [1024, 65536]), ("rfft", [65536]), ("fft2", [(256, 256)])]


def single_table(sizes, repeats, rng):
    """Prints mixedradix against scipy.fft on complex64 (rfft: float32) data, one worker."""
    print("| function | size | scipy.fft | mixedradix | scipy ÷ mixedradix |\n|---|---:|---:|---:|---:|")
    for name, lengths in sizes:
        for size in lengths:
            shape = (size,) if isinstance(size, int) else size
            x = rng.standard_normal(shape).astype(np.float32)
            if name != "rfft":
                x = (x + 1j * rng.standard_normal(shape)).astype(np.complex64)
            ours, scipys = getattr(mixedradix, name), getattr(scipy.fft, name)
            assert ours(x).dtype == scipys(x).dtype
            scipy_times, our_times = alternating_seconds(
                [(lambda: scipys(x), contextlib.nullcontext), (lambda: ours(x), contextlib.nullcontext)], repeats)
            (scipy_median, scipy_spread), (our_median, our_spread) = \
                median_and_spread(scipy_times), median_and_spread(our_times)
            label = str(size) if isinstance(size, int) else "×".join(map(str, size))
            print(f"| {name} | {label} | {scipy_median * 1e6:.1f} ±{scipy_spread:.0f}% | "
                  f"{our_median * 1e6:.1f} ±{our_spread:.0f}% | {scipy_median / our_median:.2f} |", flush=True)


GOAL_CASES = [("fft2", (1024, 1024)), ("fft", (4096, 1024))]


def goals_table(workers, repeats, rng):
    """Prints the 2-D and batch cases: every peer's median time, then the
    peers' medians over mixedradix's (above 1: mixedradix is faster)."""
    print("| case | mixedradix w=1 | numpy.fft | scipy.fft w=1 | numpy ÷ ours | scipy ÷ ours w=1 | "
          f"mixedradix w={workers} | scipy.fft w={workers} | scipy ÷ ours w={workers} |\n|---|" + "---:|" * 8)
    for name, shape in GOAL_CASES:
        x = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
        ours, numpys, scipys = getattr(mixedradix, name), getattr(np.fft, name), getattr(scipy.fft, name)
        calls = [lambda: ours(x, workers=1), lambda: numpys(x), lambda: scipys(x, workers=1),
                 lambda: ours(x, workers=workers), lambda: scipys(x, workers=workers)]
        times = alternating_seconds([(call, contextlib.nullcontext) for call in calls], repeats)
        medians = [median_and_spread(t) for t in times]
        cell = [f"{m * 1e3:.2f} ms ±{spread:.0f}%" for m, spread in medians]
        m = [median for median, _ in medians]
        print(f"| {name} {'×'.join(map(str, shape))} | {cell[0]} | {cell[1]} | {cell[2]} | {m[1] / m[0]:.2f} | "
              f"{m[2] / m[0]:.2f} | {cell[3]} | {cell[4]} | {m[4] / m[3]:.2f} |", flush=True)


SCALING_CASES = [("fft2", (256, 256)), ("fft2", (512, 512)), ("fft2", (720, 1000)), ("fft2", (1024, 1024)),
                 ("fft", (256, 256)), ("fft", (720, 1000)), ("fft", (4096, 1024)), ("fft", (1 << 20,)),
                 ("ifft", (4096, 1024)), ("ifft", (1 << 20,)), ("rfft", (256, 256)), ("rfft", (512, 512)),
                 ("rfft", (1000, 1000)), ("rfft", (4096, 1024)), ("rfft", (1 << 20,)),
                 ("irfft", (1000, 1000)), ("irfft", (4096, 1024)), ("irfft", (1 << 20,))]
QUICK_SCALING_CASES = [("fft2", (256, 256)), ("rfft", (1000, 1000))]


def scaling_table(cases, worker_counts, repeats, rng):
    """Prints, per case, mixedradix's one-worker median time and each other
    count's median over it, with the range of the batch-by-batch ratios."""
    others = worker_counts[1:]
    print("| case | 1 worker, ms | " + " | ".join(f"{w} ÷ 1" for w in others) + " |\n|---|" + "---:|" * (len(others) + 1))
    for name, shape in cases:
        function = getattr(mixedradix, name)
        if name == "irfft":  # the half spectrum of real series of that shape
            x = np.fft.rfft(rng.standard_normal(shape))
        elif name == "rfft":
            x = rng.standard_normal(shape)
        else:
            x = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
        calls = [(lambda w=w: function(x, workers=w), contextlib.nullcontext) for w in worker_counts]
        times = alternating_seconds(calls, repeats)
        one = float(np.median(times[0]))
        cells = []
        for seconds in times[1:]:
            ratios = [t / t1 for t, t1 in zip(seconds, times[0])]
            cells.append(f"{float(np.median(seconds)) / one:.2f} ({min(ratios):.2f}–{max(ratios):.2f})")
        print(f"| {name} {'×'.join(map(str, shape))} | {one * 1e3:.3f} | " + " | ".join(cells) + " |", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--workers", type=int, default=None)
    parser.add_argument("--fresh-allocator", action="store_true")
    parser.add_argument("--csv", metavar="FILE", default=None)
    parser.add_argument("--backend", action="store_true")
    parser.add_argument("--single", action="store_true")
    parser.add_argument("--goals", action="store_true")
    parser.add_argument("--scaling", action="store_true")
    parser.add_argument("--repeats", type=int, default=REPEATS)
    args = parser.parse_args()
    # Opened first, so that a bad path fails before anything is timed.
    csv_file = open(args.csv, "w", newline="", encoding="utf-8") if args.csv else None
    table = csv.writer(csv_file) if csv_file else None
    if table:
        table.writerow(["kind", "size", "points", "function", "best_us"])
    if not args.fresh_allocator:
        # Freed, a mapped block below 32 MiB raises glibc's mmap and trim
        # thresholds to its size: later arrays up to it stay in the heap.
        np.ones(30 << 20, dtype=np.uint8)
    rng = np.random.default_rng(12345)
    print(f"numpy {np.__version__}, scipy {scipy.__version__}, python {platform.python_version()}, "
          f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}; "
          f"allocator {'fresh' if args.fresh_allocator else 'warmed'}"
          + ("" if args.backend or args.single or args.goals or args.scaling else
             f"; complex128 forward transforms, best of {REPEATS}, µs per call; "
             "numpy ÷ mixedradix above 1: mixedradix is faster"))
    if args.single:
        print(f"\nSingle precision, µs per call, median of {args.repeats} alternating batches ± their spread; "
              "above 1: mixedradix is faster\n")
        single_table(QUICK_SINGLE_SIZES if args.quick else SINGLE_SIZES, args.repeats, rng)
        return
    if args.scaling:
        counts = sorted({1, 2, 4, 6} | ({args.workers} if args.workers and args.workers > 0 else set()))
        print(f"\nMore workers against one: median of {args.repeats} alternating batches per count over the "
              "one-worker median (the batch-by-batch ratios' range); below 1: faster\n")
        scaling_table(QUICK_SCALING_CASES if args.quick else SCALING_CASES, counts, args.repeats, rng)
        return
    if args.goals:
        print()
        goals_table(args.workers or 6, args.repeats, rng)
        return
    if args.backend:
        workers = [1] if args.quick else sorted({1, args.workers or 6})
        print(f"\nscipy.fft's functions, µs per call: scipy.fft's own and through mixedradix's backend, "
              f"median of {args.repeats} alternating batches ± their spread; above 1: the backend is faster\n")
        backend_table(QUICK_BACKEND_SIZES if args.quick else BACKEND_SIZES, workers, args.repeats, rng)
        return
    lengths = QUICK_1D if args.quick else LENGTHS_1D
    shapes = QUICK_2D if args.quick else SHAPES_2D
    for kind, sizes in (("1-D", lengths), ("2-D", shapes)):
        peers = contenders(kind, args.workers)
        print()
        print(header(kind, peers))
        for size in sizes:
            shape = (size,) if kind == "1-D" else size
            x = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
            label = str(size) if kind == "1-D" else "×".join(map(str, size))
            text, times = row(label, x, peers)
            print(text, flush=True)
            if table:
                name = str(size) if kind == "1-D" else "x".join(map(str, size))
                for (peer, _), seconds in zip(peers, times):
                    table.writerow([kind, name, x.size, peer, f"{seconds * 1e6:.2f}"])
    if csv_file:
        csv_file.close()
    # After the timings: its arrays would warm a fresh allocator.
    print()
    print("Largest difference from numpy.fft over numpy's largest magnitude:")
    print()
    print(accuracy_table(lengths, shapes, rng))


if __name__ == "__main__":
    main()
