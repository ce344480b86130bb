"""Threads the system refuses to start: the call that meets the refusal raises
or runs on the threads that exist, and every later call works. Each case runs
in a child process with a timeout, since a pool that waits for a thread that
never started hangs for good (and Ctrl-C cannot end it)."""
import subprocess
import sys
import textwrap

import pytest

CHILD_SECONDS = 60

# Run in the child: thread starts refused through _core's test hook (the
# next `allowed` starts succeed, then `refused` fail as the system's refusal
# does), then calls with several worker counts compared with numpy.fft, on
# complex128 data or (single) complex64 data, whose float plans start threads
# of their own.
CHILD = textwrap.dedent("""
    import sys
    import numpy as np
    import mixedradix as mr
    from mixedradix import _core

    allowed, refused, first_workers = (int(a) for a in sys.argv[1:4])
    single = sys.argv[4] == "single"
    rng = np.random.default_rng(1)
    shapes = [(64, 4096), (65536,), (4096, 16)]
    arrays = [rng.uniform(-1, 1, s) + 1j * rng.uniform(-1, 1, s) for s in shapes]
    if single:
        arrays = [x.astype(np.complex64) for x in arrays]
    expected = [np.fft.fft(x.astype(complex), axis=0 if x.shape[-1] == 16 else -1) for x in arrays]

    def check(x, reference, workers):
        axis = 0 if x.shape[-1] == 16 else -1
        for mode in ("accurate",) if single else ("accurate", "faithful"):
            got = mr.fft(x, axis=axis, workers=workers, mode=mode)
            error = np.max(np.abs(got - reference)) / np.max(np.abs(reference))
            assert got.dtype == x.dtype and error < (1e-6 if single else 1e-12), (x.shape, workers, mode, error)

    _core._fail_thread_starts(allowed, refused)
    try:
        check(arrays[0], expected[0], first_workers)
        print("first call ran")
    except RuntimeError as error:  # the system's refusal, reported
        print("first call raised:", error)
    for workers in (first_workers, allowed + 1, allowed + 2, 2, 3, 16, 1):
        for x, reference in zip(arrays, expected):
            check(x, reference, workers)
    print("later calls ok")
""")


def run_child(*arguments):
    """The child's output; fails the test when the child hangs or fails."""
    try:
        done = subprocess.run([sys.executable, "-c", CHILD, *map(str, arguments)], capture_output=True, text=True,
                              timeout=CHILD_SECONDS)
    except subprocess.TimeoutExpired:
        pytest.fail(f"the child hung after refused thread starts {arguments}")
    assert done.returncode == 0, done.stderr
    return done.stdout


# (starts let through, starts refused, workers of the first call): the
# refusal after some helpers started, at the first helper, and several in a row.
@pytest.mark.parametrize("precision", ["double", "single"])
@pytest.mark.parametrize("allowed,refused,first_workers", [(3, 1, 8), (0, 1, 4), (2, 3, 12)])
def test_refused_thread_starts_leave_the_pool_usable(allowed, refused, first_workers, precision):
    output = run_child(allowed, refused, first_workers, precision)
    assert "later calls ok" in output


FORKED = textwrap.dedent("""
    import os
    import numpy as np
    import mixedradix as mr
    from mixedradix import _core

    rng = np.random.default_rng(2)
    x = rng.uniform(-1, 1, (64, 4096)) + 1j * rng.uniform(-1, 1, (64, 4096))
    long_line = rng.uniform(-1, 1, 65536) + 0j
    # The parent's results; its threads exist before the fork.
    expected = {w: (mr.fft(x, workers=w), mr.fft(long_line, workers=w)) for w in (4, 1, 8)}
    pid = os.fork()
    if pid == 0:
        status = 0
        try:
            for workers, (lines, line) in expected.items():
                if not (np.array_equal(mr.fft(x, workers=workers), lines)
                        and np.array_equal(mr.fft(long_line, workers=workers), line)):
                    status = 3
            _core.clear_cache()  # the plans made in the parent released in the child
            if not np.array_equal(mr.fft(x, workers=4), expected[4][0]):
                status = 4
        except BaseException:
            status = 5
        os._exit(status)
    _, status = os.waitpid(pid, 0)
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status
    assert np.array_equal(mr.fft(x, workers=4), expected[4][0])
    print("fork ok")
""")


def test_a_forked_child_transforms_and_releases_the_parents_plans():
    try:
        done = subprocess.run([sys.executable, "-c", FORKED], capture_output=True, text=True, timeout=CHILD_SECONDS)
    except subprocess.TimeoutExpired:
        pytest.fail("the forked child or its parent hung")
    assert done.returncode == 0, done.stderr
    assert "fork ok" in done.stdout
