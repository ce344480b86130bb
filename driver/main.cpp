// The console test bench of the transform.
#include "driver/dialogue.h"
#include "driver/run_guarded.h"

int main() { return run_guarded(test_run); }
