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
plot for [i=1:7] csv using 2:((strcol(1) eq "complex" && strcol(3) eq peers[i]) ? $6 : NaN) \
     with linespoints title peers[i]
