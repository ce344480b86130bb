"""numpy.fft's transforms on the mixed-radix engine.

Double precision: every transform copies its input into a new C-contiguous
complex128 array (cropped or zero-padded to the requested lengths) and has
the engine transform that array in place along each requested axis; real
transforms of even length go through the real-series plans, others through
the complex transform of the full series.

Single precision (float16, float32 and complex64 input, `single=True`, see
_dtypes): one float plan (mixedradixf_) covers every requested axis of the
complex64 array, read where it is (any strides) and written into a new
array; real transforms run the float r2c and c2r plans on float32 lines.
"""
import math
import operator
import os

import numpy as np
from ._numpy_compat import normalize_axis_index

from . import _core
from ._dtypes import COMPLEX as _COMPLEX128
from ._dtypes import COMPLEX_SINGLE as _COMPLEX64
from ._dtypes import REAL as _FLOAT64
from ._dtypes import REAL_SINGLE as _FLOAT32
from ._dtypes import complex_input as _as_complex
from ._dtypes import real_input as _real_input

__all__ = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn",
           "rfft2", "irfft2", "rfftn", "irfftn", "next_fast_len"]

FORWARD = -1
INVERSE = 1
_MODES = {"accurate": True, "faithful": False}
_NORMS = (None, "backward", "ortho", "forward")
_SWAPPED_NORM = {None: "forward", "backward": "forward", "ortho": "ortho", "forward": "backward"}
# Asked once: the count is slow to get on some systems.
_CORES = os.cpu_count() or 1


# Result arrays from this size on take a block kept from a freed result of
# that size when there is one (_core.new_array): a fresh block's pages are
# zeroed by the system on first touch, a fifth of a 4096 x 1024 transform.
_KEPT_BLOCK_BYTES = 1 << 22


def _empty(shape, dtype):
    """np.empty(shape, dtype) (C order); large ones from kept blocks."""
    if math.prod(shape) * np.dtype(dtype).itemsize >= _KEPT_BLOCK_BYTES:
        return _core.new_array(tuple(shape), dtype)
    return np.empty(shape, dtype=dtype)


def _check_norm(norm):
    """The norm itself, or ValueError for a name numpy does not know."""
    if norm not in _NORMS:
        raise ValueError(f'Invalid norm value {norm!r}; should be "backward", "ortho" or "forward".')
    return norm


# The longest complex line the engine transforms on interleaved data (its
# element numbers, doubled, stay within 31 bits); a real series may be twice
# as long, served as half as many complex points.
_LONGEST = (2**31 - 1) // 4
_LONGEST_REAL = 2 * _LONGEST


def _scale(n, norm, direction, longest=_LONGEST):
    """The factor numpy applies to a transform of n points in this direction;
    ValueError for a length below 1 or beyond `longest` (refused before any
    array of that length is made)."""
    _check_norm(norm)
    if n < 1:
        raise ValueError(f"Invalid number of FFT data points ({n}) specified.")
    if n > longest:
        raise ValueError(f"mixedradix: a transform of {n} points exceeds the longest the engine serves ({longest})")
    if norm == "ortho":
        return 1 / np.sqrt(n)
    divided = (norm == "forward") if direction == FORWARD else (norm in (None, "backward"))
    return 1 / n if divided else 1


def _accurate(mode):
    try:
        return _MODES[mode]
    except (KeyError, TypeError):
        raise ValueError(f'Invalid mode {mode!r}; should be "accurate" or "faithful".') from None


def _check_single_mode(mode):
    """ValueError unless mode is "accurate": the float plans have no faithful arithmetic."""
    if not _accurate(mode):
        raise ValueError('mixedradix: mode="faithful" is the double-precision engine\'s arithmetic; '
                         "float16, float32 and complex64 input is transformed in single precision, "
                         'accurate only: use mode="accurate", or convert the input to float64 or complex128')


def _workers(workers):
    """The number of threads: None is 1, -1 every core, -k all but k - 1."""
    if workers is None:
        return 1
    workers = operator.index(workers)
    cores = _CORES
    if workers == 0:
        raise ValueError("workers must not be zero")
    if workers < 0:
        if workers < -cores:
            raise ValueError(f"workers value out of range; got {workers}, must not be less than {-cores}")
        workers += cores + 1
    return workers


def _length(n, name="n"):
    """n as an integer, or TypeError."""
    try:
        return operator.index(n)
    except TypeError:
        raise TypeError(f"{name} must be an integer, got {type(n).__name__}") from None


def _resized(a, lengths, dtype=_COMPLEX128):
    """A new C-contiguous copy of a in dtype, each axis in `lengths` cropped or
    zero-padded to its length."""
    if all(a.shape[axis] == n for axis, n in lengths.items()):
        return np.array(a, dtype=dtype, order="C", copy=True)
    shape = list(a.shape)
    source = [slice(None)] * a.ndim
    padded = False
    for axis, n in lengths.items():
        if a.shape[axis] >= n:
            source[axis] = slice(0, n)
        else:
            padded = True
        shape[axis] = n
    part = a[tuple(source)]
    if not padded:
        return np.array(part, dtype=dtype, order="C", copy=True)
    out = np.zeros(shape, dtype=dtype)
    out[tuple(slice(0, s) for s in part.shape)] = part
    return out


def _single_factor(factor):
    """The factor of a float32 result rounded to float32: the results are
    multiplied by it in float, one float rounding, with the same bits under
    numpy 1 (whose value-based casting rounds a float64 scalar to the
    array's float32) and numpy 2 (which would multiply in double). 1/n so
    rounded is the correctly rounded float (one division in double), and so
    is 1/sqrt(n) for every n up to 2^26 (checked against long double)."""
    return _FLOAT32.type(factor)


def _scale_in_place(out, factor, conjugate=False):
    """out *= factor (and conjugated, if asked) on the real and imaginary
    parts apart (out complex128 or complex64: by the float32 factor, see
    _single_factor): a complex product would turn inf * 0 into NaN, an
    infinite component into a NaN in the other one."""
    if conjugate:
        np.conjugate(out, out=out)
    if out.dtype == _COMPLEX64:
        factor = _single_factor(factor)
    if factor != 1 and out.flags.c_contiguous:
        parts = out.view(out.real.dtype)
        parts *= factor
    elif factor != 1:
        out.real *= factor
        out.imag *= factor


def _transform(out, axes, direction, factor, mode, workers, source=None):
    """Transforms out in place along every axis, then scales it by factor;
    with a source (complex128, out a new array of its shape), out is first
    a copy of it, made group by group as the first axis is transformed (by
    the threads that transform them)."""
    accurate = _MODES.get(mode) if type(mode) is str else None
    if accurate is None:
        accurate = _accurate(mode)
    if source is not None:
        _core.transform_axis_from(source, out, axes[0], direction, accurate, workers)
        axes = axes[1:]
    if out.dtype == _COMPLEX64:
        _check_single_mode(mode)
        _core.transform_single(out, out, list(axes), direction, workers)
        if factor != 1:
            _scale_in_place(out, factor)
        return out
    for axis in axes:
        _core.transform_axis(out, axis, direction, accurate, workers)
    if factor != 1:
        _scale_in_place(out, factor)
    return out


def _working_array(a, own, n_by_axis, overwrite_x):
    """The C-contiguous complex128 array the engine transforms in place: a
    itself when it is this call's own or overwrite_x allows it (contiguous,
    writable, every requested length its own), else a new copy cropped or
    zero-padded to the requested lengths."""
    shape = a.shape
    for axis, n in n_by_axis.items():
        if shape[axis] != n:
            return _resized(a, n_by_axis)
    if own or (overwrite_x and a.flags.c_contiguous and a.flags.writeable):
        return a
    out = _empty(a.shape, a.dtype)
    np.copyto(out, a)
    return out


def _single_transform(a, own, n_by_axis, direction, factor, mode, workers, overwrite_x):
    """The complex64 transform of a along every axis of n_by_axis, cropped or
    zero-padded to its lengths, scaled by factor: into a itself when it is
    this call's own or overwrite_x allows it, else read from a where it is
    (any strides) into a new array."""
    _check_single_mode(mode)
    if any(a.shape[axis] != n for axis, n in n_by_axis.items()):
        source = out = _resized(a, n_by_axis, _COMPLEX64)
    elif own or (overwrite_x and a.flags.c_contiguous and a.flags.writeable):
        source = out = a
    else:
        source, out = a, _empty(a.shape, _COMPLEX64)
    _core.transform_single(source, out, list(n_by_axis), direction, workers)
    if factor != 1:
        _scale_in_place(out, factor)
    return out


def _complex_1d(a, n, axis, norm, direction, mode, workers, overwrite_x, single=True):
    # The most common call, a complex128 array along its last axis with the
    # default n and norm, takes a shorter way: the same checks hold by construction.
    if (type(a) is np.ndarray and n is None and norm is None and not overwrite_x
            and type(axis) is int and axis == -1 and type(mode) is str and a.dtype == _COMPLEX128
            and a.ndim > 0 and a.shape[-1] > 0 and mode in _MODES):
        threads = 1 if workers is None else _workers(workers)
        factor = 1 / a.shape[-1] if direction == INVERSE else 1
        if a.flags.c_contiguous:  # each group of lines copied as it is transformed (and scaled)
            out = _empty(a.shape, _COMPLEX128)
            _core.transform_axis_from(a, out, a.ndim - 1, direction, _MODES[mode], threads, factor)
            return out
        out = a.copy()
        _core.transform_axis(out, a.ndim - 1, direction, _MODES[mode], threads)
        if factor != 1:
            _scale_in_place(out, factor)
        return out
    # The same call on complex64 data: read where it is, into a new array.
    if (type(a) is np.ndarray and n is None and norm is None and not overwrite_x and single
            and type(axis) is int and axis == -1 and mode == "accurate" and a.dtype == _COMPLEX64
            and a.ndim > 0 and a.shape[-1] > 0):
        out = _empty(a.shape, _COMPLEX64)
        _core.transform_single(a, out, [a.ndim - 1], direction, 1 if workers is None else _workers(workers))
        if direction == INVERSE and a.shape[-1] > 1:
            _scale_in_place(out, 1 / a.shape[-1])
        return out
    a, own = _as_complex(a, single)
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = a.shape[axis] if n is None else _length(n)
    factor = _scale(n, norm, direction)
    workers = _workers(workers)
    if a.dtype == _COMPLEX64:
        return _single_transform(a, own, {axis: n}, direction, factor, mode, workers, overwrite_x)
    out = _working_array(a, own, {axis: n}, overwrite_x)
    return _transform(out, (axis,), direction, factor, mode, workers)


def fft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, overwrite_x=False, single=True):
    """One-dimensional discrete Fourier transform, as numpy.fft.fft.

    mode: "accurate" (correctly rounded rotation factors) or "faithful" (the
    engine's own recurrence, bit for bit; double precision only). workers:
    threads for batches (-1: every core). overwrite_x: a C-contiguous
    complex128 (complex64) input of the right length is transformed in place
    and returned. single: float16, float32 and complex64 input is
    transformed in single precision, complex64 out (else complex128)."""
    return _complex_1d(a, n, axis, norm, FORWARD, mode, workers, overwrite_x, single)


def ifft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, overwrite_x=False, single=True):
    """One-dimensional inverse discrete Fourier transform, as numpy.fft.ifft."""
    return _complex_1d(a, n, axis, norm, INVERSE, mode, workers, overwrite_x, single)


def _half_spectrum(out, axis):
    """The first n // 2 + 1 values of out along axis, as a new contiguous array."""
    n = out.shape[axis]
    index = [slice(None)] * out.ndim
    index[axis] = slice(0, n // 2 + 1)
    return np.ascontiguousarray(out[tuple(index)])


def _swap_last(a, axis):
    """a with axis and the last axis exchanged (a itself when axis is last)."""
    return a if axis == a.ndim - 1 else a.swapaxes(axis, -1)


def _real_forward(a, n, axis, factor, mode, workers, conjugate=False):
    """rfft (conjugated, if asked) through the engine's real-series plan (n
    even): the samples go where the N + 1 output values will be, packed two
    to a complex element. None when the engine has no such plan."""
    a = _swap_last(a, axis)
    half = n // 2
    out = _empty(a.shape[:-1] + (half + 1,), _COMPLEX128)
    samples = out.view(np.float64)
    kept = min(n, a.shape[-1])
    halved = factor == 1 and not conjugate
    if halved and kept == a.shape[-1] == n and a.dtype == _FLOAT64 and a.flags.c_contiguous and half >= 2:
        # Each line halved and packed by the module just before its transform.
        if not _core.real_forward_lines(a, out, half, _accurate(mode), workers):
            return None
        return _swap_last(out, axis)
    if halved:  # the plan gives 2 X: the samples halved instead (exactly)
        np.multiply(a[..., :kept], 0.5, out=samples[..., :kept])
    else:
        samples[..., :kept] = a[..., :kept]
    samples[..., kept:] = 0
    if not _core.real_series_lines(out, half, FORWARD, _accurate(mode), workers):
        return None
    if not halved:
        _scale_in_place(out, 0.5 * factor, conjugate)
    return _swap_last(out, axis)


def _real_forward_single(a, n, axis, factor, mode, workers, conjugate=False):
    """rfft of float32 data (conjugated, if asked) through the float r2c
    plan: the n // 2 + 1 complex64 values along axis, of the samples cropped
    or zero-padded to n."""
    _check_single_mode(mode)
    a = _swap_last(a, axis)
    a = _resized(a, {a.ndim - 1: n}, _FLOAT32) if a.shape[-1] != n else np.ascontiguousarray(a)
    out = _empty(a.shape[:-1] + (n // 2 + 1,), _COMPLEX64)
    _core.real_forward_single(a, out, workers)
    if factor != 1 or conjugate:
        _scale_in_place(out, factor, conjugate)
    return _swap_last(out, axis)


def _real_inverse_single(a, n, axis, factor, mode, workers, conjugate=False):
    """irfft of complex64 data (of its conjugate, if asked) through the float
    c2r plan: n float32 values along axis from the first n // 2 + 1 values
    (cropped or zero-padded), the input left as it was."""
    _check_single_mode(mode)
    a = _swap_last(a, axis)
    half = n // 2 + 1
    if a.shape[-1] == half and not conjugate:
        spectrum = np.ascontiguousarray(a)
    else:
        spectrum = np.zeros(a.shape[:-1] + (half,), dtype=_COMPLEX64)
        kept = min(half, a.shape[-1])
        if conjugate:
            np.conjugate(a[..., :kept], out=spectrum[..., :kept])
        else:
            spectrum[..., :kept] = a[..., :kept]
    out = _empty(a.shape[:-1] + (n,), _FLOAT32)
    _core.real_inverse_single(spectrum, out, workers)
    if factor != 1:
        out *= _single_factor(factor)
    return _swap_last(out, axis)


def _real_inverse(a, n, axis, factor, mode, workers, conjugate=False, own=False):
    """irfft (of the conjugate of a, if asked) through the engine's
    real-series plan (n even), or None when the engine has no such plan. An
    array of the caller's own (`own`) with the half spectrum's length along
    a last axis is transformed where it is."""
    a = _swap_last(a, axis)
    half = n // 2
    if own and not conjugate and a.flags.c_contiguous and a.shape[-1] == half + 1:
        spectrum = a
    else:
        spectrum = _empty(a.shape[:-1] + (half + 1,), _COMPLEX128)
        kept = min(half + 1, a.shape[-1])
        if conjugate:
            np.conjugate(a[..., :kept], out=spectrum[..., :kept])
        else:
            spectrum[..., :kept] = a[..., :kept]
        spectrum[..., kept:] = 0
    # A real series' zero and middle frequencies are real: their imaginary parts are ignored.
    spectrum[..., 0].imag = 0
    spectrum[..., half].imag = 0
    if not _core.real_series_lines(spectrum, half, INVERSE, _accurate(mode), workers):
        return None
    samples = spectrum.view(np.float64)[..., :n]  # from X the plan gives n x
    if samples.ndim == 1:  # one line: its samples are contiguous, scaled where they are
        if factor != 1:
            samples *= factor
        return samples
    return _swap_last(samples * factor if factor != 1 else np.array(samples, order="C"), axis)


def _uses_real_plan(n):
    return n % 2 == 0 and n >= 4


def rfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, single=True):
    """Transform of a real series, the n // 2 + 1 non-negative frequencies, as numpy.fft.rfft."""
    # The most common call, float64 lines of an even length along the last
    # axis with the default n and norm, goes straight to the real-series plan.
    if (type(a) is np.ndarray and a.dtype == _FLOAT64 and n is None and norm is None and type(axis) is int
            and axis == -1 and a.ndim > 0 and _uses_real_plan(a.shape[-1]) and a.shape[-1] <= _LONGEST_REAL):
        out = _real_forward(a, a.shape[-1], a.ndim - 1, 1, mode, _workers(workers))
        if out is not None:
            return out
    # The same call on C-contiguous float32 lines: straight to the float r2c plan.
    if (type(a) is np.ndarray and a.dtype == _FLOAT32 and single and n is None and norm is None
            and type(axis) is int and axis == -1 and mode == "accurate" and a.ndim > 0 and a.shape[-1] > 0
            and a.flags.c_contiguous):
        out = _empty(a.shape[:-1] + (a.shape[-1] // 2 + 1,), _COMPLEX64)
        _core.real_forward_single(a, out, 1 if workers is None else _workers(workers))
        return out
    return _rfft(a, n, axis, norm, mode, workers, single=single)


def _rfft(a, n, axis, norm, mode, workers, conjugate=False, single=True):
    """rfft of a, conjugated if asked."""
    a = _real_input(a, stacklevel=4, single=single)
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = a.shape[axis] if n is None else _length(n)
    factor = _scale(n, norm, FORWARD, _LONGEST_REAL)
    workers = _workers(workers)
    if a.dtype == _FLOAT32:
        return _real_forward_single(a, n, axis, factor, mode, workers, conjugate)
    if _uses_real_plan(n):
        out = _real_forward(a, n, axis, factor, mode, workers, conjugate)
        if out is not None:
            return out
    out = _transform(_resized(a, {axis: n}), (axis,), FORWARD, factor, mode, workers)
    out = _half_spectrum(out, axis)
    return np.conjugate(out, out=out) if conjugate else out


def _hermitian_full(a, n, axis):
    """The full n-point spectrum along axis whose first n // 2 + 1 values are a's
    (cropped or zero-padded), the rest their conjugate mirror; the imaginary
    parts of the zero and (even n) middle frequencies are dropped as a real
    series' spectrum has none."""
    half = n // 2 + 1
    a = np.moveaxis(a, axis, -1)
    shape = a.shape[:-1] + (n,)
    full = np.zeros(shape, dtype=np.complex128)
    kept = min(half, a.shape[-1])
    full[..., :kept] = a[..., :kept]
    full[..., half:] = np.conj(full[..., n - half:0:-1])
    full[..., 0] = full[..., 0].real
    if n % 2 == 0:
        full[..., n // 2] = full[..., n // 2].real
    return np.ascontiguousarray(np.moveaxis(full, -1, axis))


def _real_part(out):
    return np.ascontiguousarray(out.real)


def irfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, single=True):
    """Inverse of rfft: n real values from n // 2 + 1 frequencies, as numpy.fft.irfft."""
    a = _as_complex(a, single)[0]
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = (a.shape[axis] - 1) * 2 if n is None else _length(n)
    factor = _scale(n, norm, INVERSE, _LONGEST_REAL)
    return _irfft_last_step(a, n, axis, factor, mode, _workers(workers))


def _irfft_last_step(a, n, axis, factor, mode, workers, conjugate=False, own=False):
    """The n real values along axis whose half spectrum a (or its conjugate)
    holds, scaled by factor; `own`: a is the caller's, to be used as work space."""
    if a.dtype == _COMPLEX64:
        return _real_inverse_single(a, n, axis, factor, mode, workers, conjugate)
    if _uses_real_plan(n):
        out = _real_inverse(a, n, axis, factor, mode, workers, conjugate, own)
        if out is not None:
            return out
    full = _hermitian_full(np.conjugate(a) if conjugate else a, n, axis)
    return _real_part(_transform(full, (axis,), INVERSE, factor, mode, workers))


def hfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, single=True):
    """Transform of a Hermitian-symmetric series (a real spectrum), as numpy.fft.hfft."""
    a = _as_complex(a, single)[0]
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = (a.shape[axis] - 1) * 2 if n is None else _length(n)
    factor = _scale(n, _SWAPPED_NORM[_check_norm(norm)], INVERSE, _LONGEST_REAL)
    return _irfft_last_step(a, n, axis, factor, mode, _workers(workers), conjugate=True)


def ihfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, single=True):
    """Inverse of hfft, as numpy.fft.ihfft."""
    return _rfft(a, n, axis, _SWAPPED_NORM[_check_norm(norm)], mode, workers, conjugate=True, single=single)


def _axes_and_lengths(a, s, axes, inverse_real=False):
    """numpy's reading of s and axes: the normalized axes (distinct) and the
    output length along each."""
    if axes is not None:
        axes = [normalize_axis_index(_length(x, "axes entry"), a.ndim) for x in axes]
    if s is None:
        if axes is None:
            axes = list(range(a.ndim))
        lengths = [a.shape[x] for x in axes]
        if inverse_real and axes:
            lengths[-1] = (a.shape[axes[-1]] - 1) * 2
    else:
        lengths = [_length(x, "s entry") for x in s]
        if axes is None:
            if len(lengths) > a.ndim:
                raise ValueError(f"s has {len(lengths)} entries for an array of {a.ndim} dimensions")
            axes = list(range(a.ndim - len(lengths), a.ndim))
        if len(lengths) != len(axes):
            raise ValueError("Shape and axes have different lengths.")
    return axes, lengths


def _repeats(axes):
    """Whether an axis is named twice: numpy then transforms it once per
    mention, each time to that mention's length, one 1-D call after another."""
    return len(set(axes)) != len(axes)


def _complex_nd(a, s, axes, norm, direction, mode, workers, overwrite_x, single=True):
    given = a
    a, own = _as_complex(a, single)
    axes, lengths = _axes_and_lengths(a, s, axes)
    factor = 1
    for n in lengths:
        factor *= _scale(n, norm, direction)
    workers = _workers(workers)
    if not axes:
        return np.asarray(given)
    if _repeats(axes):  # the last axis first, as numpy goes
        one_d = fft if direction == FORWARD else ifft
        for axis, n in reversed(list(zip(axes, lengths))):
            a = one_d(a, n, axis, norm, mode=mode, workers=workers, single=single)
        return a
    n_by_axis = dict(zip(axes, lengths))
    if a.dtype == _COMPLEX64:
        return _single_transform(a, own, n_by_axis, direction, factor, mode, workers, overwrite_x)
    if (not own and not overwrite_x and a.flags.c_contiguous and a.size > 0
            and all(a.shape[axis] == n for axis, n in n_by_axis.items())):
        # A new array copied into group by group as its first axis is transformed.
        out = _empty(a.shape, _COMPLEX128)
        return _transform(out, axes[::-1], direction, factor, mode, workers, source=a)
    out = _working_array(a, own, n_by_axis, overwrite_x)
    return _transform(out, axes[::-1], direction, factor, mode, workers)


def fftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None, overwrite_x=False, single=True):
    """N-dimensional discrete Fourier transform, as numpy.fft.fftn."""
    return _complex_nd(a, s, axes, norm, FORWARD, mode, workers, overwrite_x, single)


def ifftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None, overwrite_x=False, single=True):
    """N-dimensional inverse discrete Fourier transform, as numpy.fft.ifftn."""
    return _complex_nd(a, s, axes, norm, INVERSE, mode, workers, overwrite_x, single)


def fft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None, overwrite_x=False, single=True):
    """Two-dimensional discrete Fourier transform, as numpy.fft.fft2."""
    return _complex_nd(a, s, axes, norm, FORWARD, mode, workers, overwrite_x, single)


def ifft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None, overwrite_x=False, single=True):
    """Two-dimensional inverse discrete Fourier transform, as numpy.fft.ifft2."""
    return _complex_nd(a, s, axes, norm, INVERSE, mode, workers, overwrite_x, single)


def rfftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None, single=True):
    """N-dimensional transform of real data, half the last axis, as numpy.fft.rfftn."""
    return _rfftn(a, s, axes, norm, mode, workers, single=single)


def _rfftn(a, s, axes, norm, mode, workers, conjugate=False, single=True):
    """rfftn of a, conjugated if asked."""
    a = _real_input(a, stacklevel=4, single=single)
    axes, lengths = _axes_and_lengths(a, s, axes)
    if not axes:
        raise ValueError("mixedradix: rfftn needs at least one axis (the last one given is the real one)")
    factor = 1
    for i, n in enumerate(lengths):
        factor *= _scale(n, norm, FORWARD, _LONGEST_REAL if i == len(lengths) - 1 else _LONGEST)
    workers = _workers(workers)
    if _repeats(axes):  # numpy's order: the last axis, then the others from the first on
        a = rfft(a, lengths[-1], axes[-1], norm, mode=mode, workers=workers, single=single)
        for axis, n in zip(axes[:-1], lengths[:-1]):
            a = fft(a, n, axis, norm, mode=mode, workers=workers, single=single)
        return np.conjugate(a, out=a) if conjugate else a
    if a.dtype == _FLOAT32:  # the real axis, then the others in place on its half spectra
        others = dict(zip(axes[:-1], lengths[:-1]))
        source = a if all(a.shape[x] == n for x, n in others.items()) else _resized(a, others, _FLOAT32)
        out = _real_forward_single(source, lengths[-1], axes[-1], 1, mode, workers)
        out = _transform(out, axes[:-1], FORWARD, 1, mode, workers)
        if factor != 1 or conjugate:
            _scale_in_place(out, factor, conjugate)
        return out
    if _uses_real_plan(lengths[-1]):
        others = dict(zip(axes[:-1], lengths[:-1]))
        # The packing copies the samples: a itself when no other axis changes length.
        source = a if all(a.shape[x] == n for x, n in others.items()) else _resized(a, others, np.float64)
        out = _real_forward(source, lengths[-1], axes[-1], 1, mode, workers)
        if out is not None:
            out = _transform(np.ascontiguousarray(out), axes[-2::-1], FORWARD, 1, mode, workers)
            if factor != 1 or conjugate:  # one pass for both
                _scale_in_place(out, factor, conjugate)
            return out
    out = _transform(_resized(a, dict(zip(axes, lengths))), axes[::-1], FORWARD, factor, mode, workers)
    out = _half_spectrum(out, axes[-1])
    return np.conjugate(out, out=out) if conjugate else out


def irfftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None, single=True):
    """Inverse of rfftn, as numpy.fft.irfftn."""
    return _irfftn(a, s, axes, norm, mode, workers, single=single)


def _irfftn(a, s, axes, norm, mode, workers, conjugate=False, single=True):
    """irfftn of a, or of its conjugate."""
    a = _as_complex(a, single)[0]
    axes, lengths = _axes_and_lengths(a, s, axes, inverse_real=True)
    if not axes:
        raise ValueError("mixedradix: irfftn needs at least one axis (the last one given is the real one)")
    factor = 1
    for i, n in enumerate(lengths):
        factor *= _scale(n, norm, INVERSE, _LONGEST_REAL if i == len(lengths) - 1 else _LONGEST)
    workers = _workers(workers)
    if _repeats(axes):  # numpy's order: the other axes from the first on, then the last
        if conjugate:
            a = np.conjugate(a)
        for axis, n in zip(axes[:-1], lengths[:-1]):
            a = ifft(a, n, axis, norm, mode=mode, workers=workers, single=single)
        return irfft(a, lengths[-1], axes[-1], norm, mode=mode, workers=workers, single=single)
    last, n_last = axes[-1], lengths[-1]
    others = dict(zip(axes[:-1], lengths[:-1]))
    others[last] = min(a.shape[last], n_last // 2 + 1)
    # The other axes first, on the half spectrum (a copy of this call's own);
    # then each line along the last axis is completed by its own conjugate mirror.
    half = _resized(a, others, a.dtype)
    if conjugate:
        np.conjugate(half, out=half)
    half = _transform(half, axes[-2::-1], INVERSE, 1, mode, workers)
    return _irfft_last_step(half, n_last, last, factor, mode, workers, own=True)


def rfft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None, single=True):
    """Two-dimensional transform of real data, as numpy.fft.rfft2."""
    return rfftn(a, s, axes, norm, mode=mode, workers=workers, single=single)


def irfft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None, single=True):
    """Inverse of rfft2, as numpy.fft.irfft2."""
    return irfftn(a, s, axes, norm, mode=mode, workers=workers, single=single)


def next_fast_len(target, real=False):
    """The smallest length >= target that the engine's passes serve directly
    (prime factors up to 23, square-free part up to 210; 1 for 1): other
    lengths run as a slower convolution. real is accepted for scipy.fft's
    signature and changes nothing."""
    target = _length(target, "target")
    if target < 1:
        raise ValueError("Target length must be positive")
    if target == 1:
        return 1
    found = _core.next_supported_length(min(target, 2**31 - 1))
    if found < 0:
        raise ValueError(f"no length the engine serves directly is >= {target}")
    return found
