# The headline plot: complex forward transforms in place on interleaved
# data, this library's faithful plan beside FFTW's plans.
# Usage: gnuplot -e "csv='docs/data/benchmark.csv'; out='docs/benchmark.svg'" bench/plots/complex.gp
load "bench/plots/style.gp"
heading = "Complex 1-D transforms, interleaved, in place, one core"
xtitle = "length n (complex points)"
kind = "complex"
xmin = 400; xmax = 4e7
ymin = 0.1; ymax = 10
array labels = ["faithful plan interleaved", "FFTW interleaved measure", "FFTW interleaved estimate"]
array titles = ["mixedradix plan", "FFTW measure plan", "FFTW estimate plan"]
array colours = [faithful_colour, fftw_measure_colour, fftw_estimate_colour]
array dashes = [1, 1, 2]
load "bench/plots/lengths.gp"
