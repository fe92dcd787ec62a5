#!/usr/bin/env python3
"""The built user manual: a PDF of several pages, with the pictures of the windows and the
Chinese fonts embedded (a viewer without those fonts must still show the text)."""
import re
import sys

MIN_PAGES, MIN_PICTURES = 5, 6


def main(path):
    with open(path, 'rb') as f:
        data = f.read()
    problems = []
    if not data.startswith(b'%PDF-'):
        problems.append('not a PDF')
    pages = len(re.findall(rb'/Type\s*/Page\b', data))
    pictures = len(re.findall(rb'/Subtype\s*/Image', data))
    fonts = re.findall(rb'/BaseFont\s*/([A-Za-z0-9+_-]+)', data)
    embedded = len(re.findall(rb'/FontFile2', data))
    if pages < MIN_PAGES:
        problems.append(f'{pages} pages, expected at least {MIN_PAGES}')
    if pictures < MIN_PICTURES:
        problems.append(f'{pictures} pictures, expected at least {MIN_PICTURES}')
    if not any(b'CJK' in name for name in fonts):
        problems.append(f'no Chinese font among {fonts}')
    if embedded < 1:
        problems.append('fonts not embedded')
    for p in problems:
        print(f'{path}: {p}', file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
