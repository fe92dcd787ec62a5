#!/usr/bin/env python3
"""Recomputes every written formula of a .docx with its numbers exactly as printed.

A formula is a chain "expression = ... = result" in a paragraph (a paragraph that begins with
"=" continues the one before it). Each expression in the chain that holds an operation is
evaluated in exact decimal arithmetic ("x%" is x/100, − and - subtract, × and ÷ multiply and
divide, brackets of both kinds group) and must give the chain's printed result when rounded half
away from zero at the result's last printed digit (at two decimals at least: the books drop
trailing zeros). A value exactly halfway between two printed results may show either. A division by zero, an empty bracket or an
empty side of "=" is a fault whatever it gives.

    formula_checker.py BOOK.docx...   prints every fault and exits 1 when there is one
"""
import re
import sys
from fractions import Fraction

import docx
from docx.oxml.ns import qn

JOINER = "\u2060"
BREAK = "\u200b"
NUMERIC = re.compile(r"^[0-9.+\-−×÷*/()\[\]%\s]+$")
TRAILING = re.compile(r"[0-9.+\-−×÷*/()\[\]%\s]*$")
LEADING_NUMBER = re.compile(r"^\s*([-−]?\d+(?:\.\d+)?%?)")
OPERATORS = set("+-−×÷*/()[]")


class Fault(Exception):
    pass


def _tokens(text):
    out = []
    i = 0
    text = text.replace(" ", "").replace("\t", "")
    while i < len(text):
        c = text[i]
        m = re.match(r"\d+(?:\.\d+)?", text[i:])
        if m:
            number = Fraction(m.group(0))
            i += len(m.group(0))
            if i < len(text) and text[i] == "%":
                number /= 100
                i += 1
            out.append(("n", number))
            continue
        if c in "+-−×÷*/()[]":
            out.append(("o", {"−": "-", "×": "*", "÷": "/", "[": "(", "]": ")"}.get(c, c)))
            i += 1
            continue
        raise Fault("unexpected %r" % c)
    return out


def evaluate(text):
    """The exact value of an expression; Fault on anything malformed or a division by zero."""
    tokens = _tokens(text)
    pos = [0]

    def peek():
        return tokens[pos[0]] if pos[0] < len(tokens) else (None, None)

    def take():
        t = peek()
        pos[0] += 1
        return t

    def primary():
        kind, value = take()
        if kind == "n":
            return value
        if value == "-":
            return -primary()
        if value == "(":
            if peek() == ("o", ")"):
                raise Fault("empty brackets")
            v = sum_()
            if take() != ("o", ")"):
                raise Fault("unbalanced brackets")
            return v
        raise Fault("operand expected")

    def product():
        v = primary()
        while peek() in (("o", "*"), ("o", "/")):
            _, op = take()
            w = primary()
            if op == "/":
                if w == 0:
                    raise Fault("division by zero")
                v /= w
            else:
                v *= w
        return v

    def sum_():
        v = product()
        while peek() in (("o", "+"), ("o", "-")):
            _, op = take()
            w = product()
            v = v + w if op == "+" else v - w
        return v

    if not tokens:
        raise Fault("empty expression")
    value = sum_()
    if pos[0] != len(tokens):
        raise Fault("text after the expression")
    return value


def round_half_away(value, decimals):
    scale = Fraction(10) ** decimals
    scaled = abs(value) * scale
    whole = int(scaled)
    if scaled - whole >= Fraction(1, 2):
        whole += 1
    result = Fraction(whole) / scale
    return -result if value < 0 else result


def printed(result):
    """The printed result as a value and the number of decimals it was rounded to. The books
    print results with at least two decimals and drop trailing zeros ("0.1" is 0.10, "1194" is
    1194.00), so a result is held to two decimals at least."""
    text = result.replace("−", "-")
    percent = text.endswith("%")
    number = text.rstrip("%")
    decimals = max(len(number.split(".")[1]) if "." in number else 0, 2)
    value = Fraction(number)
    return (value / 100, decimals + 2) if percent else (value, decimals)


def _tie_rounded_down(value, decimals, want):
    """A value exactly halfway between two printed results (a sum of decimals such as
    -340.825) that the calculation's binary arithmetic left just inside the nearer one: the
    other rounding of the tie. Nothing else is accepted."""
    scaled = value * Fraction(10) ** decimals
    if scaled.denominator != 2:
        return False
    toward_zero = Fraction(int(scaled)) / Fraction(10) ** decimals
    return want == toward_zero


def _has_operation(expression):
    body = expression.strip()
    if body.startswith(("-", "−")):
        body = body[1:]
    return any(c in OPERATORS for c in body)


def chains(text):
    """The chains of a paragraph: lists of expressions joined by "=", the last one the result."""
    segments = text.split("=")
    found = []
    current = []
    for index, segment in enumerate(segments):
        last = index == len(segments) - 1
        if index == 0:
            trailing = TRAILING.search(segment).group(0).strip()
            current = [trailing] if trailing else []
            continue
        if not last and NUMERIC.match(segment) and re.search(r"\d", segment):
            current.append(segment.strip())
            continue
        lead = LEADING_NUMBER.match(segment)
        if current and lead:
            current.append(lead.group(1))
        found.append(current)
        trailing = TRAILING.search(segment).group(0).strip() if not last else ""
        current = [trailing] if trailing else []
    return [c for c in found if len(c) >= 2]


def check_text(text):
    """The faults of one paragraph's formulas, and how many formulas it holds."""
    faults = []
    if "==" in text:
        faults.append("an empty side of '=': " + text)
    if re.search(r"\(\s*\)", text):
        faults.append("empty brackets: " + text)
    count = 0
    for chain in chains(text):
        result_text = chain[-1]
        for position, expression in enumerate(chain[:-1]):
            if not _has_operation(expression):
                continue
            # What stands before the first "=" may be the end of words ("面积×100%", "(10φF)"):
            # only a run that begins as an expression does is one.
            if position == 0 and expression[0] in "+-−×÷*/)]%" and not re.match(r"^[-−]\d", expression):
                continue
            try:
                value = evaluate(expression)
            except Fault as e:
                faults.append("%s in %s: %s" % (e, expression, text))
                continue
            count += 1
            want, decimals = printed(result_text)
            if round_half_away(value, decimals) != want and not _tie_rounded_down(value, decimals, want):
                faults.append("%s gives %s, printed %s: %s" % (expression, float(value), result_text, text))
    return faults, count


def paragraphs(path):
    """The body paragraphs' texts, continuations ("=...") joined to the paragraph before."""
    document = docx.Document(path)
    texts = []
    for element in document.element.body.iter(qn("w:p")):
        text = "".join(t.text or "" for t in element.iter(qn("w:t"))).replace(JOINER, "").replace(BREAK, "")
        if text.startswith("=") and texts:
            texts[-1] += text
        else:
            texts.append(text)
    return texts


def check_document(path):
    faults = []
    count = 0
    for text in paragraphs(path):
        f, n = check_text(text)
        faults += f
        count += n
    return faults, count


def main(argv):
    bad = 0
    for path in argv:
        faults, count = check_document(path)
        print("%s: %d formulas, %d faults" % (path, count, len(faults)))
        for fault in faults:
            print("  " + fault)
        bad += len(faults)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
