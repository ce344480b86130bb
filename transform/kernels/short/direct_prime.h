// The forward DFT of a prime length p above the passes' primes, by the
// direct formula over the pairs a_j = x_j + x_{p-j}, b_j = x_j - x_{p-j}
// (j = 1 .. h, h = (p - 1) / 2):
//
//   X_0 = x_0 + a_1 + ... + a_h,
//   R_k = x_0 + sum_j cos(2 pi jk / p) a_j,  I_k = sum_j sin(2 pi jk / p) b_j,
//   X_k = R_k - i I_k,  X_{p-k} = R_k + i I_k   (k = 1 .. h),
//
// with the correctly rounded tables of prime_tables.h. Each sum runs as four
// chains (j = 1, 5, 9, ...; j = 2, 6, ...; ...; x_0 heads the first), added
// as (c_0 + c_1) + (c_2 + c_3): a term passes through about a quarter of
// the roundings of one long chain, and the chains advance independently.
// The loops run over k inside j, so that the h sums of one row advance
// together (in vector lanes when the compiler finds them); the order within
// every chain, and so every bit, is fixed.
#ifndef MIXEDRADIX_SHORT_DIRECT_PRIME_H
#define MIXEDRADIX_SHORT_DIRECT_PRIME_H

#include <cstddef>

#include "transform/kernels/short/prime_tables.h"

namespace engine::short_kernels {

template <typename T, int p>
inline __attribute__((always_inline)) void dft_prime(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re,
                                                     T* out_im, std::ptrdiff_t os) {
    constexpr int h = (p - 1) / 2;
    using Table = PrimeTable<T, p>;
    T ar[h], ai[h], br[h], bi[h];
    const T x0r = in_re[0];
    const T x0i = in_im[0];
    for (int j = 0; j < h; ++j) {
        const T ur = in_re[(j + 1) * is];
        const T ui = in_im[(j + 1) * is];
        const T vr = in_re[(p - 1 - j) * is];
        const T vi = in_im[(p - 1 - j) * is];
        ar[j] = ur + vr;
        ai[j] = ui + vi;
        br[j] = ur - vr;
        bi[j] = ui - vi;
    }
    constexpr int chains = 4;
    T sum_r[chains], sum_i[chains];
    T rr[chains][h], ri[chains][h], sr[chains][h], si[chains][h];
    for (int c = 0; c < chains; ++c) {
        sum_r[c] = c == 0 ? x0r + ar[0] : ar[c];
        sum_i[c] = c == 0 ? x0i + ai[0] : ai[c];
        for (int k = 0; k < h; ++k) {
            const T ca = ar[c] * Table::cos[c][k];
            const T cb = ai[c] * Table::cos[c][k];
            rr[c][k] = c == 0 ? x0r + ca : ca;
            ri[c][k] = c == 0 ? x0i + cb : cb;
            sr[c][k] = br[c] * Table::sin[c][k];
            si[c][k] = bi[c] * Table::sin[c][k];
        }
    }
    for (int j = chains; j < h; ++j) {
        const int c = j % chains;
        sum_r[c] = sum_r[c] + ar[j];
        sum_i[c] = sum_i[c] + ai[j];
        for (int k = 0; k < h; ++k) {
            rr[c][k] = rr[c][k] + ar[j] * Table::cos[j][k];
            ri[c][k] = ri[c][k] + ai[j] * Table::cos[j][k];
            sr[c][k] = sr[c][k] + br[j] * Table::sin[j][k];
            si[c][k] = si[c][k] + bi[j] * Table::sin[j][k];
        }
    }
    const auto joined = [](const T* chain_values) {
        return (chain_values[0] + chain_values[1]) + (chain_values[2] + chain_values[3]);
    };
    out_re[0] = joined(sum_r);
    out_im[0] = joined(sum_i);
    for (int k = 0; k < h; ++k) {
        const T r_re[chains] = {rr[0][k], rr[1][k], rr[2][k], rr[3][k]};
        const T r_im[chains] = {ri[0][k], ri[1][k], ri[2][k], ri[3][k]};
        const T s_re[chains] = {sr[0][k], sr[1][k], sr[2][k], sr[3][k]};
        const T s_im[chains] = {si[0][k], si[1][k], si[2][k], si[3][k]};
        const T real = joined(r_re);
        const T imag = joined(r_im);
        const T sine_re = joined(s_re);
        const T sine_im = joined(s_im);
        out_re[(k + 1) * os] = real + sine_im;
        out_im[(k + 1) * os] = imag - sine_re;
        out_re[(p - 1 - k) * os] = real - sine_im;
        out_im[(p - 1 - k) * os] = imag + sine_re;
    }
}

}  // namespace engine::short_kernels

#endif
