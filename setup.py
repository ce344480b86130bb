"""Builds the mixedradix Python package from this source tree:

    python3 -m pip install . --no-build-isolation

The Python layer lives in python/mixedradix. Its extension module,
mixedradix._core, is the project's CMake target mixedradix_python
(python/CMakeLists.txt): the engine and the package's C++ layer compiled
with the project's own sources, flags and version. This file configures a
CMake build of that target alone in build/python/cmake-<python tag> (with
the Python interpreter running it, so the module fits that interpreter),
builds it, and puts the module into the package; the version comes from
that configure. MIXEDRADIX_BUILD_JOBS sets the parallel compile jobs (default 4).
Where the configure finds MPI, the module of mixedradix.mpi,
mixedradix._mpi (target mixedradix_python_mpi), is built too;
MIXEDRADIX_PYTHON_MPI=0 leaves it out. MIXEDRADIX_CMAKE_TREE names a CMake
tree of this source already configured with -DMIXEDRADIX_BUILD_PYTHON=ON for
the same Python (the test command's Release tree): the modules are then
built there, from the objects it has compiled, and nothing is configured.
"""
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

repo = os.path.dirname(os.path.abspath(__file__))
build_base = os.path.join("build", "python")
# One CMake tree per Python version (the module's ABI), or the one given.
existing_tree = os.environ.get("MIXEDRADIX_CMAKE_TREE")
cmake_tree = (os.path.abspath(existing_tree) if existing_tree
              else os.path.join(repo, build_base, f"cmake-{sys.implementation.cache_tag}"))
TARGET = "mixedradix_python"
MPI_TARGET = "mixedradix_python_mpi"
DEFAULT_JOBS = "4"


def pybind11_cmake_dir():
    """pybind11's CMake files as its Python package knows them (pip's or
    Debian's python3-pybind11); None leaves the search to CMake, which finds
    Debian's pybind11-dev."""
    try:
        import pybind11
    except ImportError:
        return None
    return pybind11.get_cmake_dir()


def configure():
    """Configures the build of the modules alone (the library's other parts,
    tests and benchmarks off) and returns the project's version and whether
    the MPI module is built."""
    mpi = "OFF" if os.environ.get("MIXEDRADIX_PYTHON_MPI", "1") == "0" else "ON"
    arguments = ["cmake", "-S", repo, "-B", cmake_tree, "-DCMAKE_BUILD_TYPE=Release",
                 "-DMIXEDRADIX_BUILD_PYTHON=ON", "-DBUILD_TESTING=OFF", "-DPULSEBENCH_BUILD_DRIVER=OFF",
                 "-DPULSEBENCH_BUILD_BENCHMARKS=OFF", f"-DMIXEDRADIX_BUILD_MPI={mpi}", "-DMIXEDRADIX_INSTALL=OFF",
                 f"-DPython_EXECUTABLE={sys.executable}"]
    found = pybind11_cmake_dir()
    if found:
        arguments.append(f"-Dpybind11_DIR={found}")
    if existing_tree:
        if not os.path.isfile(os.path.join(cmake_tree, "python_package_version.txt")):
            raise RuntimeError(f"MIXEDRADIX_CMAKE_TREE={existing_tree}: not a CMake tree of mixedradix "
                               "configured with -DMIXEDRADIX_BUILD_PYTHON=ON")
    else:
        try:
            subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)
        except FileNotFoundError:
            raise RuntimeError("building mixedradix needs CMake 3.25 or later (Debian: cmake)") from None
    with open(os.path.join(cmake_tree, "python_package_version.txt"), encoding="utf-8") as version:
        found_version = version.read().strip()
    with open(os.path.join(cmake_tree, "python_mpi_module.txt"), encoding="utf-8") as module:
        return found_version, module.read().strip() == MPI_TARGET


class CMakeBuild(build_ext):
    """Builds each extension as its CMake target and copies it where setuptools puts extensions."""

    def build_extension(self, ext):
        jobs = os.environ.get("MIXEDRADIX_BUILD_JOBS", DEFAULT_JOBS)
        target = MPI_TARGET if ext.name == "mixedradix._mpi" else TARGET
        subprocess.run(["cmake", "--build", cmake_tree, "--target", target, "-j", jobs], check=True)
        built = os.path.join(cmake_tree, "python", os.path.basename(self.get_ext_filename(ext.name)))
        destination = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copyfile(built, destination)


version, with_mpi = configure()
extensions = [Extension("mixedradix._core", sources=[])]
if with_mpi:
    extensions.append(Extension("mixedradix._mpi", sources=[]))
setup(version=version, ext_modules=extensions,
      cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": build_base}, "egg_info": {"egg_base": build_base}})
