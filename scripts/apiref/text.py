"""Comment text to Markdown: paragraphs, lists, code lines, identifiers as
code spans or links to their entries; GitHub's heading anchors."""
import re

# Identifiers worth a code span: anything with an underscore or a scope (run_transform,
# MIXEDRADIX_OK, mixedradix::plan, plan::execute), optionally called: name().
TEMPLATE_ARGUMENTS = r"(?:<[^<>\s]*(?:<[^<>]*>)?[^<>\s]*>)?"
IDENTIFIER = re.compile(r"(?<![\w`])(~?[A-Za-z_]\w*(?:::~?[A-Za-z_]\w*)+" + TEMPLATE_ARGUMENTS +
                        r"|[A-Za-z]*_[\w]*)(\(\))?(?![\w`])")
# Lines of a list item, and lines indented as code inside prose.
LIST_ITEM = re.compile(r"^(\s*)([-*]|\d+\.) (.*)$")
CODE_INDENT = 2
# A sentence ends at a full stop after a word (not "0 .. N") before a capital or the end.
SENTENCE = re.compile(r"(.+?[^.\s]\.)(?=\s+[A-Z]|\s*$)")


def slug(heading, taken=None):
    """GitHub's anchor of a heading: lower case, punctuation dropped, spaces as '-'
    (a repeated heading gets -1, -2 ...; `taken` counts them)."""
    text = re.sub(r"<[^>]*>", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
    if taken is None:
        return text
    count = taken.get(text, 0)
    taken[text] = count + 1
    return text if count == 0 else f"{text}-{count}"


def _escape(prose):
    """Markdown's emphasis and HTML characters in plain prose, shown as themselves."""
    return prose.replace("\\", "\\\\").replace("*", "\\*").replace("<", "&lt;").replace("|", "\\|")


def _resolve(name, links, context):
    """The link of a name, or of a short form `_x` after a full name with the same
    stem (`_SIGN` after MIXEDRADIX_ERROR_LAYOUT: MIXEDRADIX_ERROR_SIGN)."""
    if name in links:
        context["last"] = name
        return links[name]
    last = context.get("last", "")
    if name.startswith("_") and last:
        stem = last
        while "_" in stem:
            stem = stem.rsplit("_", 1)[0]
            if stem + name in links:
                return links[stem + name]
    return None


def inline(text, links, context=None):
    """One line of prose: backtick spans kept, identifiers in code spans, those with an
    entry (links: name -> target) as links; `context` carries the last full name
    between the lines of one comment."""
    context = {} if context is None else context
    pieces = re.split(r"(`[^`]*`)", text)
    out = []
    for k, piece in enumerate(pieces):
        if k % 2 == 1:
            target = _resolve(piece.strip("`"), links, context)
            out.append(f"[{piece}]({target})" if target else piece)
            continue
        last = 0
        for match in IDENTIFIER.finditer(piece):
            out.append(_escape(piece[last:match.start()]))
            name, call = match.group(1), match.group(2) or ""
            code = f"`{name}{call}`"
            target = _resolve(name, links, context)
            out.append(f"[{code}]({target})" if target else code)
            last = match.end()
        out.append(_escape(piece[last:]))
    return "".join(out)


def _indent(line):
    return len(line) - len(line.lstrip())


def markdown(lines, links, code_language=""):
    """Comment lines (their comment marks removed) as Markdown blocks: paragraphs,
    list items (continued by deeper lines), and lines indented beyond the prose
    as code."""
    base = min((_indent(l) for l in lines if l.strip()), default=0)
    lines = [l[base:] for l in lines]
    blocks = []
    paragraph, item, code = [], None, []
    context = {}

    def flush():
        nonlocal paragraph, item, code
        if paragraph:
            blocks.append(" ".join(inline(l.strip(), links, context) for l in paragraph))
        if item is not None:
            depth, marker, text = item
            blocks.append(f"{marker} " + " ".join(inline(t, links, context) for t in text))
        if code:
            blocks.append(f"```{code_language}\n" + "\n".join(code) + "\n```")
        paragraph, item, code = [], None, []

    for line in lines:
        if not line.strip():
            flush()
            continue
        listed = LIST_ITEM.match(line)
        if listed and (item is None or _indent(line) <= item[0] + 2) and not code:
            flush()
            item = (_indent(line), listed.group(2) if listed.group(2) != "*" else "-", [listed.group(3).strip()])
        elif item is not None and _indent(line) > item[0]:
            item[2].append(line.strip())
        elif _indent(line) >= CODE_INDENT and (not paragraph or paragraph[-1].rstrip().endswith(":")):
            if not code:
                flush()
            code.append(line[CODE_INDENT:])
        else:
            if code or item is not None:
                flush()
            paragraph.append(line)
    flush()
    # Adjacent list items form one list.
    joined = []
    for block in blocks:
        if joined and LIST_ITEM.match(block) and LIST_ITEM.match(joined[-1].splitlines()[-1]):
            joined[-1] += "\n" + block
        else:
            joined.append(block)
    return "\n\n".join(joined)


def first_sentence(lines):
    """The comment's first sentence, for the index (at most 160 characters)."""
    text = " ".join(l.strip() for l in lines if l.strip())
    match = SENTENCE.match(text)
    sentence = match.group(1) if match else text
    return sentence if len(sentence) <= 160 else sentence[:157].rsplit(" ", 1)[0] + " ..."


def wrap_signature(text, width=100):
    """A declaration on one line, or broken after commas with its arguments aligned
    under the opening parenthesis when longer than `width`."""
    text = re.sub(r"\s+", " ", text).strip()
    text = re.sub(r"\( ", "(", text)
    text = re.sub(r" \)", ")", text)
    if len(text) <= width or "(" not in text:
        return text
    opening = text.index("(") + 1
    lines, current, depth = [], text[:opening], 0
    tokens = re.split(r"(, )", text[opening:])
    for token in tokens:
        if token == ", ":
            current += ","
            continue
        if len(current) + len(token) + 1 > width and current.strip() and not current.endswith("("):
            lines.append(current)
            current = " " * opening + token
        else:
            current += ("" if current.endswith("(") else " ") + token
    lines.append(current)
    return "\n".join(lines)
