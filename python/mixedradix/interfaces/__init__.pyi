"""Drop-in namespaces on the mixed-radix engine: numpy_fft and scipy_fft."""
from . import numpy_fft as numpy_fft
from . import scipy_fft as scipy_fft
