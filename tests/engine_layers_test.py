"""The engine's rooms include downwards only. Each folder of transform/ is a
layer; a file may include headers of its own layer and of layers below it,
never of one above (an arrow running back up), so that a reader knows what
each room may touch. Usage: engine_layers_test.py SOURCE_DIR"""
import os
import re
import sys

# Top to bottom. realseries/ (the real-series step) sits between the threads
# that share it and the rotation recurrence it runs; the root of transform/
# holds the working record that every layer shares.
LAYERS = ["api", "plan_v2", "plan", "convolution", "served", "threads", "realseries", "loop",
          "kernels", "reorder", "simd", "twiddles", "root"]
# Rooms at the same height that must not include each other either.
PEERS = [{"kernels", "reorder"}, {"simd", "twiddles"}]
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:transform|realseries)/[^"]+)"', re.M)


def layer_of(path):
    parts = path.split("/")
    if parts[0] == "realseries":
        return "realseries"
    return parts[1] if len(parts) > 2 else "root"


def arrows(source_dir):
    """(file, included header) for every include that runs up or sideways."""
    bad = []
    for top in ("transform", "realseries"):
        for folder, _, names in os.walk(os.path.join(source_dir, top)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), source_dir)
                here = layer_of(path)
                if here not in LAYERS:
                    bad.append((path, "a folder that is no known layer"))
                    continue
                with open(os.path.join(source_dir, path), encoding="utf-8") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    there = layer_of(included)
                    if there == here:
                        continue
                    if there not in LAYERS or LAYERS.index(there) < LAYERS.index(here) or \
                            any({here, there} <= peers for peers in PEERS):
                        bad.append((path, included))
    return bad


def main():
    bad = arrows(sys.argv[1])
    for path, included in bad:
        print(f"{path} includes {included}, a layer above or beside it")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
