"""Reads the Python package's public names: every module's __all__ (modules in
it are read in turn, and so are the package's public submodules), each
function's signature and numpydoc docstring, and renders them as Markdown.

Names the package takes from numpy unchanged are listed as numpy's, without
numpy's own docstring (it changes with numpy's version)."""
import importlib
import inspect
import pkgutil
import re
from dataclasses import dataclass, field
from types import ModuleType

from .text import SENTENCE

NUMPYDOC_SECTIONS = ("Parameters", "Returns", "Yields", "Raises", "Warns", "Other Parameters", "See Also",
                     "Notes", "References", "Examples")
LISTED_SECTIONS = ("Parameters", "Returns", "Yields", "Raises", "Warns", "Other Parameters")


@dataclass
class Entry:
    module: str
    name: str
    kind: str  # "function", "class", "module", "foreign", "value"
    signature: str
    doc: str
    origin: str = ""  # where a foreign name comes from


@dataclass
class Module:
    name: str
    doc: str
    entries: list = field(default_factory=list)
    error: str = ""  # why it could not be imported


def public_modules(package_name):
    """The package and its public modules, in reading order, each imported (or its
    import error kept)."""
    package = importlib.import_module(package_name)
    order, seen = [], set()

    def visit(name):
        if name in seen:
            return
        seen.add(name)
        try:
            module = importlib.import_module(name)
        except Exception as error:  # an optional module whose dependencies are missing
            order.append(Module(name, "", [], f"{type(error).__name__}: {error}"))
            return
        entry = Module(name, inspect.getdoc(module) or "")
        order.append(entry)
        for public in getattr(module, "__all__", []):
            value = getattr(module, public)
            if isinstance(value, ModuleType) and value.__name__.startswith(package_name):
                continue
            entry.entries.append(_entry(name, public, value, package_name))
        if name == package_name and isinstance(getattr(module, "__version__", None), str):
            entry.entries.append(Entry(name, "__version__", "value", "__version__: str",
                                       "The version of the engine the package is built on (the C "
                                       "headers' ``MIXEDRADIX_VERSION``), as \"major.minor.patch\"."))
        children = [getattr(module, public) for public in getattr(module, "__all__", [])
                    if isinstance(getattr(module, public), ModuleType)]
        for child in children:
            entry.entries.append(Entry(name, child.__name__.rsplit(".", 1)[1], "module", "", ""))
        for child in children:
            visit(child.__name__)
        if hasattr(module, "__path__"):
            for info in pkgutil.iter_modules(module.__path__):
                if not info.name.startswith("_"):
                    visit(f"{name}.{info.name}")

    visit(package.__name__)
    return order


def _entry(module, name, value, package_name):
    origin = getattr(value, "__module__", "") or ""
    if callable(value) and not origin.startswith(package_name):
        return Entry(module, name, "foreign", "", "", f"{origin}.{getattr(value, '__name__', name)}")
    if inspect.isclass(value):
        try:
            signature = f"{name}{inspect.signature(value)}"
        except (TypeError, ValueError):
            signature = name
        fields = getattr(value, "_fields", None)
        if fields:
            signature = f"{name}({', '.join(fields)})"
        return Entry(module, name, "class", signature, inspect.getdoc(value) or "")
    if callable(value):
        return Entry(module, name, "function", f"{name}{inspect.signature(value)}", inspect.getdoc(value) or "")
    return Entry(module, name, "value", f"{name} = {value!r}", "")


def _rst_inline(text):
    """RST's ``literal`` and `interpreted` text as Markdown code spans; * and < escaped
    outside them."""
    text = re.sub(r"``([^`]+)``", r"`\1`", text)
    pieces = re.split(r"(`[^`]*`)", text)
    return "".join(p if k % 2 else p.replace("*", "\\*").replace("<", "&lt;") for k, p in enumerate(pieces))


def prose(text):
    """RST paragraphs, bullet lists and literal blocks (after '::') as Markdown."""
    out, lines = [], text.split("\n")
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.rstrip().endswith("::"):
            head = line.rstrip()[:-1].rstrip()
            if head.endswith(":"):
                head = head[:-1] + ":"
            if head.strip() and head.strip() != ":":
                out.append(_rst_inline(head if head.endswith(":") else head + ":"))
            k += 1
            block = []
            while k < len(lines) and (not lines[k].strip() or lines[k].startswith(" ")):
                block.append(lines[k])
                k += 1
            while block and not block[-1].strip():
                block.pop()
            while block and not block[0].strip():
                block.pop(0)
            indent = min(len(b) - len(b.lstrip()) for b in block if b.strip()) if block else 0
            out.append("")
            out.append("```python\n" + "\n".join(b[indent:] for b in block) + "\n```")
            out.append("")
            continue
        out.append(_rst_inline(line))
        k += 1
    # Bullet continuation lines (indented under "- ") joined to their item.
    joined = []
    for line in out:
        if joined and line.startswith("  ") and joined[-1].lstrip().startswith("- ") and "```" not in line:
            joined[-1] += " " + line.strip()
        else:
            joined.append(line)
    return re.sub(r"\n{3,}", "\n\n", "\n".join(joined)).strip()


def _sections(doc):
    """(title, lines) of a numpydoc docstring; the text before the first section titled ''."""
    lines = doc.split("\n")
    sections, title, current = [], "", []
    k = 0
    while k < len(lines):
        if (k + 1 < len(lines) and lines[k].strip() in NUMPYDOC_SECTIONS
                and re.fullmatch(r"\s*-{3,}\s*", lines[k + 1])):
            sections.append((title, current))
            title, current = lines[k].strip(), []
            k += 2
            continue
        current.append(lines[k])
        k += 1
    sections.append((title, current))
    return sections


def _listed(lines):
    """numpydoc's "name : type" entries with their indented descriptions, as a list."""
    items = []
    for line in lines:
        if not line.strip():
            continue
        if not line.startswith(" "):
            name, _, kind = line.partition(" : ")
            items.append([name.strip(), kind.strip(), []])
        elif items:
            items[-1][2].append(line.strip())
    out = []
    for name, kind, description in items:
        label = f"`{name}`" + (f" ({_rst_inline(kind)})" if kind else "")
        out.append(f"- {label}: {_rst_inline(' '.join(description))}" if description else f"- {label}")
    return "\n".join(out)


def docstring(doc):
    """A numpydoc docstring as Markdown: its text, a bold title and list per section,
    the examples as a code block."""
    blocks = []
    for title, lines in _sections(doc):
        text = "\n".join(lines).strip("\n")
        if not title:
            if text.strip():
                blocks.append(prose(inspect.cleandoc(text)))
            continue
        if title in LISTED_SECTIONS:
            blocks.append(f"**{title}**\n\n{_listed(lines)}")
        elif title == "Examples":
            blocks.append(f"**{title}**\n\n```python\n{inspect.cleandoc(text)}\n```")
        else:
            blocks.append(f"**{title}**\n\n{prose(inspect.cleandoc(text))}")
    return "\n\n".join(b for b in blocks if b.strip())


def first_sentence(doc):
    text = " ".join(doc.strip().split("\n\n", 1)[0].split()) if doc else ""
    match = SENTENCE.match(text)
    return _rst_inline(match.group(1) if match else text)
