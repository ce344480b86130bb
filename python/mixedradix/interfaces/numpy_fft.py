"""numpy.fft's namespace on the mixed-radix engine: the same functions, with
numpy's signatures, argument rules and the installed numpy's dtypes, in
accurate mode: under numpy 1 complex128 (float64) results for every input,
as numpy 1 promotes; from numpy 2 on complex64 (float32) ones for float16,
float32 and complex64 input, computed by the engine's single-precision plans. A call runs on the number of threads of the innermost
`mixedradix.set_workers` context (1 outside one).

    from mixedradix.interfaces import numpy_fft as fft   # instead of numpy.fft
"""
from numpy.fft import fftfreq, fftshift, ifftshift, rfftfreq

from .. import _config, _functions, _transforms
from .._docs import COMPLEX_1D, COMPLEX_2D, NUMPY_DTYPES, REAL_1D, REAL_2D, compared, documented, real_input
from .._docs import real_output
from .._dtypes import NUMPY_KEEPS_SINGLE

__all__ = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2",
           "rfftn", "irfftn", "fftfreq", "rfftfreq", "fftshift", "ifftshift"]

_REAL_INPUT = {"rfft", "ihfft", "rfft2", "rfftn"}
_REAL_OUTPUT = {"irfft", "hfft", "irfft2", "irfftn"}
_IMPORTS = "from mixedradix.interfaces import numpy_fft"


def _document(name, function):
    """function named and documented as numpy.fft's `name`, its example a comparison with numpy."""
    function.__name__ = function.__qualname__ = name
    function.__module__ = __name__
    summary = _functions.__dict__[name].__doc__.split("\n", 1)[0]
    two_d = name.endswith(("2", "n"))
    data = (REAL_2D if two_d else REAL_1D) if name in _REAL_INPUT else (COMPLEX_2D if two_d else COMPLEX_1D)
    overrides = real_input() if name in _REAL_INPUT else real_output() if name in _REAL_OUTPUT else {}
    returns = f"out : ndarray\n    The result of numpy.fft.{name}, {NUMPY_DTYPES}."
    example = compared(f"numpy_fft.{name}(x)", f"np.fft.{name}(x)", data, _IMPORTS)
    return documented(summary, returns, example, overrides=overrides)(function)


def _one_dimensional(name):
    implementation = getattr(_transforms, name)

    def transform(a, n=None, axis=-1, norm=None):
        return implementation(a, n, axis, norm, workers=_config.get_workers(), single=NUMPY_KEEPS_SINGLE)

    return _document(name, transform)


def _two_dimensional(name):
    implementation = getattr(_transforms, name)

    def transform(a, s=None, axes=(-2, -1), norm=None):
        return implementation(a, s, axes, norm, workers=_config.get_workers(), single=NUMPY_KEEPS_SINGLE)

    return _document(name, transform)


def _n_dimensional(name):
    implementation = getattr(_transforms, name)

    def transform(a, s=None, axes=None, norm=None):
        return implementation(a, s, axes, norm, workers=_config.get_workers(), single=NUMPY_KEEPS_SINGLE)

    return _document(name, transform)


fft = _one_dimensional("fft")
ifft = _one_dimensional("ifft")
rfft = _one_dimensional("rfft")
irfft = _one_dimensional("irfft")
hfft = _one_dimensional("hfft")
ihfft = _one_dimensional("ihfft")
fft2 = _two_dimensional("fft2")
ifft2 = _two_dimensional("ifft2")
rfft2 = _two_dimensional("rfft2")
irfft2 = _two_dimensional("irfft2")
fftn = _n_dimensional("fftn")
ifftn = _n_dimensional("ifftn")
rfftn = _n_dimensional("rfftn")
irfftn = _n_dimensional("irfftn")
