// A C++17 program on the C API: std::complex<double> values through a plan
// (interleaved) against split arrays, bit for bit. Its build must stay C++17:
// the library asks no C++ standard of users of the C header.
#include <mixedradix/mixedradix.h>

#include <complex>
#include <cstdio>
#include <cstring>
#include <vector>

static_assert(__cplusplus == 201703L, "this consumer is built as C++17");

int main() {
    constexpr int32_t n = 210;
    std::vector<std::complex<double>> values(n);
    std::vector<double> re(n), im(n);
    for (int32_t k = 0; k < n; ++k) {
        values[k] = {0.5 * (k % 9) - 2.0, 0.125 * (k % 4)};
        re[k] = values[k].real();
        im[k] = values[k].imag();
    }
    mixedradix_plan* plan = nullptr;
    if (mixedradix_plan_create(&plan, n, n, n, 1, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK) return 1;
    mixedradix_execute(plan, re.data(), im.data());
    mixedradix_execute_interleaved(plan, reinterpret_cast<double*>(values.data()));
    mixedradix_plan_destroy(plan);
    bool same = true;
    for (int32_t k = 0; k < n; ++k) {
        const double real_part = values[k].real(), imag_part = values[k].imag();
        same = same && std::memcmp(&real_part, &re[k], sizeof real_part) == 0 &&
               std::memcmp(&imag_part, &im[k], sizeof imag_part) == 0;
    }
    std::printf("C++17 consumer of mixedradix %s: %s\n", MIXEDRADIX_VERSION, same ? "ok" : "FAILED");
    return same ? 0 : 1;
}
