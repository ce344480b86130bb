"""Discrete Fourier transforms with numpy.fft's interface on the in-place
mixed-radix engine.

The transforms take numpy.fft's arguments and give its results (complex128 or
float64 arrays, new unless overwrite_x asks otherwise), plus three keywords:

- mode: "accurate" (default, correctly rounded rotation factors) or
  "faithful" (the engine's own recurrence, the same bits as its C entry);
- workers: threads for the independent transforms of a batch (-1: every core);
- overwrite_x (complex transforms): a C-contiguous complex128 input of the
  requested lengths is transformed in place and returned.

Plans are cached (the 64 most recently used) and shared between threads; the
GIL is released while the engine runs. The frequency helpers are numpy's own.
"""
from numpy.fft import fftfreq, fftshift, ifftshift, rfftfreq

from ._transforms import (fft, fft2, fftn, hfft, ifft, ifft2, ifftn, ihfft, irfft, irfft2, irfftn,
                          next_fast_len, rfft, rfft2, rfftn)

from ._core import __version__  # the engine's MIXEDRADIX_VERSION
__all__ = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn",
           "rfft2", "irfft2", "rfftn", "irfftn", "fftfreq", "rfftfreq", "fftshift", "ifftshift",
           "next_fast_len"]
