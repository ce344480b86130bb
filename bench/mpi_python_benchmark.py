"""Times the distributed 3-D complex forward transform (--real: real to
complex, R2CPlan and PFFT of float64) from Python:
mixedradix.mpi (natural or transposed output) or mpi4py-fft's PFFT (Debian
python3-mpi4py-fft, its FFTW backend; its output stays in its own
transposed distribution), on slabs or on a pencil grid, and reports the
peak resident memory of each process.

    mpirun -np P python3 bench/mpi_python_benchmark.py --engine mixedradix|mpi4py-fft
           [--decomposition slab|pencil] [--transposed] [--real] [--copies] [--shape n0xn1xn2] [--runs r]

Pencils: the grid P//2 x 2 (1 x 2 for 2 processes), the same for both.
Method: plan, one warm-up transform, then r timed forward transforms on the
same input between barriers; a run's time is the slowest process's. Both
engines work on arrays made once: mixedradix.mpi in place in its working
array (input_array(), refilled before each run, outside the time),
mpi4py-fft from its input into a preallocated output. --copies times
mixedradix.mpi's execute(x) instead, with its copies of x into the working
array and of the result into a new array. Prints one Markdown table row: engine, processes,
shape, decomposition, best and median seconds, the largest VmHWM in MiB.
"""
import argparse
import time

import numpy as np
from mpi4py import MPI

COMM = MPI.COMM_WORLD
MEBIBYTE = 1024.0 * 1024.0


def peak_mebibytes():
    """This process's peak resident memory (VmHWM)."""
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024 / MEBIBYTE
    return 0.0


def pencil_grid(processes):
    return (1, 2) if processes == 2 else (processes // 2, 2)


def mixedradix_transform(shape, decomposition, transposed, copies, real):
    """(prepare, transform) of the plan."""
    from mixedradix import mpi
    grid = (COMM.size, 1) if decomposition == "slab" else pencil_grid(COMM.size)
    if real:
        plan = mpi.R2CPlan(COMM, shape, grid=grid, transposed_out=transposed)
    else:
        plan = mpi.Plan(COMM, shape, -1, grid=grid, transposed_out=transposed)
    rng = np.random.default_rng(COMM.rank)
    x = rng.uniform(-1, 1, plan.input_shape)
    if not real:
        x = x + 1j * rng.uniform(-1, 1, plan.input_shape)
    if copies:
        return lambda: None, lambda: plan.execute(x)

    def refill():
        plan.input_array()[...] = x
    return refill, plan.execute


def mpi4py_fft_transform(shape, decomposition, real):
    from mpi4py_fft import PFFT, newDistArray
    dtype = np.float64 if real else np.complex128
    if decomposition == "slab":
        fft = PFFT(COMM, shape, dtype=dtype, slab=True)
    else:
        fft = PFFT(COMM, shape, dtype=dtype, grid=pencil_grid(COMM.size))
    u = newDistArray(fft, False)
    u_hat = newDistArray(fft, True)
    rng = np.random.default_rng(COMM.rank)
    u[:] = rng.uniform(-1, 1, u.shape)
    if not real:
        u[:] += 1j * rng.uniform(-1, 1, u.shape)
    return lambda: None, lambda: fft.forward(u, u_hat, normalize=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", choices=["mixedradix", "mpi4py-fft"], default="mixedradix")
    parser.add_argument("--decomposition", choices=["slab", "pencil"], default="slab")
    parser.add_argument("--transposed", action="store_true")
    parser.add_argument("--shape", default="256x256x256")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--copies", action="store_true")
    parser.add_argument("--real", action="store_true")
    options = parser.parse_args()
    shape = tuple(int(n) for n in options.shape.split("x"))
    if options.engine == "mixedradix":
        prepare, transform = mixedradix_transform(shape, options.decomposition, options.transposed, options.copies,
                                                  options.real)
    else:
        prepare, transform = mpi4py_fft_transform(shape, options.decomposition, options.real)
    prepare()
    transform()
    times = []
    for _ in range(options.runs):
        prepare()
        COMM.Barrier()
        start = time.perf_counter()
        transform()
        elapsed = time.perf_counter() - start
        times.append(COMM.allreduce(elapsed, op=MPI.MAX))
    peak = COMM.allreduce(peak_mebibytes(), op=MPI.MAX)
    if COMM.rank == 0:
        layout = ((" r2c" if options.real else "") + (" transposed" if options.transposed else "") +
                  (" copies" if options.copies else ""))
        print(f"| {options.engine}{layout} | {COMM.size} | {options.shape} | {options.decomposition} | "
              f"{min(times):.3f} | {float(np.median(times)):.3f} | {peak:.0f} |")


main()
