"""Calls the engine's shared library through ctypes on numpy arrays and
compares with numpy's FFT. Usage: transform_numpy.py PATH/TO/libmixedradix.so

ctypes narrows a Python int to a C int32_t or int16_t silently (2**32 + 8
becomes 8), so every argument is checked against its C type before the call
and one that does not fit raises ValueError."""
import ctypes
import sys

import numpy as np

INT32 = (-2**31, 2**31 - 1)
INT16 = (-2**15, 2**15 - 1)


def in_range(name, value, bounds):
    """The argument as a Python int; ValueError when its C type cannot hold it."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    value = int(value)
    if not bounds[0] <= value <= bounds[1]:
        raise ValueError(f"{name} = {value} is outside {bounds[0]} .. {bounds[1]}")
    return value


class Engine:
    """The library's entries, each checking its arguments before the call."""

    def __init__(self, library_path):
        self.library = ctypes.CDLL(library_path)
        double_array = np.ctypeslib.ndpointer(dtype=np.float64, flags="C_CONTIGUOUS")
        self.library.run_transform.argtypes = [double_array, double_array, ctypes.c_int32,
                                               ctypes.c_int32, ctypes.c_int32, ctypes.c_int16]
        self.library.run_transform.restype = None
        self.library.check_transform.argtypes = [ctypes.c_int32, ctypes.c_int32, ctypes.c_int32,
                                                 ctypes.c_int16]
        self.library.check_transform.restype = ctypes.c_int
        self.library.next_supported_length.argtypes = [ctypes.c_int32]
        self.library.next_supported_length.restype = ctypes.c_int32

    def check_transform(self, total_count, length, span_count, direction):
        """0 when run_transform would transform, otherwise its exit status."""
        return self.library.check_transform(in_range("total_count", total_count, INT32),
                                            in_range("length", length, INT32),
                                            in_range("span_count", span_count, INT32),
                                            in_range("direction", direction, INT16))

    def next_supported_length(self, n):
        """The smallest served length >= n, or -1."""
        return self.library.next_supported_length(in_range("n", n, INT32))

    def run_transform(self, re, im, total_count, length, span_count, direction):
        """Transforms re and im in place. The call is made only when it would
        transform and the arrays hold every element it reaches; anything
        else raises ValueError (run_transform itself would end the process)."""
        status = self.check_transform(total_count, length, span_count, direction)
        if status != 0:
            raise ValueError(f"run_transform({total_count}, {length}, {span_count}, {direction}) "
                             f"would end with status {status}")
        extent = abs(direction) * total_count
        for name, part in (("re", re), ("im", im)):
            if part.dtype != np.float64 or not part.flags["C_CONTIGUOUS"] or part.size < extent:
                raise ValueError(f"{name} must be a contiguous float64 array of at least {extent} elements")
        self.library.run_transform(re, im, total_count, length, span_count, direction)

    def fft(self, x):
        """Forward transform of a complex numpy vector, through the engine."""
        n = len(x)
        if self.check_transform(n, n, n, -1) != 0:
            raise ValueError(f"length {n} not supported; next is {self.next_supported_length(n)}")
        re = np.ascontiguousarray(x.real, dtype=np.float64)
        im = np.ascontiguousarray(x.imag, dtype=np.float64)
        self.run_transform(re, im, n, n, n, -1)
        return re + 1j * im


def main(library_path):
    engine = Engine(library_path)
    rng = np.random.default_rng(1)
    x = rng.standard_normal(7776) + 1j * rng.standard_normal(7776)
    error = np.linalg.norm(engine.fft(x) - np.fft.fft(x)) / np.linalg.norm(np.fft.fft(x))
    print(f"relative rms error against numpy: {error:.2e}")
    try:
        engine.fft(np.zeros(29, dtype=complex))
        return 1
    except ValueError as refusal:
        print(f"refused: {refusal}")
    return 0 if error < 1e-14 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
