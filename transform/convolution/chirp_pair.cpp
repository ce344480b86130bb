// The chirp's rotation pairs, from the engine's correctly rounded rotation of
// an exact fraction of a turn.
#include "transform/convolution/chirp_plan.h"
#include "transform/twiddles/exact_rotation.h"

namespace engine {

// cos and sin of pi * k2mod / n, that is k2mod / (2n) of a turn.
void chirp_pair(int64_t k2mod, int64_t n, double* c, double* s) { exact_turn(k2mod, 2 * n, *c, *s); }

}  // namespace engine
