// Fuzz target: arbitrary bytes as the console input of the whole dialogue,
// through the stand-in platform. The first two bytes choose the free-memory
// figure (so that the half-length stays small enough for fast runs); every
// run must end, without a crash or a read outside the arrays.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/dialogue.h"
#include "engine_exit_standin.h"
#include "platform_standin.h"

namespace {
constexpr uint32_t largest_free_figure = 1u << 17;  // half-lengths up to 8191
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const uint32_t free_bytes = (static_cast<uint32_t>(data[0]) << 8 | data[1]) *
                                (largest_free_figure >> 16);
    standin::reset(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), free_bytes);
    try {
        test_run();
    } catch (const standin::Exit&) {
    } catch (const engine_standin::Ended&) {
    }
    return 0;
}
