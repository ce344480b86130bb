"""Result arrays of 4 MiB and more take the block of a freed result of their
size: their values must not depend on what the block held, and the arrays
are numpy's own (owning their data, resizable)."""
import gc

import numpy as np
import pytest
from conftest import random_array

import mixedradix as mr
from mixedradix import _core

pytestmark = pytest.mark.skipif(not _core._keeps_blocks, reason="built without numpy's C headers")

MIB = 1 << 20


def owner(a):
    """The array that owns a's data."""
    while a.base is not None:
        a = a.base
    return a


def spectrum(shape, dtype):
    return np.fft.rfft(random_array(shape[:-1] + (2 * shape[-1] - 2,), dtype=np.float64)).astype(dtype)


# Every way a result array is made new (4 MiB and more): complex lines
# copied as they are transformed (each axis, inverse scaled), along a first
# axis, rank 2, single precision, the real series' packed output and
# inverse spectra, the float r2c and c2r outputs.
CASES = [(mr.fft, random_array((512, 1024))), (mr.ifft, random_array((512, 1024))),
         (lambda x: mr.fft(x, axis=0), random_array((1024, 512))), (mr.fft2, random_array((1024, 512))),
         (mr.ifftn, random_array((8, 128, 512))), (mr.fft, random_array((1024, 1024), dtype=np.complex64)),
         (lambda x: mr.fft2(x, workers=4), random_array((1024, 1024), dtype=np.complex64)),
         (mr.rfft, random_array((512, 2048), dtype=np.float64)), (mr.rfft, random_array((512, 4096), dtype=np.float32)),
         (mr.irfft, spectrum((512, 1025), np.complex128)), (mr.irfft, spectrum((512, 2049), np.complex64)),
         (lambda x: mr.fft(x, workers=4), random_array((4096, 256)))]


@pytest.mark.parametrize("function,x", CASES)
def test_a_kept_block_filled_with_nan_gives_the_same_result(function, x):
    mr.clear_plan_cache()
    first = function(x)
    expected = first.copy()
    block = owner(first)
    assert block.nbytes >= 4 * MIB and block.flags.owndata
    block.view(np.uint8).fill(0xFF)  # every double a NaN
    address = block.ctypes.data
    del first, block
    gc.collect()
    assert _core._kept_bytes() >= 4 * MIB
    again = function(x)
    assert owner(again).ctypes.data == address  # the kept block served it
    np.testing.assert_array_equal(again.view(np.uint8), expected.view(np.uint8))
    assert again.flags.writeable and owner(again).flags.owndata


def test_kept_blocks_are_bounded_resizable_and_freed_with_the_plans():
    mr.clear_plan_cache()
    assert _core._kept_bytes() == 0
    arrays = [_core.new_array((n, MIB // 16), np.complex128) for n in range(4, 10)]
    assert all(a.base is None and a.flags.owndata and a.shape == (n, MIB // 16)
               for n, a in zip(range(4, 10), arrays))
    while arrays:  # freed from the first on
        arrays.pop(0)
    assert _core._kept_bytes() == (6 + 7 + 8 + 9) * MIB  # the four freed last
    small = _core.new_array((3, 5), np.dtype(np.float32))
    assert small.dtype == np.float32 and small.shape == (3, 5)
    grown = _core.new_array((6, MIB // 16), np.complex128)  # a kept block, grown in place or moved
    grown.resize((7, MIB // 16), refcheck=False)
    grown[-1] = 1
    del grown
    assert _core._kept_bytes() == (7 + 7 + 8 + 9) * MIB
    mr.clear_plan_cache()
    assert _core._kept_bytes() == 0
