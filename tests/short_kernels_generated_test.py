#!/usr/bin/env python3
"""The checked-in short kernels (transform/kernels/short/) are the generator's
output byte for byte: runs scripts/gen_short_kernels.py into a temporary
directory and compares every file. Argument: the source tree."""
import filecmp
import os
import subprocess
import sys
import tempfile


def main():
    root = sys.argv[1]
    checked_in = os.path.join(root, "transform", "kernels", "short")
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([sys.executable, os.path.join(root, "scripts", "gen_short_kernels.py"), "--out", fresh],
                       check=True)
        generated = sorted(name for name in os.listdir(fresh))
        written = sorted(name for name in os.listdir(checked_in) if name.startswith(("dft_", "prime_tables", "kernel_list")))
        if generated != written:
            print("generated files differ from the checked-in ones:", sorted(set(generated) ^ set(written)))
            return 1
        _, mismatch, errors = filecmp.cmpfiles(fresh, checked_in, generated, shallow=False)
        if mismatch or errors:
            print("checked-in kernels differ from the generator's output:", mismatch + errors)
            return 1
    print("%d generated files match" % len(generated))
    return 0


if __name__ == "__main__":
    sys.exit(main())
