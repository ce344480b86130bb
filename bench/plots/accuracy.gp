# Error against length: the relative rms error of the forward transform
# against FFTW in long double, for this library's faithful and accurate
# modes and FFTW in double (powers of two joined; the other families,
# powers of 3 to 23 and mixed lengths, as open points).
# Usage: gnuplot -e "csv='docs/data/accuracy.csv'; out='docs/accuracy.svg'" bench/plots/accuracy.gp
load "bench/plots/style.gp"
set title "Accuracy: relative rms error of the forward transform, random complex data"
set xlabel "length n"
set ylabel "rms error / rms of the exact result"
set logscale xy
set format x "%.0s%c"
set format y "1e%L"
set xrange [1:3e7]
set yrange [1e-17:1e-11]
array columns = [3, 5, 7]
array titles = ["mixedradix faithful mode", "mixedradix accurate mode", "FFTW (double, estimate)"]
array colours = [faithful_colour, accurate_colour, fftw_estimate_colour]
array dashes = [1, 1, 2]
rows(column, p) = sprintf("< awk -f bench/plots/rows.awk -v n=2 -v y=%d -v pow2=%d '%s'", column, p, csv)
plot for [i=1:|columns|] rows(columns[i], 1) using 1:2 with linespoints linewidth 2 dashtype dashes[i] \
         pointtype 7 pointsize 0.7 linecolor rgb colours[i] title titles[i], \
     for [i=1:|columns|] rows(columns[i], 0) using 1:2 with points pointtype 6 pointsize 0.9 \
         linecolor rgb colours[i] notitle, \
     keyentry with linespoints pointtype 7 pointsize 0.7 linecolor rgb "#404040" title "powers of two (joined)", \
     keyentry with points pointtype 6 pointsize 0.9 linecolor rgb "#404040" title "other lengths"
