"""The narrative pages (docs/*.md) cut into sections by heading, to find the
section that tells about a name."""
import re
from pathlib import Path

from .text import slug


class Narrative:
    def __init__(self, docs):
        """Reads every docs/*.md page into (page, heading, anchor, text) sections."""
        self.sections = []
        for page in sorted(Path(docs).glob("*.md")):
            taken, heading, anchor, lines, fenced = {}, "", "", [], False
            for line in page.read_text().splitlines():
                if line.startswith("```"):
                    fenced = not fenced
                match = None if fenced else re.match(r"^(#{1,6}) (.*)$", line)
                if match:
                    self.sections.append((page.name, heading, anchor, "\n".join(lines)))
                    heading, lines = match.group(2).strip(), []
                    anchor = slug(heading, taken)
                else:
                    lines.append(line)
            self.sections.append((page.name, heading, anchor, "\n".join(lines)))

    def find(self, names, pages):
        """(page, heading, anchor) of the section that names one of `names` most often
        (as whole words), on the first of the given pages that names one at all;
        None when none does."""
        words = [re.compile(rf"(?<![\w:]){re.escape(name)}(?![\w])") for name in names]
        for page in pages:
            best, best_count = None, 0
            for section_page, heading, anchor, text in self.sections:
                if section_page != page or not heading:
                    continue
                count = sum(len(w.findall(text)) + 3 * len(w.findall(heading)) for w in words)
                if count > best_count:
                    best, best_count = (section_page, heading, anchor), count
            if best:
                return best
        return None

    def link(self, names, pages, prefix="../"):
        """A Markdown link to the section that tells about the names, else to the first page."""
        found = self.find(names, pages)
        if found is None:
            return f"[{pages[0]}]({prefix}{pages[0]})"
        page, heading, anchor = found
        heading = re.sub(r"`", "", heading)
        return f"[{page} § {heading}]({prefix}{page}#{anchor})"
