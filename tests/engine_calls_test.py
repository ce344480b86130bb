"""The engine's calls run one way. Reads the symbols of the library's object
files with nm and fails when an object that defines no C entry of the
library refers to one (the engine calling its own public API), or when the
objects call one another in a cycle. Usage: engine_calls_test.py NM OBJECT..."""
import os
import subprocess
import sys

# nm's kinds of strong definitions: code, data, zeroed data, read-only data.
STRONG_KINDS = set("TDBR")


def symbols(nm, path, *options):
    out = subprocess.run([nm, *options, path], capture_output=True, text=True, check=True).stdout
    return [line.split() for line in out.splitlines() if line.strip()]


def object_name(path):
    name = os.path.basename(path)
    return name[: -len(".cpp.o")] if name.endswith(".cpp.o") else name


def is_c_entry(symbol):
    return not symbol.startswith("_")  # C++ names are mangled (_Z...)


def call_graph(nm, paths):
    """Returns the C entries of each object and, for each object, the
    objects whose strong definitions it refers to."""
    defined_in, entries, refers = {}, {}, {}
    for path in paths:
        name = object_name(path)
        entries[name] = set()
        for fields in symbols(nm, path, "--defined-only"):
            if len(fields) == 3 and fields[1] in STRONG_KINDS:
                defined_in.setdefault(fields[2], name)
                if fields[1] == "T" and is_c_entry(fields[2]):
                    entries[name].add(fields[2])
        refers[name] = {fields[-1] for fields in symbols(nm, path, "--undefined-only")}
    calls = {name: {defined_in[s] for s in used if s in defined_in} - {name} for name, used in refers.items()}
    entry_calls = {name: {s for s in used if s in defined_in and is_c_entry(s)} for name, used in refers.items()}
    return entries, calls, entry_calls


def cycles(calls):
    """The strongly connected sets of more than one object (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(calls[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(calls):
        if v not in index:
            visit(v)
    return found


def main():
    nm, paths = sys.argv[1], sys.argv[2:]
    entries, calls, entry_calls = call_graph(nm, paths)
    faults = []
    for name in sorted(entry_calls):
        if not entries[name] and entry_calls[name]:
            faults.append(f"{name} (no C entry of its own) calls the C entries {sorted(entry_calls[name])}")
    for component in cycles(calls):
        faults.append(f"these objects call one another in a cycle: {component}")
    for fault in faults:
        print(fault)
    print(f"engine calls: {len(paths)} objects, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
