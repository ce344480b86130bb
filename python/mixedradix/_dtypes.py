"""The dtypes the transforms work in and return: the one place that decides them.

Two precisions (`working_complex`, `working_real`):

- single: float16, float32 and complex64 input, when the interface keeps
  single precision, is transformed as complex64 / float32 by the engine's
  float plans (mixedradixf_), and the results are complex64 / float32, as
  scipy.fft and numpy 2 give. The top level and scipy_fft keep it;
  numpy_fft does when the installed numpy does (`NUMPY_KEEPS_SINGLE`:
  numpy 2 and later; numpy 1 promotes to complex128).
- double: every other numeric input (integers, bool, float64, complex128,
  long double, objects; single precision where the interface promotes it)
  is transformed as complex128 / float64.

scipy's precisions (`scipy_precision`, `in_precision`) round the DCT's and
DST's double-precision results to single precision for single input. Long
double input has no engine of its own: the scipy backend leaves it to scipy
(`engine_serves`).
"""
import warnings

import numpy as np

from ._numpy_compat import ComplexWarning

COMPLEX = np.dtype(np.complex128)
REAL = np.dtype(np.float64)
COMPLEX_SINGLE = np.dtype(np.complex64)
REAL_SINGLE = np.dtype(np.float32)


def numpy_keeps_single(version):
    """True when numpy.fft of this version (a version string) keeps single
    precision: from numpy 2 on."""
    return int(version.split(".")[0]) >= 2


NUMPY_KEEPS_SINGLE = numpy_keeps_single(np.__version__)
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


def is_single(dtype):
    """Whether this input dtype is single precision (float16, float32, complex64)."""
    return dtype.char in _SINGLE_CHARS


def working_complex(dtype, single):
    """The complex dtype input of this dtype is transformed in: complex64 for
    single-precision input when `single` (the interface keeps it), else complex128."""
    return COMPLEX_SINGLE if single and is_single(dtype) else COMPLEX


def working_real(dtype, single):
    """The real dtype real input of this dtype is transformed in (as working_complex)."""
    return REAL_SINGLE if single and is_single(dtype) else REAL


def complex_input(a, single=False):
    """(a as its working complex dtype, whether that array is a new one of
    this call's own: C-contiguous, converted from another dtype); TypeError
    for data that is not numbers."""
    a = np.asarray(a)
    if a.dtype == COMPLEX or (single and a.dtype == COMPLEX_SINGLE):
        return a, False
    a = _numeric(a)
    return a.astype(working_complex(a.dtype, single), order="C"), True


def numeric_input(a, dtype):
    """a as an array of the given dtype (a itself when it has it already);
    TypeError for data that is not numbers."""
    a = _numeric(a)
    return a.astype(dtype, copy=False) if a.dtype != dtype else a


def real_input(a, stacklevel=3, single=False):
    """a as its working real dtype (float32 for single-precision input when
    `single`, else float64); complex input loses its imaginary part with
    numpy's ComplexWarning."""
    a = _numeric(a)
    if a.dtype.kind == "c":
        warnings.warn("Casting complex values to real discards the imaginary part", ComplexWarning,
                      stacklevel=stacklevel)
        a = a.real
    return a.astype(working_real(a.dtype, single), copy=False)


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
