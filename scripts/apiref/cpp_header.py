"""Reads the public declarations of a C++ header and the // comments above them.

Public: declared in a namespace other than `detail` and, inside classes, under
`public:`. Function bodies and enum bodies are skipped (enumerators are kept).
Declarations that follow one another with no comment of their own join the
entry above. A comment line "---- Title ----" opens a section."""
import re
from dataclasses import dataclass, field

SECTION = re.compile(r"^-{2,}\s*(.*?)\s*-{2,}$")
HIDDEN_NAMESPACES = ("detail",)


@dataclass
class Entry:
    kind: str  # "function", "class", "enum", "alias"
    names: list  # qualified: mixedradix::plan::execute
    signatures: list
    comment: list
    section: str
    enumerators: list = field(default_factory=list)


@dataclass
class Header:
    path: str
    intro: list
    entries: list


@dataclass
class _Scope:
    kind: str  # "namespace", "class"
    name: str
    public: bool


def _skip_literal(text, j):
    """The index after the string or character literal starting at j."""
    quote = text[j]
    j += 1
    while text[j] != quote:
        j += 2 if text[j] == "\\" else 1
    return j + 1


def _matching(text, j, opening, closing):
    """The index after the bracket that closes the one at j (literals and comments skipped)."""
    depth = 0
    while True:
        c = text[j]
        if c in "\"'":
            j = _skip_literal(text, j)
            continue
        if text.startswith("//", j):
            j = text.index("\n", j)
            continue
        if c == opening:
            depth += 1
        elif c == closing:
            depth -= 1
            if depth == 0:
                return j + 1
        j += 1


def _head(text, j):
    """The declaration head from j up to '{' or ';' outside parentheses: (head, stop char, index of it)."""
    start, parens = j, 0
    while True:
        c = text[j]
        if c in "\"'":
            j = _skip_literal(text, j)
            continue
        if c == "(":
            parens += 1
        elif c == ")":
            parens -= 1
        elif c in "{;" and parens == 0:
            return text[start:j], c, j
        j += 1


def _signature(head):
    """The head without its constructor initializer list, on one line."""
    flat = re.sub(r"\s+", " ", head).strip()
    if "(" in flat:
        close = _matching(flat, flat.index("("), "(", ")")
        rest = flat[close:]
        initializers = re.match(r"^((?:\s*(?:const|noexcept|override|final))*)\s*:(?!:)", rest)
        if initializers:
            flat = flat[:close] + initializers.group(1)
    return flat.strip()


def _name(signature, scopes):
    before = signature[:signature.index("(")] if "(" in signature else signature
    match = re.search(r"(operator\s*\S+|~?\w+)\s*$", before)
    name = match.group(1).replace(" ", "")
    prefix = "::".join(s.name for s in scopes if s.name)
    return f"{prefix}::{name}" if prefix else name


def parse(path, text):
    """The header's intro comment and its public entries, in order."""
    entries, pending, section, intro = [], [], "", None
    scopes = []
    i, n = 0, len(text)
    last_end_line = -2

    def visible():
        return all(s.public for s in scopes)

    def add(kind, name, signature, line_number, enumerators=()):
        nonlocal pending
        follows = (entries and not pending and line_number == last_end_line + 1
                   and entries[-1].kind == kind and entries[-1].section == section)
        if follows:
            entries[-1].names.append(name)
            entries[-1].signatures.append(signature)
        else:
            entries.append(Entry(kind, [name], [signature], pending, section, list(enumerators)))
        pending = []

    while i < n:
        if text[i].isspace():
            i += 1
            continue
        line_number = text.count("\n", 0, i)
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            if text[text.rfind("\n", 0, i) + 1:i].strip():  # beside code: not about what follows
                i = end
                continue
            line = text[i + 2:end]
            line = line[1:] if line.startswith(" ") else line
            i = end
            title = SECTION.match(line.strip())
            if title:
                section, pending = title.group(1), []
            else:
                pending.append(line.rstrip())
            # A comment that ends before a blank line and before any code is the intro.
            continue
        if intro is None and pending and not entries and not scopes:
            intro, pending = pending, []
        if text[i] == "#":
            end = text.find("\n", i)
            i = n if end < 0 else end
            pending = []
            continue
        if text[i] == "}":
            scopes.pop()
            i += 1
            if i < n and text[i] == ";":
                i += 1
            pending = []
            continue
        access = re.match(r"(public|private|protected)\s*:(?!:)", text[i:i + 12])
        if access and scopes and scopes[-1].kind == "class":
            scopes[-1].public = access.group(1) == "public"
            i += access.end()
            pending = []
            continue
        head, stop, at = _head(text, i)
        flat = re.sub(r"\s+", " ", head).strip()
        namespace = re.match(r"namespace (\w+)$", flat)
        record = re.match(r"(?:template ?<[^{]*> ?)?(?:class|struct) (\w+)", flat)
        enum = re.match(r"enum(?: class)? (\w+)", flat)
        if stop == "{" and namespace:
            scopes.append(_Scope("namespace", namespace.group(1), namespace.group(1) not in HIDDEN_NAMESPACES))
            i, pending = at + 1, []
            continue
        if stop == "{" and record and "(" not in flat:
            if visible():
                add("class", _name(record.group(1), scopes), flat, line_number)
            scopes.append(_Scope("class", record.group(1), " struct " in f" {flat} " and "class " not in flat))
            i = at + 1
            continue
        if stop == "{" and enum:
            end = _matching(text, at, "{", "}")
            body = re.sub(r"//[^\n]*", "", text[at + 1:end - 1])
            enumerators = [e.strip() for e in body.split(",") if e.strip()]
            if visible():
                signature = flat + " { " + ", ".join(enumerators) + " };"
                add("enum", _name(enum.group(1), scopes), signature, line_number, enumerators)
            i = end + 1 if text[end:end + 1] == ";" else end
            last_end_line = text.count("\n", 0, i)
            continue
        if stop == "{":
            end = _matching(text, at, "{", "}")
            if visible() and "(" in flat:
                add("function", _name(_signature(head), scopes), _signature(head), line_number)
            pending = []
            i = end
            last_end_line = text.count("\n", 0, i)
            continue
        # A declaration ending in ';': an alias, a deleted or defaulted function, a member.
        if visible() and flat:
            if flat.startswith("using "):
                add("alias", _name(flat.split("=")[0].replace("using", "").strip(), scopes), flat + ";", line_number)
            elif "(" in flat:
                add("function", _name(flat, scopes), flat + ";", line_number)
        pending = []
        i = at + 1
        last_end_line = text.count("\n", 0, i)
    return Header(path, intro or [], entries)
