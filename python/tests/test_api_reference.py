"""docs/api/python.md has an entry for every public name of the package, and
agrees with the signatures and docstrings it is generated from."""
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "api_reference.py"


@pytest.mark.skipif(not SCRIPT.exists(), reason="run from the source tree")
def test_python_reference_agrees_with_the_package():
    run = subprocess.run([sys.executable, str(SCRIPT), "--check", "--only-python"], capture_output=True, text=True,
                         cwd=ROOT)
    assert run.returncode == 0, run.stdout + run.stderr
