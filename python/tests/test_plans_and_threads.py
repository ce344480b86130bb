"""The plan cache, threads, workers, in-place transforms and the faithful mode's bits."""
import threading

import numpy as np
import pytest
from conftest import ANY_LENGTH, assert_close, random_array

import mixedradix as mr
from mixedradix import _core

# Shapes and axes that take each path of the engine layer: contiguous lines,
# gathered columns, several chunks, and a last tile narrower than the others;
# lines a multiple of 256 points long go in smaller groups (a last one of one
# line, tiles executed in chunks of two lines, a last tile of one), from 1024
# points one line per call.
BATCHES = [((720,), 0), ((64, 1000), 1), ((50, 720), 1), ((1000, 64), 0), ((6, 210, 35), 1), ((40, 96, 24), 0), ((3, 5, 49), 2),
           ((5, 1024), 1), ((1024, 6), 0), ((768, 5), 0), ((5, 512), 1), ((3, 2048), 1)]
if ANY_LENGTH:  # lengths served through a convolution, with work memory per thread
    BATCHES += [((1009,), 0), ((40, 29), 1), ((31, 24), 0), ((3, 221, 5), 1)]


def bits(a):
    return np.ascontiguousarray(a).view(np.uint64)


@pytest.mark.parametrize("shape,axis", BATCHES)
@pytest.mark.parametrize("mode", ["accurate", "faithful"])
def test_workers_give_the_same_bits(shape, axis, mode):
    x = random_array(shape)
    single = mr.fft(x, axis=axis, mode=mode)
    assert_close(single, np.fft.fft(x, axis=axis))
    for workers in (2, 3, 8, -1):
        np.testing.assert_array_equal(bits(mr.fft(x, axis=axis, mode=mode, workers=workers)), bits(single))
    np.testing.assert_array_equal(bits(mr.fftn(x, workers=4, mode=mode)), bits(mr.fftn(x, mode=mode)))


# Batches and long lines that the package gives to a plan's threads: groups
# of lines or real series taken by whichever thread is free, the passes of
# one long line shared, strided columns in whole blocks or column ranges. The same
# bits for every worker count, in both modes (accurate: the engine's
# correctly rounded factors).
THREADED_CASES = [((2, 40000), mr.fft, np.fft.fft), ((4, 65536), mr.ifft, np.fft.ifft),
                  ((3, 279841), mr.fft, np.fft.fft), ((64, 8192), mr.fft, np.fft.fft),
                  ((1 << 20,), mr.fft, np.fft.fft), ((1 << 20,), mr.ifft, np.fft.ifft),
                  ((512, 512), mr.fft2, np.fft.fft2), ((8, 720, 48), mr.fftn, np.fft.fftn),
                  ((1 << 21,), mr.rfft, np.fft.rfft), ((300, 4096), mr.rfft, np.fft.rfft),
                  ((300, 2050), mr.irfft, np.fft.irfft), ((65, 1024), mr.fft, np.fft.fft),
                  ((65, 1024), mr.ifft2, np.fft.ifft2)]
if ANY_LENGTH:  # convolutions, with work memory for each thread
    THREADED_CASES += [((512, 1009), mr.fft, np.fft.fft), ((200, 1018), mr.rfft, np.fft.rfft)]


@pytest.mark.parametrize("shape,function,numpys", THREADED_CASES)
def test_plan_threads_give_the_bits_of_one_worker(shape, function, numpys):
    x = random_array(shape, dtype=np.float64 if function is mr.rfft else np.complex128)
    if function is mr.irfft:
        x = np.fft.rfft(random_array(shape[:-1] + (2 * shape[-1] - 2,), dtype=np.float64))
    _core.clear_cache()
    whole = function(x, workers=1)
    assert _core._cached_workers() == 0
    assert_close(whole, numpys(x))
    for workers in (2, 4, 7, -1):
        np.testing.assert_array_equal(bits(function(x, workers=workers)), bits(whole))
    assert _core._cached_workers() > 0  # the plans ran on threads
    faithful = function(x, mode="faithful")
    np.testing.assert_array_equal(bits(function(x, mode="faithful", workers=4)), bits(faithful))


def test_threads_copying_into_a_new_output_leave_the_input_and_refuse_bad_pairs():
    # The threads copy each group of lines into the new array as they
    # transform it (a last shorter group after the batch): the input stays.
    x = random_array((65, 1024))
    kept = x.copy()
    out = np.empty_like(x)
    _core.transform_axis_from(x, out, 1, -1, True, 4)
    np.testing.assert_array_equal(bits(x), bits(kept))
    np.testing.assert_array_equal(bits(out), bits(mr.fft(x)))
    with pytest.raises(ValueError, match="overlap"):
        _core.transform_axis_from(x, x, 1, -1, True, 4)
    with pytest.raises(ValueError, match="shapes differ"):
        _core.transform_axis_from(x, np.empty((64, 1024), dtype=np.complex128), 1, -1, True, 4)
    with pytest.raises(TypeError):
        _core.transform_axis_from(x[:, ::2], np.empty((65, 512), dtype=np.complex128), 1, -1, True, 4)


def test_threads_sharing_the_cache_give_single_threaded_bits():
    # A batch large enough for the plans' threads among them: callers that
    # find those threads busy run alone, with the same bits.
    cases = [(random_array(shape, seed=i), axis, mode)
             for i, (shape, axis) in enumerate(BATCHES + [((64, 8192), 1)]) for mode in ("accurate", "faithful")]
    expected = [mr.fft(x, axis=axis, mode=mode) for x, axis, mode in cases]
    failures = []

    def work(offset):
        for round_ in range(6):
            for k in range(len(cases)):
                i = (k + offset + round_) % len(cases)
                x, axis, mode = cases[i]
                if (offset + k) % 3 == 0:
                    _core.clear_cache()  # plans disappear while other threads run them
                result = mr.fft(x, axis=axis, mode=mode, workers=1 + offset % 3)
                if not np.array_equal(bits(result), bits(expected[i])):
                    failures.append((offset, i))

    threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
    assert _core.cache_size() <= _core.cache_capacity()


def test_cache_is_bounded_and_keeps_recent_plans():
    _core.clear_cache()
    for n in range(2, 400):
        if mr.next_fast_len(n) == n:
            mr.fft(np.ones(n, complex))
    assert _core.cache_size() == _core.cache_capacity() == 64
    _core.clear_cache()
    assert _core.cache_size() == 0
    mr.fft(np.ones(720, complex))
    mr.fft(np.ones(720, complex))
    mr.ifft(np.ones(720, complex), mode="faithful")
    assert _core.cache_size() == 2  # one plan per shape, direction and mode


def test_cached_plans_hold_a_bounded_number_of_threads():
    # A threaded plan per batch size: the least recently used go once their
    # parked workers pass the bound, and the newest still runs on threads.
    _core.clear_cache()
    limit = _core._cached_workers_limit()
    x = random_array((200, 8192))
    for rows in range(32, 32 + 2 * limit // 7 + 2, 2):
        mr.fft(x[:rows], workers=8)
        assert 0 < _core._cached_workers() <= limit
    np.testing.assert_array_equal(bits(mr.fft(x[:40], workers=8)), bits(mr.fft(x[:40])))
    _core.clear_cache()
    assert _core._cached_workers() == 0


@pytest.mark.parametrize("function,numpys", [(mr.fft, np.fft.fft), (mr.ifft, np.fft.ifft),
                                             (mr.fftn, np.fft.fftn), (mr.ifft2, np.fft.ifft2)])
@pytest.mark.parametrize("norm", [None, "ortho", "forward"])
def test_overwrite_x_transforms_in_place(function, numpys, norm):
    x = random_array((12, 30))
    expected = numpys(x, norm=norm)
    y = x.copy()
    result = function(y, norm=norm, overwrite_x=True)
    assert result is y
    assert_close(result, expected)
    # Not contiguous complex128 (complex64) of the same length: a new array, the input kept.
    for other, kwargs in [(x.T.copy().T, {}), (x.real.copy(), {}), (x.astype(np.complex64).T.copy().T, {}),
                          (x.copy(), {"n": 16} if function in (mr.fft, mr.ifft) else {"s": (12, 16)})]:
        before = other.copy()
        result = function(other, norm=norm, overwrite_x=True, **kwargs)
        assert result is not other
        np.testing.assert_array_equal(other, before)


FAITHFUL_CASES = [(n,) for n in (2, 6, 16, 30, 210, 720, 1000, 1024, 14641, 16807)] + [(12, 30), (49, 8, 6)]


@pytest.mark.parametrize("shape", FAITHFUL_CASES)
@pytest.mark.parametrize("direction", [-1, 1])
def test_faithful_mode_equals_the_engine_bit_for_bit(shape, direction):
    x = random_array(shape)
    function = mr.fftn if direction < 0 else mr.ifftn
    ours = function(x, mode="faithful", norm="forward" if direction > 0 else "backward")  # unscaled
    # The engine's direct entry on split arrays, one axis after the other
    # (the last first, as the package does).
    re, im = np.ascontiguousarray(x.real).ravel(), np.ascontiguousarray(x.imag).ravel()
    for axis in reversed(range(len(shape))):
        later = int(np.prod(shape[axis + 1:], dtype=np.int64))
        _core.direct_transform(re, im, x.size, shape[axis], shape[axis] * later, direction)
    np.testing.assert_array_equal(bits(ours.real.ravel()), bits(re))
    np.testing.assert_array_equal(bits(ours.imag.ravel()), bits(im))


@pytest.mark.skipif(not ANY_LENGTH, reason="the engine serves only its supported lengths")
# (67: the primes 29 to 61 run a direct kernel in the accurate mode, the
# convolution in the faithful one.)
@pytest.mark.parametrize("n", [67, 1009, 2 * 3 * 5 * 7 * 11])
def test_convolution_lengths_give_the_accurate_result_in_both_modes(n):
    x = random_array(n)
    accurate = mr.fft(x)
    assert_close(accurate, np.fft.fft(x))
    np.testing.assert_array_equal(bits(mr.fft(x, mode="faithful")), bits(accurate))


def test_accurate_mode_has_numpys_accuracy_at_large_lengths():
    for n in (59049, 65536, 279841):
        x = random_array(n)
        expected = np.fft.fft(x)
        accurate = mr.fft(x)
        assert np.max(np.abs(accurate - expected)) <= 1e-14 * np.max(np.abs(expected))
        assert not np.array_equal(bits(accurate), bits(mr.fft(x, mode="faithful")))
        assert_close(mr.ifft(mr.fft(x, workers=2)), x)


def _transform_in_child(queue):
    x = random_array((64, 1000))
    queue.put(bool(np.array_equal(mr.fft(x, workers=4), mr.fft(x))))


def test_a_forked_child_runs_workers_of_its_own():
    import multiprocessing

    mr.fft(random_array((64, 1000)), workers=4)  # the parent's helpers exist before the fork
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=_transform_in_child, args=(queue,))
    child.start()
    child.join(60)
    if child.is_alive():
        child.kill()
    assert child.exitcode == 0
    assert queue.get(timeout=5) is True


def test_the_gil_is_released_while_the_engine_runs():
    # While one thread transforms, the main thread keeps running Python: its
    # longest pause stays far below the transform's time (it would span the
    # whole engine call if the call held the GIL).
    import sys
    import time

    x = random_array(1 << 22)
    mr.fft(x)  # the plan made beforehand
    seconds = []
    worker = threading.Thread(target=lambda: seconds.append(_timed(lambda: mr.fft(x))))
    previous_interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-4)
    try:
        longest, last = 0.0, time.perf_counter()
        worker.start()
        while worker.is_alive():
            now = time.perf_counter()
            longest, last = max(longest, now - last), now
        worker.join()
    finally:
        sys.setswitchinterval(previous_interval)
    assert longest < seconds[0] / 3, f"main thread paused {longest:.3f} s during a {seconds[0]:.3f} s transform"


def _timed(call):
    import time
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


@pytest.mark.parametrize("shape", [(5, 1024), (3, 720), (70, 1000), (1, 1), (6, 1), (2, 3, 64)])
@pytest.mark.parametrize("workers", [1, 4])
def test_inverse_lines_scaled_while_in_cache_give_numpys_product(shape, workers):
    # ifft of C-contiguous lines multiplies each group by 1/n right after
    # its transform: the bits of the whole transform, then numpy's product
    # of the doubles (infinities and NaN included, the parts apart).
    x = random_array(shape)
    x.flat[::7] = np.inf
    x.flat[3::11] = complex(np.nan, 1.0)
    expected = x.copy()
    _core.transform_axis(expected, x.ndim - 1, 1, True, 1)
    parts = expected.view(np.float64)
    parts *= 1 / shape[-1]
    got = mr.ifft(x, workers=workers)
    np.testing.assert_array_equal(bits(got), bits(expected))


@pytest.mark.parametrize("shape", [(5, 1024), (3, 720), (300, 4096), (4,), (2, 3, 64), (1000, 1000), (64, 2048),
                                   (1 << 20,)])
@pytest.mark.parametrize("workers", [1, 4, 6])
def test_real_lines_packed_while_in_cache_give_the_packed_array_bits(shape, workers):
    # rfft of C-contiguous float64 lines has the module halve and pack each
    # line just before its transform (on several workers, by the thread
    # transforming it; one long line before its passes are shared): the bits
    # of the samples halved and packed by numpy first; a strided input
    # (packed by numpy) agrees.
    x = random_array(shape, dtype=np.float64)
    x.flat[::13] = np.inf
    x.flat[5::17] = np.nan
    half = shape[-1] // 2
    expected = np.empty(shape[:-1] + (half + 1,), dtype=np.complex128)
    samples = expected.view(np.float64)
    np.multiply(x, 0.5, out=samples[..., :shape[-1]])
    samples[..., shape[-1]:] = 0
    assert _core.real_series_lines(expected, half, -1, True, 1)
    np.testing.assert_array_equal(bits(mr.rfft(x, workers=workers)), bits(expected))
    strided = np.repeat(x, 2, axis=-1)[..., ::2]
    np.testing.assert_array_equal(bits(mr.rfft(strided, workers=workers)), bits(expected))


def test_packing_real_lines_refuses_overlap_strides_and_other_shapes():
    out = np.empty(513, dtype=np.complex128)
    with pytest.raises(ValueError, match="overlap"):
        _core.real_forward_lines(out.view(np.float64)[:1024], out, 512, True, 1)
    with pytest.raises(ValueError, match="N \\+ 1"):
        _core.real_forward_lines(np.zeros(1000), out, 512, True, 1)
    with pytest.raises(TypeError):
        _core.real_forward_lines(np.zeros(2048)[::2], out, 512, True, 1)
