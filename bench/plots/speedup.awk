# Prints "threads,speed-up" for one case and layout of threads_benchmark's
# CSV: this library's best time on one thread over the best time in column
# y (4: this library, 6: FFTW estimate, 8: FFTW measure) on each count.
BEGIN { FS = "," }
$1 == case_name && $2 == layout {
    if ($3 == 1) one_thread = $4
    if ($y != "" && one_thread != "") print $3 "," one_thread / $y
}
