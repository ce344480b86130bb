"""The checks of mixedradix.mpi that run inside mpirun (test_mpi.py starts
them with 1, 2 and 4 processes): every process transforms its box, process 0
gathers the boxes and compares the global array with numpy.fft; every
verdict is shared, so all processes fail together. Prints "mpi cases: N
passed" on process 0 when all pass; exits 1 otherwise."""
import sys

import numpy as np
from mpi4py import MPI

from mixedradix import mpi

COMM = MPI.COMM_WORLD
RELATIVE_TO_MAX = 1e-12
failures = []
passed = 0


def check(holds, what):
    """Records a verdict that holds on every process, or a failure on all of them."""
    global passed
    if COMM.allreduce(bool(holds), op=MPI.LAND):
        passed += 1
    else:
        failures.append(what)


def gathered(plan, local, shape, dtype, side="output"):
    """The global array assembled from every process's box (on every process)."""
    whole = np.zeros(shape, dtype=dtype)
    slices = plan.output_slices if side == "output" else plan.input_slices
    for part, where in COMM.allgather((local, slices)):
        whole[where] = part
    return whole


def close(got, want):
    scale = np.max(np.abs(want)) if want.size else 0.0
    return np.max(np.abs(got - want)) <= RELATIVE_TO_MAX * max(scale, 1e-300)


def grids(rank):
    """The plan's choice, slabs and every pencil grid of the process count."""
    p = COMM.size
    found = [None, (p, 1)]
    if rank > 2:
        found += [(p0, p // p0) for p0 in range(p, 0, -1) if p % p0 == 0 and p // p0 > 1]
    return found


def random(shape, complex_values, seed):
    rng = np.random.default_rng(seed)
    values = rng.uniform(-1, 1, shape)
    return values + 1j * rng.uniform(-1, 1, shape) if complex_values else values


SHAPES = [(12, 10), (7, 9), (6, 5, 4), (5, 7, 3), (2, 12, 8), (3, 4, 5, 2)]
COMPLEX_LAYOUTS = [{}, {"transposed_out": True}, {"transposed_in": True}, {"low_memory": True}]


def complex_transforms():
    for shape in SHAPES:
        x = random(shape, True, len(shape))
        for grid in grids(len(shape)):
            for layout in COMPLEX_LAYOUTS:
                if layout.get("low_memory") and grid is not None and grid[1] > 1:
                    continue
                for direction in (-1, 1):
                    with mpi.Plan(COMM, shape, direction, grid=grid, **layout) as plan:
                        out = plan.execute(x[plan.input_slices])
                        whole = gathered(plan, out, shape, np.complex128)
                    want = np.fft.fftn(x) if direction < 0 else np.fft.ifftn(x) * x.size
                    check(out.dtype == np.complex128 and close(whole, want),
                          f"complex {shape} grid {grid} {layout} direction {direction}")


def real_transforms():
    for shape in SHAPES + [(4, 6, 2), (3, 2, 16)]:
        x = random(shape, False, len(shape) + 1)
        half_shape = shape[:-1] + (shape[-1] // 2 + 1,)
        spectrum = np.fft.rfftn(x)
        for grid in grids(len(shape)):
            for layout in ({}, {"low_memory": True}, {"transposed": True}):
                if layout.get("low_memory") and grid is not None and grid[1] > 1:
                    continue
                transposed = layout.get("transposed", False)
                low = layout.get("low_memory", False)
                with mpi.R2CPlan(COMM, shape, grid=grid, transposed_out=transposed, low_memory=low) as plan:
                    out = plan.execute(x[plan.input_slices])
                    check(plan.input_shape == x[plan.input_slices].shape, f"r2c input shape {shape}")
                    whole = gathered(plan, out, half_shape, np.complex128)
                check(out.dtype == np.complex128 and close(whole, spectrum), f"r2c {shape} grid {grid} {layout}")
                with mpi.C2RPlan(COMM, shape, grid=grid, transposed_in=transposed, low_memory=low) as plan:
                    out = plan.execute(spectrum[plan.input_slices])
                    whole = gathered(plan, out, shape, np.float64)
                check(out.dtype == np.float64 and close(whole, x * x.size), f"c2r {shape} grid {grid} {layout}")


def queries_and_threads():
    shape = (6, 8, 10)
    with mpi.Plan(COMM, shape, grid=(COMM.size, 1)) as plan:
        starts, counts = plan.input_box
        check(plan.grid == (COMM.size, 1), "grid")
        check(counts[1:] == (8, 10) and plan.local_size >= int(np.prod(counts)), "slab box")
        check(sum(COMM.allgather(counts[0])) == 6, "slabs tile dimension 0")
        x = random(shape, True, 3)
        want = plan.execute(x[plan.input_slices])
        plan.set_threads(2)
        check(np.array_equal(plan.execute(x[plan.input_slices]), want), "threads give the same bits")
        # In place in the working array: the same bits, no copies.
        plan.input_array()[...] = x[plan.input_slices]
        out = plan.execute()
        check(np.array_equal(out, want) and np.shares_memory(out, plan.output_array()), "in place")
    with mpi.C2RPlan(COMM, shape) as plan:
        spectrum = np.fft.rfftn(random(shape, False, 4))
        want = plan.execute(spectrum[plan.input_slices])
        plan.input_array()[...] = spectrum[plan.input_slices]
        check(np.array_equal(plan.execute(), want), "c2r in place")
    with mpi.R2CPlan(COMM, shape, transposed_out=True) as plan:
        check(plan.input_box[1][-1] == 10 and plan.output_box[0][0] == 0, "real boxes")


def refusals():
    """A refusal raises the same exception on every process."""
    def raised(make):
        try:
            make()
        except Exception as error:  # the kind is compared over all processes
            return type(error).__name__
        return "none"

    def same_everywhere(kind, what):
        check(all(k == kind for k in COMM.allgather(kind)), f"{what}: {kind}")

    same_everywhere(raised(lambda: mpi.Plan(COMM, (1, 4))), "length below 2")
    check(raised(lambda: mpi.Plan(COMM, (1, 4))) == "ValueError", "length below 2 is a ValueError")
    same_everywhere(raised(lambda: mpi.Plan(COMM, (4, 58), mode="faithful")), "prime factor")
    same_everywhere(raised(lambda: mpi.Plan(COMM, (4, 4), direction=2)), "direction")
    check(raised(lambda: mpi.Plan(COMM, (4, 4), mode="fast")) == "ValueError", "an unknown mode")
    check(raised(lambda: mpi.C2RPlan(COMM, (4, 4, 4), grid=(1, COMM.size), transposed_in=True)) == "none",
          "c2r takes a transposed input")
    same_everywhere(raised(lambda: mpi.R2CPlan(COMM, (4, 4), grid=(COMM.size + 1, 1))), "grid")
    # A shape that is bad on one process only: refused on every process.
    bad = (4, 4) if COMM.rank else (4, "x")
    same_everywhere(raised(lambda: mpi.Plan(COMM, bad)), "bad shape on process 0")
    if COMM.size > 1:
        different = (4, 4 + COMM.rank)
        kind = raised(lambda: mpi.Plan(COMM, different))
        same_everywhere(kind, "shapes differ")
        check(kind == "DistributedError", "shapes that differ are a DistributedError")
    with mpi.Plan(COMM, (6, 4)) as plan:
        good = np.zeros(plan.input_shape, dtype=np.complex128)
        wrong = np.zeros((7,), dtype=np.complex128) if COMM.rank == 0 else good
        kind = raised(lambda: plan.execute(wrong))
        same_everywhere(kind, "a wrong array on process 0")
        check(kind == "ValueError", "a wrong array is a ValueError")
        check(plan.execute(good).shape == plan.output_shape, "the plan still runs after a refusal")


for cases in (complex_transforms, real_transforms, queries_and_threads, refusals):
    cases()
if COMM.rank == 0:
    for failure in failures:
        print("FAILED:", failure)
    print(f"mpi cases: {passed} passed, {len(failures)} failed on {COMM.size} processes")
sys.exit(1 if failures else 0)
