"""The package's transforms: scipy.fft's signatures on numpy.fft's reading of
the arguments, single precision kept (complex64 and float32 results for
float16, float32 and complex64 input, as scipy.fft and numpy 2 give),
double precision for every other input.

Each function takes scipy.fft's positional order (x, n or s, axis or axes,
norm, overwrite_x, workers; type first for the DCT and DST), a keyword
`plan` that must be None, and a keyword `mode`; `workers=None` takes the
number of the innermost `set_workers` context.
"""

from . import _config, _realtransforms, _transforms
from ._docs import COMPLEX_1D as _COMPLEX_1D
from ._docs import COMPLEX_2D as _COMPLEX_2D
from ._docs import KEPT_DTYPES, documented, real_input, real_output
from ._docs import REAL_2D as _REAL_2D
from ._docs import compared as _compared
from ._transforms import _SWAPPED_NORM, _check_norm

__all__ = ["fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2",
           "rfftn", "irfftn", "hfft2", "ihfft2", "hfftn", "ihfftn", "dct", "idct", "dst", "idst", "dctn", "idctn",
           "dstn", "idstn", "next_fast_len"]


def check_plan(plan):
    """NotImplementedError unless plan is None."""
    if plan is not None:
        raise NotImplementedError("mixedradix: precomputed plans are not supported (plan must be None); "
                                  "each call makes or reuses the engine's cached plans")


def _returns(what, dtypes=KEPT_DTYPES):
    return f"out : ndarray\n    {what}, {dtypes}."


_RAISES_PLAN = ("transform", "plan")


@documented("Compute the one-dimensional discrete Fourier transform.",
            _returns("The transform along `axis`"),
            """
            >>> import numpy as np
            >>> import mixedradix as mr
            >>> mr.fft(np.array([1.0, 2.0, 0.0, -1.0]))
            array([2.+0.j, 1.-3.j, 0.+0.j, 1.+3.j])
            """, raises=_RAISES_PLAN)
def fft(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.fft(x, n, axis, norm, mode=mode, workers=_config.resolve(workers), overwrite_x=overwrite_x)


@documented("Compute the one-dimensional inverse discrete Fourier transform.",
            _returns("The inverse transform along `axis`"),
            _compared("mr.ifft(x)", "np.fft.ifft(x)", _COMPLEX_1D), raises=_RAISES_PLAN)
def ifft(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.ifft(x, n, axis, norm, mode=mode, workers=_config.resolve(workers), overwrite_x=overwrite_x)


@documented("Compute the one-dimensional transform of real input: the n // 2 + 1 non-negative frequencies.",
            _returns("The non-negative frequencies along `axis`"),
            _compared("mr.rfft(x)", "np.fft.rfft(x)"), raises=_RAISES_PLAN,
            details="Complex input loses its imaginary part with numpy's ComplexWarning.",
            overrides=real_input())
def rfft(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.rfft(x, n, axis, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the inverse of rfft: n real values from their n // 2 + 1 non-negative frequencies.",
            _returns("The real series along `axis`"),
            _compared("mr.irfft(mr.rfft(x))", "x"), raises=_RAISES_PLAN, overrides=real_output())
def irfft(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.irfft(x, n, axis, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the transform of a Hermitian-symmetric series (a real spectrum) from its first half.",
            _returns("The real spectrum along `axis`"),
            _compared("mr.hfft(x)", "np.fft.hfft(x)", _COMPLEX_1D), raises=_RAISES_PLAN, overrides=real_output())
def hfft(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.hfft(x, n, axis, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the inverse of hfft: the first half of a Hermitian series from its real spectrum.",
            _returns("The n // 2 + 1 first values of the Hermitian series along `axis`"),
            _compared("mr.hfft(mr.ihfft(x), 8)", "x"), raises=_RAISES_PLAN, overrides=real_input())
def ihfft(x, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.ihfft(x, n, axis, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the two-dimensional discrete Fourier transform.",
            _returns("The transform over `axes`"),
            _compared("mr.fft2(x)", "np.fft.fft2(x)", _COMPLEX_2D), raises=_RAISES_PLAN)
def fft2(x, s=None, axes=(-2, -1), norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.fft2(x, s, axes, norm, mode=mode, workers=_config.resolve(workers), overwrite_x=overwrite_x)


@documented("Compute the two-dimensional inverse discrete Fourier transform.",
            _returns("The inverse transform over `axes`"),
            _compared("mr.ifft2(x)", "np.fft.ifft2(x)", _COMPLEX_2D), raises=_RAISES_PLAN)
def ifft2(x, s=None, axes=(-2, -1), norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.ifft2(x, s, axes, norm, mode=mode, workers=_config.resolve(workers), overwrite_x=overwrite_x)


@documented("Compute the N-dimensional discrete Fourier transform.",
            _returns("The transform over `axes`"),
            _compared("mr.fftn(x)", "np.fft.fftn(x)", _COMPLEX_2D), raises=_RAISES_PLAN,
            details="An axis named twice in `axes` is transformed twice, as numpy.fft does.")
def fftn(x, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.fftn(x, s, axes, norm, mode=mode, workers=_config.resolve(workers), overwrite_x=overwrite_x)


@documented("Compute the N-dimensional inverse discrete Fourier transform.",
            _returns("The inverse transform over `axes`"),
            _compared("mr.ifftn(x)", "np.fft.ifftn(x)", _COMPLEX_2D), raises=_RAISES_PLAN,
            details="An axis named twice in `axes` is transformed twice, as numpy.fft does.")
def ifftn(x, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.ifftn(x, s, axes, norm, mode=mode, workers=_config.resolve(workers), overwrite_x=overwrite_x)


@documented("Compute the two-dimensional transform of real input, half of the last axis.",
            _returns("The transform over `axes`, ``s[-1] // 2 + 1`` values along the last"),
            _compared("mr.rfft2(x)", "np.fft.rfft2(x)", _REAL_2D), raises=_RAISES_PLAN, overrides=real_input())
def rfft2(x, s=None, axes=(-2, -1), norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.rfft2(x, s, axes, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the inverse of rfft2.",
            _returns("The real array over `axes`"),
            _compared("mr.irfft2(mr.rfft2(x), x.shape)", "x", _REAL_2D), raises=_RAISES_PLAN,
            overrides=real_output())
def irfft2(x, s=None, axes=(-2, -1), norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.irfft2(x, s, axes, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the N-dimensional transform of real input, half of the last axis.",
            _returns("The transform over `axes`, ``s[-1] // 2 + 1`` values along the last"),
            _compared("mr.rfftn(x)", "np.fft.rfftn(x)", _REAL_2D), raises=_RAISES_PLAN, overrides=real_input())
def rfftn(x, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.rfftn(x, s, axes, norm, mode=mode, workers=_config.resolve(workers))


@documented("Compute the inverse of rfftn.",
            _returns("The real array over `axes`"),
            _compared("mr.irfftn(mr.rfftn(x), x.shape)", "x", _REAL_2D), raises=_RAISES_PLAN,
            overrides=real_output())
def irfftn(x, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _transforms.irfftn(x, s, axes, norm, mode=mode, workers=_config.resolve(workers))


def _hermitian_nd(x, s, axes, norm, mode, workers):
    """hfftn: the inverse real transform of the conjugate, the norm's direction swapped."""
    swapped = _SWAPPED_NORM[_check_norm(norm)]
    return _transforms._irfftn(x, s, axes, swapped, mode, workers, conjugate=True)


def _inverse_hermitian_nd(x, s, axes, norm, mode, workers):
    """ihfftn: the conjugate of the real transform, the norm's direction swapped."""
    return _transforms._rfftn(x, s, axes, _SWAPPED_NORM[_check_norm(norm)], mode, workers, conjugate=True)


@documented("Compute the two-dimensional transform of a Hermitian-symmetric array (a real spectrum).",
            _returns("The real spectrum over `axes`"),
            _compared("mr.hfft2(mr.ihfft2(x), x.shape)", "x", _REAL_2D), raises=_RAISES_PLAN,
            overrides=real_output())
def hfft2(x, s=None, axes=(-2, -1), norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _hermitian_nd(x, s, axes, norm, mode, _config.resolve(workers))


@documented("Compute the inverse of hfft2.",
            _returns("Half of the Hermitian array over `axes`, ``s[-1] // 2 + 1`` values along the last"),
            _compared("mr.ihfft2(x)", "np.conj(np.fft.rfft2(x)) / x.size", _REAL_2D), raises=_RAISES_PLAN,
            overrides=real_input())
def ihfft2(x, s=None, axes=(-2, -1), norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _inverse_hermitian_nd(x, s, axes, norm, mode, _config.resolve(workers))


@documented("Compute the N-dimensional transform of a Hermitian-symmetric array (a real spectrum).",
            _returns("The real spectrum over `axes`"),
            _compared("mr.hfftn(x, (4, 10))", "np.fft.irfftn(np.conj(x), (4, 10)) * 40", _COMPLEX_2D),
            raises=_RAISES_PLAN, overrides=real_output())
def hfftn(x, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _hermitian_nd(x, s, axes, norm, mode, _config.resolve(workers))


@documented("Compute the inverse of hfftn.",
            _returns("Half of the Hermitian array over `axes`, ``s[-1] // 2 + 1`` values along the last"),
            _compared("mr.hfftn(mr.ihfftn(x), x.shape)", "x", _REAL_2D), raises=_RAISES_PLAN,
            overrides=real_input())
def ihfftn(x, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, plan=None, mode="accurate"):
    check_plan(plan)
    return _inverse_hermitian_nd(x, s, axes, norm, mode, _config.resolve(workers))


_TRIG_DETAILS = ("scipy.fft's definitions and normalizations, computed through the engine's real and "
                 "complex transforms in O(n log n) for every length. A complex input has its real and "
                 "imaginary parts transformed apart. The orthogonalized DST-II and DST-III scale "
                 "y[n - 1] and x[n - 1], which makes them orthonormal.")
_TRIG_RAISES = ("transform", "r2r")


@documented("Compute the discrete cosine transform of type 1, 2, 3 or 4.",
            _returns("The transform along `axis`"),
            _compared("mr.idct(mr.dct(x))", "x"), details=_TRIG_DETAILS, raises=_TRIG_RAISES)
def dct(x, type=2, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, orthogonalize=None, *,
        mode="accurate"):
    return _realtransforms.dct(x, type, n, axis, norm, orthogonalize, mode, _config.resolve(workers))


@documented("Compute the inverse discrete cosine transform of type 1, 2, 3 or 4.",
            _returns("The inverse transform along `axis`"),
            _compared("mr.dct(mr.idct(x, 4), 4)", "x"), details=_TRIG_DETAILS, raises=_TRIG_RAISES)
def idct(x, type=2, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, orthogonalize=None, *,
         mode="accurate"):
    return _realtransforms.idct(x, type, n, axis, norm, orthogonalize, mode, _config.resolve(workers))


@documented("Compute the discrete sine transform of type 1, 2, 3 or 4.",
            _returns("The transform along `axis`"),
            _compared("mr.idst(mr.dst(x, 1), 1)", "x"), details=_TRIG_DETAILS, raises=_TRIG_RAISES)
def dst(x, type=2, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, orthogonalize=None, *,
        mode="accurate"):
    return _realtransforms.dst(x, type, n, axis, norm, orthogonalize, mode, _config.resolve(workers))


@documented("Compute the inverse discrete sine transform of type 1, 2, 3 or 4.",
            _returns("The inverse transform along `axis`"),
            _compared("mr.dst(mr.idst(x, 3, norm='ortho'), 3, norm='ortho')", "x"), details=_TRIG_DETAILS,
            raises=_TRIG_RAISES)
def idst(x, type=2, n=None, axis=-1, norm=None, overwrite_x=False, workers=None, orthogonalize=None, *,
         mode="accurate"):
    return _realtransforms.idst(x, type, n, axis, norm, orthogonalize, mode, _config.resolve(workers))


_TRIG_ND = _TRIG_DETAILS + " Axes are read as scipy.fft reads them: each at most once, -1 in `s` keeps a length."


@documented("Compute the N-dimensional discrete cosine transform of type 1, 2, 3 or 4.",
            _returns("The transform over `axes`"),
            _compared("mr.idctn(mr.dctn(x, 1), 1)", "x", _REAL_2D), details=_TRIG_ND, raises=_TRIG_RAISES)
def dctn(x, type=2, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, orthogonalize=None,
         mode="accurate"):
    return _realtransforms.dctn(x, type, s, axes, norm, orthogonalize, mode, _config.resolve(workers))


@documented("Compute the N-dimensional inverse discrete cosine transform of type 1, 2, 3 or 4.",
            _returns("The inverse transform over `axes`"),
            _compared("mr.dctn(mr.idctn(x))", "x", _REAL_2D), details=_TRIG_ND, raises=_TRIG_RAISES)
def idctn(x, type=2, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, orthogonalize=None,
          mode="accurate"):
    return _realtransforms.idctn(x, type, s, axes, norm, orthogonalize, mode, _config.resolve(workers))


@documented("Compute the N-dimensional discrete sine transform of type 1, 2, 3 or 4.",
            _returns("The transform over `axes`"),
            _compared("mr.idstn(mr.dstn(x, 4), 4)", "x", _REAL_2D), details=_TRIG_ND, raises=_TRIG_RAISES)
def dstn(x, type=2, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, orthogonalize=None,
         mode="accurate"):
    return _realtransforms.dstn(x, type, s, axes, norm, orthogonalize, mode, _config.resolve(workers))


@documented("Compute the N-dimensional inverse discrete sine transform of type 1, 2, 3 or 4.",
            _returns("The inverse transform over `axes`"),
            _compared("mr.dstn(mr.idstn(x, norm='forward'), norm='forward')", "x", _REAL_2D), details=_TRIG_ND,
            raises=_TRIG_RAISES)
def idstn(x, type=2, s=None, axes=None, norm=None, overwrite_x=False, workers=None, *, orthogonalize=None,
          mode="accurate"):
    return _realtransforms.idstn(x, type, s, axes, norm, orthogonalize, mode, _config.resolve(workers))


def next_fast_len(target, real=False):
    """Find the smallest length at least `target` that the engine's passes serve directly.

    Those lengths have prime factors up to 23 and a square-free part (the
    length over its largest square divisor) up to 210; other lengths run as
    a convolution of such lengths, a few times slower. Zero-padding a
    transform to this length makes it fast.

    Parameters
    ----------
    target : int
        The shortest length wanted, at least 1.
    real : bool, optional
        Accepted for scipy.fft's signature; real and complex transforms are
        served at the same lengths.

    Returns
    -------
    n : int
        The smallest served length ``>= target`` (1 for 1).

    Raises
    ------
    ValueError
        `target` is below 1, or no served length up to 2**31 - 1 reaches it.
    TypeError
        `target` is not an integer.

    Examples
    --------
    >>> import mixedradix as mr
    >>> mr.next_fast_len(1021)
    1024
    >>> mr.next_fast_len(29)
    30
    """
    return _transforms.next_fast_len(target, real)
