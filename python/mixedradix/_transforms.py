"""numpy.fft's transforms on the mixed-radix engine.

Every transform copies its input into a new C-contiguous complex128 array
(cropped or zero-padded to the requested lengths) and has the engine transform
that array in place along each requested axis; real transforms go through the
complex transform of the full series.
"""
import operator
import os

import numpy as np
from numpy.core.multiarray import normalize_axis_index

from . import _core
from ._dtypes import COMPLEX as _COMPLEX128
from ._dtypes import REAL as _FLOAT64
from ._dtypes import complex_input as _as_complex
from ._dtypes import numeric_input as _as_numeric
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


def _resized(a, lengths, dtype=np.complex128):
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


def _scale_in_place(out, factor, conjugate=False):
    """out *= factor (and conjugated, if asked) on the real and imaginary
    parts apart (out C-contiguous complex128): a complex product would turn
    inf * 0 into NaN, an infinite component into a NaN in the other one."""
    if conjugate:
        np.conjugate(out, out=out)
    if factor != 1:
        parts = out.view(np.float64)
        parts *= factor


def _transform(out, axes, direction, factor, mode, workers):
    """Transforms out in place along every axis, then scales it by factor."""
    accurate = _MODES.get(mode) if type(mode) is str else None
    if accurate is None:
        accurate = _accurate(mode)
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
    return a.copy(order="C")


def _complex_1d(a, n, axis, norm, direction, mode, workers, overwrite_x):
    # The most common call, a complex128 array along its last axis with the
    # default n and norm, takes a shorter way: the same checks hold by construction.
    if (type(a) is np.ndarray and n is None and norm is None and not overwrite_x
            and type(axis) is int and axis == -1 and type(mode) is str and a.dtype == _COMPLEX128
            and a.ndim > 0 and a.shape[-1] > 0 and mode in _MODES):
        threads = 1 if workers is None else _workers(workers)
        out = a.copy()
        _core.transform_axis(out, a.ndim - 1, direction, _MODES[mode], threads)
        if direction == INVERSE and a.shape[-1] > 1:
            _scale_in_place(out, 1 / a.shape[-1])
        return out
    a, own = _as_complex(a)
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = a.shape[axis] if n is None else _length(n)
    factor = _scale(n, norm, direction)
    workers = _workers(workers)
    out = _working_array(a, own, {axis: n}, overwrite_x)
    return _transform(out, (axis,), direction, factor, mode, workers)


def fft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, overwrite_x=False):
    """One-dimensional discrete Fourier transform, as numpy.fft.fft.

    mode: "accurate" (correctly rounded rotation factors) or "faithful" (the
    engine's own recurrence, bit for bit). workers: threads for batches
    (-1: every core). overwrite_x: a C-contiguous complex128 input of the
    right length is transformed in place and returned."""
    return _complex_1d(a, n, axis, norm, FORWARD, mode, workers, overwrite_x)


def ifft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None, overwrite_x=False):
    """One-dimensional inverse discrete Fourier transform, as numpy.fft.ifft."""
    return _complex_1d(a, n, axis, norm, INVERSE, mode, workers, overwrite_x)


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
    out = np.empty(a.shape[:-1] + (half + 1,), dtype=np.complex128)
    samples = out.view(np.float64)
    kept = min(n, a.shape[-1])
    halved = factor == 1 and not conjugate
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
        spectrum = np.empty(a.shape[:-1] + (half + 1,), dtype=np.complex128)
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


def rfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None):
    """Transform of a real series, the n // 2 + 1 non-negative frequencies, as numpy.fft.rfft."""
    # The most common call, float64 lines of an even length along the last
    # axis with the default n and norm, goes straight to the real-series plan.
    if (type(a) is np.ndarray and a.dtype == _FLOAT64 and n is None and norm is None and type(axis) is int
            and axis == -1 and a.ndim > 0 and _uses_real_plan(a.shape[-1]) and a.shape[-1] <= _LONGEST_REAL):
        out = _real_forward(a, a.shape[-1], a.ndim - 1, 1, mode, _workers(workers))
        if out is not None:
            return out
    return _rfft(a, n, axis, norm, mode, workers)


def _rfft(a, n, axis, norm, mode, workers, conjugate=False):
    """rfft of a, conjugated if asked."""
    a = _real_input(a, stacklevel=4)
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = a.shape[axis] if n is None else _length(n)
    factor = _scale(n, norm, FORWARD, _LONGEST_REAL)
    workers = _workers(workers)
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


def irfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None):
    """Inverse of rfft: n real values from n // 2 + 1 frequencies, as numpy.fft.irfft."""
    a = _as_numeric(a, np.complex128)
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = (a.shape[axis] - 1) * 2 if n is None else _length(n)
    factor = _scale(n, norm, INVERSE, _LONGEST_REAL)
    return _irfft_last_step(a, n, axis, factor, mode, _workers(workers))


def _irfft_last_step(a, n, axis, factor, mode, workers, conjugate=False, own=False):
    """The n real values along axis whose half spectrum a (or its conjugate)
    holds, scaled by factor; `own`: a is the caller's, to be used as work space."""
    if _uses_real_plan(n):
        out = _real_inverse(a, n, axis, factor, mode, workers, conjugate, own)
        if out is not None:
            return out
    full = _hermitian_full(np.conjugate(a) if conjugate else a, n, axis)
    return _real_part(_transform(full, (axis,), INVERSE, factor, mode, workers))


def hfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None):
    """Transform of a Hermitian-symmetric series (a real spectrum), as numpy.fft.hfft."""
    a = _as_numeric(a, np.complex128)
    axis = normalize_axis_index(_length(axis, "axis"), a.ndim)
    n = (a.shape[axis] - 1) * 2 if n is None else _length(n)
    factor = _scale(n, _SWAPPED_NORM[_check_norm(norm)], INVERSE, _LONGEST_REAL)
    return _irfft_last_step(a, n, axis, factor, mode, _workers(workers), conjugate=True)


def ihfft(a, n=None, axis=-1, norm=None, *, mode="accurate", workers=None):
    """Inverse of hfft, as numpy.fft.ihfft."""
    return _rfft(a, n, axis, _SWAPPED_NORM[_check_norm(norm)], mode, workers, conjugate=True)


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


def _complex_nd(a, s, axes, norm, direction, mode, workers, overwrite_x):
    given = a
    a, own = _as_complex(a)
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
            a = one_d(a, n, axis, norm, mode=mode, workers=workers)
        return a
    n_by_axis = dict(zip(axes, lengths))
    out = _working_array(a, own, n_by_axis, overwrite_x)
    return _transform(out, axes[::-1], direction, factor, mode, workers)


def fftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None, overwrite_x=False):
    """N-dimensional discrete Fourier transform, as numpy.fft.fftn."""
    return _complex_nd(a, s, axes, norm, FORWARD, mode, workers, overwrite_x)


def ifftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None, overwrite_x=False):
    """N-dimensional inverse discrete Fourier transform, as numpy.fft.ifftn."""
    return _complex_nd(a, s, axes, norm, INVERSE, mode, workers, overwrite_x)


def fft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None, overwrite_x=False):
    """Two-dimensional discrete Fourier transform, as numpy.fft.fft2."""
    return _complex_nd(a, s, axes, norm, FORWARD, mode, workers, overwrite_x)


def ifft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None, overwrite_x=False):
    """Two-dimensional inverse discrete Fourier transform, as numpy.fft.ifft2."""
    return _complex_nd(a, s, axes, norm, INVERSE, mode, workers, overwrite_x)


def rfftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None):
    """N-dimensional transform of real data, half the last axis, as numpy.fft.rfftn."""
    return _rfftn(a, s, axes, norm, mode, workers)


def _rfftn(a, s, axes, norm, mode, workers, conjugate=False):
    """rfftn of a, conjugated if asked."""
    a = _real_input(a, stacklevel=4)
    axes, lengths = _axes_and_lengths(a, s, axes)
    if not axes:
        raise ValueError("mixedradix: rfftn needs at least one axis (the last one given is the real one)")
    factor = 1
    for i, n in enumerate(lengths):
        factor *= _scale(n, norm, FORWARD, _LONGEST_REAL if i == len(lengths) - 1 else _LONGEST)
    workers = _workers(workers)
    if _repeats(axes):  # numpy's order: the last axis, then the others from the first on
        a = rfft(a, lengths[-1], axes[-1], norm, mode=mode, workers=workers)
        for axis, n in zip(axes[:-1], lengths[:-1]):
            a = fft(a, n, axis, norm, mode=mode, workers=workers)
        return np.conjugate(a, out=a) if conjugate else a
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


def irfftn(a, s=None, axes=None, norm=None, *, mode="accurate", workers=None):
    """Inverse of rfftn, as numpy.fft.irfftn."""
    return _irfftn(a, s, axes, norm, mode, workers)


def _irfftn(a, s, axes, norm, mode, workers, conjugate=False):
    """irfftn of a, or of its conjugate."""
    a = _as_numeric(a, np.complex128)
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
            a = ifft(a, n, axis, norm, mode=mode, workers=workers)
        return irfft(a, lengths[-1], axes[-1], norm, mode=mode, workers=workers)
    last, n_last = axes[-1], lengths[-1]
    others = dict(zip(axes[:-1], lengths[:-1]))
    others[last] = min(a.shape[last], n_last // 2 + 1)
    # The other axes first, on the half spectrum (a copy of this call's own);
    # then each line along the last axis is completed by its own conjugate mirror.
    half = _resized(a, others)
    if conjugate:
        np.conjugate(half, out=half)
    half = _transform(half, axes[-2::-1], INVERSE, 1, mode, workers)
    return _irfft_last_step(half, n_last, last, factor, mode, workers, own=True)


def rfft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None):
    """Two-dimensional transform of real data, as numpy.fft.rfft2."""
    return rfftn(a, s, axes, norm, mode=mode, workers=workers)


def irfft2(a, s=None, axes=(-2, -1), norm=None, *, mode="accurate", workers=None):
    """Inverse of rfft2, as numpy.fft.irfft2."""
    return irfftn(a, s, axes, norm, mode=mode, workers=workers)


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
