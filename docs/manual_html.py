#!/usr/bin/env python3
"""Writes the user's manual as HTML pages: each Markdown file below the source folder becomes a
page of the same name with ".html", whose links to other pages of the manual lead to their HTML
pages; pictures are copied beside them. Every page is written under a temporary name and renamed
into place.

    manual_html.py SOURCE_FOLDER OUTPUT_FOLDER PAGE...   # PAGE: a path below SOURCE_FOLDER
"""
import html
import os
import re
import shutil
import sys

import markdown

# A link target that names a Markdown page of the manual, with an optional "#anchor".
MARKDOWN_LINK = re.compile(r'(href="(?![a-z]+:)[^"#]*?)\.md(#[^"]*)?"')


def write_atomically(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def page(source):
    with open(source, encoding="utf-8") as text:
        markdown_text = text.read()
    heading = re.search(r"^# (.+)$", markdown_text, re.M)
    title = heading.group(1) if heading else os.path.basename(source)
    body = markdown.markdown(markdown_text, extensions=["tables", "fenced_code", "toc"])
    body = MARKDOWN_LINK.sub(lambda m: m.group(1) + ".html" + (m.group(2) or "") + '"', body)
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n"
            "<style>body{font-family:sans-serif;max-width:50em;margin:2em auto;padding:0 1em}"
            "pre,code{background:#f4f4f4}pre{padding:.5em;overflow-x:auto}"
            "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em}"
            "</style>\n</head>\n<body>\n" + body + "\n</body>\n</html>\n").encode("utf-8")


def main(arguments):
    if len(arguments) < 3:
        sys.exit(__doc__)
    source_folder, output_folder, pages = arguments[0], arguments[1], arguments[2:]
    for name in pages:
        source = os.path.join(source_folder, name)
        base, extension = os.path.splitext(name)
        target = os.path.join(output_folder, base + (".html" if extension == ".md" else extension))
        if extension == ".md":
            write_atomically(target, page(source))
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(source, target + ".tmp")
            os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main(sys.argv[1:])
