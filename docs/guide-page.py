#!/usr/bin/python3
"""Makes the teacher's guide into one self-contained HTML page, printable on
A4: the Markdown converted by python3-markdown (Debian's, a build dependency
only), a table of contents, and every reference «Section title» to one of
the guide's own sections made a link to it. No script, no file or address
outside the page.

    guide-page.py teacher-guide.md teacher-guide.html
"""
import html
import re
import sys

import markdown
from markdown.extensions.toc import slugify_unicode

STYLE = """
@page { size: A4; margin: 18mm 16mm; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 11pt;
       line-height: 1.4; max-width: 50em; margin: 1em auto; padding: 0 1em; color: #000; }
h1 { font-size: 1.7em; } h2 { font-size: 1.35em; margin-top: 1.6em; } h3 { font-size: 1.1em; }
h1, h2, h3 { break-after: avoid; page-break-after: avoid; }
pre, table, blockquote { break-inside: avoid; page-break-inside: avoid; }
pre { background: #f4f4f4; border: 1px solid #ccc; padding: 0.5em; white-space: pre; overflow-x: auto;
      font-size: 9.5pt; }
code { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; }
code .word { white-space: nowrap; }
pre.paper { display: none; }
table { border-collapse: collapse; margin: 0.6em 0; font-size: 10pt; }
th, td { border: 1px solid #999; padding: 0.2em 0.45em; vertical-align: top; text-align: left; }
th { background: #eee; }
nav.contents { border: 1px solid #ccc; padding: 0.4em 1em; margin: 1em 0; }
nav.contents ul { margin: 0.2em 0; padding-left: 1.4em; }
a { color: #0645ad; }
@media print {
  a { color: #000; text-decoration: none; } nav.contents { break-after: page; }
  pre.screen { display: none; }
  pre.paper { display: block; }
  pre.output { white-space: pre-wrap; overflow-x: visible;
               font-size: max(6pt, min(9.5pt, calc(9.5pt * %(columns)d / var(--columns)))); }
}
"""


# A command line on the printed page: this many characters of 9.5 pt
# monospace fit the text of an A4 page (178 mm) inside the block's frame.
PRINT_COLUMNS = 80
CONTINUATION = " \\"  # the shell's: the command goes on on the next line
CONTINUED = "    "      # the next line's indent


def plain(fragment):
    """The text of an HTML fragment, as a reader sees it."""
    return html.unescape(re.sub(r"<[^>]+>", "", fragment))


def contents(tokens):
    items = []
    for token in tokens:
        entry = '<li><a href="#%s">%s</a>' % (token["id"], html.escape(token["name"], quote=False))
        if token["children"]:
            entry += "<ul>" + contents(token["children"]) + "</ul>"
        items.append(entry + "</li>")
    return "".join(items)


def link_references(body, titles):
    """«Title» of one of the guide's sections, outside code, becomes a link."""
    def replace(match):
        target = titles.get(plain(match.group(1)))
        if target is None:
            return match.group(0)
        return '<a href="#%s">«%s»</a>' % (target, match.group(1))
    parts = re.split(r"(<pre>.*?</pre>|<code>.*?</code>|<h[1-6][^>]*>.*?</h[1-6]>)", body, flags=re.S)
    for i in range(0, len(parts), 2):
        parts[i] = re.sub(r"«([^«»<>]+)»", replace, parts[i])
    return "".join(parts)


def outside_quotes(line):
    """For each character of a shell line, whether it stands outside quotes."""
    outside, quote = [], None
    for ch in line:
        if quote:
            outside.append(False)
            if ch == quote:
                quote = None
        else:
            outside.append(ch not in "'\"")
            if ch in "'\"":
                quote = ch
    return outside


def comment_at(line, outside):
    """Where a shell comment begins on the line, or None."""
    for at, ch in enumerate(line):
        if ch == "#" and outside[at] and (at == 0 or line[at - 1] == " "):
            return at
    return None


def wrapped(words, width, first, rest):
    """Words joined by spaces into lines of at most `width` characters (one
    word alone may be longer), the first line begun with `first`, the others
    with `rest`."""
    lines, line = [], first
    for word in words:
        if line not in (first, rest) and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = rest
        line += ("" if line in (first, rest) else " ") + word
    return lines + [line]


def printed_command(line):
    """A command line as printed, each printed line at most PRINT_COLUMNS
    long where it can be: broken only at spaces outside quotes, every line
    but the last ended by the shell's continuation and the next indented, so
    that it is typed as printed; a comment at its end goes on lines of its
    own above it."""
    if len(line) <= PRINT_COLUMNS:
        return [line]
    outside = outside_quotes(line)
    comment = comment_at(line, outside)
    lines = []
    lead = line[:len(line) - len(line.lstrip(" "))]
    if comment is not None:
        lines += wrapped(line[comment + 1:].split(), PRINT_COLUMNS, lead + "# ", lead + "# ")
        line = line[:comment].rstrip(" ")
        outside = outside[:len(line)]
        if not line.strip():
            return lines
    # The command's words: split at the spaces outside quotes.
    words, start = [], len(lead)
    for at in range(len(lead), len(line) + 1):
        if at == len(line) or (line[at] == " " and outside[at]):
            if at > start:
                words.append(line[start:at])
            start = at + 1
    pieces = wrapped(words, PRINT_COLUMNS - len(CONTINUATION), lead, lead + CONTINUED)
    return lines + [piece + CONTINUATION for piece in pieces[:-1]] + pieces[-1:]


def worded(text):
    """Escaped text with each run of non-spaces in a span of its own, which
    the page never breaks: lines are broken at spaces only, never after the
    hyphen of an option such as --summary."""
    return re.sub(r"[^ \n]+", lambda word: '<span class="word">%s</span>' % word.group(0), text)


def code_blocks(body):
    """Commands shown whole: on screen a block scrolls rather than wrap; on
    paper a command block is printed with its long lines broken as the shell
    reads them (printed_command), and any other block in smaller type to
    fit, wrapped at spaces where it still does not. Code in the text wraps
    at spaces only."""
    def block(match):
        language, text = match.group(1) or "", match.group(2)
        lines = html.unescape(text).rstrip("\n").split("\n")
        if language == "sh":
            paper = [printed for line in lines for printed in printed_command(line)]
            return ('<pre class="command screen"><code class="language-sh">%s</code></pre>\n'
                    '<pre class="command paper" aria-hidden="true"><code>%s\n</code></pre>'
                    % (text, html.escape("\n".join(paper), quote=False)))
        columns = max(len(line) for line in lines)
        return ('<pre class="output" style="--columns: %d"><code%s>%s</code></pre>'
                % (max(columns, 1), ' class="language-%s"' % language if language else "", worded(text)))
    body = re.sub(r'<pre><code(?: class="language-([\w-]+)")?>(.*?)</code></pre>', block, body, flags=re.S)
    # Code in the text, outside the blocks.
    parts = re.split(r"(<pre.*?</pre>)", body, flags=re.S)
    for i in range(0, len(parts), 2):
        parts[i] = re.sub(r"<code>(.*?)</code>", lambda m: "<code>%s</code>" % worded(m.group(1)), parts[i],
                          flags=re.S)
    return "".join(parts)


def main(source, target):
    with open(source, encoding="utf-8") as text:
        guide = text.read()
    converter = markdown.Markdown(
        extensions=["tables", "fenced_code", "toc"],
        extension_configs={"toc": {"slugify": slugify_unicode, "toc_depth": "2-3"}})
    body = converter.convert(guide)
    titles = {}
    for match in re.finditer(r'<h([1-6]) id="([^"]+)">(.*?)</h\1>', body, flags=re.S):
        titles.setdefault(plain(match.group(3)), match.group(2))
    title = plain(re.search(r"<h1[^>]*>(.*?)</h1>", body, flags=re.S).group(1))
    body = link_references(body, titles)
    body = code_blocks(body)
    nav = '<nav class="contents"><p><strong>Содержание</strong></p><ul>%s</ul></nav>' % contents(converter.toc_tokens)
    # The table of contents goes right after the page's title.
    first = body.index("</h1>") + len("</h1>")
    page = ('<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n%s\n%s\n%s\n</body>\n</html>\n"
            % (html.escape(title), STYLE % {"columns": PRINT_COLUMNS + 4}, body[:first], nav, body[first:]))
    with open(target, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
