#!/usr/bin/python3
"""Finds the program's windows, buttons and grid cells on a real X screen through the
accessibility bus (AT-SPI), for tools/check_window_under_x.sh. Prints screen coordinates
(centres) or texts; exits 1 when nothing matches.

  x_window_probe.py window TITLE              x y w h of a window whose title holds TITLE
  x_window_probe.py windows                   every window title of the program, one a line
  x_window_probe.py button TITLE NAME         centre of the button NAME in window TITLE
                                              (TITLE "*": in any window)
  x_window_probe.py buttons TITLE             the button captions of window TITLE
  x_window_probe.py cell TITLE TEXT           centre of the first grid cell showing TEXT
  x_window_probe.py cellrc TITLE T R C        centre of row R, column C of grid T (0-based)
  x_window_probe.py cellat TITLE X Y          text of the grid cell under the point X, Y
  x_window_probe.py grid TITLE T              extents x y w h of grid T of window TITLE
  x_window_probe.py cells TITLE T C           the texts of column C of grid T
  x_window_probe.py labels TITLE              the label texts of window TITLE
  x_window_probe.py alert                     role, title, texts and buttons of the message
                                              boxes on screen
"""
import sys

import pyatspi

APP = "Drellow"
WINDOW_ROLES = ("frame", "dialog", "alert", "file chooser", "window")


def children(node):
    try:
        return [c for c in node if c is not None]
    except Exception:
        return []


def walk(node, want, into_tables=False):
    if want(node):
        yield node
    role = node.getRoleName()
    if role == "table" and not into_tables:
        return
    for child in children(node):
        yield from walk(child, want, into_tables)


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            return app
    sys.exit("the program is not on the accessibility bus")


def windows():
    # Windows closed or not yet shown stay on the bus; only those on screen count.
    return [w for w in children(program())
            if w.getRoleName() in WINDOW_ROLES and showing(w)]


def window(title):
    for w in windows():
        if title in (w.name or ""):
            return w
    sys.exit(1)


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def centre(node):
    x, y, w, h = extents(node)
    return f"{x + w // 2} {y + h // 2}"


def tables(win):
    # Grids on screen only, in the order of the widget tree.
    return [t for t in walk(win, lambda n: n.getRoleName() == "table")
            if extents(t)[2] > 0 and showing(t)]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def cells(table):
    info = table.queryTable()
    for r in range(info.nRows):
        for c in range(info.nColumns):
            yield r, c, info.getAccessibleAt(r, c)


def main(argv):
    cmd, args = argv[1], argv[2:]
    if cmd == "windows":
        for w in windows():
            print(w.name)
        return
    if cmd == "button" and args[0] == "*":
        for w in windows():
            for b in walk(w, lambda n: n.getRoleName() == "push button"):
                if b.name == args[1]:
                    print(centre(b))
                    return
        sys.exit(1)
    if cmd == "alert":
        for w in windows():
            if w.getRoleName() in ("alert", "dialog"):
                texts = [n.name.replace("\n", " ") for n in walk(w, lambda n: n.getRoleName() == "label")
                         if n.name]
                buttons = [n.name for n in walk(w, lambda n: n.getRoleName() == "push button")]
                print(w.getRoleName(), "|", w.name, "|", " ".join(texts), "|", "/".join(buttons))
        return
    win = window(args[0])
    if cmd == "window":
        print(*extents(win))
    elif cmd in ("button", "buttons"):
        buttons = list(walk(win, lambda n: n.getRoleName() == "push button"))
        if cmd == "buttons":
            for b in buttons:
                print(b.name)
            return
        for b in buttons:
            if b.name == args[1]:
                print(centre(b))
                return
        sys.exit(1)
    elif cmd == "cell":
        for t in tables(win):
            for _, _, cell in cells(t):
                if cell.name == args[1]:
                    print(centre(cell))
                    return
        sys.exit(1)
    elif cmd == "cellrc":
        t = tables(win)[int(args[1])]
        print(centre(t.queryTable().getAccessibleAt(int(args[2]), int(args[3]))))
    elif cmd == "cellat":
        px, py = int(args[1]), int(args[2])
        for t in tables(win):
            for _, _, cell in cells(t):
                x, y, w, h = extents(cell)
                if x <= px < x + w and y <= py < y + h:
                    print(cell.name)
                    return
        sys.exit(1)
    elif cmd == "grid":
        print(*extents(tables(win)[int(args[1])]))
    elif cmd == "labels":
        for label in walk(win, lambda n: n.getRoleName() == "label"):
            print(label.name)
    elif cmd == "cells":
        t = tables(win)[int(args[1])]
        for _, c, cell in cells(t):
            if c == int(args[2]):
                print(cell.name)
    else:
        sys.exit(f"unknown command {cmd}")


if __name__ == "__main__":
    main(sys.argv)
