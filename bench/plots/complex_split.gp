# Complex forward transforms in place on split arrays (real and imaginary
# parts apart): this library's faithful and accurate plans beside FFTW's.
# Usage: gnuplot -e "csv='docs/data/benchmark.csv'; out='docs/benchmark-split.svg'" bench/plots/complex_split.gp
load "bench/plots/style.gp"
heading = "Complex 1-D transforms, split arrays, in place, one core"
xtitle = "length n (complex points)"
kind = "complex"
xmin = 400; xmax = 4e7
ymin = 0.1; ymax = 10
array labels = ["faithful plan split", "accurate plan split", "FFTW split measure", "FFTW split estimate"]
array titles = ["mixedradix faithful plan", "mixedradix accurate plan", "FFTW measure plan", "FFTW estimate plan"]
array colours = [faithful_colour, accurate_colour, fftw_measure_colour, fftw_estimate_colour]
array dashes = [1, 1, 1, 2]
load "bench/plots/lengths.gp"
