"""numpydoc docstrings of the transforms, assembled from shared parts.

Every transform of the three interfaces (the top level, numpy_fft,
scipy_fft) is documented by `documented`: its summary, a Parameters entry
for each parameter of its signature (in order), Returns, Raises and an
example. The parameter texts live here once.
"""
import inspect
import textwrap

# How each interface gives its results' dtypes.
KEPT_DTYPES = ("complex64 (float32 for a real result) for float16, float32 and complex64 input, "
               "computed by the engine's single-precision plans; complex128 (float64) for every other "
               "numeric input; as scipy.fft and numpy 2 give")
NUMPY_DTYPES = ("the installed numpy.fft's dtypes: under numpy 1 complex128 (float64 for a real result) "
                "for every numeric input dtype; from numpy 2 on complex64 (float32) for float16, float32 "
                "and complex64 input, computed by the engine's single-precision plans")
SCIPY_DTYPES = ("complex64 (float32 for a real result) for float16, float32 and complex64 input, "
                "complex128 (float64) otherwise, as scipy.fft gives; single precision computed by the "
                "engine's single-precision plans")

# Data of the examples.
COMPLEX_1D = "np.exp(2j * np.pi * np.arange(8) / 8)"
REAL_1D = "np.random.default_rng(0).standard_normal(8)"
REAL_2D = "np.random.default_rng(0).standard_normal((4, 6))"
COMPLEX_2D = "np.random.default_rng(0).standard_normal((4, 6)) + 1j"

_PARAMETERS = {
    "x": "x : array_like\n    Input array of numbers (bool, integers, floats, complex or objects).",
    "a": "a : array_like\n    Input array of numbers (bool, integers, floats, complex or objects).",
    "n": ("n : int, optional\n    Length of the transformed axis of the output; the input is cropped or "
          "zero-padded to it. Default: the input's length along `axis`."),
    "axis": "axis : int, optional\n    Axis over which to transform; default the last.",
    "s": ("s : sequence of ints, optional\n    Length of the output along each transformed axis; the "
          "input is cropped or zero-padded to it. Default: the input's lengths."),
    "axes": ("axes : sequence of ints, optional\n    Axes over which to transform. Default: every axis, or "
             "the last ``len(s)`` axes when `s` is given."),
    "norm": ('norm : {"backward", "ortho", "forward"}, optional\n    Normalization: "backward" (default, '
             "also None) scales the inverse transform by 1/n, \"forward\" the forward one, \"ortho\" "
             "both by 1/sqrt(n)."),
    "overwrite_x": ("overwrite_x : bool, optional\n    If True, the input may be overwritten: a "
                    "C-contiguous complex128 (or complex64) input of the requested lengths is "
                    "transformed in place and returned. Other inputs, and the real transforms, leave "
                    "the input alone."),
    "workers": ("workers : int, optional\n    Threads for the call: a positive count, or one counted "
                "back from ``os.cpu_count()`` (-1: every core). Default (None): the `set_workers` "
                "context's number, 1 outside one."),
    "plan": ("plan : None, optional\n    Accepted for scipy.fft's signature: the engine's plans are made "
             "and cached by the calls themselves. Any other value raises NotImplementedError."),
    "mode": ('mode : {"accurate", "faithful"}, optional\n    "accurate" (default): correctly rounded '
             'rotation factors. "faithful": the engine\'s own recurrence, the same bits as its C '
             "entry ``run_transform``; double precision only (float16, float32 and complex64 input "
             "raises ValueError)."),
    "type": "type : {1, 2, 3, 4}, optional\n    Type of the transform; default 2.",
    "orthogonalize": ("orthogonalize : bool, optional\n    Whether to use the orthogonalized variant "
                      '(types 1 to 3): default True when `norm` is "ortho", else False.'),
}

# Lengths and norms along the real axis of the real-output transforms.
_REAL_OUTPUT = {
    "n": ("n : int, optional\n    Length of the real output along `axis`; the input is cropped or "
          "zero-padded to ``n // 2 + 1`` values. Default: ``2 * (m - 1)`` for m input values."),
    "s": ("s : sequence of ints, optional\n    Length of the output along each transformed axis (real "
          "values along the last one, from ``s[-1] // 2 + 1`` input values). Default: the input's "
          "lengths, ``2 * (m - 1)`` along the last axis."),
}
_REAL_INPUT = {
    "x": "x : array_like\n    Input array of real numbers.",
    "a": "a : array_like\n    Input array of real numbers.",
}

_RAISES = {
    "transform": ("ValueError\n    A length below 1 or beyond the engine's longest transform, an axis out "
                  "of range, an unknown `norm` or `mode`, a `workers` of 0 or out of range, "
                  '``mode="faithful"`` with float16, float32 or complex64 input.\n'
                  "TypeError\n    Input that is not numbers, or a length or axis that is not an integer."),
    "plan": "NotImplementedError\n    `plan` is not None.",
    "real_input": "TypeError\n    Complex input (scipy.fft's real transforms take real data only).",
    "r2r": ("ValueError\n    A `type` other than 1 to 4, or a DCT of type 1 of fewer than 2 points."),
}


def _parameter(name, overrides):
    text = overrides.get(name) or _PARAMETERS.get(name)
    if text is None:
        raise KeyError(f"no description of parameter {name!r}")
    return text


def _section(title, body):
    return f"{title}\n{'-' * len(title)}\n{body}\n"


def documented(summary, returns, example, *, details="", overrides=None, raises=("transform",)):
    """A decorator giving the function a numpydoc docstring: the summary and
    details, a Parameters entry for each parameter of its signature, Returns
    (`returns`: "name : type\\n    text"), Raises (keys of _RAISES) and the
    example (doctest lines)."""
    overrides = overrides or {}

    def decorate(function):
        names = list(inspect.signature(function).parameters)
        parts = [summary + "\n"]
        if details:
            parts.append(textwrap.fill(details, 92) + "\n")
        parts.append(_section("Parameters", "\n".join(_parameter(name, overrides) for name in names)))
        parts.append(_section("Returns", returns))
        parts.append(_section("Raises", "\n".join(_RAISES[key] for key in raises)))
        parts.append(_section("Examples", textwrap.dedent(example).strip("\n")))
        function.__doc__ = "\n".join(parts)
        return function

    return decorate


def real_output(overrides=None):
    """Parameter texts of a transform with a real output."""
    return {**_REAL_OUTPUT, **(overrides or {})}


def real_input(overrides=None):
    """Parameter texts of a transform of real input."""
    return {**_REAL_INPUT, **(overrides or {})}


def compared(call, reference, data=REAL_1D, imports="import mixedradix as mr"):
    """An example: a call's result and its reference agree."""
    return f"""
        >>> import numpy as np
        >>> {imports}
        >>> x = {data}
        >>> bool(np.allclose({call}, {reference}))
        True
        """
