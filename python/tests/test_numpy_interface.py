"""mixedradix.interfaces.numpy_fft as a drop-in for numpy.fft: the same names,
the same signatures, the same results and dtypes."""
import inspect

import numpy as np
import pytest
from conftest import assert_close, random_array

import mixedradix as mr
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
