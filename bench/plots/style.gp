# The look every plot shares: an SVG of README width on white, a light grid,
# the key boxed inside the plot. Expects `out`, the SVG file to write.
set terminal svg size 800,460 fixed font "sans,13" noenhanced background rgb "white"
set output out
set datafile separator ","
set grid back linecolor rgb "#d8d8d8" dashtype 1
set border linecolor rgb "#404040"
set key inside top left Left reverse opaque box linecolor rgb "#c0c0c0" samplen 2.5 spacing 1.15 font ",11"
set tics nomirror
# The colours: this library in reds, FFTW in blues, numpy green, scipy purple.
faithful_colour = "#c0392b"
accurate_colour = "#6e2c00"
fftw_measure_colour = "#1f5fa8"
fftw_estimate_colour = "#5dade2"
numpy_colour = "#1e8449"
scipy_colour = "#7d3c98"
