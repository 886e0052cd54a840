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
pre { background: #f4f4f4; border: 1px solid #ccc; padding: 0.5em; white-space: pre-wrap;
      overflow-wrap: anywhere; font-size: 9.5pt; }
code { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; }
table { border-collapse: collapse; margin: 0.6em 0; font-size: 10pt; }
th, td { border: 1px solid #999; padding: 0.2em 0.45em; vertical-align: top; text-align: left; }
th { background: #eee; }
nav.contents { border: 1px solid #ccc; padding: 0.4em 1em; margin: 1em 0; }
nav.contents ul { margin: 0.2em 0; padding-left: 1.4em; }
a { color: #0645ad; }
@media print { a { color: #000; text-decoration: none; } nav.contents { break-after: page; } }
"""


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
    nav = '<nav class="contents"><p><strong>Содержание</strong></p><ul>%s</ul></nav>' % contents(converter.toc_tokens)
    # The table of contents goes right after the page's title.
    first = body.index("</h1>") + len("</h1>")
    page = ('<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n%s\n%s\n%s\n</body>\n</html>\n"
            % (html.escape(title), STYLE, body[:first], nav, body[first:]))
    with open(target, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
