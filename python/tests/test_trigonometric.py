"""DCT and DST of types 1 to 4, 1-D and n-D, against scipy.fft's own: lengths
(odd, even, prime, those the engine serves through a convolution), axes,
norms, the orthogonalized variants, complex input, dtypes and refusals."""
import numpy as np
import pytest
from conftest import assert_close, random_array

import mixedradix as mr

sfft = pytest.importorskip("scipy.fft")

NORMS = [None, "backward", "ortho", "forward"]
KINDS = ["dct", "idct", "dst", "idst"]
TYPES = [1, 2, 3, 4]
# Odd, even, primes, powers of two, and lengths whose real series the
# engine serves only through a convolution (2 * 29, 2 * 31 - 2, 97).
LENGTHS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 17, 29, 30, 31, 32, 58, 60, 97, 100, 210, 256, 1000]


def _orthogonalized_like_scipy(kind, type, norm, orthogonalize):
    """Whether scipy 1.10's result holds here: it scales y[0] (x[0]) for
    the orthogonalized DST-II (DST-III), which makes neither orthonormal;
    the package scales y[n - 1] (x[n - 1]) as later scipy versions do."""
    ortho = norm == "ortho" if orthogonalize is None else orthogonalize
    return not (kind in ("dst", "idst") and type in (2, 3) and ortho)


def _expected(kind, x, type, norm, orthogonalize, axis=-1):
    """scipy's result; for the orthogonalized DST-II and DST-III the
    orthonormal variant, built from scipy's plain one."""
    if _orthogonalized_like_scipy(kind, type, norm, orthogonalize):
        return getattr(sfft, kind)(x, type, axis=axis, norm=norm, orthogonalize=orthogonalize)
    plain = getattr(sfft, kind)
    forward_type = type if kind == "dst" else {2: 3, 3: 2}[type]
    moved = np.moveaxis(x, axis, -1)
    if forward_type == 2:  # y[n - 1] / sqrt 2
        y = plain(moved, type, norm=norm, orthogonalize=False)
        y[..., -1] /= np.sqrt(2)
    else:  # x[n - 1] * sqrt 2
        scaled = moved.copy()
        scaled[..., -1] *= np.sqrt(2)
        y = plain(scaled, type, norm=norm, orthogonalize=False)
    return np.moveaxis(y, -1, axis)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("type", TYPES)
@pytest.mark.parametrize("norm", NORMS)
def test_one_dimensional_against_scipy(kind, type, norm):
    for n in LENGTHS:
        if type == 1 and kind in ("dct", "idct") and n < 2:
            continue
        x = random_array((3, n), np.float64, seed=n)
        for orthogonalize in (None, False, True):
            actual = getattr(mr, kind)(x, type, norm=norm, orthogonalize=orthogonalize)
            assert_close(actual, _expected(kind, x, type, norm, orthogonalize))


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("type", TYPES)
def test_lengths_axes_and_n(kind, type):
    x = random_array((6, 7, 10), np.float64)
    for axis in (0, 1, -1):
        for n in (None, 4, 9, 13):  # cropped and padded, odd and even
            expected = getattr(sfft, kind)(x, type, n, axis)
            assert_close(getattr(mr, kind)(x, type, n, axis), expected)
            assert_close(getattr(mr, kind)(x, type, n=n, axis=axis, mode="faithful"), expected)


@pytest.mark.parametrize("kind", ["dct", "dst"])
@pytest.mark.parametrize("type", TYPES)
def test_long_lines_and_round_trips(kind, type):
    for n in (65536, 4099, 3 * 29 * 31):  # a power of two, a prime, factors served by convolution
        x = random_array(n, np.float64, seed=n)
        forward = getattr(mr, kind)(x, type)
        assert_close(forward, getattr(sfft, kind)(x, type))
        assert_close(getattr(mr, "i" + kind)(forward, type), x)


def _scipys_dst_ii_is_orthonormal():
    matrix = sfft.dst(np.eye(4), 2, axis=0, norm="ortho")
    return np.allclose(matrix @ matrix.T, np.eye(4), atol=1e-14)


@pytest.mark.parametrize("n", [1, 2, 5, 8, 17])
def test_orthogonalized_dst_ii_and_iii_against_scipys_ortho(n):
    # What scipy's norm="ortho" differs in, exactly: scipy 1.10 divides y[0]
    # of the DST-II by sqrt 2 and multiplies x[0] of the DST-III by sqrt 2;
    # the package (the orthonormal matrices its docstring promises, as later
    # scipy) y[n - 1] and x[n - 1]. A scipy whose DST-II is orthonormal
    # agrees with the package as it is.
    moved = 1.0 if _scipys_dst_ii_is_orthonormal() else np.sqrt(2)
    x = random_array((3, n), np.float64, seed=n)
    for kind, type in (("dst", 2), ("idst", 3)):  # the DST-II: scaled output
        y = getattr(sfft, kind)(x, type, norm="ortho")
        y[..., 0] *= moved
        y[..., -1] /= moved
        assert_close(getattr(mr, kind)(x, type, norm="ortho"), y)
    for kind, type in (("dst", 3), ("idst", 2)):  # the DST-III: scaled input
        scaled = x.copy()
        scaled[..., 0] /= moved
        scaled[..., -1] *= moved
        assert_close(getattr(mr, kind)(x, type, norm="ortho"), getattr(sfft, kind)(scaled, type, norm="ortho"))


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("type", TYPES)
def test_orthonormal_matrices(kind, type):
    for n in (2, 5, 8):
        matrix = getattr(mr, kind)(np.eye(n), type, axis=0, norm="ortho")
        np.testing.assert_allclose(matrix @ matrix.T, np.eye(n), atol=1e-14)


SHAPES_AND_AXES = [
    ((6, 10), None, None),
    ((6, 10), (12, 7), None),
    ((4, 6, 10), None, (0, 2)),
    ((4, 6, 10), (8, 5), (2, 0)),
    ((4, 6, 10), -1, 1),  # scipy's single integers, -1 keeps the length
    ((4, 6, 10), (-1, 9), (0, -1)),
    ((3, 4, 5, 6), None, None),
    ((12,), None, None),
]


@pytest.mark.parametrize("kind", ["dctn", "idctn", "dstn", "idstn"])
@pytest.mark.parametrize("type", TYPES)
@pytest.mark.parametrize("shape,s,axes", SHAPES_AND_AXES)
def test_multi_dimensional_against_scipy(kind, type, shape, s, axes):
    x = random_array(shape, np.float64)
    for norm in (None, "forward"):
        expected = getattr(sfft, kind)(x, type, s, axes, norm)
        assert_close(getattr(mr, kind)(x, type, s, axes, norm), expected)


def test_multi_dimensional_orthonormal_and_no_axes():
    x = random_array((5, 8), np.float64)
    for kind in ("dctn", "dstn"):
        inverse = getattr(mr, "i" + kind)
        for type in TYPES:
            assert_close(inverse(getattr(mr, kind)(x, type, norm="ortho"), type, norm="ortho"), x)
    assert_close(mr.dctn(x, 2, norm="ortho"), sfft.dctn(x, 2, norm="ortho"))
    assert mr.dctn(x, axes=()) is x


@pytest.mark.parametrize("name", ["dct", "idst", "dctn", "idstn"])
def test_complex_input_transforms_its_parts_apart(name):
    x = random_array((4, 9))
    assert_close(getattr(mr, name)(x, 3), getattr(sfft, name)(x, 3))


DTYPES = [np.bool_, np.int16, np.float16, np.float32, np.float64, np.longdouble, np.complex64, np.complex128, object]


@pytest.mark.parametrize("dtype", DTYPES)
def test_top_level_precisions(dtype):
    # float16, float32 and complex64 give float32 (complex64), the rest double precision.
    x = random_array((3, 8), np.float64 if dtype is object else dtype)
    if dtype is object:
        x = x.astype(object)
    complex_input = np.dtype(dtype).kind == "c"
    single = np.dtype(dtype).char in "efF"
    y = mr.dct(x)
    reference = sfft.dct(x.astype(np.complex128 if complex_input else np.float64))
    if single:
        reference = reference.astype(np.complex64 if complex_input else np.float32)
    assert_close(y, reference)


X = random_array((4, 6), np.float64)
REFUSALS = [
    (mr.dct, (X, 0), {}, ValueError, "invalid DCT/DST type 0"),
    (mr.dst, (X, 5), {}, ValueError, "invalid DCT/DST type 5"),
    (mr.idctn, (X, 2.0), {}, TypeError, "type must be an integer"),
    (mr.dct, (X[:, :1], 1), {}, ValueError, "type 1 needs at least 2 points"),
    (mr.dst, (X,), {"n": 0}, ValueError, r"invalid number of data points \(0\)"),
    (mr.dct, (X,), {"norm": "sideways"}, ValueError, "Invalid norm value 'sideways'"),
    (mr.dct, (X,), {"axis": 2}, ValueError, "axis 2 is out of bounds"),
    (mr.dct, (X,), {"mode": "fast"}, ValueError, "Invalid mode 'fast'"),
    (mr.dct, (X,), {"workers": 0}, ValueError, "workers must not be zero"),
    (mr.dctn, (X,), {"axes": (0, 0)}, ValueError, "all axes must be unique"),
    (mr.dstn, (X,), {"axes": (0, 2)}, ValueError, "axes exceeds dimensionality of input"),
    (mr.dctn, (X,), {"s": (3,), "axes": (0, 1)}, ValueError, "have to be of the same length"),
    (mr.dstn, (X,), {"s": (4, 0)}, ValueError, r"invalid number of data points \(\[4, 0\]\)"),
    (mr.dct, (X,), {"n": 2**31}, ValueError, "exceeds the longest the engine serves"),
    (mr.dct, (np.array(["a"]),), {}, TypeError, "not numeric"),
]


@pytest.mark.parametrize("function,args,kwargs,error,message", REFUSALS)
def test_refusal(function, args, kwargs, error, message):
    with pytest.raises(error, match=message):
        function(*args, **kwargs)


def test_empty_batches_and_lists():
    for kind in KINDS:
        for type in TYPES:
            x = np.zeros((0, 6))
            assert getattr(mr, kind)(x, type).shape == (0, 6)
    assert_close(mr.dct([1.0, 2.0, 4.0]), sfft.dct([1.0, 2.0, 4.0]))
