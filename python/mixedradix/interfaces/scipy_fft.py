"""scipy.fft's namespace on the mixed-radix engine, and a scipy.fft backend.

The functions take scipy.fft's signatures and argument rules (`s` and
`axes` single integers or sequences, -1 in `s` for an axis' own length,
each axis at most once, complex input refused by the real transforms) and
give scipy's dtypes: float16, float32 and complex64 input give complex64
(float32) results, computed by the engine's single-precision plans. `workers=None` takes the
innermost `mixedradix.set_workers` context's number, else scipy.fft's own
`set_workers` number.

As a backend (the module has `__ua_domain__` "numpy.scipy.fft" and
`__ua_function__`), it serves every function scipy.fft dispatches: the
FFTs, the DCT and DST of types 1 to 4, and the fast Hankel transforms
(scipy's own code, on this module's real transforms). It returns
NotImplemented for long double input, which scipy then transforms in long
double itself::

    import scipy.fft
    from mixedradix.interfaces import scipy_fft

    with scipy.fft.set_backend(scipy_fft):
        y = scipy.fft.fft(x)           # the engine's transform
    scipy.fft.set_global_backend(scipy_fft)   # for every later call

One definition differs from scipy 1.10's (and agrees with later ones): the
orthogonalized DST-II divides y[n - 1] by sqrt(2) and the DST-III
multiplies x[n - 1] by it, which makes both orthonormal.
"""
import importlib
import sys

import numpy as np
from numpy.fft import fftfreq, fftshift, ifftshift, rfftfreq

from .. import _config, _functions, _realtransforms, _transforms
from .._docs import COMPLEX_1D, COMPLEX_2D, REAL_1D, REAL_2D, SCIPY_DTYPES, compared, documented, real_input
from .._docs import real_output
from .._dtypes import engine_serves, in_precision, input_dtype, scipy_precision
from .._functions import check_plan, next_fast_len
from .._scipy_axes import shape_and_axes

__ua_domain__ = "numpy.scipy.fft"

__all__ = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2",
           "rfftn", "irfftn", "hfft2", "ihfft2", "hfftn", "ihfftn", "dct", "idct", "dst", "idst", "dctn", "idctn",
           "dstn", "idstn", "fht", "ifht", "next_fast_len", "fftfreq", "rfftfreq", "fftshift", "ifftshift",
           "set_workers", "get_workers"]

set_workers = _config.set_workers
get_workers = _config.get_workers

_IMPORTS = "import scipy.fft\n        >>> from mixedradix.interfaces import scipy_fft"
_REAL_SEQUENCE = "x must be a real sequence"
_ACCURATE = "accurate"


def _workers(workers):
    """A call's threads: its own, else mixedradix's set_workers context, else scipy.fft's."""
    if workers is not None:
        return workers
    ours = _config.context_workers()
    if ours is not None:
        return ours
    scipy_module = sys.modules.get("scipy.fft")
    return scipy_module.get_workers() if scipy_module is not None else _config.DEFAULT_WORKERS


def _real_only(x):
    """x as an array; TypeError for complex data, as scipy.fft's real transforms give."""
    x = np.asarray(x)
    if x.dtype.kind == "c":
        raise TypeError(_REAL_SEQUENCE)
    return x


def _document(name, function, data, overrides=None, raises=("transform", "plan")):
    """function named and documented as scipy.fft's `name`, its example a comparison with scipy."""
    function.__name__ = function.__qualname__ = name
    function.__module__ = __name__
    summary = _functions.__dict__[name].__doc__.split("\n", 1)[0]
    returns = f"out : ndarray\n    The result of scipy.fft.{name}, {SCIPY_DTYPES}."
    example = compared(f"scipy_fft.{name}(x)", f"scipy.fft.{name}(x)", data, _IMPORTS)
    return documented(summary, returns, example, overrides=overrides, raises=raises)(function)


def _complex_1d(name):
    """fft, ifft (their input may be overwritten), irfft and hfft: numpy's functions."""
    implementation = getattr(_transforms, name)
    overwrites = name in ("fft", "ifft")

    def transform(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None):
        if plan is not None:
            check_plan(plan)
        precision = scipy_precision(x.dtype if type(x) is np.ndarray else input_dtype(x))
        workers = _workers(workers)
        if overwrites:
            result = implementation(x, n, axis, norm, workers=workers, overwrite_x=overwrite_x)
        else:
            result = implementation(x, n, axis, norm, workers=workers)
        return in_precision(result, precision)

    return _document(name, transform, COMPLEX_1D, None if overwrites else real_output())


def _real_1d(name):
    """rfft and ihfft: numpy's functions on real input only."""
    implementation = getattr(_transforms, name)

    def transform(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None):
        if plan is not None:
            check_plan(plan)
        x = _real_only(x)
        return in_precision(implementation(x, n, axis, norm, workers=_workers(workers)), scipy_precision(x.dtype))

    return _document(name, transform, REAL_1D, real_input(), ("transform", "plan", "real_input"))


def _complex_nd(name, default_axes):
    """fftn and ifftn (fft2, ifft2): no axes gives x itself, as scipy.fft gives."""
    implementation = getattr(_functions, name)

    def transform(x, s=None, axes=default_axes, norm=None, overwrite_x=False, workers=None, *, plan=None):
        check_plan(plan)
        a = np.asarray(x)
        lengths, axes = shape_and_axes(a.shape, s, axes)
        if not axes:
            return x
        result = implementation(a, lengths, axes, norm, overwrite_x, _workers(workers))
        return in_precision(result, scipy_precision(a.dtype))

    return _document(name, transform, COMPLEX_2D)


def _real_nd(name, default_axes):
    """rfftn and ihfftn (rfft2, ihfft2): real input only, at least one axis."""
    implementation = getattr(_functions, name)

    def transform(x, s=None, axes=default_axes, norm=None, overwrite_x=False, workers=None, *, plan=None):
        check_plan(plan)
        a = _real_only(x)
        lengths, axes = shape_and_axes(a.shape, s, axes)
        if not axes:
            raise ValueError("at least 1 axis must be transformed")
        result = implementation(a, lengths, axes, norm, False, _workers(workers))
        return in_precision(result, scipy_precision(a.dtype))

    return _document(name, transform, REAL_2D, real_input(), ("transform", "plan", "real_input"))


def _hermitian_nd(name, default_axes):
    """irfftn and hfftn (irfft2, hfft2): at least one axis; by default
    2 (m - 1) real values from m along the last axis."""
    implementation = getattr(_functions, name)

    def transform(x, s=None, axes=default_axes, norm=None, overwrite_x=False, workers=None, *, plan=None):
        check_plan(plan)
        a = np.asarray(x)
        lengths, axes = shape_and_axes(a.shape, s, axes)
        if not axes:
            raise ValueError("at least 1 axis must be transformed")
        if s is None:
            lengths[-1] = (a.shape[axes[-1]] - 1) * 2
        result = implementation(a, lengths, axes, norm, False, _workers(workers))
        return in_precision(result, scipy_precision(a.dtype))

    return _document(name, transform, COMPLEX_2D, real_output())


def _trigonometric_1d(name):
    implementation = getattr(_realtransforms, name)

    def transform(x, type=2, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, orthogonalize=None):
        precision = scipy_precision(input_dtype(x))  # (type is the transform's here)
        result = implementation(x, type, n, axis, norm, orthogonalize, _ACCURATE, _workers(workers))
        return in_precision(result, precision)

    return _document(name, transform, REAL_1D, raises=("transform", "r2r"))


def _trigonometric_nd(name):
    implementation = getattr(_realtransforms, name)

    def transform(x, type=2, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, orthogonalize=None):
        precision = scipy_precision(input_dtype(x))
        result = implementation(x, type, s, axes, norm, orthogonalize, _ACCURATE, _workers(workers))
        return in_precision(result, precision)

    return _document(name, transform, REAL_2D, raises=("transform", "r2r"))


fft = _complex_1d("fft")
ifft = _complex_1d("ifft")
irfft = _complex_1d("irfft")
hfft = _complex_1d("hfft")
rfft = _real_1d("rfft")
ihfft = _real_1d("ihfft")
fft2 = _complex_nd("fft2", (-2, -1))
ifft2 = _complex_nd("ifft2", (-2, -1))
fftn = _complex_nd("fftn", None)
ifftn = _complex_nd("ifftn", None)
rfft2 = _real_nd("rfft2", (-2, -1))
ihfft2 = _real_nd("ihfft2", (-2, -1))
rfftn = _real_nd("rfftn", None)
ihfftn = _real_nd("ihfftn", None)
irfft2 = _hermitian_nd("irfft2", (-2, -1))
hfft2 = _hermitian_nd("hfft2", (-2, -1))
irfftn = _hermitian_nd("irfftn", None)
hfftn = _hermitian_nd("hfftn", None)
dct = _trigonometric_1d("dct")
idct = _trigonometric_1d("idct")
dst = _trigonometric_1d("dst")
idst = _trigonometric_1d("idst")
dctn = _trigonometric_nd("dctn")
idctn = _trigonometric_nd("idctn")
dstn = _trigonometric_nd("dstn")
idstn = _trigonometric_nd("idstn")


def _fftlog(name):
    """scipy's own FFTLog routine of this name (its transforms dispatch
    through scipy.fft), or None when this scipy has none."""
    try:
        return getattr(importlib.import_module("scipy.fft._fftlog"), name, None)
    except ImportError:
        return None


def _hankel(name, *args):
    """scipy's FFTLog routine with this module as the backend of its transforms."""
    routine = _fftlog(name)
    if routine is None:
        raise NotImplementedError(f"mixedradix: this scipy has no FFTLog routine {name}")
    import scipy.fft
    with scipy.fft.set_backend(sys.modules[__name__]):
        return routine(*args)


def fht(a, dln, mu, offset=0.0, bias=0.0):
    """Compute the fast Hankel transform, scipy.fft.fht, on the engine's real transforms.

    scipy's FFTLog code, with its real transforms run by this module.

    Parameters
    ----------
    a : array_like (..., n)
        Real periodic input array, uniformly logarithmically spaced.
    dln : float
        Uniform logarithmic spacing of the input array.
    mu : float
        Order of the Hankel transform.
    offset : float, optional
        Offset of the output array's uniform logarithmic spacing.
    bias : float, optional
        Exponent of power law bias.

    Returns
    -------
    A : ndarray (..., n)
        The transformed output array, as scipy.fft.fht gives.

    Raises
    ------
    ImportError
        scipy is not installed.
    NotImplementedError
        The installed scipy has no FFTLog routine to run.

    Examples
    --------
    >>> import numpy as np
    >>> import scipy.fft
    >>> from mixedradix.interfaces import scipy_fft
    >>> a = np.exp(-np.logspace(-2, 2, 64))
    >>> bool(np.allclose(scipy_fft.fht(a, np.log(10) * 4 / 63, 0.5), scipy.fft.fht(a, np.log(10) * 4 / 63, 0.5)))
    True
    """
    return _hankel("fht", a, dln, mu, offset, bias)


def ifht(A, dln, mu, offset=0.0, bias=0.0):
    """Compute the inverse fast Hankel transform, scipy.fft.ifht, on the engine's real transforms.

    scipy's FFTLog code, with its real transforms run by this module.

    Parameters
    ----------
    A : array_like (..., n)
        Real periodic input array, uniformly logarithmically spaced.
    dln : float
        Uniform logarithmic spacing of the input array.
    mu : float
        Order of the Hankel transform.
    offset : float, optional
        Offset of the output array's uniform logarithmic spacing.
    bias : float, optional
        Exponent of power law bias.

    Returns
    -------
    a : ndarray (..., n)
        The transformed output array, as scipy.fft.ifht gives.

    Raises
    ------
    ImportError
        scipy is not installed.
    NotImplementedError
        The installed scipy has no FFTLog routine to run.

    Examples
    --------
    >>> import numpy as np
    >>> from mixedradix.interfaces import scipy_fft
    >>> a = np.exp(-np.logspace(-2, 2, 64))
    >>> dln = np.log(10) * 4 / 63
    >>> bool(np.allclose(scipy_fft.ifht(scipy_fft.fht(a, dln, 0.5), dln, 0.5), a))
    True
    """
    return _hankel("ifht", A, dln, mu, offset, bias)


_SERVED = {name: globals()[name] for name in __all__[:28]}


def _data(kwargs):
    """The array argument of a dispatched call given by keyword (x, or a / A of the Hankel transforms)."""
    for name in ("x", "a", "A"):
        if name in kwargs:
            return kwargs[name]
    return None


def __ua_function__(method, args, kwargs):
    """scipy.fft's backend entry: the call on this module's function of the
    same name; NotImplemented for a function it does not know, long double
    data, or a Hankel transform this scipy has no routine for."""
    function = _SERVED.get(method.__name__)
    if function is None:
        return NotImplemented
    data = args[0] if args else _data(kwargs)
    if data is not None and not engine_serves(data.dtype if type(data) is np.ndarray else input_dtype(data)):
        return NotImplemented
    if function in (fht, ifht) and _fftlog(method.__name__) is None:
        return NotImplemented
    return function(*args, **kwargs)
