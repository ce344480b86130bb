# The Python package against numpy.fft and scipy.fft: complex128 2-D forward
# transforms, clustered bars of the best time per n log2 n (n: the points of
# the array).
# Usage: gnuplot -e "csv='docs/data/python.csv'; out='docs/python-2d.svg'" bench/plots/python_2d.gp
load "bench/plots/style.gp"
set title "Python, complex128 fft2, one core"
set xlabel "array (rows x columns)"
set ylabel "best time / (n log2 n), ns  (lower is faster)"
set yrange [0:*]
set offsets 0, 0, graph 0.25, 0
set grid noxtics
set style data histograms
set style histogram clustered gap 1.5
set style fill solid 0.9 border linecolor rgb "#404040"
set boxwidth 0.95 relative
shapes = sprintf("< awk -f bench/plots/pivot.awk -v where='1=2-D' -v case_column=2 -v label_column=4 -v y=5 -v scale=1000 -v labels='mixedradix;numpy.fft;scipy.fft' '%s'", csv)
plot shapes using 2:xtic(1) linecolor rgb faithful_colour title "mixedradix.fft2", \
     '' using 3 linecolor rgb numpy_colour title "numpy.fft.fft2", \
     '' using 4 linecolor rgb scipy_colour title "scipy.fft.fft2"
