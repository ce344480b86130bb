"""The dtypes the transforms work in and return: the one place that decides them.

The engine computes in double precision, so every input is converted to
complex128 or float64 for the work (`complex_input`, `real_input`,
`numeric_input`). What a caller gets back depends on the interface:

- numpy's promotion (the top level and numpy_fft): the double-precision
  result as it is, as numpy.fft gives for every input dtype;
- scipy's precisions (scipy_fft): single precision in (float16, float32,
  complex64), single precision out, as scipy.fft gives (`scipy_precision`,
  `in_precision`). Long double input has no engine of its own: the scipy
  backend leaves it to scipy (`engine_serves`).

A single-precision engine path would choose its working dtype here too.
"""
import warnings

import numpy as np

COMPLEX = np.dtype(np.complex128)
REAL = np.dtype(np.float64)
# bool, integers, floats, complex, and objects that hold numbers.
NUMERIC_KINDS = "biufcO"
_SINGLE = {"c": np.dtype(np.complex64), "f": np.dtype(np.float32)}
# The type characters of long double and complex long double.
_LONG_DOUBLE_CHARS = "gG"
# The type characters of float16, float32 and complex64.
_SINGLE_CHARS = "efF"
# Precisions of scipy_precision.
DOUBLE = "double"
SINGLE = "single"


def _numeric(a):
    """a as an array, or TypeError for data that is not numbers."""
    a = np.asarray(a)
    if a.dtype.kind not in NUMERIC_KINDS:
        raise TypeError(f"mixedradix: cannot transform an array of dtype {a.dtype} (not numeric)")
    return a


def complex_input(a):
    """(a as complex128, whether that array is a new one of this call's own:
    C-contiguous, converted from another dtype); TypeError for data that is
    not numbers."""
    a = np.asarray(a)
    if a.dtype == COMPLEX:
        return a, False
    return _numeric(a).astype(COMPLEX, order="C"), True


def numeric_input(a, dtype):
    """a as an array of the given dtype (a itself when it has it already);
    TypeError for data that is not numbers."""
    a = _numeric(a)
    return a.astype(dtype, copy=False) if a.dtype != dtype else a


def real_input(a, stacklevel=3):
    """a as float64; complex input loses its imaginary part with numpy's ComplexWarning."""
    a = _numeric(a)
    if a.dtype.kind == "c":
        warnings.warn("Casting complex values to real discards the imaginary part", np.ComplexWarning,
                      stacklevel=stacklevel)
        a = a.real
    return a.astype(REAL, copy=False)


def input_dtype(x):
    """The dtype numpy gives x (without copying arrays)."""
    return x.dtype if isinstance(x, np.ndarray) else np.asarray(x).dtype


def engine_serves(dtype):
    """Whether the engine keeps the precision of this input dtype: not for
    long double, which it would compute in double precision only."""
    return dtype.char not in _LONG_DOUBLE_CHARS


def scipy_precision(dtype):
    """The precision scipy.fft computes and returns for input of this dtype:
    SINGLE for float16, float32 and complex64, DOUBLE otherwise (long double
    too: the engine's result is not rounded to more digits than it has)."""
    return SINGLE if dtype.char in _SINGLE_CHARS else DOUBLE


def in_precision(result, precision):
    """The engine's result in the given precision (single: converted from double)."""
    if precision == SINGLE and result.dtype.kind in _SINGLE:
        return result.astype(_SINGLE[result.dtype.kind])
    return result
