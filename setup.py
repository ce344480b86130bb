"""Builds the mixedradix Python package from this source tree:

    python3 -m pip install . --no-build-isolation

The Python layer lives in python/mixedradix; one extension module,
mixedradix._core, compiles python/src and the engine's own C++ sources (every
file of transform/, its folders included, and realseries/, so new engine
files are picked up) with
the engine's reproducibility flags.

Compiling the sources here, rather than linking a library built by CMake, makes
one pip command enough and keeps the extension in step with the tree it is
installed from. The build's intermediate files go to build/python."""
import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

repo = os.path.dirname(os.path.abspath(__file__))
python_dir = os.path.join(repo, "python")
build_base = os.path.join("build", "python")


def relative(path):
    """Paths are given to setuptools relative to this file's folder."""
    return os.path.relpath(path, repo)


def project_version():
    """The version in CMakeLists.txt's project() call (one place for it)."""
    with open(os.path.join(repo, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"project\s*\(\s*mixedradix\s+VERSION\s+(\d+)\.(\d+)\.(\d+)", cmake.read())
    if not found:
        raise RuntimeError("no 'project(mixedradix VERSION x.y.z' in CMakeLists.txt")
    return found.groups()


def generated_include_dir():
    """CMake generates include/mixedradix/version.h from cmake/version.h.in;
    this build makes the same file under build/python/include when the
    template exists."""
    template = os.path.join(repo, "cmake", "version.h.in")
    folder = os.path.join(repo, build_base, "include")
    if os.path.exists(template):
        major, minor, patch = project_version()
        with open(template, encoding="utf-8") as source:
            text = source.read()
        for name, value in (("PROJECT_VERSION_MAJOR", major), ("PROJECT_VERSION_MINOR", minor),
                            ("PROJECT_VERSION_PATCH", patch), ("PROJECT_VERSION", f"{major}.{minor}.{patch}")):
            text = text.replace(f"@{name}@", value)
        target = os.path.join(folder, "mixedradix", "version.h")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
        if old != text:  # unchanged: left alone, so nothing rebuilds for it
            with open(target, "w", encoding="utf-8") as out:
                out.write(text)
    return folder


engine_sources = sorted(glob.glob(os.path.join(repo, "transform", "**", "*.cpp"), recursive=True)
                        + glob.glob(os.path.join(repo, "realseries", "*.cpp")))
if not engine_sources:
    raise RuntimeError("the engine sources (transform/, realseries/) were not found")
extension_sources = sorted(glob.glob(os.path.join(python_dir, "src", "*.cpp")))

# Headers too: a change to any of them rebuilds the extension.
headers = sorted(glob.glob(os.path.join(repo, "transform", "**", "*.h"), recursive=True)
                 + glob.glob(os.path.join(repo, "realseries", "*.h"))
                 + glob.glob(os.path.join(repo, "include", "**", "*.h*"), recursive=True)
                 + glob.glob(os.path.join(python_dir, "src", "*.h")))

# No fused or reassociated arithmetic: the extension gives the engine's bits.
reproducible_flags = ["-O3", "-ffp-contract=off", "-fno-fast-math", "-std=c++20"]

core = Pybind11Extension(
    "mixedradix._core",
    sources=[relative(s) for s in extension_sources + engine_sources],
    include_dirs=[".", "include", relative(generated_include_dir()), relative(os.path.join(python_dir, "src"))],
    depends=[relative(h) for h in headers],
    extra_compile_args=reproducible_flags,
    extra_link_args=["-pthread"],
    cxx_std=20,
)

# The engine's files compile side by side (MIXEDRADIX_BUILD_JOBS changes the 4).
ParallelCompile("MIXEDRADIX_BUILD_JOBS", default=4).install()

setup(version=".".join(project_version()), ext_modules=[core],
      options={"build": {"build_base": build_base}, "egg_info": {"egg_base": build_base}})
