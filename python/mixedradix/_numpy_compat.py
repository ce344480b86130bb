"""numpy names that moved between numpy 1 and numpy 2, found where the
installed numpy keeps them."""
import numpy as np

try:  # numpy 2
    from numpy.lib.array_utils import normalize_axis_index
except ImportError:  # numpy 1
    from numpy.core.multiarray import normalize_axis_index

# numpy.exceptions from numpy 1.25 on; numpy 2 drops the top-level name.
ComplexWarning = getattr(getattr(np, "exceptions", None), "ComplexWarning", None) or np.ComplexWarning

__all__ = ["ComplexWarning", "normalize_axis_index"]
