"""Bad arguments raise ValueError or TypeError with a clear message, and leave the data alone."""
import numpy as np
import pytest
from conftest import ANY_LENGTH, random_array

import mixedradix as mr
from mixedradix import _core

X = random_array((4, 6))
REFUSALS = [
    (mr.fft, (X,), {"n": 0}, ValueError, r"Invalid number of FFT data points \(0\)"),
    (mr.ifft, (X,), {"n": -3}, ValueError, r"Invalid number of FFT data points \(-3\)"),
    (mr.rfft, (np.zeros(0),), {}, ValueError, r"Invalid number of FFT data points \(0\)"),
    (mr.irfft, (np.ones(1),), {}, ValueError, r"Invalid number of FFT data points \(0\)"),
    (mr.fft, (X,), {"n": 2.5}, TypeError, "n must be an integer"),
    (mr.fft, (X,), {"norm": "sideways"}, ValueError, "Invalid norm value 'sideways'"),
    (mr.hfft, (X,), {"norm": 1}, ValueError, "Invalid norm value"),
    (mr.fftn, (X,), {"norm": "Ortho"}, ValueError, "Invalid norm value"),
    (mr.fft, (X,), {"axis": 2}, ValueError, "axis 2 is out of bounds"),
    (mr.fft, (X,), {"axis": -3}, ValueError, "axis -3 is out of bounds"),
    (mr.fft, (X,), {"axis": 1.0}, TypeError, "axis must be an integer"),
    (mr.fftn, (X,), {"axes": (0, 5)}, ValueError, "axis 5 is out of bounds"),
    (mr.fft2, (X,), {"s": (4,)}, ValueError, "Shape and axes have different lengths"),
    (mr.fftn, (X,), {"s": (4, 6, 2)}, ValueError, "s has 3 entries for an array of 2 dimensions"),
    (mr.fftn, (X,), {"s": (4, 0)}, ValueError, r"Invalid number of FFT data points \(0\)"),
    (mr.rfftn, (X.real,), {"axes": ()}, ValueError, "needs at least one axis"),
    (mr.irfftn, (X,), {"axes": []}, ValueError, "needs at least one axis"),
    (mr.fft, (X,), {"n": 2**29}, ValueError, "exceeds the longest the engine serves"),
    (mr.ifftn, (X,), {"s": (2**31, 6)}, ValueError, "exceeds the longest the engine serves"),
    (mr.rfft, (X.real,), {"n": 2**31}, ValueError, "exceeds the longest the engine serves"),
    (mr.irfft, (X,), {"n": 2**40}, ValueError, "exceeds the longest the engine serves"),
    (mr.fft, (np.array(["a", "b"]),), {}, TypeError, "dtype <U1 .*not numeric"),
    (mr.rfft, (np.array([b"a"]),), {}, TypeError, "dtype |S1 .*not numeric"),
    (mr.fft, (np.array([np.datetime64("2026-01-01")]),), {}, TypeError, "not numeric"),
    (mr.fft, (X,), {"mode": "fast"}, ValueError, "Invalid mode 'fast'"),
    (mr.fft, (X,), {"workers": 0}, ValueError, "workers must not be zero"),
    (mr.fft, (X,), {"workers": -100000}, ValueError, "workers value out of range"),
    (mr.fft, (X,), {"workers": "all"}, TypeError, ""),
    (mr.next_fast_len, (0,), {}, ValueError, "Target length must be positive"),
    (mr.next_fast_len, (2.5,), {}, TypeError, "target must be an integer"),
    (mr.next_fast_len, (2**31,), {}, ValueError, "no length the engine serves directly"),
]


@pytest.mark.parametrize("function,args,kwargs,error,message", REFUSALS)
def test_refusal(function, args, kwargs, error, message):
    before = [np.copy(a) for a in args]
    with pytest.raises(error, match=message):
        function(*args, **kwargs)
    for a, b in zip(args, before):
        np.testing.assert_array_equal(a, b)


@pytest.mark.skipif(ANY_LENGTH, reason="the engine plans every length")
@pytest.mark.parametrize("length,status,suggestion", [(29, "prime factor above 23", 30),
                                                      (221, "square-free factors", 224)])
def test_unsupported_length_names_the_cause_and_a_length_to_pad_to(length, status, suggestion):
    x = random_array(length)
    y = x.copy()
    with pytest.raises(ValueError, match=f"cannot transform length {length}: .*{status}.*pad to {suggestion}"):
        mr.fft(y, overwrite_x=True)
    np.testing.assert_array_equal(y, x)


ENGINE_REFUSALS = [
    (lambda: _core.transform_axis(np.zeros(4), 0, -1, True, 1), TypeError, "complex128 arrays only"),
    (lambda: _core.transform_axis(np.zeros((4, 4), complex).T, 0, -1, True, 1), ValueError, "C-contiguous"),
    (lambda: _core.transform_axis(np.zeros(4, complex), 1, -1, True, 1), ValueError, "axis out of range"),
    (lambda: _core.transform_axis(np.zeros(4, complex), 0, 2, True, 1), ValueError, "direction must be"),
    (lambda: _core.transform_axis(np.zeros(4, complex), 0, -1, True, 0), ValueError, "workers must be"),
    (lambda: _core.transform_axis(np.zeros((4, 0), complex), 1, -1, True, 1), ValueError, "at least 1"),
    (lambda: _core.real_series_lines(np.zeros((2, 5)), 4, -1, True, 1), TypeError, "complex128 arrays only"),
    (lambda: _core.real_series_lines(np.zeros((2, 4), complex), 4, -1, True, 1), ValueError, "lines of N \\+ 1"),
    (lambda: _core.real_series_lines(np.zeros(5, complex), 4, 0, True, 1), ValueError, "direction must be"),
    (lambda: _core.real_series_lines(np.zeros(5, complex), 4, -1, True, -2), ValueError, "workers must be"),
    (lambda: _core.direct_transform(np.zeros(4), np.zeros(4), 4, 29, 4, -1), ValueError, "refuses"),
    (lambda: _core.direct_transform(np.zeros(3), np.zeros(4), 4, 4, 4, -1), ValueError, "too short"),
]


def test_real_series_plan_absent_leaves_the_data():
    x = np.arange(2, dtype=complex)  # N = 1: no real-series plan
    assert _core.real_series_lines(x, 1, -1, True, 1) is False
    np.testing.assert_array_equal(x, [0, 1])


@pytest.mark.parametrize("call,error,message", ENGINE_REFUSALS)
def test_engine_layer_refusal(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_read_only_array_is_not_overwritten():
    x = random_array(16)
    x.setflags(write=False)
    y = mr.fft(x, overwrite_x=True)
    assert y is not x
    with pytest.raises(ValueError, match="writable"):
        _core.transform_axis(x, 0, -1, True, 1)
