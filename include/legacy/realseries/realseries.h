/* The C API now lives in mixedradix/mixedradix.h; this path stays for
 * programs written against version 1.0 (real_series_step). */
#include "mixedradix/mixedradix.h"
