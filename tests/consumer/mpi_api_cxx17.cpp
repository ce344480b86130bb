// The MPI consumer compiled as C++17: mixedradix_mpi.h and mpi.h from C++,
// with the C interface of MPI only.
static_assert(__cplusplus == 201703L, "this consumer is built as C++17");
#include "mpi_api.c"
