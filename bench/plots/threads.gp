# Thread scaling: this library's plans and FFTW's threaded estimate plans on
# 1 to 8 threads, as the speed-up over this library on one thread (so FFTW's
# line shows its speed against ours too), one point type per case.
# Usage: gnuplot -e "csv='docs/data/threads.csv'; out='docs/threads.svg'" bench/plots/threads.gp
load "bench/plots/style.gp"
set title "Threads: speed-up over one thread of mixedradix (higher is faster), split arrays"
set xlabel "threads"
set ylabel "time of mixedradix on 1 thread / time"
set logscale x 2
set xrange [0.9:9]
set xtics ("1" 1, "2" 2, "4" 4, "8" 8)
set yrange [0:9]
array cases = ["2^20", "2^24", "512x512x256"]
array titles = ["2^20 points", "2^24 points", "512x512x256 array"]
array points = [7, 5, 9]
speedup(c, column) = sprintf("< awk -f bench/plots/speedup.awk -v case_name='%s' -v layout=split -v y=%d '%s'", c, column, csv)
plot x with lines dashtype 3 linecolor rgb "#808080" title "ideal", \
     for [i=1:|cases|] speedup(cases[i], 4) using 1:2 with linespoints linewidth 2 pointtype points[i] \
         pointsize 1.1 linecolor rgb faithful_colour notitle, \
     for [i=1:|cases|] speedup(cases[i], 6) using 1:2 with linespoints linewidth 2 dashtype 2 \
         pointtype points[i] pointsize 1.1 linecolor rgb fftw_measure_colour notitle, \
     keyentry with lines linewidth 2 linecolor rgb faithful_colour title "mixedradix plans", \
     keyentry with lines linewidth 2 dashtype 2 linecolor rgb fftw_measure_colour title "FFTW estimate plans", \
     for [i=1:|cases|] keyentry with points pointtype points[i] pointsize 1.1 linecolor rgb "#404040" title titles[i]
