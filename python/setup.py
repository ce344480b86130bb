"""Builds the mixedradix package: the Python layer and one extension module that
compiles the engine's own C++ sources (every file of transform/ and realseries/,
so new engine files are picked up) with the engine's reproducibility flags.

Compiling the sources here, rather than linking a library built by CMake, makes
one pip command enough and keeps the extension in step with the tree it is
installed from."""
import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))
repo = os.path.dirname(here)


def relative(path):
    """Paths are given to setuptools relative to this file's folder."""
    return os.path.relpath(path, here)


engine_sources = sorted(glob.glob(os.path.join(repo, "transform", "*.cpp"))
                        + glob.glob(os.path.join(repo, "realseries", "*.cpp")))
if not engine_sources:
    raise RuntimeError("the engine sources (transform/, realseries/) were not found beside python/")

# Headers too: a change to any of them rebuilds the extension.
headers = sorted(glob.glob(os.path.join(repo, "transform", "*.h")) + glob.glob(os.path.join(repo, "realseries", "*.h"))
                 + glob.glob(os.path.join(repo, "include", "**", "*.h"), recursive=True)
                 + glob.glob(os.path.join(here, "src", "*.h")))

# No fused or reassociated arithmetic: the extension gives the engine's bits.
reproducible_flags = ["-O3", "-ffp-contract=off", "-fno-fast-math", "-std=c++20"]

core = Pybind11Extension(
    "mixedradix._core",
    sources=[relative(s) for s in sorted(glob.glob(os.path.join(here, "src", "*.cpp"))) + engine_sources],
    include_dirs=[relative(repo), relative(os.path.join(repo, "include")), relative(os.path.join(here, "src"))],
    depends=[relative(h) for h in headers],
    extra_compile_args=reproducible_flags,
    extra_link_args=["-pthread"],
    cxx_std=20,
)

# The engine's files compile side by side (MIXEDRADIX_BUILD_JOBS changes the 4).
ParallelCompile("MIXEDRADIX_BUILD_JOBS", default=4).install()

setup(ext_modules=[core])
