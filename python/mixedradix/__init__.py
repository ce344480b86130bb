"""Discrete Fourier, cosine and sine transforms on the in-place mixed-radix engine.

The transforms take scipy.fft's signatures (which extend numpy.fft's) and
give numpy.fft's results in the precision of the input, as scipy.fft and
numpy 2 do: complex64 or float32 arrays for float16, float32 and complex64
input (computed by the engine's single-precision plans), complex128 or
float64 for every other input; new arrays unless overwrite_x asks otherwise. Besides numpy.fft's functions there are
scipy.fft's hfft2, ihfft2, hfftn, ihfftn and the DCT and DST of types 1 to 4
(dct, idct, dst, idst, dctn, idctn, dstn, idstn), plus the keywords

- mode: "accurate" (default, correctly rounded rotation factors) or
  "faithful" (the engine's own recurrence, the same bits as its C entry;
  double precision only: single-precision input raises ValueError);
- workers: threads for a call (-1: every core; None: the `set_workers`
  context's number, 1 outside one);
- overwrite_x (complex transforms): a C-contiguous complex128 (complex64)
  input of the requested lengths is transformed in place and returned;
- plan: accepted as None only.

Drop-in namespaces: `mixedradix.interfaces.numpy_fft` (numpy.fft's) and
`mixedradix.interfaces.scipy_fft` (scipy.fft's, and a scipy.fft backend;
this module serves as that backend too: ``scipy.fft.set_backend(mixedradix)``).

Plans are cached and shared between threads (`plan_cache_info`,
`clear_plan_cache`); the GIL is released while the engine runs. The
frequency helpers are numpy's own.
"""
from numpy.fft import fftfreq, fftshift, ifftshift, rfftfreq

from ._config import get_workers, set_workers
from ._core import __version__  # the engine's MIXEDRADIX_VERSION
from ._functions import (dct, dctn, dst, dstn, fft, fft2, fftn, hfft, hfft2, hfftn, idct, idctn, idst, idstn, ifft,
                         ifft2, ifftn, ihfft, ihfft2, ihfftn, irfft, irfft2, irfftn, next_fast_len, rfft, rfft2,
                         rfftn)
from ._plan_cache import PlanCacheInfo, clear_plan_cache, plan_cache_info
from . import interfaces
from .interfaces.scipy_fft import __ua_domain__, __ua_function__

__all__ = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn",
           "rfft2", "irfft2", "rfftn", "irfftn", "hfft2", "ihfft2", "hfftn", "ihfftn",
           "dct", "idct", "dst", "idst", "dctn", "idctn", "dstn", "idstn",
           "fftfreq", "rfftfreq", "fftshift", "ifftshift", "next_fast_len",
           "set_workers", "get_workers", "plan_cache_info", "clear_plan_cache", "PlanCacheInfo", "interfaces"]
