#!/usr/bin/env python3
"""The function-length checker on small sources whose functions' lengths are known."""
import io
import os
import sys
import tempfile
import textwrap
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True   # nothing written beside the sources
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import function_lengths  # noqa: E402  (the checker lives in tools/, beside no package)


def functions(source):
    """(first line, length, name) of every outermost function of the source."""
    scanner = function_lengths.Scanner(textwrap.dedent(source).lstrip("\n"))
    return [(first, last - first + 1, name) for first, last, name in scanner.functions()]


CASES = [
    ("braces inside comments and literals do not count", """
        int f(int a)
        {
            // a { in a comment
            /* and } in a block
               comment { */
            const char *s = "}{";
            char c = '{';
            auto r = R"x(}})"{)x";
            auto u = u8R"(})";
            return 1'000'000 + a;
        }
        void g() {}
        """, [(1, 11, "f"), (12, 1, "g")]),
    ("a lambda belongs to its function, a lambda at namespace scope is its own", """
        namespace n {
        const auto twice = [](int x) {
            return 2 * x;
        };
        int h()
        {
            auto inner = [&](int y) {
                return y;
            };
            return inner(1);
        }
        } // namespace n
        """, [(2, 3, "twice"), (5, 7, "h")]),
    ("a constructor counts from its parameters over braced member initializers", """
        Foo::Foo(int a,
                 int b)
            : Base(a), list_{1, 2}, b_{b}
        {
            run();
        }
        """, [(1, 6, "Foo::Foo")]),
    ("member functions defined in their class, braced members and nested types", """
        class Bar : public Base {
        public:
            int x_{0};
            struct Item { int v = 0; };
            int get() const { return x_; }
            auto next() noexcept -> int
            {
                if (x_) {
                    return 1;
                }
                return 2;
            }
        private slots:
            void changed() override {}
        };
        """, [(5, 1, "get"), (6, 7, "next"), (14, 1, "changed")]),
    ("tables at namespace scope and preprocessor lines are not functions", """
        #define OPEN {
        static const Entry table[] = {
            {u"a", first()},
            {u"b", second()},
        };
        enum class Kind : int { A, B };
        extern "C" {
        int c_function(void) { return 0; }
        }
        """, [(8, 1, "c_function")]),
]


class ScannerCases(unittest.TestCase):
    def test_cases(self):
        for title, source, expected in CASES:
            with self.subTest(title):
                self.assertEqual(functions(source), expected)


class CommandLine(unittest.TestCase):
    def test_reports_only_functions_over_the_limit_and_fails_on_them(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "a.cpp")
            with open(path, "w", encoding="utf-8") as f:
                f.write("void shortOne() {}\nvoid longOne()\n{\n" + "    step();\n" * 5 + "}\n")
            with open(os.path.join(folder, "notes.txt"), "w", encoding="utf-8") as f:
                f.write("void ignored()\n{\n" + "x;\n" * 50 + "}\n")
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(function_lengths.main(["--limit", "6", folder]), 1)
            self.assertEqual(out.getvalue(), f"{path}:2: 8 lines: longOne\n")
            with redirect_stdout(io.StringIO()):
                self.assertEqual(function_lengths.main(["--limit", "8", folder]), 0)


if __name__ == "__main__":
    unittest.main()
