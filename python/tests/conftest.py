"""Shared oracle helpers: numpy.fft is the reference, within its own tests' tolerance."""
import numpy as np
import pytest

import mixedradix
from mixedradix import _core

# numpy's own tests compare transforms with an absolute tolerance scaled to
# the data; here 1e-12 of the largest magnitude of the expected result, 1e-6
# for a single-precision one (float32 units are 6e-8).
RELATIVE_TO_MAX = 1e-12
SINGLE_RELATIVE_TO_MAX = 1e-6
SINGLE_DTYPES = (np.dtype(np.complex64), np.dtype(np.float32))

# Lengths the engine serves directly, and lengths it serves only by convolution.
SUPPORTED = [2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 25, 30, 49, 64, 121, 210, 240, 529, 720, 1000, 1024]
UNSUPPORTED = [29, 31, 58, 221, 230, 255, 2 * 37, 29 * 29]
ANY_LENGTH = _core.any_length()


def assert_close(actual, expected):
    """Same shape and dtype as numpy's result, values within 1e-12 (single
    precision: 1e-6) of its largest magnitude."""
    assert isinstance(actual, np.ndarray)
    assert actual.shape == expected.shape
    assert actual.dtype == expected.dtype
    tolerance = SINGLE_RELATIVE_TO_MAX if expected.dtype in SINGLE_DTYPES else RELATIVE_TO_MAX
    scale = np.max(np.abs(expected)) if expected.size else 0.0
    error = np.max(np.abs(actual.astype(np.complex128) - expected)) if expected.size else 0.0
    assert error <= tolerance * max(scale, 1e-300), f"error {error:.3g} against max {scale:.3g}"


def random_array(shape, dtype=np.complex128, seed=0):
    """Reproducible data in [-1, 1) of the given dtype."""
    rng = np.random.default_rng(seed)
    values = rng.uniform(-1, 1, shape)
    if np.dtype(dtype).kind == "c":
        values = values + 1j * rng.uniform(-1, 1, shape)
    if np.dtype(dtype).kind in "iub":
        values = rng.integers(0, 2 if np.dtype(dtype).kind == "b" else 100, shape)
    return values.astype(dtype)


def served(*lengths):
    """Whether the engine transforms every one of these lengths (1 is the identity)."""
    return ANY_LENGTH or all(n == 1 or _core.next_supported_length(n) == n for n in lengths)


def served_real(n):
    """Whether a real transform of n points is served: directly, or (n even)
    through the real-series plan of n / 2 points."""
    return served(n) or (n % 2 == 0 and n >= 4 and served(n // 2))


@pytest.fixture
def rng():
    return np.random.default_rng(2026)


__all__ = ["assert_close", "random_array", "served", "served_real", "mixedradix", "SUPPORTED", "UNSUPPORTED", "ANY_LENGTH"]
