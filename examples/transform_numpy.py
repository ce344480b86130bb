"""Calls the engine's shared library through ctypes on numpy arrays and
compares with numpy's FFT. Usage: transform_numpy.py PATH/TO/libmixedradix.so"""
import ctypes
import sys

import numpy as np

engine = ctypes.CDLL(sys.argv[1])
double_array = np.ctypeslib.ndpointer(dtype=np.float64, flags="C_CONTIGUOUS")
engine.run_transform.argtypes = [double_array, double_array, ctypes.c_int32, ctypes.c_int32,
                                 ctypes.c_int32, ctypes.c_int16]
engine.run_transform.restype = None
engine.check_transform.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_int32, ctypes.c_int16]
engine.check_transform.restype = ctypes.c_int
engine.next_supported_length.argtypes = [ctypes.c_int32]
engine.next_supported_length.restype = ctypes.c_int32


def fft(x):
    """Forward transform of a complex numpy vector, through the engine."""
    n = len(x)
    if engine.check_transform(n, n, n, -1) != 0:
        raise ValueError(f"length {n} not supported; next is {engine.next_supported_length(n)}")
    re = np.ascontiguousarray(x.real, dtype=np.float64)
    im = np.ascontiguousarray(x.imag, dtype=np.float64)
    engine.run_transform(re, im, n, n, n, -1)
    return re + 1j * im


rng = np.random.default_rng(1)
x = rng.standard_normal(7776) + 1j * rng.standard_normal(7776)
error = np.linalg.norm(fft(x) - np.fft.fft(x)) / np.linalg.norm(np.fft.fft(x))
print(f"relative rms error against numpy: {error:.2e}")
try:
    fft(np.zeros(29, dtype=complex))
    sys.exit(1)
except ValueError as refusal:
    print(f"refused: {refusal}")
sys.exit(0 if error < 1e-14 else 1)
