// The console test bench of the transform.
#include "driver/test_run.h"

int main() {
    test_run();
    return 0;
}
