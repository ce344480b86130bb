// Correctly rounded cosine and sine of exact fractions of a turn: integer
// reduction, a double-double fast path, a fixed-point precise path, and the
// rounding test that decides between them (see exact_rotation.h).
#include "transform/twiddles/exact_rotation.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(FLT_EVAL_METHOD == 0, "the double-double steps need every operation rounded to double");
static_assert(std::numeric_limits<double>::is_iec559, "IEEE double arithmetic is required");

namespace engine {

namespace {

using exact_rotation_detail::TurnPath;

// ---------------------------------------------------------------------------
// Integer reduction
// ---------------------------------------------------------------------------

// An angle of r / d of a turn (0 <= r < d) as quadrant * (pi / 2) + phi, with
// phi = psi, or phi = pi / 2 - psi when swapped, and psi = 2 pi p / (4 d) in
// [0, pi / 4] (0 <= p <= d / 2).
struct ReducedTurn {
    uint64_t p;
    uint64_t d;
    int quadrant;
    bool swapped;
};

// Splits r / d of a turn into quadrant, half-quadrant and the remaining
// fraction, with integer comparisons only (4 r < 2^64 since r < d <= 2^62).
ReducedTurn reduce_turn(uint64_t r, uint64_t d) {
    const uint64_t four_r = 4 * r;
    int quadrant = 0;
    while (quadrant < 3 && four_r >= static_cast<uint64_t>(quadrant + 1) * d) ++quadrant;
    const uint64_t e = four_r - static_cast<uint64_t>(quadrant) * d;  // phi = 2 pi e / (4 d), e < d
    const bool swapped = 2 * e > d;
    return {swapped ? d - e : e, d, quadrant, swapped};
}

// Negation that gives +0 for 0: the result's zeros are never negative.
inline double negate(double v) { return 0.0 - v; }

// The cosine and sine of the whole angle from those of psi: the swap of the
// upper half-quadrant, then the quadrant's rotation, exact.
template <typename T, typename Negate>
void place_turn(const ReducedTurn& turn, const T& cos_psi, const T& sin_psi, T& c, T& s, Negate neg) {
    const T& a = turn.swapped ? sin_psi : cos_psi;  // cos phi
    const T& b = turn.swapped ? cos_psi : sin_psi;  // sin phi
    switch (turn.quadrant) {
        case 0: c = a; s = b; break;
        case 1: c = neg(b); s = a; break;
        case 2: c = neg(a); s = neg(b); break;
        default: c = b; s = neg(a); break;
    }
}

// ---------------------------------------------------------------------------
// Double-double arithmetic (error-free transformations, no fused operations)
// ---------------------------------------------------------------------------

// hi + lo with |lo| <= ulp(hi) / 2.
struct DD {
    double hi;
    double lo;
};

// a + b = s + e exactly.
inline DD two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = s + e exactly, for |a| >= |b| (or a = 0).
inline DD fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split: a = hi + lo with 26-bit halves.
constexpr double veltkamp_factor = 134217729.0;  // 2^27 + 1
inline DD split(double a) {
    const double t = veltkamp_factor * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b = p + e exactly (Dekker's product).
inline DD two_prod(double a, double b) {
    const double p = a * b;
    const DD as = split(a);
    const DD bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

// Sum of two double-doubles, relative error about 3 * 2^-106.
inline DD dd_add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    const DD t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = fast_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return fast_two_sum(s.hi, s.lo);
}

// Sum of a double-double and a double.
inline DD dd_add_d(DD a, double b) {
    DD s = two_sum(a.hi, b);
    s.lo += a.lo;
    return fast_two_sum(s.hi, s.lo);
}

// Product of a double-double and a double.
inline DD dd_mul_d(DD a, double b) {
    DD p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return fast_two_sum(p.hi, p.lo);
}

inline DD dd_neg(DD a) { return {-a.hi, -a.lo}; }

// Sum of two double-doubles without the exact sum of the low parts:
// absolute error below 3 * 2^-106 (|a| + |b|), cheaper than dd_add, for sums
// whose absolute error is what counts.
inline DD dd_add_loose(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    s.lo += a.lo + b.lo;
    return fast_two_sum(s.hi, s.lo);
}

// A double-double with the Veltkamp halves of its high part, so that a value
// used in several products is split once.
struct SplitDD {
    double hi;
    double lo;
    double hi_high;
    double hi_low;
};

inline SplitDD split_dd(DD a) {
    const DD h = split(a.hi);
    return {a.hi, a.lo, h.hi, h.lo};
}

inline DD unsplit(const SplitDD& a) { return {a.hi, a.lo}; }

// Product of two split double-doubles, relative error about 7 * 2^-106:
// hi * hi exactly, the cross products rounded.
inline DD dd_mul_split(const SplitDD& a, const SplitDD& b) {
    const double p = a.hi * b.hi;
    double e = ((a.hi_high * b.hi_high - p) + a.hi_high * b.hi_low + a.hi_low * b.hi_high) + a.hi_low * b.hi_low;
    e += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p, e);
}

// Quotient of two double-doubles: three quotient digits, relative error
// about 2^-104.
inline DD dd_div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = dd_add(a, dd_neg(dd_mul_d(b, q1)));
    const double q2 = r.hi / b.hi;
    r = dd_add(r, dd_neg(dd_mul_d(b, q2)));
    const double q3 = r.hi / b.hi;
    return dd_add_d(fast_two_sum(q1, q2), q3);
}

// An integer of magnitude below 2^62 as an exact double-double.
inline DD dd_from_integer(int64_t v) {
    const double hi = static_cast<double>(v);
    return {hi, static_cast<double>(v - static_cast<int64_t>(hi))};
}

// ---------------------------------------------------------------------------
// Fixed-point arithmetic on 64-bit limbs (the precise path)
// ---------------------------------------------------------------------------

// Fraction bits of the precise path's attempts, and pi's guard limb.
constexpr int limb_bits = 64;
constexpr int first_precise_bits = 256;
constexpr int last_precise_bits = 2048;
constexpr int max_working_limbs = last_precise_bits / limb_bits;
constexpr int pi_limbs = max_working_limbs + 1;

__extension__ typedef unsigned __int128 u128;

// A fraction in [0, 1) as n little-endian limbs: value = sum w[i] 2^(64 (i - n)).
struct Fixed {
    uint64_t w[pi_limbs];
};

// The fraction 0.
Fixed fixed_zero() {
    Fixed a;
    std::memset(a.w, 0, sizeof a.w);
    return a;
}

// a == 0.
bool fixed_is_zero(const Fixed& a, int n) {
    for (int i = 0; i < n; ++i)
        if (a.w[i] != 0) return false;
    return true;
}

// a < b.
bool fixed_less(const Fixed& a, const Fixed& b, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
    return false;
}

// a += b (the sum stays below 1).
void fixed_add(Fixed& a, const Fixed& b, int n) {
    u128 carry = 0;
    for (int i = 0; i < n; ++i) {
        const u128 t = static_cast<u128>(a.w[i]) + b.w[i] + carry;
        a.w[i] = static_cast<uint64_t>(t);
        carry = t >> limb_bits;
    }
}

// a -= b (a >= b).
void fixed_sub(Fixed& a, const Fixed& b, int n) {
    uint64_t borrow = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t bi = b.w[i];
        const uint64_t d = a.w[i] - bi - borrow;
        borrow = (a.w[i] < bi || (a.w[i] == bi && borrow != 0)) ? 1 : 0;
        a.w[i] = d;
    }
}

// a += k units of the last place; false if the sum reaches 1.
bool fixed_add_units(Fixed& a, uint64_t k, int n) {
    for (int i = 0; i < n && k != 0; ++i) {
        const uint64_t t = a.w[i] + k;
        k = t < a.w[i] ? 1 : 0;
        a.w[i] = t;
    }
    return k == 0;
}

// a -= k units of the last place; false if a was below k units.
bool fixed_sub_units(Fixed& a, uint64_t k, int n) {
    for (int i = 0; i < n && k != 0; ++i) {
        const uint64_t t = a.w[i] - k;
        k = a.w[i] < k ? 1 : 0;
        a.w[i] = t;
    }
    return k == 0;
}

// The product a * b truncated to n limbs (error below one unit).
Fixed fixed_mul(const Fixed& a, const Fixed& b, int n) {
    uint64_t full[2 * pi_limbs] = {};
    for (int i = 0; i < n; ++i) {
        u128 carry = 0;
        for (int j = 0; j < n; ++j) {
            const u128 t = static_cast<u128>(a.w[i]) * b.w[j] + full[i + j] + carry;
            full[i + j] = static_cast<uint64_t>(t);
            carry = t >> limb_bits;
        }
        full[i + n] = static_cast<uint64_t>(carry);
    }
    Fixed r = fixed_zero();
    for (int i = 0; i < n; ++i) r.w[i] = full[n + i];
    return r;
}

// a /= k, truncated (error below one unit).
void fixed_div_small(Fixed& a, uint64_t k, int n) {
    u128 rem = 0;
    for (int i = n - 1; i >= 0; --i) {
        const u128 cur = (rem << limb_bits) | a.w[i];
        a.w[i] = static_cast<uint64_t>(cur / k);
        rem = cur % k;
    }
}

// p / d truncated to n limbs, for 0 <= p < d <= 2^62 (error below one unit).
Fixed fixed_ratio(uint64_t p, uint64_t d, int n) {
    Fixed a = fixed_zero();
    u128 rem = p;
    for (int i = n - 1; i >= 0; --i) {
        const u128 cur = rem << limb_bits;
        a.w[i] = static_cast<uint64_t>(cur / d);
        rem = cur % d;
    }
    return a;
}

// Bit number `bit` of a (0 = least significant); 0 outside.
inline uint64_t fixed_bit(const Fixed& a, int64_t bit) {
    if (bit < 0) return 0;
    return (a.w[bit / limb_bits] >> (bit % limb_bits)) & 1;
}

// Any bit below position `bit` set.
bool fixed_any_below(const Fixed& a, int64_t bit) {
    if (bit <= 0) return false;
    const int64_t limb = bit / limb_bits;
    for (int64_t i = 0; i < limb; ++i)
        if (a.w[i] != 0) return true;
    const int shift = static_cast<int>(bit % limb_bits);
    return shift != 0 && (a.w[limb] & ((uint64_t{1} << shift) - 1)) != 0;
}

// `count` (<= 64) bits of a starting at position `bit`, as an integer.
uint64_t fixed_bits(const Fixed& a, int64_t bit, int count) {
    uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 1) | fixed_bit(a, bit + i);
    return v;
}

constexpr int double_digits = std::numeric_limits<double>::digits;  // 53

// a rounded to the nearest double, ties to even.
double fixed_round_to_double(const Fixed& a, int n) {
    int64_t top = -1;
    for (int i = n - 1; i >= 0 && top < 0; --i)
        if (a.w[i] != 0) top = int64_t{i} * limb_bits + (limb_bits - 1 - __builtin_clzll(a.w[i]));
    if (top < 0) return 0.0;
    const int64_t low = top - (double_digits - 1);  // position of the last kept bit
    uint64_t mantissa = fixed_bits(a, low, double_digits);
    if (low > 0 && fixed_bit(a, low - 1) != 0 && (fixed_any_below(a, low - 1) || (mantissa & 1) != 0))
        ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), static_cast<int>(low - int64_t{n} * limb_bits));
}

// a rounded to the nearest multiple of 2^-53, ties up, as a count of 2^-53.
uint64_t fixed_round_to_grid(const Fixed& a, int n) {
    const int64_t low = int64_t{n} * limb_bits - double_digits;
    return fixed_bits(a, low, double_digits) + fixed_bit(a, low - 1);
}

// v in [0, 1) as a fixed-point number (bits below the last place dropped).
Fixed fixed_from_double(double v, int n) {
    Fixed a = fixed_zero();
    if (v == 0.0) return a;
    int exponent = 0;
    const double fraction = std::frexp(v, &exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, double_digits));
    const int64_t shift = int64_t{exponent} - double_digits + int64_t{n} * limb_bits;
    for (int i = 0; i < double_digits; ++i) {
        const int64_t bit = shift + i;
        if (bit >= 0 && bit < int64_t{n} * limb_bits && ((mantissa >> i) & 1) != 0)
            a.w[bit / limb_bits] |= uint64_t{1} << (bit % limb_bits);
    }
    return a;
}

// pi / 4 to 2112 fraction bits from Machin's formula,
// pi / 4 = 4 arctan(1/5) - arctan(1/239), each series summed to below one
// unit per term: error below 2^-2100, truncated to F <= 2048 bits: below
// one unit of 2^-F.
Fixed machin_quarter_pi() {
    const int n = pi_limbs;
    auto arctan_inverse = [](uint64_t k) {
        Fixed sum = fixed_zero();
        Fixed negative = fixed_zero();
        Fixed power = fixed_ratio(1, k, n);
        for (uint64_t i = 0; !fixed_is_zero(power, n); ++i) {
            Fixed term = power;
            fixed_div_small(term, 2 * i + 1, n);
            fixed_add((i % 2 == 0) ? sum : negative, term, n);
            fixed_div_small(power, k * k, n);
        }
        fixed_sub(sum, negative, n);
        return sum;
    };
    constexpr uint64_t machin_first = 5;
    constexpr uint64_t machin_second = 239;
    Fixed four_first = arctan_inverse(machin_first);
    const Fixed first = four_first;
    for (int times = 1; times < 4; ++times) fixed_add(four_first, first, n);
    fixed_sub(four_first, arctan_inverse(machin_second), n);
    return four_first;
}

// pi / 4 at full length, computed once.
const Fixed& quarter_pi() {
    static const Fixed value = machin_quarter_pi();
    return value;
}

// pi / 4 truncated to n limbs.
Fixed quarter_pi_limbs(int n) {
    const Fixed& full = quarter_pi();
    Fixed a = fixed_zero();
    for (int i = 0; i < n; ++i) a.w[i] = full.w[pi_limbs - n + i];
    return a;
}

// sin psi and 1 - cos psi for psi = 2 pi p / (4 d) = (pi / 4) (2 p / d),
// 0 < p <= d / 2, at n limbs, each with its error bound in units of 2^-F.
//
// Error: 2 p / d and the product with pi / 4 are truncated (below one unit
// each), pi / 4 is below one unit off: |x - psi| < 3 units; x^2 < 8 units.
// Each series term comes from the previous one by a truncated product with
// x^2 (< 0.62) and a truncated division by (2k)(2k + 1) >= 6, so its error
// stays below 5 units; the first neglected term is below 5 units and the
// tail decreases geometrically. A bound of 5 N + 8 units holds for N terms;
// the rounding test uses 8 N + 64.
struct PreciseValues {
    Fixed sine;
    Fixed one_minus_cosine;
    uint64_t sine_bound;
    uint64_t cosine_bound;
};

constexpr uint64_t precise_bound_per_term = 8;
constexpr uint64_t precise_bound_base = 64;

PreciseValues precise_values(uint64_t p, uint64_t d, int n) {
    const Fixed pi4 = quarter_pi_limbs(n);
    const Fixed x = (2 * p == d) ? pi4 : fixed_mul(pi4, fixed_ratio(2 * p, d, n), n);
    const Fixed y = fixed_mul(x, x, n);

    PreciseValues v;
    // sin x = x - x^3/3! + x^5/5! - ...
    Fixed negative = fixed_zero();
    v.sine = x;
    Fixed term = x;
    uint64_t terms = 1;
    for (uint64_t k = 1;; ++k) {
        term = fixed_mul(term, y, n);
        fixed_div_small(term, (2 * k) * (2 * k + 1), n);
        if (fixed_is_zero(term, n)) break;
        fixed_add((k % 2 == 1) ? negative : v.sine, term, n);
        ++terms;
    }
    fixed_sub(v.sine, negative, n);
    v.sine_bound = precise_bound_per_term * terms + precise_bound_base;

    // 1 - cos x = x^2/2! - x^4/4! + x^6/6! - ...
    negative = fixed_zero();
    term = y;
    fixed_div_small(term, 2, n);
    v.one_minus_cosine = term;
    terms = 1;
    for (uint64_t k = 1;; ++k) {
        term = fixed_mul(term, y, n);
        fixed_div_small(term, (2 * k + 1) * (2 * k + 2), n);
        if (fixed_is_zero(term, n)) break;
        fixed_add((k % 2 == 1) ? negative : v.one_minus_cosine, term, n);
        ++terms;
    }
    fixed_sub(v.one_minus_cosine, negative, n);
    v.cosine_bound = precise_bound_per_term * terms + precise_bound_base;
    return v;
}

// The sine rounded to double when every value within the bound rounds alike.
bool decide_sine(const PreciseValues& v, int n, double& out) {
    Fixed lower = v.sine;
    Fixed upper = v.sine;
    if (!fixed_sub_units(lower, v.sine_bound, n) || !fixed_add_units(upper, v.sine_bound, n)) return false;
    const double a = fixed_round_to_double(lower, n);
    if (a != fixed_round_to_double(upper, n)) return false;
    out = a;
    return true;
}

// The cosine (in [0.7, 1], where the doubles are the multiples of 2^-53)
// rounded to double when every value within the bound rounds alike.
constexpr double grid_unit = 0x1p-53;
constexpr uint64_t grid_one = uint64_t{1} << double_digits;

bool decide_cosine(const PreciseValues& v, int n, double& out) {
    Fixed lower = v.one_minus_cosine;
    Fixed upper = v.one_minus_cosine;
    if (!fixed_sub_units(lower, v.cosine_bound, n)) lower = fixed_zero();  // 1 - cos >= 0
    if (!fixed_add_units(upper, v.cosine_bound, n)) return false;
    const uint64_t m = fixed_round_to_grid(lower, n);
    if (m != fixed_round_to_grid(upper, n)) return false;
    out = static_cast<double>(grid_one - m) * grid_unit;
    return true;
}

// The precise path at rising precision until the needed components are
// decided. Past 2048 bits (never seen: the distance of these values to a
// rounding boundary is far larger) the nearest double of the estimate stands.
void precise_resolve(uint64_t p, uint64_t d, bool need_cos, bool need_sin, double& cos_psi, double& sin_psi) {
    for (int bits = first_precise_bits; bits <= last_precise_bits; bits *= 2) {
        const int n = bits / limb_bits;
        const PreciseValues v = precise_values(p, d, n);
        if (need_cos && decide_cosine(v, n, cos_psi)) need_cos = false;
        if (need_sin && decide_sine(v, n, sin_psi)) need_sin = false;
        if (!need_cos && !need_sin) return;
        if (bits == last_precise_bits) {
            if (need_cos) cos_psi = static_cast<double>(grid_one - fixed_round_to_grid(v.one_minus_cosine, n)) * grid_unit;
            if (need_sin) sin_psi = fixed_round_to_double(v.sine, n);
        }
    }
}

// A signed fixed-point residual and its next expansion digits.
struct SignedFixed {
    bool negative;
    Fixed magnitude;
};

// Appends `count` doubles whose sum approximates r, each the nearest double
// of what remains.
void expand(SignedFixed r, int n, double* out, int count) {
    for (int i = 0; i < count; ++i) {
        const double t = fixed_round_to_double(r.magnitude, n);
        out[i] = r.negative ? -t : t;
        const Fixed tf = fixed_from_double(t, n);
        if (fixed_less(r.magnitude, tf, n)) {
            Fixed m = tf;
            fixed_sub(m, r.magnitude, n);
            r.magnitude = m;
            r.negative = !r.negative;
        } else {
            fixed_sub(r.magnitude, tf, n);
        }
    }
}

// cos psi and sin psi as sums of `count` doubles, from the precise path.
void precise_expansion(uint64_t p, uint64_t d, int n, double* cos_out, double* sin_out, int count) {
    const PreciseValues v = precise_values(p, d, n);
    expand({false, v.sine}, n, sin_out, count);
    // cos = t0 + ((1 - t0) - (1 - cos)), 1 - t0 exact.
    const double t0 = static_cast<double>(grid_one - fixed_round_to_grid(v.one_minus_cosine, n)) * grid_unit;
    cos_out[0] = t0;
    const Fixed complement = fixed_from_double(1.0 - t0, n);
    SignedFixed r{false, complement};
    if (fixed_less(complement, v.one_minus_cosine, n)) {
        r.magnitude = v.one_minus_cosine;
        fixed_sub(r.magnitude, complement, n);
        r.negative = true;
    } else {
        fixed_sub(r.magnitude, v.one_minus_cosine, n);
    }
    expand(r, n, cos_out + 1, count - 1);
}

// ---------------------------------------------------------------------------
// The fast path
// ---------------------------------------------------------------------------

// psi = 2 pi (j / 2048 + h) with j = 0 .. 256 and |2 pi h| <= pi / 2048.
constexpr int table_steps_per_turn = 2048;
constexpr int table_entries = table_steps_per_turn / 8 + 1;

// pi / 1024 in double-double: the nearest doubles of pi and of the rest,
// scaled exactly.
constexpr DD pi_over_1024 = {0x1.921fb54442d18p+1 / 1024, 0x1.1a62633145c07p-53 / 1024};

// cos and sin of j / 2048 of a turn in double-double (from the precise
// path, each part the nearest double of what remains), and the
// double-double series coefficients.
struct FastTable {
    DD cos_step[table_entries];
    DD sin_step[table_entries];
    DD inverse_6;
    DD inverse_24;
    DD inverse_120;
};

FastTable make_fast_table() {
    FastTable t;
    constexpr uint64_t table_d = table_steps_per_turn / 4;  // j / 2048 = j / (4 * 512)
    t.cos_step[0] = {1.0, 0.0};
    t.sin_step[0] = {0.0, 0.0};
    for (int j = 1; j < table_entries; ++j) {
        double c[2];
        double s[2];
        precise_expansion(static_cast<uint64_t>(j), table_d, first_precise_bits / limb_bits, c, s, 2);
        t.cos_step[j] = {c[0], c[1]};
        t.sin_step[j] = {s[0], s[1]};
    }
    t.inverse_6 = dd_div({1.0, 0.0}, {6.0, 0.0});
    t.inverse_24 = dd_div({1.0, 0.0}, {24.0, 0.0});
    t.inverse_120 = dd_div({1.0, 0.0}, {120.0, 0.0});
    return t;
}

// The fast path's table, computed once.
const FastTable& fast_table() {
    static const FastTable table = make_fast_table();
    return table;
}

// The fast path over a batch of angles of one denominator d, in three
// sweeps: integer set-up per angle, then the double-double arithmetic as
// straight-line code over arrays (independent angles overlap; a compiler may
// run it on vector lanes, which changes no bit), then the rounding test.
//
// For psi = 2 pi p / (4 d), 0 <= p <= d / 2:
// j = round(2048 p / (4 d)) (from doubles: j may be off the nearest by one
// only when h sits at the half step, which keeps |m / d| <= 1/2 + 2^-40),
// m = 512 p - j d exactly (|m| < 2^61, an exact double-double),
// x = m K with K = pi / (1024 d) in double-double, |x| <= 1.54e-3,
// y = x^2 <= 2.4e-6.
//   sin x = x + x T, T = y (-1/6 + y (1/120 - y (1/5040 - y / 9!))),
//   cos x = 1 + U,   U = y (-1/2 + y (1/24 - y (1/720 - y / 8!))),
// the innermost brackets in double (their rounding weighs y^3 / 5040 * 2^-53
// < 2^-120), the rest in double-double; the first neglected terms are
// y^5 / 11! < 2^-118 and y^5 / 10! < 2^-115.
//   cos psi = C + (C U - S sin x), sin psi = S + (S U + C sin x)
// with the table's C, S (relative error 2^-106). The sums are the loose
// double-double sums: each adds below 3 * 2^-106 of its operands' sizes,
// and no operand is more than twice the result it feeds.
// Error: K about 2^-104 relative, x 2^-103.5, sin x about 2^-102.5 relative,
// U about 2^-104 relative; cos psi >= 0.7 collects about 2^-102; sin psi
// (>= sin x, >= S / 2 when j > 0) about 2^-100 relative. Measured against
// the precise path: below 2^-104.5. The bound used is
// 2^fast_bound_exponent = 2^-90.
constexpr int fast_batch_size = 32;

struct FastBatch {
    // Inputs: m as a double-double, the table pair of j.
    double m_hi[fast_batch_size];
    double m_lo[fast_batch_size];
    double c_hi[fast_batch_size];
    double c_lo[fast_batch_size];
    double s_hi[fast_batch_size];
    double s_lo[fast_batch_size];
    // Outputs: cos psi and sin psi as double-doubles.
    double cos_hi[fast_batch_size];
    double cos_lo[fast_batch_size];
    double sin_hi[fast_batch_size];
    double sin_lo[fast_batch_size];
};

// K = pi / (1024 d) in double-double.
DD fast_scale(uint64_t d) { return dd_div(pi_over_1024, dd_from_integer(static_cast<int64_t>(d))); }

// Sets up entry i of the batch for psi = 2 pi p / (4 d).
void fast_prepare(FastBatch& b, int i, uint64_t p, uint64_t d, double inverse_d, const FastTable& table) {
    constexpr double steps_per_quarter = table_steps_per_turn / 4;  // 2048 p / (4 d) = 512 p / d
    int j = static_cast<int>(steps_per_quarter * static_cast<double>(p) * inverse_d + 0.5);
    if (j > table_entries - 1) j = table_entries - 1;
    const auto m = static_cast<int64_t>(static_cast<uint64_t>(steps_per_quarter) * p - static_cast<uint64_t>(j) * d);
    const DD md = dd_from_integer(m);
    b.m_hi[i] = md.hi;
    b.m_lo[i] = md.lo;
    b.c_hi[i] = table.cos_step[j].hi;
    b.c_lo[i] = table.cos_step[j].lo;
    b.s_hi[i] = table.sin_step[j].hi;
    b.s_lo[i] = table.sin_step[j].lo;
}

// cos psi and sin psi for entries 0 .. count - 1 of the batch.
void fast_compute(FastBatch& b, int count, DD scale, const FastTable& table) {
    constexpr double inverse_5040 = 1.0 / 5040;
    constexpr double inverse_362880 = 1.0 / 362880;
    constexpr double inverse_720 = 1.0 / 720;
    constexpr double inverse_40320 = 1.0 / 40320;
    const DD minus_inverse_6 = dd_neg(table.inverse_6);
    const DD inverse_24 = table.inverse_24;
    const DD inverse_120 = table.inverse_120;
    const SplitDD k = split_dd(scale);
    for (int i = 0; i < count; ++i) {
        const SplitDD m = split_dd({b.m_hi[i], b.m_lo[i]});
        const SplitDD x = split_dd(dd_mul_split(m, k));
        const SplitDD y = split_dd(dd_mul_split(x, x));
        const SplitDD sine_inner = split_dd(dd_add_d(inverse_120, -(y.hi * (inverse_5040 - y.hi * inverse_362880))));
        const SplitDD sine_r = split_dd(dd_add_loose(minus_inverse_6, dd_mul_split(y, sine_inner)));
        const SplitDD sine_t = split_dd(dd_mul_split(y, sine_r));
        const SplitDD sin_x = split_dd(dd_add_loose(unsplit(x), dd_mul_split(x, sine_t)));
        const SplitDD cosine_inner = split_dd(dd_add_d(inverse_24, -(y.hi * (inverse_720 - y.hi * inverse_40320))));
        const SplitDD cosine_v = split_dd(dd_add_d(dd_mul_split(y, cosine_inner), -0.5));
        const SplitDD cosine_u = split_dd(dd_mul_split(y, cosine_v));
        const SplitDD c = split_dd({b.c_hi[i], b.c_lo[i]});
        const SplitDD s = split_dd({b.s_hi[i], b.s_lo[i]});
        const DD cos_psi =
            dd_add_loose(unsplit(c), dd_add_loose(dd_mul_split(c, cosine_u), dd_neg(dd_mul_split(s, sin_x))));
        const DD sin_psi = dd_add_loose(unsplit(s), dd_add_loose(dd_mul_split(s, cosine_u), dd_mul_split(c, sin_x)));
        b.cos_hi[i] = cos_psi.hi;
        b.cos_lo[i] = cos_psi.lo;
        b.sin_hi[i] = sin_psi.hi;
        b.sin_lo[i] = sin_psi.lo;
    }
}

// v rounded to double when every value within |v| 2^bound_exponent of it
// rounds alike. The bound is doubled so that the rounding of lo -/+ bound
// cannot move the ends inwards.
inline bool decide_fast(DD v, double relative_bound, double& out) {
    const double bound = 2.0 * relative_bound * std::fabs(v.hi);
    const double a = v.hi + (v.lo - bound);
    const double b = v.hi + (v.lo + bound);
    if (a != b) return false;
    out = a;
    return true;
}

// The rounded result of entry i of a computed batch (the precise path for a
// component the fast one leaves open), placed in the whole turn.
TurnPath fast_finish(const FastBatch& b, int i, const ReducedTurn& turn, double relative_bound, double& c,
                     double& s) {
    if (turn.p == 0) {
        place_turn(turn, 1.0, 0.0, c, s, negate);
        return TurnPath::exact;
    }
    double cos_psi = 0.0;
    double sin_psi = 0.0;
    const bool cos_done = decide_fast({b.cos_hi[i], b.cos_lo[i]}, relative_bound, cos_psi);
    const bool sin_done = decide_fast({b.sin_hi[i], b.sin_lo[i]}, relative_bound, sin_psi);
    TurnPath path = TurnPath::fast;
    if (!cos_done || !sin_done) {
        precise_resolve(turn.p, turn.d, !cos_done, !sin_done, cos_psi, sin_psi);
        path = TurnPath::precise;
    }
    place_turn(turn, cos_psi, sin_psi, c, s, negate);
    return path;
}

// One angle r / d of a turn, 0 <= r < d.
TurnPath turn_from_residue(uint64_t r, uint64_t d, double relative_bound, double& c, double& s) {
    const FastTable& table = fast_table();
    const ReducedTurn turn = reduce_turn(r, d);
    FastBatch batch;
    fast_prepare(batch, 0, turn.p, d, 1.0 / static_cast<double>(d), table);
    fast_compute(batch, 1, fast_scale(d), table);
    return fast_finish(batch, 0, turn, relative_bound, c, s);
}

// 1 <= d <= 2^62.
bool denominator_in_range(int64_t d) { return d >= 1 && d <= exact_turn_max_denominator; }

// numerator mod d in [0, d).
uint64_t residue(int64_t numerator, int64_t d) {
    int64_t r = numerator % d;
    if (r < 0) r += d;
    return static_cast<uint64_t>(r);
}

// 2^e for a negative e, exactly.
constexpr double power_of_two(int e) {
    double v = 1.0;
    for (; e < 0; ++e) v *= 0.5;
    return v;
}

constexpr double fast_relative_bound = power_of_two(exact_rotation_detail::fast_bound_exponent);

}  // namespace

void exact_turn(int64_t numerator, int64_t denominator, double& c, double& s) {
    if (!denominator_in_range(denominator)) {
        c = s = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    turn_from_residue(residue(numerator, denominator), static_cast<uint64_t>(denominator), fast_relative_bound,
                      c, s);
}

namespace {

// Entries 0 .. count - 1 (count <= d) of the table, each computed.
void turn_table_computed(int32_t count, uint64_t d, double* c, double* s) {
    const FastTable& table = fast_table();
    const DD scale = fast_scale(d);
    const double inverse_d = 1.0 / static_cast<double>(d);
    FastBatch batch;
    ReducedTurn turns[fast_batch_size];
    for (int32_t first = 0; first < count; first += fast_batch_size) {
        const int size = static_cast<int>(count - first < fast_batch_size ? count - first : fast_batch_size);
        for (int i = 0; i < size; ++i) {
            turns[i] = reduce_turn(static_cast<uint64_t>(first + i), d);
            fast_prepare(batch, i, turns[i].p, d, inverse_d, table);
        }
        fast_compute(batch, size, scale, table);
        for (int i = 0; i < size; ++i)
            fast_finish(batch, i, turns[i], fast_relative_bound, c[first + i], s[first + i]);
    }
}

}  // namespace

// Computes the entries up to an eighth of a turn when d is a multiple of 4,
// up to a quarter when d is even, up to half a turn otherwise; every later
// entry is an earlier one mirrored, exactly as exact_turn would give it
// (both reduce to the same fraction of an eighth): k beyond a whole turn
// from k mod d, k beyond half a turn from d - k, k beyond a quarter from
// d/2 - k, k beyond an eighth from d/4 - k.
void exact_turn_table(int32_t count, int64_t denominator, double* c, double* s) {
    if (count <= 0 || c == nullptr || s == nullptr) return;
    if (!denominator_in_range(denominator)) {
        for (int32_t k = 0; k < count; ++k) c[k] = s[k] = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const int64_t d = denominator;
    const int64_t last_computed = (d % 4 == 0) ? d / 8 : (d % 2 == 0) ? d / 4 : d / 2;
    const auto computed = static_cast<int32_t>(count - 1 < last_computed ? count : last_computed + 1);
    turn_table_computed(computed, static_cast<uint64_t>(d), c, s);
    for (int64_t k = computed; k < count; ++k) {
        if (k >= d) {
            c[k] = c[k % d];
            s[k] = s[k % d];
        } else if (2 * k > d) {
            c[k] = c[d - k];
            s[k] = negate(s[d - k]);
        } else if (4 * k > d) {
            c[k] = negate(c[d / 2 - k]);
            s[k] = s[d / 2 - k];
        } else {
            c[k] = s[d / 4 - k];
            s[k] = c[d / 4 - k];
        }
    }
}

namespace exact_rotation_detail {

TurnPath exact_turn_traced(int64_t numerator, int64_t denominator, int bound_exponent, double& c, double& s) {
    if (!denominator_in_range(denominator)) {
        c = s = std::numeric_limits<double>::quiet_NaN();
        return TurnPath::exact;
    }
    return turn_from_residue(residue(numerator, denominator), static_cast<uint64_t>(denominator),
                             std::ldexp(1.0, bound_exponent), c, s);
}

bool precise_turn(int64_t numerator, int64_t denominator, int fraction_bits, double& c, double& s) {
    c = s = std::numeric_limits<double>::quiet_NaN();
    if (!denominator_in_range(denominator) || fraction_bits < limb_bits || fraction_bits > last_precise_bits ||
        fraction_bits % limb_bits != 0)
        return false;
    const ReducedTurn turn = reduce_turn(residue(numerator, denominator), static_cast<uint64_t>(denominator));
    double cos_psi = 1.0;
    double sin_psi = 0.0;
    bool decided = true;
    if (turn.p != 0) {
        const int n = fraction_bits / limb_bits;
        const PreciseValues v = precise_values(turn.p, turn.d, n);
        decided = decide_cosine(v, n, cos_psi) && decide_sine(v, n, sin_psi);
    }
    if (decided) place_turn(turn, cos_psi, sin_psi, c, s, negate);
    return decided;
}

namespace {

struct Expansion2 {
    double v[2];
};
struct Expansion3 {
    double v[3];
};

template <typename E>
E negate_expansion(const E& e) {
    E r = e;
    for (double& x : r.v) x = -x;
    return r;
}

}  // namespace

void fast_turn_expansion(int64_t numerator, int64_t denominator, double c[2], double s[2]) {
    c[0] = c[1] = s[0] = s[1] = std::numeric_limits<double>::quiet_NaN();
    if (!denominator_in_range(denominator)) return;
    const auto d = static_cast<uint64_t>(denominator);
    const ReducedTurn turn = reduce_turn(residue(numerator, denominator), d);
    const FastTable& table = fast_table();
    FastBatch batch;
    fast_prepare(batch, 0, turn.p, d, 1.0 / static_cast<double>(d), table);
    fast_compute(batch, 1, fast_scale(d), table);
    const Expansion2 cos_psi{{batch.cos_hi[0], batch.cos_lo[0]}};
    const Expansion2 sin_psi{{batch.sin_hi[0], batch.sin_lo[0]}};
    Expansion2 ce;
    Expansion2 se;
    place_turn(turn, cos_psi, sin_psi, ce, se, negate_expansion<Expansion2>);
    c[0] = ce.v[0]; c[1] = ce.v[1];
    s[0] = se.v[0]; s[1] = se.v[1];
}

void precise_turn_expansion(int64_t numerator, int64_t denominator, double c[3], double s[3]) {
    for (int i = 0; i < 3; ++i) c[i] = s[i] = std::numeric_limits<double>::quiet_NaN();
    if (!denominator_in_range(denominator)) return;
    const ReducedTurn turn = reduce_turn(residue(numerator, denominator), static_cast<uint64_t>(denominator));
    Expansion3 cos_psi{{1.0, 0.0, 0.0}};
    Expansion3 sin_psi{{0.0, 0.0, 0.0}};
    if (turn.p != 0) {
        constexpr int expansion_bits = 512;
        precise_expansion(turn.p, turn.d, expansion_bits / limb_bits, cos_psi.v, sin_psi.v, 3);
    }
    Expansion3 ce;
    Expansion3 se;
    place_turn(turn, cos_psi, sin_psi, ce, se, negate_expansion<Expansion3>);
    for (int i = 0; i < 3; ++i) {
        c[i] = ce.v[i];
        s[i] = se.v[i];
    }
}

uint64_t quarter_pi_leading_bits() { return quarter_pi().w[pi_limbs - 1]; }

}  // namespace exact_rotation_detail

}  // namespace engine
