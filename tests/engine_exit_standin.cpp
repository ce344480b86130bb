/*
 * Turns the engine's process end into an exception; a null message becomes empty.
 */
#include "engine_exit_standin.h"

#include "transform/engine_internal.h"

namespace engine {

void end_process(int status, const char* message) {
    throw engine_standin::Ended{status, message != nullptr ? message : ""};
}

}  // namespace engine
