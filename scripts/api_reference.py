#!/usr/bin/env python3
"""Writes the API reference (docs/api/c.md, cpp.md, python.md) from the comments
of the public headers and the docstrings of the Python package, or checks
that the written pages still agree with them.

    python3 scripts/api_reference.py              writes the three pages (the Python
                                                  page needs an importable mixedradix:
                                                  run it with build/venv/bin/python)
    python3 scripts/api_reference.py --check      fails, naming the entries, when a page
                                                  differs from what it would write
    --no-python / --only-python                   leave the Python page out / check it alone

Standard library only. A new declaration in a header, or a new name in a
module's __all__, needs no change here: it gets its entry from its comment."""
import argparse
import difflib
import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # run by the tests: leave no caches in the source tree
from apiref import c_headers, cpp_header, pages  # noqa: E402
from apiref.narrative import Narrative  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
API = ROOT / "docs" / "api"
INCLUDE = "include/mixedradix"
# The version header is made by CMake from this template.
VERSION_HEADER = "cmake/version.h.in"
# Where each header's calls are told about, in order of preference; other headers: c-api.md,
# or mpi.md for an MPI header.
NARRATIVE_PAGES = {"mixedradix.h": ["c-api.md", "any-length.md", "console-bench.md"],
                   "version.h.in": ["building.md", "c-api.md"]}


def c_header_paths():
    """Every public C header: mixedradix.h first, the others by name, the version header last."""
    names = sorted(p.name for p in (ROOT / INCLUDE).glob("*.h"))
    names.sort(key=lambda name: name != "mixedradix.h")
    return [f"{INCLUDE}/{name}" for name in names] + [VERSION_HEADER]


def narrative_pages(header_name):
    if header_name in NARRATIVE_PAGES:
        return NARRATIVE_PAGES[header_name]
    return ["mpi.md", "c-api.md"] if "mpi" in header_name else ["c-api.md", "any-length.md"]
ANCHOR = re.compile(r'<a id="([^"]+)"></a>')


def read_headers():
    c = [c_headers.parse(path, (ROOT / path).read_text()) for path in c_header_paths()]
    cpp = [cpp_header.parse(f"{INCLUDE}/{p.name}", p.read_text()) for p in sorted((ROOT / INCLUDE).glob("*.hpp"))]
    return c, cpp


def c_pages(narrative):
    c, cpp = read_headers()
    pages_of = {h.path.rsplit("/", 1)[-1]: narrative_pages(h.path.rsplit("/", 1)[-1]) for h in c}
    return {"c.md": pages.c_page(c, narrative, pages_of), "cpp.md": pages.cpp_page(cpp, c, narrative)}


def python_page(narrative):
    from apiref import python_api
    modules = python_api.public_modules("mixedradix")
    return pages.python_sections(modules, narrative)


NARRATIVE_LINE = re.compile(r"^Narrative: .*$", re.M)


def compare(name, expected, actual):
    """Messages for a page that differs from what the script writes: the entries
    missing from it or left over, else the first lines that differ. The links to
    the narrative pages are left out of the comparison: which section tells most
    about a name moves with every edit of those pages, and check_links.py checks
    that each link still reaches its section."""
    if actual is None:
        return [f"docs/api/{name} is missing"]
    if NARRATIVE_LINE.sub("Narrative:", expected) == NARRATIVE_LINE.sub("Narrative:", actual):
        return []
    wanted, written = ANCHOR.findall(expected), ANCHOR.findall(actual)
    messages = []
    missing = [a for a in wanted if a not in written]
    extra = [a for a in written if a not in wanted]
    if missing:
        messages.append(f"docs/api/{name} has no entry for: {', '.join(missing)}")
    if extra:
        messages.append(f"docs/api/{name} has entries for names no longer public: {', '.join(extra)}")
    if not messages:
        diff = list(difflib.unified_diff(actual.splitlines(), expected.splitlines(), "written", "from the code",
                                         lineterm="", n=1))
        messages.append(f"docs/api/{name} differs from the comments it is made of:\n" + "\n".join(diff[:40]))
    return messages


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="check the pages instead of writing them")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--no-python", action="store_true", help="leave the Python page out")
    group.add_argument("--only-python", action="store_true", help="the Python page alone")
    args = parser.parse_args()
    narrative = Narrative(ROOT / "docs")
    written = {}
    if not args.only_python:
        written.update(c_pages(narrative))
    python = None
    if not args.no_python:
        try:
            python = python_page(narrative)
        except ImportError as error:
            sys.exit(f"api_reference: the package mixedradix cannot be imported ({error}); run this with "
                     "build/venv/bin/python, or pass --no-python")
    if not args.check:
        API.mkdir(parents=True, exist_ok=True)
        if python is not None:
            written["python.md"] = pages.python_page(*python)
        for name, text in written.items():
            (API / name).write_text(text)
            print(f"wrote docs/api/{name}")
        return 0
    messages = []
    for name, text in written.items():
        path = API / name
        messages += compare(name, text, path.read_text() if path.exists() else None)
    if python is not None:
        path = API / "python.md"
        if not path.exists():
            messages.append("docs/api/python.md is missing")
        else:
            head, sections = python
            written_head, written_sections = pages.split_python_page(path.read_text())
            for module, text in sections.items():
                if module not in written_sections:
                    messages.append(f"docs/api/python.md has no section for the module {module}")
                    continue
                if "Not importable here" in text:
                    print(f"api_reference: {module} not importable here; its section is not checked")
                    continue
                messages += compare(f"python.md (module {module})", text.strip(), written_sections[module].strip())
            for module in written_sections:
                if module not in sections:
                    messages.append(f"docs/api/python.md has a section for {module}, no longer a public module")
            importable = all("Not importable here" not in t for t in sections.values())
            if importable:
                messages += compare("python.md (contents)", head.strip(), written_head.strip())
    for message in messages:
        print(message)
    if messages:
        print("run: build/venv/bin/python scripts/api_reference.py (it rewrites docs/api/)")
        return 1
    print(f"api_reference: {len(written) + (python is not None)} pages agree with the code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
