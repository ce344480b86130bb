# Lengths the engine's passes do not serve (primes, products with large
# primes): this library's any-length plans beside FFTW's estimate plan.
# None is a power of two, and they lie far apart: one line through all.
# Usage: gnuplot -e "csv='docs/data/benchmark.csv'; out='docs/benchmark-any-length.svg'" bench/plots/any_length.gp
load "bench/plots/style.gp"
heading = "Complex 1-D transforms of other lengths (primes and products with large primes), one core"
xtitle = "length n (complex points)"
kind = "any-length"
xmin = 15; xmax = 3e6
ymin = 0.5; ymax = 20
every_length = 1
array labels = ["any-length plan split", "any-length plan interleaved", "FFTW interleaved estimate"]
array titles = ["mixedradix any-length plan, split", "mixedradix any-length plan, interleaved", "FFTW estimate plan, interleaved"]
array colours = [faithful_colour, accurate_colour, fftw_estimate_colour]
array dashes = [1, 1, 2]
load "bench/plots/lengths.gp"
