"""mixedradix.mpi: its checks (mpi_cases.py) under mpirun with 1, 2 and 4
processes against numpy.fft on the gathered array, and the package without
mpi4py: `import mixedradix` works, `import mixedradix.mpi` says what it
lacks."""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

CASES = pathlib.Path(__file__).with_name("mpi_cases.py")
# Each run takes a few seconds; a hung collective must not hang the suite.
TIMEOUT_SECONDS = 240


def mpi_available():
    try:
        import mpi4py  # noqa: F401
        from mixedradix import _mpi  # noqa: F401
    except ImportError:
        return False
    return shutil.which("mpirun") is not None


@pytest.mark.skipif(not mpi_available(), reason="needs mpi4py, mpirun and mixedradix built with MPI")
@pytest.mark.parametrize("processes", [1, 2, 4])
def test_distributed_transforms_agree_with_numpy(processes):
    command = ["mpirun", "--allow-run-as-root", "--oversubscribe", "--mca", "mpi_yield_when_idle", "1",
               "-np", str(processes), sys.executable, str(CASES)]
    done = subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT_SECONDS)
    assert done.returncode == 0, done.stdout + done.stderr
    assert f"0 failed on {processes} processes" in done.stdout


BLOCK_MPI4PY = """
import sys
sys.modules["mpi4py"] = None  # as if it were not installed
import numpy as np
import mixedradix
assert np.allclose(mixedradix.fft(np.arange(4.0)), np.fft.fft(np.arange(4.0)))
try:
    import mixedradix.mpi
except ImportError as error:
    print("refused:", error)
"""


def test_the_package_works_without_mpi4py():
    done = subprocess.run([sys.executable, "-c", BLOCK_MPI4PY], capture_output=True, text=True,
                          timeout=TIMEOUT_SECONDS, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    assert "refused:" in done.stdout and "mpi4py" in done.stdout
