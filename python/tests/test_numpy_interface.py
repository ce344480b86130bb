"""mixedradix.interfaces.numpy_fft as a drop-in for numpy.fft: the same names,
the same signatures, the same results and dtypes."""
import inspect
import sys
import types

import numpy as np
import pytest
from conftest import assert_close, random_array

import mixedradix as mr
from mixedradix import _dtypes, _numpy_compat
from mixedradix.interfaces import numpy_fft

TRANSFORMS = sorted(set(np.fft.__all__) - {"fftfreq", "rfftfreq", "fftshift", "ifftshift"})
REAL_INPUT = {"rfft", "ihfft", "rfft2", "rfftn"}


def test_the_namespace_is_numpys():
    assert sorted(numpy_fft.__all__) == sorted(np.fft.__all__)
    for name in ("fftfreq", "rfftfreq", "fftshift", "ifftshift"):
        assert getattr(numpy_fft, name) is getattr(np.fft, name)


@pytest.mark.parametrize("name", TRANSFORMS)
def test_signature_is_numpys(name):
    ours = inspect.signature(getattr(numpy_fft, name)).parameters
    numpys = inspect.signature(getattr(np.fft, name)).parameters
    assert [(p.name, p.default, p.kind) for p in ours.values()] == \
        [(p.name, p.default, p.kind) for p in numpys.values()]


@pytest.mark.parametrize("name", TRANSFORMS)
@pytest.mark.parametrize("dtype", [np.int32, np.float32, np.float64, np.complex64, np.complex128])
def test_results_are_numpys(name, dtype):
    if name in REAL_INPUT and np.dtype(dtype).kind == "c":
        dtype = np.float64
    x = random_array((6, 10), dtype)
    first_axis = (0,) if name.endswith(("2", "n")) else 0
    for norm in (None, "ortho", "forward"):
        assert_close(getattr(numpy_fft, name)(x, norm=norm), getattr(np.fft, name)(x, norm=norm))
        positional = (x, None, first_axis, norm)
        assert_close(getattr(numpy_fft, name)(*positional), getattr(np.fft, name)(*positional))
    assert_close(getattr(numpy_fft, name)(a=x), getattr(np.fft, name)(a=x))


def test_workers_come_from_the_context():
    x = random_array((16, 720))
    with mr.set_workers(3):
        threaded = numpy_fft.fft(x)
    np.testing.assert_array_equal(threaded, numpy_fft.fft(x))
    assert_close(threaded, np.fft.fft(x))


@pytest.mark.parametrize("version,keeps", [("1.24.2", False), ("1.26.4", False), ("2.0.0", True),
                                           ("2.1.0rc1", True), ("10.0", True)])
def test_single_precision_is_kept_from_numpy_2_on(version, keeps):
    assert _dtypes.numpy_keeps_single(version) is keeps


@pytest.mark.parametrize("keeps", [False, True])
@pytest.mark.parametrize("name", TRANSFORMS)
def test_both_numpys_dtypes(monkeypatch, name, keeps):
    # The branch of the other numpy runs too: numpy 2's keeps float16, float32
    # and complex64 input in single precision (the top level's bits), numpy
    # 1's promotes it (the bits of the double input).
    monkeypatch.setattr(numpy_fft, "NUMPY_KEEPS_SINGLE", keeps)
    for dtype in (np.float16, np.float32, np.complex64, np.float64):
        if name in REAL_INPUT and np.dtype(dtype).kind == "c":
            continue
        x = random_array((6, 10), dtype)
        single = keeps and dtype != np.float64
        ours = getattr(numpy_fft, name)(x)
        expected = getattr(mr, name)(x if single else x.astype(np.complex128 if x.dtype.kind == "c" else np.float64))
        assert ours.dtype == expected.dtype
        assert ours.dtype.itemsize == (4 if single else 8) * (2 if ours.dtype.kind == "c" else 1)
        assert ours.tobytes() == expected.tobytes()


def load_numpy_compat():
    """A fresh copy of the package's _numpy_compat, as the numpy now in place gives it."""
    path = inspect.getfile(_numpy_compat)
    module = types.ModuleType("numpy_compat_copy")
    module.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


def test_numpy_compat_finds_numpy_2s_names(monkeypatch):
    # numpy 2's layout: normalize_axis_index in numpy.lib.array_utils,
    # ComplexWarning in numpy.exceptions only.
    def normalize(axis, ndim):
        return axis

    class Warned(UserWarning):
        pass

    array_utils = types.ModuleType("numpy.lib.array_utils")
    array_utils.normalize_axis_index = normalize
    monkeypatch.setitem(sys.modules, "numpy.lib.array_utils", array_utils)
    monkeypatch.setattr(np, "exceptions", types.SimpleNamespace(ComplexWarning=Warned), raising=False)
    monkeypatch.delattr(np, "ComplexWarning", raising=False)
    compat = load_numpy_compat()
    assert compat.normalize_axis_index is normalize
    assert compat.ComplexWarning is Warned


def test_numpy_compat_finds_numpy_1s_names(monkeypatch):
    # numpy 1's layout (before 1.25): numpy.core.multiarray, np.ComplexWarning.
    def normalize(axis, ndim):
        return axis

    class Warned(UserWarning):
        pass

    multiarray = types.ModuleType("numpy.core.multiarray")
    multiarray.normalize_axis_index = normalize
    monkeypatch.setitem(sys.modules, "numpy.lib.array_utils", None)  # no such module
    monkeypatch.setitem(sys.modules, "numpy.core.multiarray", multiarray)
    monkeypatch.delattr(np, "exceptions", raising=False)
    monkeypatch.setattr(np, "ComplexWarning", Warned, raising=False)
    compat = load_numpy_compat()
    assert compat.normalize_axis_index is normalize
    assert compat.ComplexWarning is Warned
