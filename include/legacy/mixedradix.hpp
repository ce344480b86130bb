// The C++ calls now live in mixedradix/mixedradix.hpp; this path stays for
// programs written against version 1.0.
#include "mixedradix/mixedradix.hpp"
