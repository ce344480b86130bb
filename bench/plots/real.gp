# Real series of n samples: this library's real plan beside FFTW's
# real-to-complex plans.
# Usage: gnuplot -e "csv='docs/data/benchmark.csv'; out='docs/benchmark-real.svg'" bench/plots/real.gp
load "bench/plots/style.gp"
heading = "Real 1-D transforms (forward), one core"
xtitle = "length n (real samples)"
kind = "real"
xmin = 800; xmax = 8e7
ymin = 0.05; ymax = 5
array labels = ["real plan", "FFTW r2c measure", "FFTW r2c estimate"]
array titles = ["mixedradix real plan", "FFTW r2c measure plan", "FFTW r2c estimate plan"]
array colours = [faithful_colour, fftw_measure_colour, fftw_estimate_colour]
array dashes = [1, 1, 2]
load "bench/plots/lengths.gp"
