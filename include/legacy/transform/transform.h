/* The C API now lives in mixedradix/mixedradix.h; this path stays for
 * programs written against version 1.0 (run_transform, check_transform,
 * next_supported_length). */
#include "mixedradix/mixedradix.h"
