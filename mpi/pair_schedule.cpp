// The round-robin pairing: with m players (P, or P + 1 with a resting
// place when P is odd), in round r player m - 1 meets r and every other
// player i meets (2r - i) mod (m - 1), or player m - 1 when that is i itself.
#include "mpi/pair_schedule.h"

namespace mixedradix_mpi {

std::vector<int> pair_schedule(int processes, int self) {
    const int players = processes % 2 == 0 ? processes : processes + 1;
    const int circle = players - 1;
    std::vector<int> partners;
    if (processes < 2) return partners;
    for (int round = 0; round < circle; ++round) {
        int partner;
        if (self == circle) {
            partner = round;
        } else {
            partner = ((2 * round - self) % circle + circle) % circle;
            if (partner == self) partner = circle;
        }
        partners.push_back(partner == processes ? -1 : partner);
    }
    return partners;
}

}  // namespace mixedradix_mpi
