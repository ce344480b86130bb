"""Discrete cosine and sine transforms of types 1 to 4 through the engine's
real-series and complex transforms, in O(n log n) for every length.

Definitions, normalizations and the orthogonalized variants are scipy.fft's.
Each type runs on lines along the last axis of a float64 array:

- DCT-II (and DST-II, the DCT-II of (-1)^j x reversed): the even samples in
  order, then the odd ones reversed, through one real transform of n
  points; y[k] and y[n - k] are the real part and minus the imaginary part
  of X[k] e^(-i pi k / 2n).
- DCT-III (and DST-III, (-1)^k times the DCT-III of x reversed): the
  inverse of that, one inverse real transform of n points.
- DCT-IV (and DST-IV, (-1)^k times the DCT-IV of x reversed): for even n one
  complex transform of n / 2 points between two rotations; for odd n one of
  2n points (x rotated by e^(-i pi j / 2n), zero-padded).
- DCT-I and DST-I: the real transform of the even (odd) extension of
  2(n - 1) (2(n + 1)) samples.

A complex input has its real and imaginary parts transformed apart.
Single-precision input (float16, float32, complex64) runs the same steps
on float32 lines: the engine's float plans (r2c, c2r and complex), the
rotation tables rounded to complex64, accurate mode only.
Rotation factors are computed in long double and rounded once, and kept in
a small cache of their own (cleared with the plan cache).
"""
import functools
import math
import operator

import numpy as np
from ._numpy_compat import normalize_axis_index

from . import _core
from ._dtypes import COMPLEX, COMPLEX_SINGLE, REAL, REAL_SINGLE, is_single, numeric_input
from ._scipy_axes import shape_and_axes
from ._transforms import (_LONGEST, _LONGEST_REAL, FORWARD, INVERSE, _accurate, _check_norm, _check_single_mode,
                          _hermitian_full, _workers)

__all__ = ["dct", "idct", "dst", "idst", "dctn", "idctn", "dstn", "idstn", "clear_tables", "table_count"]

COSINE = "cosine"
SINE = "sine"
_TYPES = (1, 2, 3, 4)
# The inverse of each type is the type with the inverse normalization.
_INVERSE_TYPE = {1: 1, 2: 3, 3: 2, 4: 4}
_SQRT2 = math.sqrt(2.0)
# Rotation tables kept (each up to the transform's length in complex128).
_TABLES_KEPT = 16
# The shortest real series the engine's real-series plans serve (2N samples, N >= 2).
_SHORTEST_REAL_SERIES = 4


def _check_type(type):
    """The transform type as an int 1 .. 4, or ValueError / TypeError."""
    try:
        type = operator.index(type)
    except TypeError:
        raise TypeError(f"type must be an integer 1, 2, 3 or 4, got {type!r}") from None
    if type not in _TYPES:
        raise ValueError(f"invalid DCT/DST type {type}; should be 1, 2, 3 or 4")
    return type


def _logical_length(kind, type, n):
    """The length of the symmetric extension the transform corresponds to."""
    if type == 1:
        return 2 * (n - 1) if kind == COSINE else 2 * (n + 1)
    return 2 * n


def _check_length(kind, type, n):
    """ValueError for lengths the transform has no value for, or whose
    engine transform (a real series, or complex points for type 4) exceeds
    the engine's longest."""
    if n < 1:
        raise ValueError(f"invalid number of data points ({n}) specified")
    if kind == COSINE and type == 1 and n < 2:
        raise ValueError("mixedradix: a DCT of type 1 needs at least 2 points")
    if type == 4:
        exceeds = (2 * n if n % 2 else n // 2) > _LONGEST
    else:
        exceeds = (_logical_length(kind, type, n) if type == 1 else n) > _LONGEST_REAL
    if exceeds:
        raise ValueError(f"mixedradix: a transform of {n} points exceeds the longest the engine serves")


def _scale(norm, inverse, logical):
    """scipy's factor: none, 1 / sqrt(logical) for "ortho", 1 / logical on the
    forward transform for "forward" and on the inverse one by default."""
    _check_norm(norm)
    if norm == "ortho":
        return 1.0 / math.sqrt(logical)
    divided = norm == "forward" if not inverse else norm in (None, "backward")
    return 1.0 / logical if divided else 1.0


@functools.lru_cache(maxsize=_TABLES_KEPT)
def _rotations(count, step, offset, denominator, scale, first_scale):
    """scale * e^(-i pi (step k + offset) / denominator) for k = 0 .. count - 1,
    entry 0 times first_scale as well: computed in long double, rounded once."""
    pi = 4 * np.arctan(np.longdouble(1))
    k = np.arange(count, dtype=np.longdouble)
    angle = pi * (step * k + offset) / denominator
    table = np.empty(count, dtype=COMPLEX)
    table.real = np.cos(angle) * np.longdouble(scale)
    table.imag = -np.sin(angle) * np.longdouble(scale)
    if count:
        table[0] *= first_scale
    table.setflags(write=False)
    return table


@functools.lru_cache(maxsize=_TABLES_KEPT)
def _single_rotations(*arguments):
    """_rotations(*arguments) rounded to complex64."""
    table = _rotations(*arguments).astype(COMPLEX_SINGLE)
    table.setflags(write=False)
    return table


def _table(real, *arguments):
    """The rotation table of `_rotations(*arguments)` for lines of the real dtype `real`."""
    return _single_rotations(*arguments) if real == REAL_SINGLE else _rotations(*arguments)


def _complex_of(real):
    """The complex dtype of the same precision as the real dtype."""
    return COMPLEX_SINGLE if real == REAL_SINGLE else COMPLEX


def _complex_forward(line, axis, accurate, workers):
    """Transforms the complex array in place along axis (unscaled, forward):
    complex64 through the float plans, complex128 through the double ones."""
    if line.dtype == COMPLEX_SINGLE:
        _core.transform_single(line, line, [axis], FORWARD, workers)
    else:
        _core.transform_axis(line, axis, FORWARD, accurate, workers)


def clear_tables():
    """Drops the cached rotation tables."""
    _rotations.cache_clear()
    _single_rotations.cache_clear()


def table_count():
    """Rotation tables held in the cache."""
    return _rotations.cache_info().currsize + _single_rotations.cache_info().currsize


def _forward_real(fill, lead, n, accurate, workers, real=REAL):
    """(X, gain): X[..., 0 .. n // 2] times gain, the transform of the n real
    samples per line that fill(samples) writes into an array of shape
    lead + (n,) and dtype `real` (float32: through the float r2c plan)."""
    half = n // 2
    if real == REAL_SINGLE:
        samples = np.empty(lead + (n,), dtype=REAL_SINGLE)
        fill(samples)
        out = np.empty(lead + (half + 1,), dtype=COMPLEX_SINGLE)
        _core.real_forward_single(samples, out, workers)
        return out, 1.0
    if n % 2 == 0 and n >= _SHORTEST_REAL_SERIES:
        # The engine's real-series plan: the samples packed two to an element
        # where the half + 1 values go; it gives 2 X.
        out = np.empty(lead + (half + 1,), dtype=COMPLEX)
        samples = out.view(REAL)
        fill(samples[..., :n])
        samples[..., n:] = 0
        if _core.real_series_lines(out, half, FORWARD, accurate, workers):
            return out, 2.0
    line = np.zeros(lead + (n,), dtype=COMPLEX)
    fill(line.real)
    _core.transform_axis(line, len(lead), FORWARD, accurate, workers)
    return line[..., :half + 1], 1.0


def _inverse_real(spectrum, n, accurate, workers):
    """The n real samples sum_k A[k] e^(2 pi i jk / n) per line of the
    Hermitian series A whose first n // 2 + 1 values spectrum holds (a
    C-contiguous complex128 array of this call's own, used as work space;
    complex64: through the float c2r plan, float32 samples)."""
    half = n // 2
    if spectrum.dtype == COMPLEX_SINGLE:
        samples = np.empty(spectrum.shape[:-1] + (n,), dtype=REAL_SINGLE)
        _core.real_inverse_single(spectrum, samples, workers)
        return samples
    if n % 2 == 0 and n >= _SHORTEST_REAL_SERIES:
        # A real series' zero and middle frequencies are real.
        spectrum.imag[..., 0] = 0
        spectrum.imag[..., half] = 0
        if _core.real_series_lines(spectrum, half, INVERSE, accurate, workers):
            return spectrum.view(REAL)[..., :n]
    full = _hermitian_full(spectrum, n, -1)
    _core.transform_axis(full, full.ndim - 1, INVERSE, accurate, workers)
    return full.real


def _fitted(x, n):
    """x with its last axis cropped or zero-padded to n."""
    m = x.shape[-1]
    if m >= n:
        return x[..., :n]
    padded = np.zeros(x.shape[:-1] + (n,), dtype=x.dtype)
    padded[..., :m] = x
    return padded


def _type2(x, n, scale, ortho, accurate, workers, sine):
    """DCT-II (DST-II) of each line of x (n points)."""
    lead, half, ceil_half = x.shape[:-1], n // 2, (n + 1) // 2

    def fill(samples):
        samples[..., :ceil_half] = x[..., 0::2]
        if sine:  # the DCT-II of (-1)^j x
            np.negative(x[..., 1::2][..., ::-1], out=samples[..., ceil_half:])
        else:
            samples[..., ceil_half:] = x[..., 1::2][..., ::-1]

    spectrum, gain = _forward_real(fill, lead, n, accurate, workers, x.dtype)
    spectrum *= _table(x.dtype, half + 1, 1, 0, 2 * n, 2 * scale / gain, 1 / _SQRT2 if ortho else 1.0)
    y = np.empty(lead + (n,), dtype=x.dtype)
    out = y[..., ::-1] if sine else y
    out[..., :half + 1] = spectrum.real
    np.negative(spectrum[..., ceil_half - 1:0:-1].imag, out=out[..., half + 1:])
    return y


def _type3(x, n, scale, ortho, accurate, workers, sine):
    """DCT-III (DST-III) of each line of x (n points)."""
    if sine:  # (-1)^k times the DCT-III of x reversed
        x = x[..., ::-1]
    lead, half, ceil_half = x.shape[:-1], n // 2, (n + 1) // 2
    # A[k] = e^(i pi k / 2n) (x[k] - i x[n - k]), with x[n] = 0.
    spectrum = np.empty(lead + (half + 1,), dtype=_complex_of(x.dtype))
    spectrum.real = x[..., :half + 1]
    spectrum.imag[..., 0] = 0
    np.negative(x[..., n - 1:ceil_half - 1:-1], out=spectrum.imag[..., 1:])
    spectrum *= _table(x.dtype, half + 1, -1, 0, 2 * n, scale, _SQRT2 if ortho else 1.0)
    v = _inverse_real(spectrum, n, accurate, workers)
    y = np.empty(lead + (n,), dtype=x.dtype)
    y[..., 0::2] = v[..., :ceil_half]
    if sine:
        np.negative(v[..., ceil_half:][..., ::-1], out=y[..., 1::2])
    else:
        y[..., 1::2] = v[..., ceil_half:][..., ::-1]
    return y


def _type4(x, n, scale, ortho, accurate, workers, sine):
    """DCT-IV (DST-IV) of each line of x (n points); orthogonal already,
    whatever `ortho` says."""
    lead = x.shape[:-1]
    if n % 2:
        source = x[..., ::-1] if sine else x
        line = np.zeros(lead + (2 * n,), dtype=_complex_of(x.dtype))
        np.multiply(source, _table(x.dtype, n, 1, 0, 2 * n, 1.0, 1.0), out=line[..., :n])
        _complex_forward(line, len(lead), accurate, workers)
        u = line[..., :n]
        u *= _table(x.dtype, n, 2, 1, 4 * n, 2 * scale, 1.0)
        y = np.ascontiguousarray(u.real)
        if sine:
            y[..., 1::2] *= -1
        return y
    # z[j] = (x[2j] + i x[n - 1 - 2j]) e^(-i pi (4j + 1) / 4n), transformed
    # over n / 2 points and rotated by 2 e^(-i pi k / n), holds y[2k] and
    # -y[n - 1 - 2k].
    quarter = n // 2
    z = np.empty(lead + (quarter,), dtype=_complex_of(x.dtype))
    reversed_x = x[..., ::-1]
    z.real = (reversed_x if sine else x)[..., 0::2]
    z.imag = (x if sine else reversed_x)[..., 0::2]
    z *= _table(x.dtype, quarter, 4, 1, 4 * n, 1.0, 1.0)
    _complex_forward(z, len(lead), accurate, workers)
    z *= _table(x.dtype, quarter, 1, 0, n, 2 * scale, 1.0)
    y = np.empty(lead + (n,), dtype=x.dtype)
    y[..., 0::2] = z.real
    if sine:
        y[..., ::-1][..., 0::2] = z.imag
    else:
        np.negative(z.imag, out=y[..., ::-1][..., 0::2])
    return y


def _type1(x, n, scale, ortho, accurate, workers, sine):
    """DCT-I (DST-I) of each line of x (n points); the DST-I is orthogonal
    already, whatever `ortho` says."""
    lead = x.shape[:-1]
    if sine:  # the odd extension 0, x, 0, -x reversed
        def fill(samples):
            samples[..., 0] = 0
            samples[..., 1:n + 1] = x
            samples[..., n + 1] = 0
            np.negative(x[..., ::-1], out=samples[..., n + 2:])

        spectrum, gain = _forward_real(fill, lead, 2 * (n + 1), accurate, workers, x.dtype)
        return np.multiply(spectrum[..., 1:n + 1].imag, -scale / gain)

    def fill(samples):  # the even extension x, x[n - 2 .. 1]
        samples[..., :n] = x
        samples[..., n:] = x[..., n - 2:0:-1]
        if ortho:
            samples[..., 0] *= _SQRT2
            samples[..., n - 1] *= _SQRT2

    spectrum, gain = _forward_real(fill, lead, 2 * (n - 1), accurate, workers, x.dtype)
    y = np.multiply(spectrum.real, scale / gain)
    if ortho:
        y[..., 0] /= _SQRT2
        y[..., n - 1] /= _SQRT2
    return y


# Each type's transform of lines: (x, n, scale, ortho, accurate, workers, sine) -> y.
_LINES = {1: _type1, 2: _type2, 3: _type3, 4: _type4}


def _setting(kind, inverse, type, n, norm, orthogonalize):
    """(the lines' transform, its scale, whether orthogonalized) of a forward
    or inverse transform of this type over n points; ValueError for a length
    it has no value for or an unknown norm."""
    if inverse:
        type = _INVERSE_TYPE[type]
    _check_length(kind, type, n)
    scale = _scale(norm, inverse, _logical_length(kind, type, n))
    ortho = (norm == "ortho") if orthogonalize is None else bool(orthogonalize)
    return _LINES[type], scale, ortho


def _along(setting, x, n, axis, accurate, workers, sine):
    """The transform along one axis of the float64 (float32) array x, cropped
    or zero-padded to n points: a new array of its dtype."""
    lines, scale, ortho = setting
    last = axis == x.ndim - 1
    moved = _fitted(x if last else np.swapaxes(x, axis, -1), n)
    y = lines(moved, n, scale, ortho, accurate, workers, sine)
    return y if last else np.swapaxes(y, axis, -1)


def _parts(transform, x, mode):
    """transform(x) on the real and imaginary parts of the array x apart when
    it is complex; on x as float64 otherwise. Single-precision x (mode
    "accurate" only): on float32 parts, a float32 (complex64) result."""
    single = is_single(x.dtype)
    if single:
        _check_single_mode(mode)
    real_dtype, complex_dtype = (REAL_SINGLE, COMPLEX_SINGLE) if single else (REAL, COMPLEX)
    if x.dtype.kind != "c":
        return transform(numeric_input(x, real_dtype))
    x = numeric_input(x, complex_dtype)
    real, imag = transform(x.real), transform(x.imag)
    out = np.empty(real.shape, dtype=complex_dtype)
    out.real, out.imag = real, imag
    return out


def _one_d(kind, inverse, x, type, n, axis, norm, orthogonalize, mode, workers):
    type = _check_type(type)
    accurate = _accurate(mode)
    workers = _workers(workers)
    x = np.asarray(x)
    axis = normalize_axis_index(operator.index(axis), x.ndim)
    n = x.shape[axis] if n is None else operator.index(n)
    setting = _setting(kind, inverse, type, n, norm, orthogonalize)
    sine = kind == SINE
    if x.dtype == REAL:  # the common case, without the parts' dispatch
        return _along(setting, x, n, axis, accurate, workers, sine)
    return _parts(lambda part: _along(setting, part, n, axis, accurate, workers, sine), x, mode)


def _n_d(kind, inverse, x, type, s, axes, norm, orthogonalize, mode, workers):
    type = _check_type(type)
    accurate = _accurate(mode)
    _check_norm(norm)
    workers = _workers(workers)
    x = np.asarray(x)
    lengths, axes = shape_and_axes(x.shape, s, axes)
    if not axes:
        return x
    settings = [_setting(kind, inverse, type, n, norm, orthogonalize) for n in lengths]
    sine = kind == SINE

    def transform(part):
        for axis, n, setting in zip(axes, lengths, settings):
            part = _along(setting, part, n, axis, accurate, workers, sine)
        return part

    return _parts(transform, x, mode)


def dct(x, type, n, axis, norm, orthogonalize, mode, workers):
    return _one_d(COSINE, False, x, type, n, axis, norm, orthogonalize, mode, workers)


def idct(x, type, n, axis, norm, orthogonalize, mode, workers):
    return _one_d(COSINE, True, x, type, n, axis, norm, orthogonalize, mode, workers)


def dst(x, type, n, axis, norm, orthogonalize, mode, workers):
    return _one_d(SINE, False, x, type, n, axis, norm, orthogonalize, mode, workers)


def idst(x, type, n, axis, norm, orthogonalize, mode, workers):
    return _one_d(SINE, True, x, type, n, axis, norm, orthogonalize, mode, workers)


def dctn(x, type, s, axes, norm, orthogonalize, mode, workers):
    return _n_d(COSINE, False, x, type, s, axes, norm, orthogonalize, mode, workers)


def idctn(x, type, s, axes, norm, orthogonalize, mode, workers):
    return _n_d(COSINE, True, x, type, s, axes, norm, orthogonalize, mode, workers)


def dstn(x, type, s, axes, norm, orthogonalize, mode, workers):
    return _n_d(SINE, False, x, type, s, axes, norm, orthogonalize, mode, workers)


def idstn(x, type, s, axes, norm, orthogonalize, mode, workers):
    return _n_d(SINE, True, x, type, s, axes, norm, orthogonalize, mode, workers)
