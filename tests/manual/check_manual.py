#!/usr/bin/env python3
"""The built user manual: a PDF of several pages, with the pictures of the windows and the
Chinese fonts embedded (a viewer without those fonts must still show the text), whose text
layer is the text: poppler's pdftotext finds the manual's words and no Kangxi radical or radical
supplement (U+2E80-U+2FDF) stands in for an ideograph."""
import re
import subprocess
import sys

WORDS = ('汇水分区', '设计降雨量', '年径流总量控制率')


def text_problems(path):
    text = subprocess.run(['pdftotext', '-enc', 'UTF-8', path, '-'], check=True,
                          capture_output=True).stdout.decode('utf-8')
    problems = [f'the text does not hold {word!r}' for word in WORDS if word not in text]
    radicals = sorted({c for c in text if 0x2E80 <= ord(c) <= 0x2FDF})
    if radicals:
        problems.append(f'radicals in the text: {"".join(radicals)}')
    return problems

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
    problems += text_problems(path)
    for p in problems:
        print(f'{path}: {p}', file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
