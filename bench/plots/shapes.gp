# Multi-dimensional arrays and batches: this library's faithful plans (one
# per dimension; one plan for a batch) beside FFTW's measure plan of the
# whole array or batch, split and interleaved, as clustered bars of the
# best time per n log2 n.
# Usage: gnuplot -e "csv='docs/data/benchmark.csv'; out='docs/benchmark-shapes.svg'" bench/plots/shapes.gp
load "bench/plots/style.gp"
set title "Arrays and batches, complex forward, in place, one core"
set xlabel "AxB: a row-major array;  AofN: a batch of A transforms of N points"
set ylabel "best time / (n log2 n), ns  (lower is faster)"
set yrange [0:*]
set offsets 0, 0, graph 0.25, 0
set grid noxtics
set style data histograms
set style histogram clustered gap 1.5
set style fill solid 0.9 border linecolor rgb "#404040"
set boxwidth 0.95 relative
set key top left
labels = "faithful plan split;FFTW split measure;faithful plan interleaved;FFTW interleaved measure"
cases = sprintf("< awk -f bench/plots/pivot.awk -v where='1=shape;8=ok' -v case_column=2 -v label_column=3 -v y=4 -v labels='%s' '%s'", labels, csv)
plot cases using 2:xtic(1) linecolor rgb faithful_colour title "mixedradix plans, split", \
     '' using 3 linecolor rgb fftw_measure_colour title "FFTW measure plan, split", \
     '' using 4 linecolor rgb "#e6a09a" title "mixedradix plans, interleaved", \
     '' using 5 linecolor rgb fftw_estimate_colour title "FFTW measure plan, interleaved"
