"""Per-thread defaults: the number of workers a call with workers=None uses."""
import contextlib
import operator
import threading

from ._transforms import _workers

_local = threading.local()
# Threads a call uses when neither the call nor a set_workers context names a number.
DEFAULT_WORKERS = 1


def context_workers():
    """The workers of the innermost set_workers context of this thread, None outside one."""
    return getattr(_local, "workers", None)


def get_workers():
    """The number of workers a call with workers=None uses in this thread.

    Returns
    -------
    workers : int
        The value of the innermost `set_workers` context, 1 outside one.

    Examples
    --------
    >>> import mixedradix as mr
    >>> mr.get_workers()
    1
    >>> with mr.set_workers(4):
    ...     mr.get_workers()
    4
    """
    workers = context_workers()
    return DEFAULT_WORKERS if workers is None else workers


@contextlib.contextmanager
def set_workers(workers):
    """Context manager for the number of workers of calls with workers=None.

    The setting belongs to the calling thread and ends with the ``with``
    block; contexts nest.

    Parameters
    ----------
    workers : int
        Threads per call: a positive count, or a negative one counted back
        from ``os.cpu_count()`` (-1: every core).

    Returns
    -------
    context : contextlib.AbstractContextManager
        A context manager; the number applies inside its ``with`` block.

    Raises
    ------
    ValueError
        workers is zero or below ``-os.cpu_count()``.
    TypeError
        workers is not an integer.

    Examples
    --------
    >>> import numpy as np
    >>> import mixedradix as mr
    >>> x = np.ones((64, 1000), dtype=complex)
    >>> with mr.set_workers(2):
    ...     y = mr.fft(x)  # on two threads
    >>> bool(np.allclose(y, np.fft.fft(x)))
    True
    """
    count = _workers(operator.index(workers))
    previous = context_workers()
    _local.workers = count
    try:
        yield
    finally:
        _local.workers = previous


def resolve(workers):
    """The thread count of a call: the given one, else the context's."""
    return workers if workers is not None else get_workers()
