# Turns rows of a CSV file into one line per case with one value per label,
# for gnuplot's clustered histograms: "case,value 1,value 2,...".
#   where         "COLUMN=TEXT;...": only rows whose columns hold these texts
#   case_column   the column of the case: a length, an array "AxBxC" or a batch
#                 "AofN" (A transforms of N points)
#   label_column  the column of the label; labels: "LABEL;LABEL;..." in output order
#   y             the column of the value, multiplied by scale (default 1)
# Every value is divided by the case's n log2 n: for an array of P points
# P log2 P, for a batch A N log2 N. A missing value prints as NaN.
BEGIN {
    FS = ","
    if (scale == "") scale = 1
    conditions = where == "" ? 0 : split(where, condition, ";")
    for (i = 1; i <= conditions; ++i) {
        split(condition[i], pair, "=")
        column[i] = pair[1]
        text[i] = substr(condition[i], length(pair[1]) + 2)
    }
    label_count = split(labels, wanted, ";")
    cases = 0
}
function work(name,    count, parts, points, i) {
    if (index(name, "of") > 0) {
        split(name, parts, "of")
        return parts[1] * parts[2] * log(parts[2]) / log(2)
    }
    count = split(name, parts, "x")
    points = 1
    for (i = 1; i <= count; ++i) points *= parts[i]
    return points * log(points) / log(2)
}
{
    for (i = 1; i <= conditions; ++i) if ($(column[i]) != text[i]) next
    if ($y == "") next
    if (!(($case_column) in seen)) {
        seen[$case_column] = 1
        order[++cases] = $case_column
    }
    value[$case_column, $label_column] = $y * scale / work($case_column)
}
END {
    for (c = 1; c <= cases; ++c) {
        line = order[c]
        for (i = 1; i <= label_count; ++i)
            line = line "," ((order[c], wanted[i]) in value ? value[order[c], wanted[i]] : "NaN")
        print line
    }
}
