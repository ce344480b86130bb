"""Single precision: float16, float32 and complex64 input through the float plans.

Oracles: numpy.fft (scipy.fft where numpy has no such function) on the
input as complex128 / float64, scipy.fft's own complex64 results for the
error a single-precision transform may have, and numpy's dtypes for the
numpy.fft namespace.
"""
import numpy as np
import pytest
import scipy.fft as sfft
from conftest import assert_close, random_array

import mixedradix as mr
from mixedradix import _core
from mixedradix.interfaces import numpy_fft, scipy_fft

COMPLEX_IN = ["fft", "ifft", "fft2", "ifft2", "fftn", "ifftn"]
REAL_IN = ["rfft", "ihfft", "rfft2", "ihfft2", "rfftn", "ihfftn"]
REAL_OUT = ["irfft", "hfft", "irfft2", "hfft2", "irfftn", "hfftn"]
TRIGONOMETRIC = ["dct", "idct", "dst", "idst", "dctn", "idctn", "dstn", "idstn"]
NUMPY_NAMES = {"fft", "ifft", "fft2", "ifft2", "fftn", "ifftn", "rfft", "ihfft", "rfft2", "rfftn", "irfft", "hfft",
               "irfft2", "irfftn"}
SINGLE_IN = [np.float16, np.float32, np.complex64]
DTYPES = SINGLE_IN + [np.int16, np.float64, np.complex128]


def reference(name, x):
    """The transform of x in double precision: numpy.fft's, else scipy.fft's."""
    wide = x.astype(np.complex128 if x.dtype.kind == "c" else np.float64)
    return getattr(np.fft if name in NUMPY_NAMES else sfft, name)(wide)


def kept_dtype(name, dtype):
    """The dtype the top level and scipy_fft give: single precision kept."""
    single = np.dtype(dtype).char in "efF"
    real = name in REAL_OUT or (name in TRIGONOMETRIC and np.dtype(dtype).kind != "c")
    if real:
        return np.dtype(np.float32 if single else np.float64)
    return np.dtype(np.complex64 if single else np.complex128)


def relative_error(actual, expected):
    return np.max(np.abs(actual.astype(np.complex128) - expected)) / np.max(np.abs(expected))


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("name", COMPLEX_IN + REAL_IN + REAL_OUT + TRIGONOMETRIC)
def test_dtype_in_dtype_out(name, dtype):
    if name in REAL_IN and np.dtype(dtype).kind == "c":
        pytest.skip("scipy's real transforms refuse complex input")
    x = random_array((6, 10), dtype)
    expected = reference(name, x)
    for interface in (mr, scipy_fft):
        y = getattr(interface, name)(x)
        assert y.dtype == kept_dtype(name, dtype), interface.__name__
        assert_close(y, expected.astype(y.dtype))
    if name in NUMPY_NAMES:  # numpy's own dtypes: numpy 1 promotes, numpy 2 keeps single precision
        y = getattr(numpy_fft, name)(x)
        assert y.dtype == getattr(np.fft, name)(x).dtype
        assert_close(y, expected.astype(y.dtype))


# Lengths of the passes, a prime (the any-length path) and an odd real length.
ERROR_SHAPES = [(8, 720), (4, 1009), (30, 64), (5, 243)]


@pytest.mark.parametrize("shape", ERROR_SHAPES)
@pytest.mark.parametrize("name", COMPLEX_IN + REAL_IN + REAL_OUT + TRIGONOMETRIC)
def test_error_no_larger_than_scipys_single_precision(name, shape):
    x = random_array(shape, np.float32 if name in REAL_IN + TRIGONOMETRIC else np.complex64, seed=3)
    expected = reference(name, x)
    scipys = getattr(sfft, name)(x)
    ours = getattr(mr, name)(x)
    assert ours.dtype == scipys.dtype
    assert relative_error(ours, expected) <= relative_error(scipys, expected)


CALLS = [(mr.fft, {"n": 17}), (mr.ifft, {"n": 6, "norm": "ortho"}), (mr.fft, {"axis": 0, "norm": "forward"}),
         (mr.fft2, {"s": (5, 12)}), (mr.ifftn, {"axes": (0,), "norm": "forward"}), (mr.fftn, {"axes": (1, 0, 1)}),
         (mr.rfft, {"n": 11, "axis": 0}), (mr.irfft, {"n": 9}), (mr.irfft, {"axis": 0, "norm": "ortho"}),
         (mr.hfft, {"n": 14, "norm": "forward"}), (mr.ihfft, {"n": 7}), (mr.rfftn, {"s": (4, 9), "axes": (1, 0)}),
         (mr.irfftn, {"s": (7, 10)}), (mr.irfft2, {"axes": (1, 0)}), (mr.hfftn, {"s": (6, 5)}),
         (mr.ihfft2, {"norm": "ortho"})]


@pytest.mark.parametrize("function,kwargs", CALLS)
def test_lengths_axes_and_norms(function, kwargs):
    name = function.__name__
    x = random_array((6, 8), np.float32 if name in REAL_IN else np.complex64, seed=5)
    wide = x.astype(np.complex128 if x.dtype.kind == "c" else np.float64)
    expected = getattr(np.fft if name in NUMPY_NAMES else sfft, name)(wide, **kwargs)
    y = function(x, **kwargs)
    assert_close(y, expected.astype(kept_dtype(name, x.dtype)))


STRIDED_VIEWS = [lambda a: a[::2, ::3], lambda a: a[::-1, 1:], lambda a: a.T, lambda a: np.asfortranarray(a),
                 lambda a: np.broadcast_to(a[:1], a.shape)]


@pytest.mark.parametrize("view", STRIDED_VIEWS)
@pytest.mark.parametrize("function", [mr.fft, mr.ifft, mr.fft2, mr.rfft, mr.irfft, mr.rfftn, mr.irfftn])
def test_any_strides_give_the_bits_of_a_contiguous_copy(view, function):
    base = random_array((12, 18), np.float32 if function in (mr.rfft, mr.rfftn) else np.complex64)
    x = view(base)
    before = x.copy()
    np.testing.assert_array_equal(function(x), function(x.copy()))
    np.testing.assert_array_equal(x, before)


@pytest.mark.parametrize("dtype", SINGLE_IN)
@pytest.mark.parametrize("function", [mr.fft, mr.ifft, mr.rfft, mr.irfft, mr.hfft, mr.ihfft, mr.fft2, mr.fftn,
                                      mr.rfftn, mr.irfftn, mr.hfft2, mr.ihfftn, mr.dct, mr.idstn])
def test_faithful_single_precision_is_refused(function, dtype):
    if np.dtype(dtype).kind == "c" and function in (mr.rfft, mr.ihfft, mr.rfftn, mr.ihfftn):
        dtype = np.float32
    x = random_array((4, 8), dtype)
    with pytest.raises(ValueError, match='mode="faithful" is the double-precision engine.s arithmetic'):
        function(x, mode="faithful")
    wide = x.astype(np.complex128 if x.dtype.kind == "c" else np.float64)
    assert function(wide, mode="faithful").dtype.itemsize == 2 * function(x).dtype.itemsize


# Sizes the float plans share among their threads (from 32768 elements per thread).
THREADED = [((64, 4096), mr.fft, np.complex64), ((1 << 20,), mr.ifft, np.complex64),
            ((512, 512), mr.fft2, np.complex64), ((8, 720, 48), mr.fftn, np.complex64),
            ((300, 4096), mr.rfft, np.float32), ((1 << 20,), mr.rfft, np.float32),
            ((300, 2050), mr.irfft, np.complex64), ((256, 1009), mr.fft, np.complex64)]


@pytest.mark.parametrize("shape,function,dtype", THREADED)
def test_workers_run_on_the_plans_threads_with_the_bits_of_one(shape, function, dtype):
    x = random_array(shape, dtype)
    one = function(x, workers=1)
    assert one.dtype == kept_dtype(function.__name__, dtype)
    assert_close(one, reference(function.__name__, x).astype(one.dtype))
    _core.clear_cache()
    for workers in (2, 4, -1):
        np.testing.assert_array_equal(function(x, workers=workers), one)
    assert _core._cached_workers() > 0  # the plans of those calls hold worker threads


def test_plan_cache_keeps_the_precisions_apart():
    x = random_array(720)
    mr.clear_plan_cache()
    double = mr.fft(x)
    assert mr.plan_cache_info().plans == 1
    single = mr.fft(x.astype(np.complex64))
    assert mr.plan_cache_info().plans == 2  # the same length, a plan of each precision
    for _ in range(2):  # each call finds its own precision's plan
        assert_close(mr.fft(x), np.fft.fft(x))
        np.testing.assert_array_equal(mr.fft(x), double)
        np.testing.assert_array_equal(mr.fft(x.astype(np.complex64)), single)
    assert mr.plan_cache_info().plans == 2
    assert single.dtype == np.complex64 and double.dtype == np.complex128
    assert relative_error(single, np.fft.fft(x.astype(np.complex64).astype(np.complex128))) < 1e-6


@pytest.mark.parametrize("function", [mr.fft, mr.ifft, mr.fft2, mr.ifftn])
def test_overwrite_x_transforms_complex64_in_place(function):
    x = random_array((12, 30), np.complex64)
    expected = function(x)
    y = x.copy()
    result = function(y, overwrite_x=True)
    assert result is y
    np.testing.assert_array_equal(result, expected)
    for other in (x.T.copy().T, x[:, ::2]):  # not C-contiguous: a new array, the input kept
        before = other.copy()
        assert function(other, overwrite_x=True) is not other
        np.testing.assert_array_equal(other, before)


def test_engine_layer_refuses_other_dtypes():
    with pytest.raises(TypeError, match="complex64 arrays only"):
        _core.transform_single(np.zeros(4), np.zeros(4, np.complex64), [0], -1, 1)
    with pytest.raises(ValueError, match="an axis named twice"):
        _core.transform_single(np.zeros((4, 4), np.complex64), np.zeros((4, 4), np.complex64), [1, 1], -1, 1)
    with pytest.raises(ValueError, match="shapes differ"):
        _core.transform_single(np.zeros(4, np.complex64), np.zeros(5, np.complex64), [0], -1, 1)
    with pytest.raises(ValueError, match="n // 2 \\+ 1 values"):
        _core.real_forward_single(np.zeros(8, np.float32), np.zeros(4, np.complex64), 1)
    with pytest.raises(ValueError, match="C-contiguous"):
        _core.real_inverse_single(np.zeros((5, 4), np.complex64)[:, :3].T, np.zeros((3, 4), np.float32).T, 1)


@pytest.mark.parametrize("norm", [None, "ortho"])
@pytest.mark.parametrize("n", [8, 9, 64, 243, 1009])
@pytest.mark.parametrize("type", [1, 2, 3, 4])
@pytest.mark.parametrize("name", ["dct", "idct", "dst", "idst"])
def test_trigonometric_types_within_twice_scipys_single_precision_error(name, type, n, norm):
    # The reference is the package's double-precision transform (held to
    # scipy's elsewhere): scipy 1.10 orthogonalizes the DST-II and -III otherwise.
    x = random_array((4, n), np.float32, seed=7)
    expected = getattr(mr, name)(x.astype(np.float64), type, norm=norm)
    ours = getattr(mr, name)(x, type, norm=norm)
    assert ours.dtype == np.float32
    scipys_error = relative_error(getattr(sfft, name)(x, type, norm=norm),
                                  getattr(sfft, name)(x.astype(np.float64), type, norm=norm))
    assert relative_error(ours, expected) <= 2 * scipys_error


# Each scaled call beside the same transform unscaled: (call, its norm, the
# unscaled call's norm, the factor's lengths, ortho). 625 computes in float,
# 1000 and 17 through the double plans.
SCALED_CALLS = [
    ("fft", "ortho", "backward", True), ("fft", "forward", "backward", False),
    ("ifft", "backward", "forward", False), ("ifft", "ortho", "forward", True),
    ("fft2", "ortho", "backward", True), ("ifftn", "backward", "forward", False),
    ("irfft", "ortho", "forward", True), ("irfft", "backward", "forward", False),
]


@pytest.fixture(params=["legacy", "weak"])
def promotion(request):
    """numpy 1's value-based casting, and numpy 2's (NEP 50: a float64 scalar
    makes a float32 product double), which numpy 1.24 has as an option."""
    if not hasattr(np, "_set_promotion_state"):
        if request.param != "weak":
            pytest.skip("this numpy has one promotion")
        yield request.param
        return
    kept = np._get_promotion_state()
    np._set_promotion_state(request.param)
    yield request.param
    np._set_promotion_state(kept)


@pytest.mark.parametrize("n", [17, 625, 1000])
@pytest.mark.parametrize("name,norm,unscaled_norm,ortho", SCALED_CALLS)
def test_scaled_single_results_are_the_float_results_times_the_float_factor(name, norm, unscaled_norm, ortho, n,
                                                                            promotion):
    # One float rounding of each float result times the factor rounded to
    # float: the same bits whatever numpy's casting of a float64 scalar.
    shape = (6, n) if name in ("fft2", "ifftn") else (3, n)
    x = random_array(shape, np.complex64, seed=11)
    call = getattr(mr, name)
    factor = 1.0  # each axis's factor in turn, in double, as the call makes it
    for length in shape if name in ("fft2", "ifftn") else (n,):
        factor *= 1 / np.sqrt(length) if ortho else 1 / length
    scaled = call(x, norm=norm) if name != "irfft" else call(x, n, norm=norm)
    expected = call(x, norm=unscaled_norm) if name != "irfft" else call(x, n, norm=unscaled_norm)
    parts = expected.view(np.float32)
    parts *= np.float32(factor)
    assert scaled.dtype == expected.dtype
    assert scaled.tobytes() == expected.tobytes()
