# mflops against length for this engine, its plans and every peer, complex
# forward transforms (and the any-length plan at the lengths the engine does
# not serve), from the benchmark's CSV. Rows the run lacks (the baseline
# build without --baseline) are left out with a warning from gnuplot.
# Usage: gnuplot -e "csv='benchmark.csv'; out='benchmark.svg'" bench/plot.gp
set datafile separator ","
set terminal svg size 960,600 dynamic font "sans,11" noenhanced
set output out
set logscale x
set xlabel "length n (complex points)"
set ylabel "mflops = 5 n log2 n / time in µs"
set key outside right top
set grid
array rows[11] = ["run_transform", "faithful plan split", "faithful plan interleaved", \
                  "accurate plan split", "FFTW split estimate", "FFTW split measure", \
                  "FFTW interleaved estimate", "FFTW interleaved measure", "GSL interleaved", \
                  "KissFFT interleaved (out of place)", "run_transform (baseline build)"]
array colours[11] = ["#000000", "#d62728", "#ff9896", "#8c564b", "#1f77b4", "#17becf", \
                     "#2ca02c", "#98df8a", "#9467bd", "#bcbd22", "#7f7f7f"]
# The timed rows of one kind and label, filtered by awk.
timed(kind, row) = sprintf("< awk -F, '$1 == \"%s\" && $3 == \"%s\" && $8 == \"ok\"' '%s'", kind, row, csv)
plot for [i=1:11] timed("complex", rows[i]) using 2:6 with linespoints linewidth (i <= 4 ? 2 : 1) \
         linecolor rgb colours[i] pointtype i title rows[i], \
     timed("any-length", "any-length plan split") using 2:6 with points pointtype 7 linecolor rgb "#d62728" title "any-length plan (other lengths)", \
     timed("any-length", "FFTW interleaved estimate") using 2:6 with points pointtype 6 linecolor rgb "#2ca02c" title "FFTW interleaved estimate (other lengths)"
