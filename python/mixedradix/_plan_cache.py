"""The public controls of the plans and tables the transforms keep between calls."""
from collections import namedtuple

from . import _core, _realtransforms

PlanCacheInfo = namedtuple("PlanCacheInfo", ["plans", "capacity", "tables"])
PlanCacheInfo.__doc__ = """What the transforms keep between calls.

plans: the engine's plans held; capacity: the most plans held (the least
recently used go first, also when their tables pass 1 GiB); tables: the
DCT's and DST's rotation tables held."""


def plan_cache_info():
    """Report how many plans and tables the transforms keep between calls.

    Plans are made on a transform's first call with its length, direction,
    mode and precision (double and single-precision plans are kept apart),
    shared by every thread, and reused by later calls; the least
    recently used go first once `capacity` are held (or their tables pass
    1 GiB).

    Returns
    -------
    info : PlanCacheInfo
        A named tuple ``(plans, capacity, tables)``: the plans held, the most
        held at once, and the DCT's and DST's rotation tables held.

    Examples
    --------
    >>> import numpy as np
    >>> import mixedradix as mr
    >>> mr.clear_plan_cache()
    >>> y = mr.fft(np.ones(720, dtype=complex))
    >>> mr.plan_cache_info().plans
    1
    """
    return PlanCacheInfo(_core.cache_size(), _core.cache_capacity(), _realtransforms.table_count())


def clear_plan_cache():
    """Drop every cached plan and table, freeing their memory, and the
    blocks kept from freed results of 4 MiB and more for new ones.

    Transforms running in other threads keep the plans they use until they
    end; later calls make their plans again.

    Returns
    -------
    None

    Examples
    --------
    >>> import numpy as np
    >>> import mixedradix as mr
    >>> y = mr.dct(np.ones(16))
    >>> mr.clear_plan_cache()
    >>> mr.plan_cache_info()[::2]
    (0, 0)
    """
    _core.clear_cache()
    _core.release_blocks()
    _realtransforms.clear_tables()
