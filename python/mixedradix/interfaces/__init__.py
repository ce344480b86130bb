"""Drop-in namespaces on the mixed-radix engine.

- `numpy_fft`: numpy.fft's functions with numpy's exact signatures.
- `scipy_fft`: scipy.fft's functions with scipy's signatures, argument
  rules and dtypes, and scipy.fft's backend protocol::

      import scipy.fft
      from mixedradix.interfaces import scipy_fft

      with scipy.fft.set_backend(scipy_fft):
          y = scipy.fft.dct(x)  # runs on the engine
"""
from . import numpy_fft, scipy_fft

__all__ = ["numpy_fft", "scipy_fft"]
