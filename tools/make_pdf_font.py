#!/usr/bin/env python3
"""A copy of a CJK font for the PDFs the program writes, made at build time with fontTools.

Noto Sans CJK maps a Kangxi radical and its ideograph (U+2F54 and U+6C34, both "水") to one
glyph. A PDF's ToUnicode map gives each glyph one code point, and Qt takes the first the font's
cmap names, the radical: the text of the PDF then reads "⽔" where the page shows 水, and
searching or copying fails. The copy keeps only the characters the PDF's texts use (from the
given text files, plus ASCII and the CJK punctuation and full-width forms), never a radical or
radical supplement (U+2E80-U+2FDF), and is renamed so it never stands in for the system's font.

  make_pdf_font.py --source NotoSansCJK-Regular.ttc --family "Noto Sans CJK SC"
                   --new-family "Drellow Sans CJK SC" --text FILE... --out FONT.otf
"""
import argparse
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

RADICALS = range(0x2E80, 0x2FE0)


def family_of(font):
    name = font["name"]
    for name_id in (16, 1):
        record = name.getName(name_id, 3, 1, 0x409) or name.getName(name_id, 3, 1)
        if record:
            return record.toUnicode()
    return None


def open_font(source, family):
    if source.lower().endswith((".ttc", ".otc")):
        for font in TTCollection(source).fonts:
            if family_of(font) == family:
                return font
        sys.exit(f"make_pdf_font: no font of family {family!r} in {source}")
    return TTFont(source)


def wanted_characters(paths):
    chars = set(range(0x20, 0x7F)) | set(range(0x3000, 0x3040)) | set(range(0xFF00, 0xFFF0))
    chars |= {0x00B7, 0x00D7, 0x00F7, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2103, 0x2212,
              0x00B2, 0x00B3, 0x00B0, 0x2030, 0x00B1, 0x2264, 0x2265, 0x2192, 0x2190, 0x2714, 0x2610}
    for path in paths:
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars |= {ord(c) for c in f.read() if ord(c) >= 0x80}
    return sorted(c for c in chars if c not in RADICALS)


def rename(font, old_family, new_family):
    """Every name that holds the family, its PostScript form ("NotoSansCJKsc") in any case too."""
    old_ps = re.compile(re.escape(old_family.replace(" ", "")), re.IGNORECASE)
    new_ps = new_family.replace(" ", "")
    for record in font["name"].names:
        record.string = old_ps.sub(new_ps, record.toUnicode().replace(old_family, new_family))
    # The outlines' own name (shared by the collection's fonts: "NotoSansCJKjp-Regular").
    postscript = font["name"].getName(6, 3, 1, 0x409)
    if "CFF " in font and postscript:
        font["CFF "].cff.fontNames = [postscript.toUnicode()]


def drop_radicals(font):
    for table in font["cmap"].tables:
        for code in [c for c in table.cmap if c in RADICALS]:
            del table.cmap[code]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--new-family", required=True)
    parser.add_argument("--text", nargs="*", default=[])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    font = open_font(args.source, args.family)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted_characters(args.text))
    subsetter.subset(font)
    drop_radicals(font)
    rename(font, args.family, args.new_family)
    font.save(args.out)


if __name__ == "__main__":
    main()
