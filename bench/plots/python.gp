# The Python package against numpy.fft and scipy.fft: complex128 1-D forward
# transforms, best time per n log2 n against the length (powers of two
# joined, other lengths as open points).
# Usage: gnuplot -e "csv='docs/data/python.csv'; out='docs/python.svg'" bench/plots/python.gp
load "bench/plots/style.gp"
set title "Python, complex128 1-D fft, one core"
set xlabel "length n"
set ylabel "best time / (n log2 n), ns  (lower is faster)"
set logscale x
set format x "%.0s%c"
set xrange [400:3e6]
# A log scale: equal ratios look equal, and one slow length does not
# flatten the rest.
set logscale y
set ytics ("0.1" 0.1, "0.2" 0.2, "0.5" 0.5, "1" 1, "2" 2, "5" 5, "10" 10, "20" 20, "50" 50)
set mytics 10
set yrange [0.2:5]
set offsets graph 0.02, graph 0.02, 0, 0
array labels = ["mixedradix", "numpy.fft", "scipy.fft"]
array titles = ["mixedradix.fft", "numpy.fft.fft", "scipy.fft.fft"]
array colours = [faithful_colour, numpy_colour, scipy_colour]
rows(label, p) = sprintf("< awk -f bench/plots/rows.awk -v where='1=1-D;4=%s' -v n=3 -v y=5 -v scale=1000 -v per_nlogn=1 -v pow2=%d '%s'", label, p, csv)
plot for [i=1:|labels|] rows(labels[i], 1) using 1:2 with linespoints linewidth 2 pointtype 7 pointsize 0.8 \
         linecolor rgb colours[i] title titles[i], \
     for [i=1:|labels|] rows(labels[i], 0) using 1:2 with points pointtype 6 pointsize 1.1 \
         linecolor rgb colours[i] notitle, \
     keyentry with linespoints pointtype 7 pointsize 0.8 linecolor rgb "#404040" title "powers of two (joined)", \
     keyentry with points pointtype 6 pointsize 1.1 linecolor rgb "#404040" title "other lengths"
