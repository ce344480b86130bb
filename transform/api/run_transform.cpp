// The direct entry of the engine: the argument checks, then the pass loop;
// a refusal ends the process with its status and message.
#include "transform/engine_internal.h"

extern "C" void run_transform(double* real_part, double* imag_part, int32_t total_count,
                              int32_t length, int32_t span_count, int16_t direction) {
    const char* message = nullptr;
    const int status =
        engine::refusal_before_passes(total_count, length, span_count, direction, &message);
    if (status != 0) engine::end_process(status, message);
    engine::TransformState st;
    if (!engine::transform_with_record(st, nullptr, real_part, imag_part, total_count, length, span_count,
                                       direction)) {
        // Found by the reordering, after the passes: the data are lost.
        engine::end_process(engine::status_limit_exceeded, engine::message_square_free_limit);
    }
}
