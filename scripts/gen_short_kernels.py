#!/usr/bin/env python3
"""Writes the straight-line kernels of short transforms (transform/kernels/short/).

Each kernel is the forward DFT of one length n, X[k] = sum_j x[j] exp(-2 pi i jk/n),
as one block of code: every input read once into a local, the butterflies in
registers, every output stored once at its natural position (the output
permutation lives in the store addresses). The backward transform is the
forward one with the real and imaginary parts swapped on both sides.

Factorization (free in accurate plans): powers of two by split radix, other
composite lengths by Cooley-Tukey with the sub-transforms on the decimated
inputs first, odd primes by the direct formula over the symmetric and
antisymmetric pairs. Primes above 23 get a loop kernel (direct_prime.h) over
tables written here. Every rotation constant is the cosine or sine of an exact
fraction of a turn, correctly rounded (to double and to float) from 60-digit
decimal arithmetic, and every formula keeps its order: the same bits in every
build.

Run from the source tree: python3 scripts/gen_short_kernels.py [-v] [--out DIR]
(-v: the candidates' errors and each kernel's operations; --out: write
elsewhere, as the test that compares the checked-in files does).
"""
import decimal
import fractions
import os
import sys

D = decimal.Decimal
decimal.getcontext().prec = 70

LONGEST = 64          # every length up to this one gets a straight-line kernel
LOOP_PRIMES = [29, 31, 37, 41, 43, 47, 53, 59, 61]  # direct loop kernels
LONGEST_STRAIGHT_PRIME = 23  # larger primes, and their multiples, are left to the loops / the engine
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "transform", "kernels", "short")


def pi_decimal():
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239).
    def atan_inv(x):
        x = D(x)
        term = D(1) / x
        total = term
        x2 = x * x
        k = 1
        while True:
            term = term / x2
            add = term / (2 * k + 1)
            if add == 0 or abs(add) < D(10) ** -68:
                break
            total += -add if k % 2 else add
            k += 1
        return total
    return 16 * atan_inv(5) - 4 * atan_inv(239)


PI = pi_decimal()


def sin_cos_decimal(x):
    # Taylor series, |x| <= pi/4.
    s = D(0)
    c = D(0)
    term = D(1)
    k = 0
    while True:
        if k % 2 == 0:
            c += term if (k // 2) % 2 == 0 else -term
        else:
            s += term if (k // 2) % 2 == 0 else -term
        k += 1
        term = term * x / k
        if abs(term) < D(10) ** -68:
            break
    return s, c


def turn(num, den):
    """Exact cos and sin of num/den of a turn as Fractions close to 1e-65."""
    num %= den
    # Reduce with integers to g = p / (8 den) in [0, 1/8] of a turn, then signs/swaps.
    p = 8 * num  # angle = p / (8 den) turns, 0 <= p < 8 den
    octant = p // den  # 0..7
    # angle = (octant * den + r) / (8 den)
    r = p - octant * den
    # Work in eighths: angle = octant/8 + r/(8 den)
    quadrant = octant // 2
    within = octant % 2  # 0: [0,1/8) of the quadrant, 1: [1/8,1/4)
    if within == 0:
        g = fractions.Fraction(r, 8 * den)
        swap = False
    else:
        g = fractions.Fraction(den - r, 8 * den)  # 1/4 - rest
        swap = True
    x = D(g.numerator) / D(g.denominator) * 2 * PI
    s, c = sin_cos_decimal(x)
    if swap:
        s, c = c, s
    # rotate by quadrant quarter turns
    for _ in range(quadrant):
        c, s = -s, c
    return fractions.Fraction(c), fractions.Fraction(s)


def round_binary(value, mantissa_bits, min_exp):
    """value (Fraction) rounded to nearest, ties to even, with mantissa_bits bits."""
    if value == 0:
        return fractions.Fraction(0)
    sign = -1 if value < 0 else 1
    v = abs(value)
    e = v.numerator.bit_length() - v.denominator.bit_length()
    while fractions.Fraction(2) ** e > v:
        e -= 1
    while fractions.Fraction(2) ** (e + 1) <= v:
        e += 1
    e = max(e, min_exp)
    scale = fractions.Fraction(2) ** (mantissa_bits - 1 - e)
    q = v * scale
    n = q.numerator // q.denominator
    rest = q - n
    if rest > fractions.Fraction(1, 2) or (rest == fractions.Fraction(1, 2) and n % 2 == 1):
        n += 1
    return sign * n / scale


def hex_double(value):
    return float(round_binary(value, 53, -1022)).hex()


def hex_float(value):
    v = float(round_binary(value, 24, -126))
    return v.hex() + "f"


class Constants:
    """Named rotation constants of one kernel, each emitted once."""

    def __init__(self):
        self.names = {}
        self.lines = []
        self.values = {}

    def get(self, value):
        key = (hex_double(value), hex_float(value))
        if key in self.names:
            return self.names[key]
        name = "k%d" % len(self.names)
        self.names[key] = name
        self.lines.append("    constexpr T %s = short_constant<T>(%s, %s);" % (name, hex_double(value), hex_float(value)))
        self.values[name] = float(round_binary(value, 53, -1022))
        return name


class Term:
    """A real value: a local's name, possibly negated."""

    def __init__(self, name, neg=False):
        self.name = name
        self.neg = neg

    def __neg__(self):
        return Term(self.name, not self.neg)


class Writer:
    def __init__(self):
        self.body = []
        self.count = 0
        self.consts = Constants()
        self.python = []

    def local(self, expr):
        name = "t%d" % self.count
        self.count += 1
        self.body.append("    const T %s = %s;" % (name, expr))
        self.python.append("%s = %s" % (name, expr.replace("[", "[(").replace(" * is]", ")]")))
        return name

    # a + b and a - b of Terms, the negations folded into the operation.
    def add(self, a, b):
        if a.neg and b.neg:
            return Term(self.local("%s + %s" % (a.name, b.name)), True)
        if a.neg:
            return Term(self.local("%s - %s" % (b.name, a.name)))
        if b.neg:
            return Term(self.local("%s - %s" % (a.name, b.name)))
        return Term(self.local("%s + %s" % (a.name, b.name)))

    def sub(self, a, b):
        return self.add(a, -b)

    def scale(self, a, value):
        """a * constant (value a Fraction), the sign of the constant folded into the Term."""
        if value == 0:
            return None  # a vanishing term of a direct sum
        neg = a.neg
        if value < 0:
            neg = not neg
            value = -value
        if value == 1:
            return Term(a.name, neg)
        return Term(self.local("%s * %s" % (a.name, self.consts.get(value))), neg)

    def quarter(self, x):
        """x * -i (the forward transform's quarter turn)."""
        return (x[1], -x[0])

    def cscale(self, x, value):
        """x * a real constant; None for a zero constant (a vanishing term)."""
        if value == 0:
            return None
        return (self.scale(x[0], value), self.scale(x[1], value))

    def csum(self, values):
        """The pairwise sum of complex values (None entries left out)."""
        values = [v for v in values if v is not None]
        return (pairwise(self, [v[0] for v in values]), pairwise(self, [v[1] for v in values]))

    def cadd(self, a, b):
        return (self.add(a[0], b[0]), self.add(a[1], b[1]))

    def csub(self, a, b):
        return (self.sub(a[0], b[0]), self.sub(a[1], b[1]))

    def twiddle(self, x, k, n):
        """x * exp(-2 pi i k / n)."""
        k %= n
        if k == 0:
            return x
        xr, xi = x
        if 4 * k == n:      # -i
            return (xi, -xr)
        if 2 * k == n:      # -1
            return (-xr, -xi)
        if 4 * k == 3 * n:  # +i
            return (-xi, xr)
        if 8 * k % n == 0:  # odd eighths: (+-1 +- i) sqrt(1/2)
            c, s = turn(k, n)
            h = abs(c)
            # x * (c - i s) = (xr c + xi s, xi c - xr s)
            re = self.add(Term(xr.name, xr.neg) if c > 0 else -xr, xi if s > 0 else -xi)
            im = self.add(xi if c > 0 else -xi, -xr if s > 0 else xr)
            return (self.scale(re, h), self.scale(im, h))
        c, s = turn(k, n)
        re = self.add(self.scale(xr, c), self.scale(xi, s))
        im = self.sub(self.scale(xi, c), self.scale(xr, s))
        return (re, im)


class PairWriter:
    """Writes the kernel over pairs (re, im) in one vector: every complex
    operation one vector operation on both parts (values are local names).
    With calls_subs, a sub-transform of three points or more is a call of
    the routine of its length (Dft<m>::values: the same operations in the
    same order), inline when optimising."""

    vector = "V"

    def __init__(self, calls_subs=True):
        self.body = []
        self.count = 0
        self.consts = Constants()
        self.subs = set()
        self.calls_subs = calls_subs

    def local(self, expr):
        name = "t%d" % self.count
        self.count += 1
        self.body.append("    const %s %s = %s;" % (self.vector, name, expr))
        return name

    def call(self, x):
        """The DFT of the values x by the routine of their length; returns its outputs' names."""
        m = len(x)
        name = "s%d" % self.count
        self.count += 1
        self.body.append("    const %s %s_in[] = {%s};" % (self.vector, name, ", ".join(x)))
        self.body.append("    %s %s[%d];" % (self.vector, name, m))
        self.body.append("    Dft<%d>::template values<forward, T>(%s_in, %s);" % (m, name, name))
        self.subs.add(m)
        return ["%s[%d]" % (name, k) for k in range(m)]

    def cadd(self, a, b):
        return self.local("%s + %s" % (a, b))

    def csub(self, a, b):
        return self.local("%s - %s" % (a, b))

    def quarter(self, x):
        return self.local("quarter<forward>(%s)" % x)

    def cscale(self, x, value):
        if value == 0:
            return None
        if value == 1:
            return x
        if value == -1:
            return self.local("-%s" % x)
        if value < 0:
            return self.local("%s * -%s" % (x, self.consts.get(-value)))
        return self.local("%s * %s" % (x, self.consts.get(value)))

    def csum(self, values):
        values = [v for v in values if v is not None]
        if len(values) == 1:
            return values[0]
        half = (len(values) + 1) // 2
        return self.cadd(self.csum(values[:half]), self.csum(values[half:]))

    def twiddle(self, x, k, n):
        """x * exp(-+2 pi i k / n) = cos * x + sin * quarter(x)."""
        k %= n
        if k == 0:
            return x
        if 4 * k == n:
            return self.quarter(x)
        if 2 * k == n:
            return self.local("-%s" % x)
        if 4 * k == 3 * n:
            return self.local("-%s" % self.quarter(x))
        c, s = turn(k, n)
        q = self.quarter(x)
        if 8 * k % n == 0:  # odd eighths: (+-x +- quarter(x)) sqrt(1/2)
            h = abs(c)
            if c > 0 and s > 0:
                u = self.cadd(x, q)
            elif c > 0:
                u = self.csub(x, q)
            elif s > 0:
                u = self.csub(q, x)
            else:
                u = self.local("-%s" % self.cadd(x, q))
            return self.cscale(u, h)
        return self.cadd(self.cscale(x, c), self.cscale(q, s))


def is_power_of_two(n):
    return n & (n - 1) == 0


def smallest_prime_factor(n):
    p = 2
    while p * p <= n:
        if n % p == 0:
            return p
        p += 1
    return n


# The algorithm of each length, chosen by choose_algorithms(): ("direct",),
# ("split",), ("ct", r) or ("pfa", n1). Lengths not chosen yet use the default.
CHOSEN = {}


def default_algorithm(n):
    if is_power_of_two(n):
        return ("split",)
    p = smallest_prime_factor(n)
    if p == n:
        return ("direct",)
    two = n & -n
    return ("ct", n // two if two > 1 else p)


def dft(w, x, top=False):
    """Emits the forward DFT of the complex values x (list of (Term, Term)); returns the outputs.
    Below the top, a writer that calls sub-transforms calls them (from 3 points on)."""
    n = len(x)
    if n == 1:
        return list(x)
    if n == 2:
        return [w.cadd(x[0], x[1]), w.csub(x[0], x[1])]
    if not top and getattr(w, "calls_subs", False):
        return w.call(x)
    algorithm = CHOSEN.get(n) or default_algorithm(n)
    if algorithm[0] == "split":
        return split_radix(w, x)
    if algorithm[0] == "direct":
        return odd_direct(w, x)
    if algorithm[0] == "five":
        return five_point(w, x)
    if algorithm[0] == "pfa":
        return prime_factor(w, x, algorithm[1])
    return cooley_tukey(w, x, algorithm[1])


def cooley_tukey(w, x, r):
    """n = r m: the m-point transforms of x[r j + q] first, then twiddles and
    the r-point transforms across them."""
    n = len(x)
    m = n // r
    subs = [dft(w, [x[r * j + q] for j in range(m)]) for q in range(r)]
    out = [None] * n
    for k1 in range(m):
        column = [w.twiddle(subs[q][k1], q * k1, n) for q in range(r)]
        y = dft(w, column)
        for k2 in range(r):
            out[k1 + m * k2] = y[k2]
    return out


def prime_factor(w, x, n1):
    """n = n1 n2 with coprime factors, no twiddles: input j = (j1 n2 + j2 n1)
    mod n, output k = the k with k = k1 mod n1 and k = k2 mod n2."""
    n = len(x)
    n2 = n // n1
    rows = [dft(w, [x[(j1 * n2 + j2 * n1) % n] for j2 in range(n2)]) for j1 in range(n1)]
    out = [None] * n
    for k2 in range(n2):
        z = dft(w, [rows[j1][k2] for j1 in range(n1)])
        for k1 in range(n1):
            k = next(v for v in range(k2, n, n2) if v % n1 == k1)
            out[k] = z[k1]
    return out


def split_radix(w, x):
    n = len(x)
    if n == 4:
        a = w.cadd(x[0], x[2])
        b = w.csub(x[0], x[2])
        c = w.cadd(x[1], x[3])
        d = w.csub(x[1], x[3])
        # X0 = a + c, X2 = a - c, X1 = b - i d, X3 = b + i d
        turned = w.quarter(d)
        return [w.cadd(a, c), w.cadd(b, turned), w.csub(a, c), w.csub(b, turned)]
    u = dft(w, x[0::2])
    z = dft(w, x[1::4])
    zp = dft(w, x[3::4])
    q = n // 4
    out = [None] * n
    for k in range(q):
        a = w.twiddle(z[k], k, n)
        b = w.twiddle(zp[k], 3 * k, n)
        s = w.cadd(a, b)
        d = w.csub(a, b)
        # X[k] = u[k] + s, X[k + n/2] = u[k] - s, X[k + n/4] = u[k + n/4] - i d, X[k + 3n/4] = u[k + n/4] + i d
        out[k] = w.cadd(u[k], s)
        out[k + 2 * q] = w.csub(u[k], s)
        v = u[k + q]
        turned = w.quarter(d)
        out[k + q] = w.cadd(v, turned)
        out[k + 3 * q] = w.csub(v, turned)
    return out


def pairwise(w, terms):
    """The sum of the Terms as a balanced tree: each term passes through about
    log2 of their count roundings instead of up to their count."""
    terms = [t for t in terms if t is not None]
    if len(terms) == 1:
        return terms[0]
    half = (len(terms) + 1) // 2
    return w.add(pairwise(w, terms[:half]), pairwise(w, terms[half:]))


def five_point(w, x):
    """Five points with the cosine sums as x0 - (a1 + a2) / 4 +- (a1 - a2) sqrt(5) / 4."""
    a = [w.cadd(x[1], x[4]), w.cadd(x[2], x[3])]
    b = [w.csub(x[1], x[4]), w.csub(x[2], x[3])]
    total = w.cadd(a[0], a[1])
    spread = w.csub(a[0], a[1])
    root = fractions.Fraction(D(5).sqrt() / 4)
    quarter = fractions.Fraction(1, 4)
    base = w.csub(x[0], w.cscale(total, quarter))
    d = w.cscale(spread, root)
    r = [w.cadd(base, d), w.csub(base, d)]
    out = [w.cadd(x[0], total), None, None, None, None]
    for k in (1, 2):
        sine = w.csum([w.cscale(b[0], turn(k, 5)[1]), w.cscale(b[1], turn(2 * k, 5)[1])])
        turned = w.quarter(sine)
        out[k] = w.cadd(r[k - 1], turned)
        out[5 - k] = w.csub(r[k - 1], turned)
    return out


def odd_direct(w, x):
    """The direct formula over the pairs x[j] +- x[p - j], every sum pairwise;
    an even length adds its middle point x[p/2] with the sign (-1)^k."""
    p = len(x)
    h = (p - 1) // 2
    middle = x[p // 2] if p % 2 == 0 else None
    a = [w.cadd(x[j], x[p - j]) for j in range(1, h + 1)]
    b = [w.csub(x[j], x[p - j]) for j in range(1, h + 1)]
    out = [None] * p
    out[0] = w.csum([x[0]] + a + [middle])
    for k in range(1, h + 1):
        cos_terms = [turn(j * k, p)[0] for j in range(1, h + 1)]
        sin_terms = [turn(j * k, p)[1] for j in range(1, h + 1)]
        ends = [] if middle is None else [w.cscale(middle, -1 if k % 2 else 1)]
        real = w.csum([x[0]] + [w.cscale(a[j], cos_terms[j]) for j in range(h)] + ends)
        sine = w.csum([w.cscale(b[j], sin_terms[j]) for j in range(h)])
        # X[k] = R - i I, X[p - k] = R + i I (I = sum of sin * b)
        turned = w.quarter(sine)
        out[k] = w.cadd(real, turned)
        out[p - k] = w.csub(real, turned)
    if middle is not None:
        out[p // 2] = w.csum([x[0]] + [w.cscale(a[j], -1 if (j + 1) % 2 else 1) for j in range(h)] +
                             [w.cscale(middle, -1 if (p // 2) % 2 else 1)])
    return out


def straight_lengths():
    lengths = []
    for n in range(2, LONGEST + 1):
        m, p, ok = n, 2, True
        while m > 1:
            while m % p:
                p += 1
            if p > LONGEST_STRAIGHT_PRIME:
                ok = False
            m //= p
        if ok:
            lengths.append(n)
    return lengths


HEADER = """// Generated by scripts/gen_short_kernels.py: do not edit.
"""


def build_kernel(n):
    """The kernel's loads, body and stores, and a Python routine that runs the
    same double operations in the same order."""
    w = Writer()
    xs = []
    for j in range(n):
        xs.append((Term(w.local("in_re[%d * is]" % j)), Term(w.local("in_im[%d * is]" % j))))
    loads = w.body
    w.body = []
    ys = dft(w, xs)
    stores = []
    for k, (re, im) in enumerate(ys):
        stores.append("    out_re[%d * os] = %s%s;" % (k, "-" if re.neg else "", re.name))
        stores.append("    out_im[%d * os] = %s%s;" % (k, "-" if im.neg else "", im.name))
    results = ", ".join("%s%s, %s%s" % ("-" if re.neg else "", re.name, "-" if im.neg else "", im.name)
                        for re, im in ys)
    source = "def run(in_re, in_im):\n" + "".join("    %s\n" % line for line in w.python) + \
        "    return [%s]\n" % results
    scope = dict(w.consts.values)
    exec(source, scope)
    return w, loads, stores, scope["run"]


SIMULATED_POINTS = 4096  # random points (at least 24 arrays) the choice of algorithm measures errors on
decimal_trig = {}


def reference_dft(x_re, x_im):
    """The exact-to-40-digits DFT of double inputs."""
    n = len(x_re)
    if n not in decimal_trig:
        decimal_trig[n] = [turn(k, n) for k in range(n)]
    table = [(D(c.numerator) / D(c.denominator), D(s.numerator) / D(s.denominator)) for c, s in decimal_trig[n]]
    xr = [D(v) for v in x_re]
    xi = [D(v) for v in x_im]
    out = []
    for k in range(n):
        re = D(0)
        im = D(0)
        for j in range(n):
            c, s = table[j * k % n]
            re += xr[j] * c + xi[j] * s
            im += xi[j] * c - xr[j] * s
        out.append((re, im))
    return out


def candidates(n):
    found = [default_algorithm(n)]
    if n == 5:
        found.append(("five",))
    if n in (6, 8):
        found.append(("direct",))
    if is_power_of_two(n):
        found += [("ct", r) for r in (2, 4, 8) if r < n and n % r == 0]
        return found
    if n % 2 == 1 and n <= 27:
        found.append(("direct",))
    for r in range(2, n):
        if n % r:
            continue
        found.append(("ct", r))
        m = n // r
        if r < m and fractions.math.gcd(r, m) == 1:
            found.append(("pfa", r))
    unique = []
    for a in found:
        if a not in unique:
            unique.append(a)
    return unique


def choose_algorithms(lengths, verbose):
    """For each length, shortest first, the candidate whose kernel has the
    smallest rms error on fixed random arrays (ties: the fewest operations)."""
    import random
    rng = random.Random(42)
    decimal.getcontext().prec = 40
    for n in lengths:
        arrays = [([rng.uniform(-1, 1) for _ in range(n)], [rng.uniform(-1, 1) for _ in range(n)])
                  for _ in range(max(24, SIMULATED_POINTS // n))]
        want = [reference_dft(*a) for a in arrays]
        best = None
        for algorithm in candidates(n):
            CHOSEN[n] = algorithm
            w, _, _, run = build_kernel(n)
            error = D(0)
            norm = D(0)
            for (x_re, x_im), ref in zip(arrays, want):
                got = run(x_re, x_im)
                for k in range(n):
                    dr = D(got[2 * k]) - ref[k][0]
                    di = D(got[2 * k + 1]) - ref[k][1]
                    error += dr * dr + di * di
                    norm += ref[k][0] * ref[k][0] + ref[k][1] * ref[k][1]
            rms = float((error / norm).sqrt())
            key = (round(rms, 19), len(w.body))
            if verbose:
                print("  n %2d %-12s rms %.3e ops %d" % (n, algorithm, rms, len(w.body)))
            if best is None or key < best[0]:
                best = (key, algorithm)
        CHOSEN[n] = best[1]
    decimal.getcontext().prec = 70


QUAD_LENGTHS = (32, 64)  # kernels whose last stage runs on two complex values a vector (16: slower so)


class QuadWriter(PairWriter):
    """PairWriter over quads: two complex values of two transforms that
    perform the same operations, in one vector of four parts."""

    vector = "Q"

    def local(self, expr):
        name = "t%d" % self.count
        self.count += 1
        self.body.append("    const Q %s = %s;" % (name, expr.replace("quarter<forward>", "quarter_two<forward>")))
        return name

    def lane_constants(self, low, high):
        """A quad of the constants (low, low, high, high), named once."""
        key = ("quad", hex_double(low), hex_double(high))
        if key in self.consts.names:
            return self.consts.names[key]
        name = "q%d" % len(self.consts.names)
        self.consts.names[key] = name
        self.consts.lines.append(
            "    const Q %s = quad_constant<T>(short_constant<T>(%s, %s), short_constant<T>(%s, %s));" %
            (name, hex_double(low), hex_float(low), hex_double(high), hex_float(high)))
        return name

    def lane_twiddle(self, x, k_low, k_high, n):
        """x times (w^k_low, w^k_high), w = exp(-+2 pi i / n), one factor per half."""
        c_low, s_low = turn(k_low, n)
        c_high, s_high = turn(k_high, n)
        c = self.lane_constants(c_low, c_high)
        s = self.lane_constants(s_low, s_high)
        return self.local("%s * %s + quarter<forward>(%s) * %s" % (x, c, x, s))


def write_quad_kernel(n):
    """n = 4 m, m even: the m-point transforms of x[4j + q] two at a time
    (q = 0, 1 and q = 2, 3 in the halves of a quad), then for each pair of
    columns k1, k1 + 1 the twiddles and the radix-4 butterflies with the two
    columns in the halves: each output quad is two neighbouring outputs."""
    m = n // 4
    w = QuadWriter()
    a = [w.local("load_two<T, interleaved>(in_re, in_im, %d * is, %d * is)" % (4 * j, 4 * j + 1)) for j in range(m)]
    b = [w.local("load_two<T, interleaved>(in_re, in_im, %d * is, %d * is)" % (4 * j + 2, 4 * j + 3)) for j in range(m)]
    loads = w.body
    w.body = []
    sa = dft(w, a)  # halves: q = 0, 1
    sb = dft(w, b)  # halves: q = 2, 3
    stores = []
    for k1 in range(0, m, 2):
        t = [w.local("low_halves(%s, %s)" % (sa[k1], sa[k1 + 1])), w.local("high_halves(%s, %s)" % (sa[k1], sa[k1 + 1])),
             w.local("low_halves(%s, %s)" % (sb[k1], sb[k1 + 1])), w.local("high_halves(%s, %s)" % (sb[k1], sb[k1 + 1]))]
        t = [t[0]] + [w.lane_twiddle(t[q], q * k1, q * (k1 + 1), n) for q in (1, 2, 3)]
        u = w.cadd(t[0], t[2])
        v = w.csub(t[0], t[2])
        x = w.cadd(t[1], t[3])
        y = w.quarter(w.csub(t[1], t[3]))
        for k2, value in enumerate((w.cadd(u, x), w.cadd(v, y), w.csub(u, x), w.csub(v, y))):
            stores.append("    store_two<T, interleaved>(out_re, out_im, %d * os, %d * os, %s);" %
                          (k1 + m * k2, k1 + 1 + m * k2, value))
    values = quad_values(n)
    text = [HEADER, "#ifndef MIXEDRADIX_SHORT_DFT_%d_H" % n, "#define MIXEDRADIX_SHORT_DFT_%d_H" % n, ""]
    text += sub_includes(w.subs)
    text += ["namespace engine::short_kernels {", ""] + values
    text += ["// The DFT of %d points (forward: exp(-2 pi i jk/n)) from in (element stride is) to" % n,
             "// out (stride os): the %d-point transforms of x[4j + q] two at a time in quads" % m,
             "// (two complex values a vector), then the radix-4 stage two columns at a time.",
             "// Every input is read before any output is written, so in may be out. Inline",
             "// where optimising: the table builds it once for each instruction set.",
             "template <typename T, bool forward, bool interleaved>",
             "MIXEDRADIX_PAIR_INLINE void dft_%d(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re, T* out_im, std::ptrdiff_t os) {" % n,
             "    using Q = Quad<T>;"]
    text += w.consts.lines + loads + w.body + stores
    text += ["}", "", "}  // namespace engine::short_kernels", "", "#endif", ""]
    with open(os.path.join(OUT, "dft_%d.h" % n), "w") as f:
        f.write("\n".join(text))
    mults = len([l for l in w.body if " * k" in l or " * -k" in l or " * q" in l])
    return mults, len(w.body) - mults


def quad_values(n):
    """Dft<n>::values of a quad length: per transform the operations of its
    quad kernel (the same m-point sub-transforms, every twiddle of the
    radix-4 stage x * c + quarter(x) * s, also for the columns k1 = 0), on
    values of any kind: the column kernels run it on lanes of columns."""
    m = n // 4
    w = PairWriter()
    subs = [w.call(["x[%d]" % (4 * j + q) for j in range(m)]) for q in range(4)]
    outputs = [None] * n
    for k1 in range(m):
        t = [subs[0][k1]]
        for q in (1, 2, 3):
            c, s = turn(q * k1, n)
            t.append(w.local("%s * %s + quarter<forward>(%s) * %s" %
                             (subs[q][k1], w.consts.get(c), subs[q][k1], w.consts.get(s))))
        u = w.cadd(t[0], t[2])
        v = w.csub(t[0], t[2])
        x = w.cadd(t[1], t[3])
        y = w.quarter(w.csub(t[1], t[3]))
        for k2, value in enumerate((w.cadd(u, x), w.cadd(v, y), w.csub(u, x), w.csub(v, y))):
            outputs[k1 + m * k2] = "    y[%d] = %s;" % (k1 + m * k2, value)
    WRITTEN.add(n)
    text = ["// The DFT of the %d values x into y, forward: exp(-2 pi i jk/n), on values of" % n,
            "// any kind (the column kernels' lanes): per transform the operations of",
            "// dft_%d below, which runs them two transforms a quad. Inline where optimising." % n,
            "template <>",
            "struct Dft<%d> {" % n,
            "    template <bool forward, typename T, typename V>",
            "    static MIXEDRADIX_PAIR_INLINE void values(const V* x, V* y) {"]
    text += ["    " + line for line in w.consts.lines + w.body + outputs]
    return text + ["    }", "};", ""]


def sub_includes(subs):
    """The headers of the sub-transforms a kernel calls (each generated before it)."""
    missing = sorted(m for m in subs if m not in WRITTEN)
    assert not missing, "sub-transforms without a routine: %s" % missing
    lines = ['#include "transform/kernels/short/dft_%d.h"' % m for m in sorted(subs)]
    return lines + ['#include "transform/kernels/short/short_pair.h"', ""]


WRITTEN = set()  # the lengths whose Dft<m>::values is written already

def write_kernel(n):
    if n in QUAD_LENGTHS:
        return write_quad_kernel(n)
    w = PairWriter()
    xs = ["x[%d]" % j for j in range(n)]
    ys = dft(w, xs, top=True)
    outputs = ["    y[%d] = %s;" % (k, v) for k, v in enumerate(ys)]
    loads = ["        load<T, interleaved>(in_re, in_im, %d * is)," % j for j in range(n)]
    stores = ["    store<T, interleaved>(out_re, out_im, %d * os, y[%d]);" % (k, k) for k in range(n)]
    text = [HEADER, "#ifndef MIXEDRADIX_SHORT_DFT_%d_H" % n, "#define MIXEDRADIX_SHORT_DFT_%d_H" % n, ""]
    text += sub_includes(w.subs)
    text += ["namespace engine::short_kernels {", "",
             "// The DFT of the %d values x (pairs, or quads of two transforms) into y, forward:" % n,
             "// exp(-2 pi i jk/n). Inline where optimising (called at -O0, where every kernel",
             "// of a multiple of %d shares this routine)." % n,
             "template <>",
             "struct Dft<%d> {" % n,
             "    template <bool forward, typename T, typename V>",
             "    static MIXEDRADIX_PAIR_INLINE void values(const V* x, V* y) {"]
    text += ["    " + line for line in w.consts.lines + w.body + outputs]
    text += ["    }", "};", "",
             "// The DFT of %d points from in (element stride is) to out (stride os), every" % n,
             "// value a (re, im) pair; every input is read before any output is written, so",
             "// in may be out. Inline where optimising: the table builds it once for each",
             "// instruction set (short_kernel_table.h).",
             "template <typename T, bool forward, bool interleaved>",
             "MIXEDRADIX_PAIR_INLINE void dft_%d(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re, T* out_im, std::ptrdiff_t os) {" % n,
             "    using P = Pair<T>;",
             "    const P x[] = {"]
    text += loads
    text += ["    };",
             "    P y[%d];" % n,
             "    Dft<%d>::values<forward, T>(x, y);" % n]
    text += stores
    text += ["}", "", "}  // namespace engine::short_kernels", "", "#endif", ""]
    WRITTEN.add(n)
    with open(os.path.join(OUT, "dft_%d.h" % n), "w") as f:
        f.write("\n".join(text))
    mults = len([l for l in w.body if " * k" in l or " * -k" in l])
    return mults, len([l for l in w.body if " = " in l]) - mults


def write_prime_tables():
    text = [HEADER, "#ifndef MIXEDRADIX_SHORT_PRIME_TABLES_H", "#define MIXEDRADIX_SHORT_PRIME_TABLES_H", "",
            '#include "transform/kernels/short/short_constant.h"', "",
            "namespace engine::short_kernels {", "",
            "// cos and sin of 2 pi j k / p for j, k = 1 .. (p - 1) / 2, row j - 1, column k - 1,",
            "// correctly rounded: the tables of the direct loop kernels (direct_prime.h).",
            "template <typename T, int p>", "struct PrimeTable;", ""]
    for p in LOOP_PRIMES:
        h = (p - 1) // 2
        for element, hexer, suffix in (("double", hex_double, ""), ("float", hex_float, "")):
            text.append("template <>")
            text.append("struct PrimeTable<%s, %d> {" % (element, p))
            for part, index in (("cos", 0), ("sin", 1)):
                text.append("    static constexpr %s %s[%d][%d] = {" % (element, part, h, h))
                for j in range(1, h + 1):
                    values = [hexer(turn(j * k, p)[index]) for k in range(1, h + 1)]
                    text.append("        {" + ", ".join(values) + "},")
                text.append("    };")
            text.append("};")
            text.append("")
    text += ["}  // namespace engine::short_kernels", "", "#endif", ""]
    with open(os.path.join(OUT, "prime_tables.h"), "w") as f:
        f.write("\n".join(text))


def write_index(lengths):
    text = [HEADER, "#ifndef MIXEDRADIX_SHORT_KERNEL_LIST_H", "#define MIXEDRADIX_SHORT_KERNEL_LIST_H", ""]
    for n in lengths:
        text.append('#include "transform/kernels/short/dft_%d.h"' % n)
    text += ["", "// X(n): every length with a straight-line kernel; P(p): every prime with a loop kernel.",
             "#define MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(X) " + " ".join("X(%d)" % n for n in lengths),
             "#define MIXEDRADIX_SHORT_LOOP_PRIMES(P) " + " ".join("P(%d)" % p for p in LOOP_PRIMES),
             "", "#endif", ""]
    with open(os.path.join(OUT, "kernel_list.h"), "w") as f:
        f.write("\n".join(text))


def main():
    global OUT
    if "--out" in sys.argv:
        OUT = sys.argv[sys.argv.index("--out") + 1]
    os.makedirs(OUT, exist_ok=True)
    lengths = straight_lengths()
    choose_algorithms(lengths, "-v" in sys.argv)
    for n in lengths:
        mults, adds = write_kernel(n)
        if "-v" in sys.argv:
            print("n %2d: %-12s %4d multiplications, %4d additions" % (n, CHOSEN.get(n, default_algorithm(n)), mults, adds))
    write_prime_tables()
    write_index(lengths)


if __name__ == "__main__":
    main()
