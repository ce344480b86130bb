// The console test bench of the transform.
#include "driver/dialogue.h"

int main() {
    test_run();
    return 0;
}
