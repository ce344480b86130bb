"""Distributed transforms over MPI: numpy arrays of each process's box.

A plan spreads a global array over the processes of an mpi4py communicator
(slabs, or pencils on a grid p0 x p1) and transforms it in one collective
call: every process passes the numpy array of its input box and gets the
array of its output box. Unscaled in both directions (numpy.fft.fftn's
forward; ifftn times the number of elements for the inverse).

- `Plan`: complex128 arrays, direction -1 (forward) or +1 (inverse);
- `R2CPlan`: float64 arrays of a real global array -> complex128 arrays of
  its half spectrum (last dimension n -> n // 2 + 1, numpy.fft.rfftn's);
- `C2RPlan`: the inverse, half spectrum -> float64 (numpy.fft.irfftn times
  the number of elements).

Each plan reports its boxes (`input_box`, `output_box`: (starts, counts);
`input_slices`, `output_slices` for the global array). ``execute(x)`` copies
x into the plan's working array and the result into a new array;
``execute()`` transforms what `input_array()` (a view of that working
array) holds and returns the view `output_array()`, without copies. transposed_out leaves
the output in the transposed distribution (dimension 0 whole, 1 and 2
split) and transposed_in takes it, which skips exchanges. Plan creation,
`execute` and `close` are collective: every process of the communicator
calls them with the same arguments, and a refusal raises on every process.
Needs mpi4py (Debian: python3-mpi4py); importing this module initializes
MPI through it.
"""
import numpy as np

try:
    from mpi4py import MPI
except ImportError as error:
    raise ImportError("mixedradix.mpi needs mpi4py and an MPI library (Debian: python3-mpi4py); "
                      "the rest of mixedradix works without them") from error
try:
    from . import _mpi
except ImportError as error:
    raise ImportError("mixedradix.mpi: this mixedradix was built without MPI (its build found no MPI "
                      "development files, Debian: libopenmpi-dev; reinstall it with them)") from error

__all__ = ["Plan", "R2CPlan", "C2RPlan", "DistributedError"]

_COMPLEX, _R2C, _C2R = 0, 1, 2
_INPUT, _OUTPUT = 0, 1
_MODES = {"accurate": _mpi.ACCURATE | _mpi.ANY_LENGTH, "faithful": _mpi.FAITHFUL}
_LONGEST_DIMENSION = 2**31 - 1


class DistributedError(RuntimeError):
    """An MPI call failed, or the processes passed different arguments."""


def _raise_for(status):
    """Raises the exception of a status other than success, with the library's sentence."""
    if status == _mpi.OK:
        return
    message = f"mixedradix.mpi: {_mpi.status_message(status)} (status {status})"
    if status == _mpi.ERROR_MEMORY:
        raise MemoryError(message)
    if status in (_mpi.ERROR_COMMUNICATION, _mpi.ERROR_DISAGREEMENT):
        raise DistributedError(message)
    raise ValueError(message)


def _local_arguments(shape, grid, mode):
    """The shape, grid and flags as the library takes them, or None for the
    shape when they are not valid here: the library then refuses on every
    process (raising here alone would leave the others waiting)."""
    flags = _MODES.get(mode) if isinstance(mode, str) else None
    try:
        sizes = [int(n) for n in shape]
        if any(n < 0 or n > _LONGEST_DIMENSION for n in sizes) or any(n != float(m) for n, m in zip(sizes, shape)):
            sizes = None
    except (TypeError, ValueError):
        sizes = None
    chosen = None
    if grid is not None:
        try:
            chosen = [int(p) for p in grid]
            if len(chosen) != 2 or any(p < 0 or p > _LONGEST_DIMENSION for p in chosen):
                sizes = None
        except (TypeError, ValueError):
            sizes = None
        if sizes is None:
            chosen = None
    if flags is None:
        sizes = None
    return sizes, chosen, flags or 0


class _DistributedPlan:
    """What the three plans share: creation, boxes, the collective execute."""

    def __init__(self, kind, comm, shape, direction, grid, flags, mode):
        if not isinstance(comm, MPI.Comm):
            raise TypeError("comm must be an mpi4py communicator (mpi4py.MPI.Comm)")
        sizes, chosen, mode_flags = _local_arguments(shape, grid, mode)
        self._kind = kind
        self.shape = tuple(sizes) if sizes is not None else ()
        self._plan = _mpi.Plan(kind, comm.py2f(), sizes or [], direction, flags | mode_flags, chosen)
        if self._plan.status != _mpi.OK and not (isinstance(mode, str) and mode in _MODES):
            raise ValueError(f'Invalid mode {mode!r}; should be "accurate" or "faithful".')
        _raise_for(self._plan.status)
        self._size = self._plan.local_size()
        self._buffer = None

    def _box(self, which):
        starts, counts = self._plan.local_box(which)
        return tuple(starts), tuple(counts)

    @property
    def input_box(self):
        """(starts, counts) of this process's input box in the global array."""
        return self._box(_INPUT)

    @property
    def output_box(self):
        """(starts, counts) of this process's output box in the global array."""
        return self._box(_OUTPUT)

    @staticmethod
    def _slices(box):
        starts, counts = box
        return tuple(slice(s, s + c) for s, c in zip(starts, counts))

    @property
    def input_slices(self):
        """The input box as slices of the global array: ``whole[plan.input_slices]``."""
        return self._slices(self.input_box)

    @property
    def output_slices(self):
        """The output box as slices of the global (complex: half spectrum's) array."""
        return self._slices(self.output_box)

    @property
    def input_shape(self):
        """The shape of the array this process passes to `execute`."""
        return self.input_box[1]

    @property
    def output_shape(self):
        """The shape of the array `execute` returns on this process."""
        return self.output_box[1]

    @property
    def local_size(self):
        """The complex elements this process's working array holds (the library's local size)."""
        return self._size

    @property
    def grid(self):
        """The process grid (p0, p1); p1 == 1 for slabs."""
        return tuple(self._plan.grid())

    @property
    def nbytes(self):
        """Heap bytes the plan holds on this process (its exchange buffer included)."""
        return self._plan.bytes()

    def set_threads(self, threads):
        """Runs this process's local transforms on `threads` threads (not collective)."""
        _raise_for(self._plan.set_threads(int(threads)))

    def close(self):
        """Releases the plan (collective: every process closes it, before MPI ends)."""
        self._plan.close()
        self._buffer = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    # The working array: 2 * local_size doubles, kept between calls.
    def _working(self):
        if self._buffer is None:
            self._buffer = np.zeros(2 * self._size, dtype=np.float64)
        return self._buffer

    def _rows(self, buffer, counts):
        """The real rows of a box in the working array: row by row at the
        pitch of the complex rows (2 * (n // 2 + 1) doubles)."""
        n = self.shape[-1]
        rows = int(np.prod(counts[:-1], dtype=np.int64))
        return buffer[:rows * 2 * (n // 2 + 1)].reshape(rows, 2 * (n // 2 + 1))[:, :n]

    def _view(self, counts, real):
        """The box of `counts` in the working array, as its real rows or its complex values."""
        buffer = self._working()
        if real:
            return self._rows(buffer, counts).reshape(counts)
        count = int(np.prod(counts, dtype=np.int64))
        return buffer.view(np.complex128)[:count].reshape(counts)

    def input_array(self):
        """The input box in the plan's working array (a view to fill in place
        before ``execute()``; float64 for R2CPlan, complex128 otherwise)."""
        return self._view(self.input_shape, self._kind == _R2C)

    def output_array(self):
        """The output box in the plan's working array (a view, valid until the
        next execute or a write to `input_array`)."""
        return self._view(self.output_shape, self._kind == _C2R)

    def _place(self, x, buffer):
        """Lays the input box's values into the working array; False when x does not fit."""
        counts = self.input_shape
        real_input = self._kind == _R2C
        dtype = np.float64 if real_input else np.complex128
        x = np.asarray(x)
        if x.shape != counts or not np.can_cast(x.dtype, dtype, "same_kind"):
            return False
        if real_input:
            self._rows(buffer, counts)[...] = x.reshape(-1, counts[-1])
        else:
            count = int(np.prod(counts, dtype=np.int64))
            buffer.view(np.complex128)[:count] = x.reshape(-1)
        return True

    def execute(self, x=None):
        """Transforms the global array (collective).

        Parameters
        ----------
        x : array_like or None
            This process's input box: of shape `input_shape`, complex (or
            real, for R2CPlan: float64) values. None: the values already in
            `input_array()`, transformed without copies.

        Returns
        -------
        out : numpy.ndarray
            This process's output box, of shape `output_shape`: complex128,
            or float64 for C2RPlan; a new array, or for x None the view
            `output_array()`.

        Raises
        ------
        ValueError
            On every process when a process passed an array of another shape
            or kind.
        """
        buffer = self._working()
        fits = x is None or self._place(x, buffer)
        status = self._plan.execute(buffer if fits else None)
        if status != _mpi.OK and not fits:
            raise ValueError(f"mixedradix.mpi: the input box has shape {self.input_shape} "
                             f"({'float64' if self._kind == _R2C else 'complex128'} values); got "
                             f"{np.shape(x)} {np.asarray(x).dtype}")
        _raise_for(status)
        return self.output_array() if x is None else self.output_array().copy()

    __call__ = execute


def _layout_flags(transposed_out=False, transposed_in=False, low_memory=False):
    return ((_mpi.TRANSPOSED_OUT if transposed_out else 0) | (_mpi.TRANSPOSED_IN if transposed_in else 0) |
            (_mpi.LOW_MEMORY if low_memory else 0))


class Plan(_DistributedPlan):
    """The complex transform of a global array of `shape` over `comm`.

    direction -1 (forward, exp(-...)) or +1 (inverse, exp(+...)), unscaled;
    grid (p0, p1) with p0 * p1 = comm.size (p1 = 1: slabs; None: the plan's
    choice); transposed_out / transposed_in / low_memory (slabs, natural
    layout) as mixedradix_mpi.h describes, at most one; mode "accurate"
    (every length) or "faithful" (the engine's own arithmetic, the lengths
    it serves).
    """

    def __init__(self, comm, shape, direction=-1, *, grid=None, transposed_out=False, transposed_in=False,
                 low_memory=False, mode="accurate"):
        super().__init__(_COMPLEX, comm, shape, int(direction) if direction in (-1, 1) else 0, grid,
                         _layout_flags(transposed_out, transposed_in, low_memory), mode)


class R2CPlan(_DistributedPlan):
    """The transform of a real global array of `shape` over `comm` to its
    half spectrum (numpy.fft.rfftn's): float64 input boxes, complex128
    output boxes of the half spectrum's shape (last dimension n // 2 + 1);
    transposed_out leaves the half spectrum transposed."""

    def __init__(self, comm, shape, *, grid=None, transposed_out=False, low_memory=False, mode="accurate"):
        super().__init__(_R2C, comm, shape, -1, grid, _layout_flags(transposed_out, False, low_memory), mode)


class C2RPlan(_DistributedPlan):
    """The inverse of R2CPlan, unscaled (numpy.fft.irfftn times the number
    of elements): complex128 boxes of the half spectrum of a real global
    array of `shape`, float64 output boxes; transposed_in takes the half
    spectrum transposed (as R2CPlan(transposed_out=True) leaves it)."""

    def __init__(self, comm, shape, *, grid=None, transposed_in=False, low_memory=False, mode="accurate"):
        super().__init__(_C2R, comm, shape, 1, grid, _layout_flags(False, transposed_in, low_memory), mode)
