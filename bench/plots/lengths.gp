# Time per n log2 n against the length, one colour per series: lengths that
# are powers of two joined by lines (filled points), other lengths as open
# points, so that neighbours like 1000 and 1024 do not zig-zag one line.
# Expects csv, out, heading, xtitle, kind (the CSV's first column), the
# ranges xmin, xmax, ymin, ymax and the arrays labels (the CSV's row
# labels), titles, colours and dashes; the caller loads style.gp first.
# every_length = 1 joins every length in one line instead (for lengths far
# apart, none a power of two).
set title heading
set xlabel xtitle
set ylabel "best time / (n log2 n), ns  (lower is faster)"
set logscale x
set format x "%.0s%c"
# A log scale: equal ratios look equal, and one slow length does not
# flatten the rest.
set logscale y
set ytics ("0.1" 0.1, "0.2" 0.2, "0.5" 0.5, "1" 1, "2" 2, "5" 5, "10" 10, "20" 20, "50" 50)
set mytics 10
set yrange [ymin:ymax]
set xrange [xmin:xmax]
set offsets graph 0.02, graph 0.02, 0, 0
# "< awk ..." of the timed rows of one label, powers of two (p = 1) or not (p = 0).
rows(label, p) = sprintf("< awk -f bench/plots/rows.awk -v where='1=%s;3=%s;8=ok' -v n=2 -v y=4 -v per_nlogn=1 -v pow2=%d '%s'", kind, label, p, csv)
if (exists("every_length") && every_length) {
    plot for [i=1:|labels|] rows(labels[i], -1) using 1:2 with linespoints linewidth 2 dashtype dashes[i] \
         pointtype 6 pointsize 1.1 linecolor rgb colours[i] title titles[i]
    exit
}
plot for [i=1:|labels|] rows(labels[i], 1) using 1:2 with linespoints linewidth 2 dashtype dashes[i] \
         pointtype 7 pointsize 0.8 linecolor rgb colours[i] title titles[i], \
     for [i=1:|labels|] rows(labels[i], 0) using 1:2 with points pointtype 6 pointsize 1.1 \
         linecolor rgb colours[i] notitle, \
     keyentry with linespoints pointtype 7 pointsize 0.8 linecolor rgb "#404040" title "powers of two (joined)", \
     keyentry with points pointtype 6 pointsize 1.1 linecolor rgb "#404040" title "other lengths"
