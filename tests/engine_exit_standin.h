// A stand-in for the engine's process end: throws the status and message,
// so that a test can see a refusal or the limit without a child process.
#ifndef TESTS_ENGINE_EXIT_STANDIN_H
#define TESTS_ENGINE_EXIT_STANDIN_H

#include <string>

namespace engine_standin {

struct Ended {
    int status;
    std::string message;
};

}  // namespace engine_standin

#endif
