// A 2-D transform (6 x 10) from C++ through the checked span calls, and an
// unsupported length caught as an exception.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "mixedradix.hpp"

int main() {
    const std::size_t shape[] = {6, 10};
    std::vector<double> re(60, 0.0), im(60, 0.0);
    re[0] = 1.0;  // an impulse: every coefficient is 1
    for (std::size_t axis = 0; axis < 2; ++axis) {
        mixedradix::transform(re, im, shape, axis, mixedradix::Direction::forward);
    }
    double worst = 0.0;
    for (std::size_t k = 0; k < re.size(); ++k) worst = std::fmax(worst, std::fabs(re[k] - 1.0) + std::fabs(im[k]));
    std::printf("impulse error %.3g\n", worst);

    std::vector<double> bad_re(29), bad_im(29);
    try {
        mixedradix::transform(bad_re, bad_im, mixedradix::Direction::forward);
        return 1;
    } catch (const std::invalid_argument& refusal) {
        std::printf("refused: %s\n", refusal.what());
    }
    return worst < 1e-15 ? 0 : 1;
}
