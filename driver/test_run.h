// The console test run of the transform: sizing, prompts, the pulse, the
// timed forward and inverse runs and the inspection tables.
#ifndef PULSEBENCH_TEST_RUN_H
#define PULSEBENCH_TEST_RUN_H

// Runs the whole dialogue once; returns at its normal end, and ends the
// process through the platform on every failure.
void test_run();

#endif
