// How the engine ends the process on a refusal or at its limit. Kept alone
// in its file so that a test program can link its own version instead.
#include <cstdio>
#include <cstdlib>

#include "transform/engine_internal.h"

namespace engine {

void end_process(int status, const char* message) {
    if (message != nullptr) std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace engine
