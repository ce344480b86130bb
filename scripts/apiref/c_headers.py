"""Reads a C header's public declarations and the comments above them.

An entry is a run of declarations: the comment right above the first one
describes them all (declarations that follow with no comment of their own
join it). Declarations: functions, typedefs, the constants of each enum (with
the comment beside each), and macros defined inside the include guard only
(the export markers sit in conditionals of their own). A comment of the form
"---- Title ----" opens a section."""
import re
from dataclasses import dataclass, field

SECTION = re.compile(r"^-{2,}\s*(.*?)\s*-{2,}$")
EXPORT_MARKERS = ("MIXEDRADIX_API", "MIXEDRADIX_MPI_API")


@dataclass
class Constant:
    name: str
    value: str
    comment: list  # lines
    note: str = ""  # a comment line in the enum before this constant


@dataclass
class Entry:
    kind: str  # "function", "type", "constants", "macro"
    names: list
    signatures: list
    comment: list
    section: str
    constants: list = field(default_factory=list)
    type_name: str = ""  # the name of a typedef enum


@dataclass
class Header:
    path: str
    intro: list
    entries: list


def _comment_lines(text):
    """The lines of a /* */ comment without its marks and leading stars."""
    body = text[2:-2]
    lines = body.split("\n")
    out = []
    for line in lines:
        stripped = re.sub(r"^\s*\*( |$)", "", line) if re.match(r"^\s*\*", line) else line
        out.append(stripped.rstrip())
    while out and not out[0].strip():
        out.pop(0)
    while out and not out[-1].strip():
        out.pop()
    if len(out) == 1:
        out[0] = out[0].strip()
    return out


def _strip_export(text):
    for marker in EXPORT_MARKERS:
        text = re.sub(rf"\b{marker}\s+", "", text)
    return text.strip()


def _enum_constants(body):
    """The constants of an enum body, each with its value, the comment beside it
    (on its line) and a comment line that stood on its own before it."""
    constants, note, tail = [], "", "\n"
    for token in re.split(r"(/\*.*?\*/)", body, flags=re.S):
        if token.startswith("/*"):
            text = " ".join(l.strip() for l in _comment_lines(token) if l.strip())
            if constants and not constants[-1].comment and "\n" not in tail:
                constants[-1].comment = [text]
            else:
                note = text
            continue
        parts = token.split(",")
        for k, part in enumerate(parts):
            if part.strip():
                name, _, value = part.strip().partition("=")
                constants.append(Constant(name.strip(), value.strip(), [], note))
                note, tail = "", ""
            else:
                tail += part
            if k < len(parts) - 1:
                tail += ","
    return constants


def parse(path, text):
    """The header's intro comment and its entries, in order."""
    entries, pending, section, intro = [], [], "", None
    depth, guard = 0, None
    i, n = 0, len(text)
    last_end_line = -2
    while i < n:
        if text[i].isspace():
            i += 1
            continue
        line_number = text.count("\n", 0, i)
        if text.startswith("/*", i):
            end = text.index("*/", i) + 2
            lines = _comment_lines(text[i:end])
            i = end
            title = SECTION.match(" ".join(lines).strip())
            if title:
                section, pending = title.group(1), []
            elif intro is None and not entries and depth == 0:
                intro = lines
            else:
                pending.append(lines)
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            pending.append([text[i + 2:end].strip()])
            i = end
            continue
        if text[i] == "#":
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0 or text[end - 1] != "\\":
                    break
                end += 1
            end = n if end < 0 else end
            directive = text[i:end]
            i = end
            word = re.match(r"#\s*(\w+)", directive).group(1)
            if word in ("if", "ifdef", "ifndef"):
                depth += 1
                if depth == 1 and word == "ifndef":
                    guard = directive.split()[1]
                pending = []
            elif word == "endif":
                depth -= 1
            elif word == "define" and depth == 1:
                name = re.match(r"#\s*define\s+(\w+)", directive).group(1)
                if name != guard:
                    signature = re.sub(r"\\\n\s*", " ", directive)
                    _add(entries, pending, "macro", [name], signature, section, line_number, last_end_line)
                    last_end_line = text.count("\n", 0, i)
                    pending = []
            elif word not in ("define",):
                pending = [] if word != "include" else pending
            continue
        if text.startswith('extern "C"', i):
            i = text.index("{", i) + 1
            continue
        if text[i] == "}":
            i += 1
            continue
        # A declaration: up to the ';' outside braces.
        j, braces = i, 0
        while j < n:
            if text.startswith("/*", j):
                j = text.index("*/", j) + 2
                continue
            c = text[j]
            if c == "{":
                braces += 1
            elif c == "}":
                braces -= 1
                # A function defined in the header (static inline) ends at its closing brace.
                if braces == 0 and re.match(r"[^{]*\)\s*$", text[i:text.index("{", i)]):
                    break
            elif c == ";" and braces == 0:
                break
            j += 1
        statement = text[i:j + 1]
        i = j + 1
        _declaration(entries, pending, statement, section, line_number, last_end_line)
        last_end_line = text.count("\n", 0, i)
        pending = []
    return Header(path, intro or [], entries)


def _add(entries, pending, kind, names, signature, section, line_number, last_end_line, constants=None):
    comment = [line for block in pending for line in block + [""]][:-1] if pending else []
    follows = entries and not pending and line_number == last_end_line + 1 and entries[-1].kind == kind
    if follows:
        entries[-1].names += names
        entries[-1].signatures.append(signature)
        return
    entries.append(Entry(kind, names, [signature], comment, section, constants or []))


def _typedef_name(flat):
    """The name a typedef declares: the last word, or the one in (*name) of a function pointer."""
    pointer = re.search(r"\(\s*\*\s*(\w+)\s*\)\s*\(", flat)
    if pointer:
        return pointer.group(1)
    return re.search(r"(\w+)\s*(\[[^\]]*\])?\s*;$", flat).group(1)


def _declaration(entries, pending, statement, section, line_number, last_end_line):
    flat = _strip_export(statement)
    comment = [line for block in pending for line in block + [""]][:-1] if pending else []
    if re.match(r"(typedef\s+)?enum\b[^{]*{", flat):
        body = flat[flat.index("{") + 1:flat.rindex("}")]
        constants = _enum_constants(body)
        named = re.search(r"}\s*(\w+)\s*;$", flat) if flat.startswith("typedef") else None
        signature = ("typedef " if named else "") + "enum {\n" + "\n".join(
            f"    {c.name}{' = ' + c.value if c.value else ''}," for c in constants) + "\n}" + \
            (f" {named.group(1)};" if named else ";")
        entry = Entry("constants", [c.name for c in constants], [signature], comment, section, constants)
        if named:
            entry.type_name = named.group(1)
        entries.append(entry)
    elif flat.startswith("typedef") or re.match(r"(struct|union)\s+\w+\s*{", flat):
        if "{" in flat:
            body = re.sub(r"/\*.*?\*/", "", flat, flags=re.S)
            name = (re.search(r"}\s*(\w+)\s*;$", body) or re.match(r"(?:struct|union)\s+(\w+)", body)).group(1)
            signature = re.sub(r"\s+", " ", body).replace("{ ", "{\n    ").replace("; }", ";\n}")
        else:
            name = _typedef_name(flat)
            signature = re.sub(r"\s+", " ", flat)
        _add(entries, pending, "type", [name], signature, section, line_number, last_end_line)
    elif "(" in flat:
        head = flat.split("{", 1)[0].strip()
        name = re.search(r"(\w+)\s*\(", head).group(1)
        signature = head if head.endswith(")") else flat
        _add(entries, pending, "function", [name], signature, section, line_number, last_end_line)
    elif re.search(r"\w", flat):
        name = re.search(r"(\w+)\s*(\[[^\]]*\])?\s*(=[^;]*)?;$", flat).group(1)
        _add(entries, pending, "variable", [name], flat, section, line_number, last_end_line)
