// Walks every index of a set of dimensions, the last added fastest, keeping
// the element offset of the index in two layouts (a and b).
#ifndef MIXEDRADIX_LAYERED_ODOMETER_H
#define MIXEDRADIX_LAYERED_ODOMETER_H

#include <cstdint>

#include "transform/plan_v2/layered_plan.h"

namespace engine {

namespace layered {

// Orders dimension numbers by the magnitude of their strides, largest first,
// equal ones in their given order (a few dozen at most: insertion). Written
// out rather than std::stable_sort, whose instantiation the shared library
// would export.
inline void order_by_stride(int* order, int count, const int64_t* strides) {
    const auto magnitude = [](int64_t s) { return s < 0 ? -s : s; };
    for (int i = 1; i < count; ++i) {
        const int moving = order[i];
        int j = i;
        for (; j > 0 && magnitude(strides[order[j - 1]]) < magnitude(strides[moving]); --j) order[j] = order[j - 1];
        order[j] = moving;
    }
}

class Odometer {
public:
    void add(int64_t n, int64_t stride_a, int64_t stride_b) {
        n_[count_] = n;
        a_[count_] = stride_a;
        b_[count_] = stride_b;
        index_[count_] = 0;
        ++count_;
    }

    int64_t offset_a() const { return offset_a_; }
    int64_t offset_b() const { return offset_b_; }

    // Indices in all: the product of the lengths (1 for no dimension).
    int64_t positions() const {
        int64_t p = 1;
        for (int k = 0; k < count_; ++k) p *= n_[k];
        return p;
    }

    // Moves to the index of `position` (0 .. positions() - 1, counted in the
    // walk's order, the last dimension fastest).
    void seek(int64_t position) {
        offset_a_ = 0;
        offset_b_ = 0;
        for (int k = count_ - 1; k >= 0; --k) {
            index_[k] = position % n_[k];
            position /= n_[k];
            offset_a_ += index_[k] * a_[k];
            offset_b_ += index_[k] * b_[k];
        }
    }

    // Moves to the next index; after the last, back to the first and false.
    bool advance() {
        for (int k = count_ - 1; k >= 0; --k) {
            offset_a_ += a_[k];
            offset_b_ += b_[k];
            if (++index_[k] < n_[k]) return true;
            offset_a_ -= a_[k] * n_[k];
            offset_b_ -= b_[k] * n_[k];
            index_[k] = 0;
        }
        return false;
    }

private:
    int count_ = 0;
    int64_t n_[most_dims] = {};
    int64_t a_[most_dims] = {};
    int64_t b_[most_dims] = {};
    int64_t index_[most_dims] = {};
    int64_t offset_a_ = 0;
    int64_t offset_b_ = 0;
};

}  // namespace layered

}  // namespace engine

#endif
