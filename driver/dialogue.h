// The console dialogue of the test bench: sizing, prompts, the pulse, the
// timed forward and inverse runs and the inspection tables.
#ifndef PULSEBENCH_DIALOGUE_H
#define PULSEBENCH_DIALOGUE_H

// Runs the whole dialogue once; returns at its normal end, and ends the
// process through the platform on every failure.
void test_run();

#endif
