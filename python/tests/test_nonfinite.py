"""Infinite and NaN input: each component of the result is NaN, +inf, -inf or
finite where a direct transform puts it, at the served length 23 and lengths
through a convolution; and where numpy.fft puts it at the primes below 50,
which numpy transforms directly (it takes other primes through a
convolution of its own, which spreads NaN, and its factorisation of
composite lengths adds NaN of its own)."""
import numpy as np
import pytest
from conftest import ANY_LENGTH

import mixedradix as mr

INF = np.inf
NAN = np.nan

# numpy.fft transforms the primes below this directly.
NUMPY_DIRECT_BELOW = 50

pytestmark = pytest.mark.skipif(not ANY_LENGTH, reason="the engine serves only its supported lengths")


def classes(z):
    """0 finite, 1 +inf, 2 -inf, 3 NaN for every real part, then every imaginary part."""
    parts = np.concatenate([np.real(z), np.imag(z)], axis=-1)
    return np.select([np.isnan(parts), parts == INF, parts == -INF], [3, 1, 2], 0)


def direct_transform(x, sign):
    """X[k] = sum_j x[j] w^(jk) with w = exp(sign 2 pi i / n), exact factors at
    quarter turns, and a product with an exact zero left out (as butterflies
    leave it out)."""
    n = len(x)
    r = np.outer(np.arange(n), np.arange(n)) % n  # [k, j]
    quarter = (4 * r) % n == 0
    angle = 2 * np.pi * r / n
    c = np.where(quarter, np.array([1.0, 0.0, -1.0, 0.0])[(4 * r // n) % 4], np.cos(angle))
    s = sign * np.where(quarter, np.array([0.0, 1.0, 0.0, -1.0])[(4 * r // n) % 4], np.sin(angle))
    with np.errstate(invalid="ignore"):
        def term(a, b):
            return np.where(b == 0, 0.0, a[None, :] * b)
        re = np.sum(term(x.real, c), axis=1) - np.sum(term(x.imag, s), axis=1)
        im = np.sum(term(x.real, s), axis=1) + np.sum(term(x.imag, c), axis=1)
    result = np.empty(n, dtype=np.complex128)  # not re + 1j * im: 1j * inf has a NaN real part
    result.real = re
    result.imag = im
    return result


def with_entries(n, entries, seed):
    x = np.random.default_rng(seed).uniform(-1, 1, (2, n))
    x = x[0] + 1j * x[1]
    for position, value in entries:
        x[position] = value
    return x


CASES = [
    (23, [(3, INF)]),                        # served by the passes, for contrast
    (29, [(3, INF)]),                        # the prime's group convolution
    (29, [(5, -INF), (11, INF)]),
    (31, [(7, complex(0.5, INF))]),          # infinite imaginary part
    (31, [(4, NAN)]),
    (37, [(0, INF), (20, complex(INF, -INF))]),
    (509, [(2, INF), (300, complex(NAN, 1.0))]),  # the chirp
    (58, [(3, INF), (10, INF)]),
    (74, [(37, -INF)]),                      # half turns
    (148, [(37, INF), (74, complex(0.0, NAN))]),  # quarter turns
]


@pytest.mark.parametrize("n,entries", CASES)
@pytest.mark.parametrize("name,sign", [("fft", -1), ("ifft", 1)])
def test_non_finite_positions(n, entries, name, sign):
    x = with_entries(n, entries, seed=n)
    with np.errstate(invalid="ignore"):
        got = getattr(mr, name)(x)
        want = getattr(np.fft, name)(x)
    np.testing.assert_array_equal(classes(got), classes(direct_transform(x, sign)))
    if n < NUMPY_DIRECT_BELOW and _is_prime(n):
        np.testing.assert_array_equal(classes(got), classes(want))
    finite = np.isfinite(got) & np.isfinite(want)
    np.testing.assert_allclose(got[finite], want[finite], rtol=0, atol=1e-12 * np.sqrt(n))


def test_lines_along_an_axis_with_others_inside_it():
    x = with_entries(58 * 3, [], seed=1).reshape(58, 3)
    x[4, 1] = INF
    x[29, 2] = complex(1.0, NAN)
    with np.errstate(invalid="ignore"):
        got = mr.fft(x, axis=0)
    for column in range(3):
        np.testing.assert_array_equal(classes(got[:, column]), classes(direct_transform(x[:, column], -1)))


def _is_prime(n):
    return n > 1 and all(n % d for d in range(2, int(n**0.5) + 1))
