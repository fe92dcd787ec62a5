#!/usr/bin/env python3
"""Writes UTF-8 catalog sources as the program reads them: GBK, no byte-order mark, CR LF.

Usage: encode_gbk_crlf.py SOURCE TARGET [SOURCE TARGET ...]
A character that GBK cannot hold is an error, so a catalog never ships half-converted.
"""
import os
import sys


def convert(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if text.startswith("\ufeff"):
        text = text[1:]
    lines = text.splitlines()
    data = "".join(line + "\r\n" for line in lines).encode("gbk")
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    temporary = target + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, target)


def main(argv):
    if len(argv) < 3 or len(argv) % 2 == 0:
        sys.stderr.write(__doc__)
        return 2
    for source, target in zip(argv[1::2], argv[2::2]):
        try:
            convert(source, target)
        except (OSError, UnicodeError) as error:
            sys.stderr.write(f"{source}: {error}\n")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
