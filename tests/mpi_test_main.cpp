// The distributed transform's tests under mpirun: MPI around the test run
// (threads funneled, for the plans' own threads); only the first process
// prints, and every process fails together because every verdict is reduced
// over all of them.
#include <gtest/gtest.h>
#include <mpi.h>

int main(int argc, char** argv) {
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    ::testing::InitGoogleTest(&argc, argv);
    int self = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &self);
    if (self != 0) {
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    const int result = RUN_ALL_TESTS();
    MPI_Finalize();
    return result;
}
