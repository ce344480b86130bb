# Selects rows of a CSV file and prints "length,value" lines for gnuplot.
#   where     "COLUMN=TEXT;COLUMN=TEXT": only rows whose columns hold these texts
#             (empty: every row)
#   n, y      the columns of the length and of the value
#   scale     the value is multiplied by it (default 1)
#   per_nlogn 1: the value is divided by n log2 n (default 0)
#   pow2      1: only lengths that are powers of two; 0: only the others;
#             -1: every length (default)
# Rows whose value column is empty are left out.
BEGIN {
    FS = ","
    if (scale == "") scale = 1
    if (pow2 == "") pow2 = -1
    conditions = where == "" ? 0 : split(where, condition, ";")
    for (i = 1; i <= conditions; ++i) {
        split(condition[i], pair, "=")
        column[i] = pair[1]
        text[i] = substr(condition[i], length(pair[1]) + 2)
    }
}
function power_of_two(length_n) {
    while (length_n > 1 && length_n % 2 == 0) length_n /= 2
    return length_n == 1
}
{
    for (i = 1; i <= conditions; ++i) if ($(column[i]) != text[i]) next
    if ($y == "" || $n !~ /^[0-9]+$/) next
    if (pow2 >= 0 && power_of_two($n) != pow2) next
    value = $y * scale
    if (per_nlogn == 1) value /= $n * log($n) / log(2)
    print $n "," value
}
