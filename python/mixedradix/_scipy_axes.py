"""scipy.fft's reading of the s and axes arguments of its n-D transforms.

It differs from numpy's: s and axes may be single integers, an entry -1 of
s keeps that axis' length, and an axis may be named only once.
"""
import operator
from numbers import Number


def _integers(values, name):
    """values (one integer or an iterable of them) as a list of ints, or ValueError."""
    if isinstance(values, Number):
        values = (values,)
    try:
        return [operator.index(v) for v in values]
    except TypeError as error:
        raise ValueError(f"{name} must be a scalar or iterable of integers") from error


def shape_and_axes(shape, s, axes):
    """(lengths, axes) of a transform of an array of this shape: the axes
    normalized to 0 .. ndim - 1, each one's output length; ValueError as
    scipy.fft gives it for axes out of range or named twice, s and axes of
    different lengths, or a length below 1."""
    ndim = len(shape)
    if axes is not None:
        axes = [a + ndim if a < 0 else a for a in _integers(axes, "axes")]
        if any(a >= ndim or a < 0 for a in axes):
            raise ValueError("axes exceeds dimensionality of input")
        if len(set(axes)) != len(axes):
            raise ValueError("all axes must be unique")
    if s is not None:
        lengths = _integers(s, "shape")
        if axes and len(axes) != len(lengths):
            raise ValueError("when given, axes and shape arguments have to be of the same length")
        if axes is None:
            if len(lengths) > ndim:
                raise ValueError("shape requires more axes than are present")
            axes = list(range(ndim - len(lengths), ndim))
        lengths = [shape[a] if n == -1 else n for n, a in zip(lengths, axes)]
    elif axes is None:
        axes = list(range(ndim))
        lengths = list(shape)
    else:
        lengths = [shape[a] for a in axes]
    if any(n < 1 for n in lengths):
        raise ValueError(f"invalid number of data points ({lengths}) specified")
    return lengths, axes
