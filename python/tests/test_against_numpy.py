"""Every transform against numpy.fft: lengths, shapes, axes, norms, dtypes, strides."""
import warnings

import numpy as np
import pytest
from conftest import ANY_LENGTH, SUPPORTED, UNSUPPORTED, assert_close, random_array, served, served_real

import mixedradix as mr

NORMS = [None, "backward", "ortho", "forward"]
ONE_DIMENSIONAL = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft"]
MULTI_DIMENSIONAL = ["fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2", "rfftn", "irfftn"]
REAL_INPUT = {"rfft", "ihfft", "rfft2", "rfftn"}
REAL_FUNCTIONS = {"rfft", "irfft", "hfft", "ihfft"}
# Output lengths of the 1-D functions for an input of m points and no n.
DEFAULT_N = {"irfft": lambda m: 2 * (m - 1), "hfft": lambda m: 2 * (m - 1)}


def expect_same(name, args, kwargs, lengths):
    """mixedradix's function against numpy's: equal within tolerance when the
    engine serves every length, a ValueError naming the length otherwise; the
    same exception type where numpy refuses."""
    try:
        expected = getattr(np.fft, name)(*args, **kwargs)
    except Exception as refusal:  # noqa: BLE001 - the type is what is compared
        with pytest.raises(type(refusal)):
            getattr(mr, name)(*args, **kwargs)
        return
    if all((served_real if name in REAL_FUNCTIONS else served)(n) for n in lengths):
        assert_close(getattr(mr, name)(*args, **kwargs), expected)
    else:
        with pytest.raises(ValueError, match="cannot transform length"):
            getattr(mr, name)(*args, **kwargs)


def data_for(name, shape, seed=0):
    return random_array(shape, np.float64 if name in REAL_INPUT else np.complex128, seed)


@pytest.mark.parametrize("name", ONE_DIMENSIONAL)
@pytest.mark.parametrize("length", [1] + SUPPORTED + UNSUPPORTED)
def test_one_dimensional_lengths(name, length):
    x = data_for(name, length)
    expect_same(name, (x,), {}, [DEFAULT_N.get(name, lambda m: m)(length)])


@pytest.mark.skipif(not ANY_LENGTH, reason="the engine serves only its supported lengths")
@pytest.mark.parametrize("name", ["fft", "ifft", "rfft", "irfft"])
def test_every_length_up_to_511(name):
    for n in range(1, 512):
        x = data_for(name, n, seed=n)
        assert_close(getattr(mr, name)(x, n), getattr(np.fft, name)(x, n))


@pytest.mark.parametrize("name", ONE_DIMENSIONAL)
@pytest.mark.parametrize("norm", NORMS)
@pytest.mark.parametrize("n", [None, 5, 8, 12, 30])  # cropped, padded, odd and even
def test_one_dimensional_norms_and_n(name, norm, n):
    x = data_for(name, (3, 10))
    for axis in (0, 1, -1):
        expect_same(name, (x, n, axis, norm), {}, [n or DEFAULT_N.get(name, lambda m: m)(x.shape[axis])])


SHAPES_AND_AXES = [
    ((6, 10), None, None),
    ((6, 10), (12, 8), None),
    ((4, 6, 10), None, (0, 2)),
    ((4, 6, 10), (8, 5), (2, 0)),
    ((4, 6, 10), None, (1,)),
    ((3, 4, 5, 6), None, None),
    ((3, 4, 5, 6), (3, 7), (-1, 1)),
    ((2, 30, 16), (30, 16), None),
    ((12,), None, None),
    ((4, 6, 10), None, (1, -2)),  # an axis named twice is transformed twice, as numpy does
    ((4, 6, 10), (8, 5, 6), (2, 0, 2)),
]


@pytest.mark.parametrize("name", MULTI_DIMENSIONAL)
@pytest.mark.parametrize("shape,s,axes", SHAPES_AND_AXES)
@pytest.mark.parametrize("norm", NORMS)
def test_multi_dimensional(name, shape, s, axes, norm):
    if name.endswith("2") and axes is None and len(shape) < 2:
        pytest.skip("two-dimensional functions need two axes")
    x = data_for(name, shape)
    kwargs = {"norm": norm}
    if s is not None:
        kwargs["s"] = s
    if axes is not None:
        kwargs["axes"] = axes
    elif name.endswith("2") and s is not None and len(s) != 2:
        return
    expected = getattr(np.fft, name)(x, **kwargs)
    assert_close(getattr(mr, name)(x, **kwargs), expected)


# numpy 1 promotes every numeric dtype to complex128 (float64 for the real
# outputs); the package keeps float16, float32 and complex64 in single
# precision (complex64, float32), as numpy 2 does.
DTYPES = [np.bool_, np.int8, np.uint16, np.int64, np.float16, np.float32, np.float64, np.longdouble,
          np.complex64, np.complex128, np.clongdouble, object]


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("name", ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "rfftn", "irfftn"])
def test_dtypes_promoted_as_numpy_2_does(dtype, name):
    x = random_array((4, 6), np.complex128 if dtype is object else dtype)
    if dtype is object:
        x = x.astype(object)
    with warnings.catch_warnings(record=True) as numpys:
        warnings.simplefilter("always")
        try:
            expected = getattr(np.fft, name)(x)
        except TypeError:  # complex objects into a real transform
            with pytest.raises(TypeError):
                getattr(mr, name)(x)
            return
    with warnings.catch_warnings(record=True) as ours:
        warnings.simplefilter("always")
        actual = getattr(mr, name)(x)
    if x.dtype.char in "efF":
        expected = expected.astype(np.complex64 if expected.dtype.kind == "c" else np.float32)
    assert_close(actual, expected)
    assert [w.category for w in ours] == [w.category for w in numpys]


STRIDED_VIEWS = [
    lambda a: a[::2, ::3],
    lambda a: a[::-1, 1:],
    lambda a: a.T,
    lambda a: np.asfortranarray(a),
    lambda a: a.astype(a.dtype.newbyteorder()),
    lambda a: a[:, :, None][:, :, 0],
]


@pytest.mark.parametrize("view", STRIDED_VIEWS)
@pytest.mark.parametrize("name", ["fft", "ifft", "rfft", "irfft", "fft2", "ifftn", "rfftn", "irfftn"])
def test_any_strides(view, name):
    base = data_for(name, (26, 34))  # every view and irfft length served
    x = view(base)
    before = x.copy()
    for axis in (0, 1):
        if name in ONE_DIMENSIONAL:
            assert_close(getattr(mr, name)(x, axis=axis), getattr(np.fft, name)(x, axis=axis))
    if name not in ONE_DIMENSIONAL:
        assert_close(getattr(mr, name)(x), getattr(np.fft, name)(x))
    np.testing.assert_array_equal(x, before)  # the input is never changed


def test_empty_batches_and_list_input():
    for shape in [(0, 6), (3, 0, 4)]:
        x = np.zeros(shape, np.complex128)
        assert_close(mr.fft(x, axis=-1 if shape[-1] else 0), np.fft.fft(x, axis=-1 if shape[-1] else 0))
    assert_close(mr.fft([1, 2, 3, 4]), np.fft.fft([1, 2, 3, 4]))
    assert_close(mr.rfft([[1.0, 2.0], [3.0, 5.0]]), np.fft.rfft([[1.0, 2.0], [3.0, 5.0]]))
    assert_close(mr.fft(np.ones((3, 0)), n=4, axis=1), np.fft.fft(np.ones((3, 0)), n=4, axis=1))


def test_round_trips_return_the_data():
    x = random_array((6, 10, 12))
    assert_close(mr.ifftn(mr.fftn(x)), x)
    r = random_array((6, 10, 12), np.float64)
    assert_close(mr.irfftn(mr.rfftn(r), r.shape), r)
    assert_close(mr.hfft(mr.ihfft(r[0, 0]), 12), r[0, 0])


def test_frequency_helpers_are_numpys():
    for name in ["fftfreq", "rfftfreq", "fftshift", "ifftshift"]:
        assert getattr(mr, name) is getattr(np.fft, name)


def supported_by_definition(n):
    """Prime factors at most 23 and square-free part (n over its largest square divisor) at most 210."""
    square_free = 1
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23):
        power = 0
        while n % p == 0:
            n //= p
            power += 1
        if power % 2:
            square_free *= p
    return n == 1 and square_free <= 210


def test_next_fast_len_is_the_next_supported_length():
    candidates = [m for m in range(2, 3000) if supported_by_definition(m)]
    for target in range(1, 2900):
        expected = 1 if target == 1 else next(m for m in candidates if m >= target)
        assert mr.next_fast_len(target) == expected
    assert mr.next_fast_len(221, real=True) == 224
    x = random_array(mr.next_fast_len(1025))
    assert_close(mr.fft(x), np.fft.fft(x))


@pytest.mark.parametrize("n", [286, 418, 4, 6])  # 2 * 143 and 2 * 209: only the half is a supported length
def test_real_transforms_through_the_half_length(n):
    x = random_array((3, n), np.float64)
    for norm in NORMS:
        assert_close(mr.rfft(x, norm=norm), np.fft.rfft(x, norm=norm))
        spectrum = np.fft.rfft(x)
        assert_close(mr.irfft(spectrum, n, norm=norm), np.fft.irfft(spectrum, n, norm=norm))
        assert_close(mr.rfftn(x, axes=(0, 1), norm=norm), np.fft.rfftn(x, axes=(0, 1), norm=norm))
        assert_close(mr.irfftn(spectrum, (3, n), norm=norm), np.fft.irfftn(spectrum, (3, n), norm=norm))


def test_version_is_the_projects():
    import pathlib
    import re
    cmake = (pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
    assert mr.__version__ == re.search(r"project\(mixedradix VERSION ([0-9.]+)", cmake).group(1)
