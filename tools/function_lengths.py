#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit (80 lines by default).

    tools/function_lengths.py [--limit N] PATH...

PATH is a source file or a folder searched for .cpp/.h/.hpp/.cc files. Each function over the
limit is printed as "file:line: N lines: name"; the exit code is 1 when there is one, else 0.

A function counts from the line of its parameter list's opening parenthesis to its closing brace.
Only outermost functions count: a lambda or a local class is part of the function around it,
while a lambda at namespace scope and a member function defined in its class count on their own.
Comments, string and character literals (raw strings included) and preprocessor lines are
blanked first, so braces inside them do not count. It is a heuristic, not a parser: a body is a
brace whose head, at namespace or class scope, ends with a closing parenthesis (after the
qualifiers const, noexcept, override, final, a reference qualifier or a trailing return type),
with a lambda's closing bracket, or closes a constructor's member-initializer list.
"""
import argparse
import bisect
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".cxx", ".h", ".hpp")

RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')
QUALIFIERS = re.compile(
    r"(?:\s*(?:const|volatile|noexcept(?:\s*\([^()]*\))?|override|final|mutable|&&|&"
    r"|->\s*[\w:<>,\s*&\[\]]+?))*\s*$")
CONTROL_WORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof"}


def blank(text):
    """The text with comments, literals and preprocessor lines replaced by spaces (lines kept)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    continue
                j += 1
            out.append(_keep_lines(text[i:j]))
            i = j
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(_keep_lines(text[i:j]))
            i = j
            continue
        raw = RAW_STRING.match(text, i)
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', raw.end())
            j = n if end < 0 else end + len(raw.group(1)) + 2
            out.append('""' + _keep_lines(text[i + 2:j]))
            i = j
            continue
        if c == '"' or (c == "'" and not _digit_separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def _keep_lines(chunk):
    return "".join(ch if ch == "\n" else " " for ch in chunk)


def _digit_separator(text, i):
    """1'000'000: a quote between two digits (or hex digits) of a number."""
    return 0 < i < len(text) - 1 and text[i - 1].isalnum() and text[i + 1].isalnum() and \
        re.search(r"\b\d[\w']*$", text[max(0, i - 40):i]) is not None


def _matching_open(text, close):
    """Index of the '(' matching the ')' at close, or -1."""
    depth = 0
    for k in range(close, -1, -1):
        if text[k] == ")":
            depth += 1
        elif text[k] == "(":
            depth -= 1
            if depth == 0:
                return k
    return -1


def _name_before(text, paren):
    before = text[max(0, paren - 300):paren]
    lambda_head = re.search(r"(?:(\w+)\s*=\s*)?\[[^\[\]]*\]\s*$", before)
    if lambda_head:
        return lambda_head.group(1) or "lambda"
    m = re.search(r"([~\w:<>]*\w(?:\s*(?:\(\)|[^\w\s(){};]{1,3}))?)\s*$", before)
    return m.group(1).strip() if m else "?"


class Scanner:
    def __init__(self, text):
        self.text = blank(text)
        self.newlines = [k for k, ch in enumerate(self.text) if ch == "\n"]

    def line_of(self, offset):
        return bisect.bisect_left(self.newlines, offset) + 1

    def functions(self):
        """(first line, last line, name) of every outermost function body."""
        text = self.text
        found = []
        stack = []          # kinds of the open braces: "scope", "init" or "function"
        head_start = 0      # where the current declaration's head begins (at scope level)
        body = None         # (start offset of the parameter list, name) of the open function
        for k, c in enumerate(text):
            if body is not None:
                if c == "{":
                    stack.append("nested")
                elif c == "}":
                    kind = stack.pop()
                    if kind == "function":
                        found.append((self.line_of(body[0]), self.line_of(k), body[1]))
                        body = None
                        head_start = k + 1
                continue
            if c == ";":
                head_start = k + 1
            elif c == "}":
                kind = stack.pop() if stack else "scope"
                if kind != "init":
                    head_start = k + 1
            elif c == "{":
                kind, paren = self.classify(text[head_start:k], head_start)
                stack.append(kind)
                if kind == "function":
                    body = (paren, _name_before(text, paren))
                elif kind == "scope":
                    head_start = k + 1
        return found

    def classify(self, head, offset):
        """("function", offset of its parameter list) or ("init"/"scope", -1) for a brace."""
        text = self.text
        stripped = head.rstrip()
        init_list = re.search(r"\)\s*(?:noexcept\s*)?:(?!:)", head)
        if init_list and not re.search(r"\b(?:class|struct|enum|union)\b", head[:init_list.start()]):
            if stripped.endswith(")") or stripped.endswith("}"):
                # The body after the last initializer; the parameter list closes before the ':'.
                return "function", _matching_open(text, offset + init_list.start())
            if re.search(r"[\w>]$", stripped):
                return "init", -1       # a member initialised with braces: x_{...}
        qualifiers = QUALIFIERS.search(stripped)
        core = stripped[:qualifiers.start()] if qualifiers else stripped
        if core.endswith(")"):
            close = offset + len(core) - 1
            paren = _matching_open(text, close)
            if paren < 0:
                return "scope", -1
            before = re.search(r"(\w+)\s*$", text[max(0, paren - 100):paren])
            if before and before.group(1) in CONTROL_WORDS:
                return "scope", -1
            return "function", paren
        if re.search(r"\]\s*(?:mutable\s*)?$", core):
            return "function", offset + core.rfind("]")   # a lambda without parameters
        return "scope", -1


def source_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, dirs, files in os.walk(path):
                dirs.sort()
                for name in sorted(files):
                    if name.endswith(SOURCE_ENDINGS):
                        yield os.path.join(root, name)
        else:
            yield path


def long_functions(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        scanner = Scanner(f.read())
    return [(first, last - first + 1, name) for first, last, name in scanner.functions()
            if last - first + 1 > limit]


def main(argv=None):
    parser = argparse.ArgumentParser(description="Lists C++ functions longer than a limit.")
    parser.add_argument("--limit", type=int, default=80, help="longest allowed function, in lines")
    parser.add_argument("paths", nargs="+", help="source files or folders")
    args = parser.parse_args(argv)
    hits = 0
    for path in source_files(args.paths):
        for line, length, name in long_functions(path, args.limit):
            print(f"{path}:{line}: {length} lines: {name}")
            hits += 1
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main())
