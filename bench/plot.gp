# mflops against length for every peer, complex forward transforms, from the
# benchmark's CSV. Usage: gnuplot -e "csv='benchmark.csv'; out='benchmark.svg'" bench/plot.gp
set datafile separator ","
set terminal svg size 900,560 dynamic font "sans,11"
set output out
set logscale x
set xlabel "length n (complex points)"
set ylabel "mflops = 5 n log2 n / time in µs"
set key outside right top
set grid
array peers[7] = ["this engine", "FFTW split estimate", "FFTW split measure", \
                  "FFTW interleaved estimate", "FFTW interleaved measure", "GSL interleaved", \
                  "KissFFT interleaved (out of place)"]
# One curve per peer: its complex rows, filtered by awk.
rows(peer) = sprintf("< awk -F, '$1 == \"complex\" && $3 == \"%s\"' '%s'", peer, csv)
plot for [i=1:7] rows(peers[i]) using 2:6 with linespoints title peers[i]
