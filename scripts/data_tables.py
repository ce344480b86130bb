#!/usr/bin/env python3
"""Writes the measured tables of the documentation from the CSVs in docs/data/,
or checks that the pages hold what the CSVs give.

A page marks each table's place with
    <!-- data-table: NAME -->
    ...
    <!-- end data-table -->
and this script rewrites what lies between: a line naming the CSV and the run
behind it (its date, command and core, read from the table of runs in
docs/data/README.md), then the table.

    python3 scripts/data_tables.py           rewrites the marked tables in docs/*.md
    python3 scripts/data_tables.py --check   fails when a page's table differs from its CSV

Standard library only."""
import argparse
import csv
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "docs" / "data"
REGION = re.compile(r"(<!-- data-table: (\S+) -->\n)(.*?)(<!-- end data-table -->)", re.S)


def read(csv_name):
    with open(DATA / csv_name, newline="") as f:
        return list(csv.DictReader(f))


def micro(ns):
    """Nanoseconds as microseconds with three or four significant figures."""
    us = float(ns) / 1000
    return f"{us:.2f}" if us < 10 else f"{us:.1f}" if us < 1000 else f"{us:.0f}"


def ratio(a, b):
    return f"{float(a) / float(b):.2f}"


def table(header, align, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join(align) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def benchmark_rows(kind):
    """{n: {row label: best_ns}} of fft_benchmark's CSV rows of one kind, lengths in order."""
    by_length = {}
    for row in read("benchmark.csv"):
        if row["kind"] == kind and row["status"] == "ok":
            by_length.setdefault(row["n"], {})[row["row"]] = row["best_ns"]
    return by_length


def complex_table():
    header = ["n", "faithful plan, µs", "interleaved plan, µs", "accurate plan, µs", "`run_transform`, µs",
              "FFTW split meas., µs", "FFTW inter. meas., µs", "plan / FFTW split meas.",
              "interleaved / FFTW inter. meas."]
    rows = []
    for n, r in benchmark_rows("complex").items():
        rows.append([n, micro(r["faithful plan split"]), micro(r["faithful plan interleaved"]),
                     micro(r["accurate plan split"]), micro(r["run_transform"]), micro(r["FFTW split measure"]),
                     micro(r["FFTW interleaved measure"]), ratio(r["faithful plan split"], r["FFTW split measure"]),
                     ratio(r["faithful plan interleaved"], r["FFTW interleaved measure"])])
    return "benchmark.csv", table(header, ["---:"] * len(header), rows)


def real_table():
    header = ["2N real samples", "real plan, µs", "`run_transform` + step, µs", "FFTW r2c meas., µs",
              "real plan / FFTW r2c meas."]
    rows = []
    for n, r in benchmark_rows("real").items():
        rows.append([n, micro(r["real plan"]), micro(r["run_transform + real_series_step"]),
                     micro(r["FFTW r2c measure"]), ratio(r["real plan"], r["FFTW r2c measure"])])
    return "benchmark.csv", table(header, ["---:"] * len(header), rows)


def shapes_table():
    header = ["array or batch", "faithful split, µs", "faithful inter., µs", "accurate split, µs",
              "accurate inter., µs", "FFTW split meas., µs", "FFTW inter. meas., µs",
              "faithful split / FFTW split", "faithful inter. / FFTW inter."]
    rows = []
    for n, r in benchmark_rows("shape").items():
        rows.append([n.replace("x", "×").replace("of", " of "), micro(r["faithful plan split"]),
                     micro(r["faithful plan interleaved"]), micro(r["accurate plan split"]),
                     micro(r["accurate plan interleaved"]), micro(r["FFTW split measure"]),
                     micro(r["FFTW interleaved measure"]), ratio(r["faithful plan split"], r["FFTW split measure"]),
                     ratio(r["faithful plan interleaved"], r["FFTW interleaved measure"])])
    return "benchmark.csv", table(header, ["---:"] * len(header), rows)


def python_table(kind):
    by_size = {}
    for row in read("python.csv"):
        if row["kind"] == kind:
            by_size.setdefault(row["size"], {})[row["function"]] = row["best_us"]
    header = [kind, "mixedradix, µs", "numpy.fft, µs", "scipy.fft, µs", "numpy ÷ mixedradix", "scipy ÷ mixedradix"]
    rows = [[size.replace("x", "×"), t["mixedradix"], t["numpy.fft"], t["scipy.fft"],
             ratio(t["numpy.fft"], t["mixedradix"]), ratio(t["scipy.fft"], t["mixedradix"])]
            for size, t in by_size.items()]
    return "python.csv", table(header, ["---:"] * len(header), rows)


TABLES = {
    "complex": complex_table,
    "real": real_table,
    "shapes": shapes_table,
    "python-1d": lambda: python_table("1-D"),
    "python-2d": lambda: python_table("2-D"),
}


def provenance(csv_name):
    """(date, command, when and where) of the run behind a CSV, from docs/data/README.md."""
    text = (DATA / "README.md").read_text()
    date = re.search(r"All runs: (\d{4}-\d{2}-\d{2})", text).group(1)
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0] == f"[{csv_name}]({csv_name})":
            command = re.search(r"`[^`]+`", cells[2]).group(0)
            return date, command, cells[3]
    raise SystemExit(f"data_tables: docs/data/README.md names no run for {csv_name}")


def region(name, page):
    if name not in TABLES:
        raise SystemExit(f"data_tables: {page.name} asks for an unknown table {name!r}")
    csv_name, body = TABLES[name]()
    date, command, where = provenance(csv_name)
    relative = Path("data") if page.parent.name == "docs" else Path(".")
    caption = (f"From [{csv_name}]({relative / csv_name}), measured {date} ({where}) by {command}; "
               f"the run: [data/README.md]({relative / 'README.md'}). Written by `python3 scripts/data_tables.py`.")
    return f"{caption}\n\n{body}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="check the tables instead of writing them")
    args = parser.parse_args()
    faults, count = [], 0
    for page in sorted((ROOT / "docs").glob("*.md")):
        text = page.read_text()
        new = REGION.sub(lambda m: m.group(1) + region(m.group(2), page) + m.group(4), text)
        count += len(REGION.findall(text))
        if new != text:
            if args.check:
                names = [m.group(2) for m in REGION.finditer(text)
                         if m.group(3) != region(m.group(2), page)]
                faults.append(f"docs/{page.name}: tables {', '.join(names)} differ from their CSVs")
            else:
                page.write_text(new)
                print(f"wrote the tables of docs/{page.name}")
    for fault in faults:
        print(fault)
    if faults:
        print("run: python3 scripts/data_tables.py (it rewrites the marked tables)")
        return 1
    print(f"data_tables: {count} tables agree with docs/data/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
