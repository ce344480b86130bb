"""mixedradix.interfaces.scipy_fft as scipy.fft's backend and as a namespace:
every function scipy.fft dispatches, served by the engine, against scipy's
own results; scipy's argument rules and dtypes; set_backend,
set_global_backend, NotImplemented for long double; workers and plan."""
import threading

import numpy as np
import pytest
from conftest import assert_close, random_array

import mixedradix as mr
from mixedradix.interfaces import scipy_fft

sfft = pytest.importorskip("scipy.fft")
uarray = pytest.importorskip("scipy._lib.uarray")

NORMS = [None, "backward", "ortho", "forward"]
REAL_INPUT = {"rfft", "ihfft", "rfft2", "ihfft2", "rfftn", "ihfftn", "dct", "idct", "dst", "idst", "dctn", "idctn",
              "dstn", "idstn", "fht", "ifht"}


def dispatched():
    """The names of scipy.fft's multimethods (the functions a backend serves)."""
    return sorted(name for name in sfft.__all__ if isinstance(getattr(sfft, name), uarray._Function))


def arguments(name, shape=(6, 10)):
    """Data for the function (the Hankel transforms' spacing and order too)."""
    x = random_array(shape, np.float64 if name in REAL_INPUT else np.complex128)
    return (x, 0.05, 0.5) if name in ("fht", "ifht") else (x,)


def bits(a):
    return np.ascontiguousarray(a).view(np.uint8)


def test_every_dispatched_function_is_served():
    names = dispatched()
    assert len(names) >= 28 and {"dctn", "hfftn", "fht"} <= set(names)
    for name in names:
        args = arguments(name)
        with sfft.set_backend(scipy_fft, only=True):  # only: a refusal would raise
            served = getattr(sfft, name)(*args)
        np.testing.assert_array_equal(bits(served), bits(getattr(scipy_fft, name)(*args)))
        assert_close(served, getattr(sfft, name)(*args))  # scipy's own result


@pytest.mark.parametrize("name", ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft"])
@pytest.mark.parametrize("norm", NORMS)
def test_one_dimensional_functions_through_the_backend(name, norm):
    for length in (1, 2, 5, 8, 12, 17, 29, 30, 97, 210, 1000, 1024):
        x = arguments(name, (3, length))[0]
        if name in ("irfft", "hfft") and length == 1:
            continue
        for n, axis in ((None, -1), (None, 0), (7, 1), (16, -1)):
            expected = getattr(sfft, name)(x, n, axis, norm)
            with sfft.set_backend(scipy_fft, only=True):
                assert_close(getattr(sfft, name)(x, n, axis, norm), expected)


SHAPES_AND_AXES = [
    ((6, 10), None, None),
    ((6, 10), (12, 7), None),
    ((4, 6, 10), None, (0, 2)),
    ((4, 6, 10), (8, 5), (2, 0)),
    ((4, 6, 10), -1, 1),
    ((4, 6, 10), (-1, 9), (0, -1)),
    ((3, 4, 5, 6), None, None),
    ((2, 30, 16), (30, 16), None),
]
MULTI = ["fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2", "rfftn", "irfftn", "hfft2", "ihfft2", "hfftn",
         "ihfftn"]


@pytest.mark.parametrize("name", MULTI)
@pytest.mark.parametrize("shape,s,axes", SHAPES_AND_AXES)
def test_multi_dimensional_functions_through_the_backend(name, shape, s, axes):
    x = arguments(name, shape)[0]
    kwargs = {} if axes is None else {"axes": axes}
    for norm in NORMS:
        expected = getattr(sfft, name)(x, s, norm=norm, **kwargs)
        with sfft.set_backend(scipy_fft, only=True):
            assert_close(getattr(sfft, name)(x, s, norm=norm, **kwargs), expected)


@pytest.mark.parametrize("kind", ["dct", "idct", "dst", "idst", "dctn", "idctn", "dstn", "idstn"])
def test_trigonometric_functions_through_the_backend(kind):
    x = random_array((5, 12), np.float64)
    for type in (1, 2, 3, 4):
        for norm in NORMS:
            if kind.startswith(("dst", "idst")) and type in (2, 3) and norm == "ortho":
                continue  # scipy 1.10's orthogonalized variant; see test_trigonometric
            expected = getattr(sfft, kind)(x, type, norm=norm)
            with sfft.set_backend(scipy_fft, only=True):
                assert_close(getattr(sfft, kind)(x, type, norm=norm), expected)


# scipy keeps single precision (float16 becomes float32); every other
# numeric dtype gives double precision.
DTYPES = [np.bool_, np.int8, np.uint32, np.float16, np.float32, np.float64, np.complex64, np.complex128]


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("name", ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fftn", "rfft2", "irfftn",
                                  "hfftn", "ihfft2", "dct", "idst", "dctn", "idstn"])
def test_dtypes_as_scipy_keeps_them(dtype, name):
    if np.dtype(dtype).kind == "c" and name in REAL_INPUT - {"dct", "idst", "dctn", "idstn"}:
        pytest.skip("scipy's real transforms refuse complex input")
    x = random_array((4, 6), dtype)
    expected = getattr(sfft, name)(x)
    with sfft.set_backend(scipy_fft, only=True):
        actual = getattr(sfft, name)(x)
    assert actual.dtype == expected.dtype
    single = expected.dtype in (np.complex64, np.float32)
    scale = np.max(np.abs(expected))
    assert np.max(np.abs(actual - expected)) <= (1e-6 if single else 1e-12) * scale


def test_long_double_is_left_to_scipy():
    x = random_array(16, np.longdouble)
    with sfft.set_backend(scipy_fft):  # not only: scipy's own backend serves what this one leaves
        y = sfft.fft(x)
    assert y.dtype == np.clongdouble
    np.testing.assert_array_equal(y, sfft.fft(x))
    assert scipy_fft.__ua_function__(sfft.dct, (x,), {}) is NotImplemented
    assert scipy_fft.__ua_function__(sfft.fft, (), {"x": x}) is NotImplemented
    with pytest.raises(uarray.BackendNotImplementedError):
        with sfft.set_backend(scipy_fft, only=True):
            sfft.fft(x)
    with sfft.set_backend(scipy_fft, only=True):  # a double long double result of its own, called directly
        assert scipy_fft.fft(x).dtype == np.complex128


def test_unknown_functions_are_not_implemented():
    def fhtoffset():
        pass
    assert scipy_fft.__ua_function__(fhtoffset, (), {}) is NotImplemented


def test_global_backend_and_the_package_as_a_backend():
    x = random_array(64)
    try:
        sfft.set_global_backend(scipy_fft, only=True)
        np.testing.assert_array_equal(bits(sfft.fft(x)), bits(mr.fft(x)))
    finally:
        sfft.set_global_backend("scipy")
    with sfft.set_backend(mr, only=True):  # the package itself is the same backend
        np.testing.assert_array_equal(bits(sfft.dct(x.real)), bits(mr.dct(x.real)))


ARGUMENT_RULES = [  # scipy's own refusals and results, through the backend
    (lambda: sfft.rfft(random_array(8)), TypeError, "x must be a real sequence"),
    (lambda: sfft.rfftn(random_array((2, 4))), TypeError, "x must be a real sequence"),
    (lambda: sfft.ihfft2(random_array((2, 4))), TypeError, "x must be a real sequence"),
    (lambda: sfft.fftn(random_array((2, 4)), axes=(1, 1)), ValueError, "all axes must be unique"),
    (lambda: sfft.fftn(random_array((2, 4)), axes=2), ValueError, "axes exceeds dimensionality"),
    (lambda: sfft.fftn(random_array((2, 4)), s=(2, 3, 4)), ValueError, "shape requires more axes"),
    (lambda: sfft.irfftn(random_array((2, 4)), axes=()), ValueError, "at least 1 axis must be transformed"),
    (lambda: sfft.fft(random_array(8), plan="p"), NotImplementedError, "plan must be None"),
    (lambda: sfft.fft2(random_array((2, 4)), plan=object()), NotImplementedError, "plan must be None"),
    (lambda: sfft.fft(random_array(8), workers=0), ValueError, "workers must not be zero"),
    (lambda: sfft.fft(random_array(8), norm="o"), ValueError, "Invalid norm value 'o'"),
]


@pytest.mark.parametrize("call,error,message", ARGUMENT_RULES)
def test_scipy_argument_rules(call, error, message):
    with sfft.set_backend(scipy_fft, only=True):
        with pytest.raises(error, match=message):
            call()


def test_empty_axes_give_the_input_itself():
    x = random_array((2, 4))
    with sfft.set_backend(scipy_fft, only=True):
        assert sfft.fftn(x, axes=()) is x
        assert sfft.dctn(x.real, axes=[]) is not None


def test_positional_order_plan_none_and_overwrite():
    x = random_array((3, 16))
    # scipy's order: x, n, axis, norm, overwrite_x, workers; plan=None accepted.
    assert_close(mr.fft(x, 16, 1, "ortho", False, 2, plan=None), sfft.fft(x, 16, 1, "ortho"))
    expected = sfft.dct(x.real, 3, 10, 0, "forward", False, 1, True)
    assert_close(mr.dct(x.real, 3, 10, 0, "forward", False, -1, True), expected)
    assert_close(scipy_fft.irfft2(x, (4, 6), (0, 1), None, True, 1, plan=None), sfft.irfft2(x, (4, 6), (0, 1)))
    y = x.copy()
    assert scipy_fft.fft(y, overwrite_x=True) is y
    with pytest.raises(NotImplementedError, match="plan must be None"):
        mr.rfft(x.real, plan=1)


def test_workers_from_the_contexts():
    assert mr.get_workers() == 1 and scipy_fft._workers(None) == 1
    with sfft.set_workers(3):
        assert scipy_fft._workers(None) == 3  # scipy's context serves scipy's calls
        assert mr.get_workers() == 1
        with mr.set_workers(-1):
            assert scipy_fft._workers(None) == mr.get_workers() > 1  # the package's own context first
            with mr.set_workers(2):
                assert mr.get_workers() == 2
            assert scipy_fft._workers(5) == 5
    assert mr.get_workers() == 1
    seen = []
    with mr.set_workers(4):  # per thread: another thread keeps the default
        worker = threading.Thread(target=lambda: seen.append(mr.get_workers()))
        worker.start()
        worker.join()
    assert seen == [1]
    for bad, error in ((0, ValueError), (-10**6, ValueError), (1.5, TypeError)):
        with pytest.raises(error):
            with mr.set_workers(bad):
                pass
    x = random_array((8, 64))
    with mr.set_workers(4):
        np.testing.assert_array_equal(bits(mr.fft(x)), bits(mr.fft(x, workers=1)))


def test_hankel_transforms_run_on_this_backend(monkeypatch):
    calls = []
    real_rfft = scipy_fft.rfft

    def counted_rfft(*args, **kwargs):
        calls.append(1)
        return real_rfft(*args, **kwargs)

    monkeypatch.setattr(scipy_fft, "_SERVED", {**scipy_fft._SERVED, "rfft": counted_rfft})
    a = np.exp(-np.logspace(-2, 2, 32))
    assert_close(scipy_fft.fht(a, 0.3, 0.5), sfft.fht(a, 0.3, 0.5))
    assert calls  # scipy's FFTLog code called this module's rfft
    assert_close(scipy_fft.ifht(scipy_fft.fht(a, 0.3, 0.5), 0.3, 0.5), a)
