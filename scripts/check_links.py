#!/usr/bin/env python3
"""Checks the documentation's links: every relative link of README.md and
docs/ (pages and images) reaches a file, and its #anchor a heading or an
<a id> of that page; the README links to every page of docs/; every page of
docs/ links back to the README and to the API reference. Standard library
only; prints each fault and exits 1 when there is one.

    python3 scripts/check_links.py"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.dont_write_bytecode = True  # run by the tests: leave no caches in the source tree
from apiref.text import slug  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
# Pages a program writes (fft_benchmark --markdown): they carry no links of their own.
WRITTEN_BY_PROGRAMS = {"docs/benchmark.md"}
API_PAGES = ("api/c.md", "api/cpp.md", "api/python.md")


def pages():
    return [ROOT / "README.md"] + sorted((ROOT / "docs").rglob("*.md"))


def prose_lines(text):
    """The page's lines outside fenced code, code spans blanked."""
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield re.sub(r"`[^`]*`", "``", line)


def anchors(path, cache={}):
    """The anchors of a Markdown page: its headings' and its explicit ids."""
    if path not in cache:
        found, taken = set(), {}
        text = path.read_text()
        fenced = False
        for line in text.splitlines():
            if line.lstrip().startswith("```"):
                fenced = not fenced
            if not fenced and re.match(r"^#{1,6} ", line):
                found.add(slug(line.lstrip("#").strip(), taken))
        found.update(re.findall(r'<a id="([^"]+)"', text))
        cache[path] = found
    return cache[path]


def links_of(path):
    return [m.group(1) for line in prose_lines(path.read_text()) for m in LINK.finditer(line)]


def main():
    faults = []
    for page in pages():
        name = page.relative_to(ROOT).as_posix()
        for target in links_of(page):
            if re.match(r"^[a-z]+:", target):
                continue  # another site: not checked here
            file, _, fragment = target.partition("#")
            reached = (page.parent / file).resolve() if file else page
            if not reached.exists():
                faults.append(f"{name}: link to {target}: no such file")
            elif fragment and reached.suffix == ".md" and fragment not in anchors(reached):
                faults.append(f"{name}: link to {target}: no such anchor")
    readme_links = {(ROOT / t.partition("#")[0]).resolve() for t in links_of(ROOT / "README.md")}
    for page in pages()[1:]:
        name = page.relative_to(ROOT).as_posix()
        if page.resolve() not in readme_links:
            faults.append(f"README.md has no link to {name}")
        if name in WRITTEN_BY_PROGRAMS:
            continue
        targets = {(page.parent / t.partition("#")[0]).resolve() for t in links_of(page) if t.partition("#")[0]}
        if (ROOT / "README.md").resolve() not in targets:
            faults.append(f"{name} has no link back to README.md")
        if not any((ROOT / "docs" / api).resolve() in targets for api in API_PAGES):
            faults.append(f"{name} has no link to the API reference (docs/api/)")
    for fault in faults:
        print(fault)
    print(f"check_links: {len(pages())} pages, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
