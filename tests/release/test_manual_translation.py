#!/usr/bin/env python3
"""The comparison of manual_translation.py on the project's own pages: each
way a translation can fall behind the English page, made by changing one of
the two pages in memory, gives a difference that names it, beyond those of
the pages as they are (none, when they agree).

Usage: test_manual_translation.py ENGLISH TRANSLATION"""
import re
import sys
import unittest

import manual_translation


def drop(pattern):
    """A change that removes the first match of the pattern (multiline)."""
    return lambda text: re.sub(pattern, "", text, count=1, flags=re.M | re.S)


def replace(old, new):
    def change(text):
        assert old in text, old
        return text.replace(old, new, 1)
    return change


# (what falls behind, the page changed, the change, a word of the difference)
CASES = [
    ("a section left out", "translation", drop(r"^\.SH ПАРОЛИ$.*?(?=^\.SH )"), "sections"),
    ("two sections swapped", "translation",
     lambda t: re.sub(r"(^\.SH ФАЙЛЫ$.*?)(^\.SH ПРИМЕРЫ$.*?)(?=^\.SH )", r"\2\1", t,
                      count=1, flags=re.M | re.S), "entries differ"),
    ("an option's entry left out", "translation", drop(r"^\.TP\n\.BI \\-\\-jobs .*?(?=^\.TP)"),
     "--jobs"),
    ("a command's entry left out", "translation", drop(r"^\.TP\n\.B hints\n.*?(?=^\.TP)"),
     "hints"),
    ("an item of a list left out", "translation", drop(r"^\.IP \\\(bu 2\n\.B menu\n.*?(?=^\.IP)"),
     "item"),
    ("a new entry in the English page", "english",
     replace(".TP\n.B XDG_DATA_HOME\n", ".TP\n.B LANGUAGE\nThe language.\n.TP\n.B XDG_DATA_HOME\n"),
     "LANGUAGE"),
    ("an example not brought up to date", "translation",
     replace("30 7 * * * t=$(vorn", "30 8 * * * t=$(vorn"), "30 8"),
    ("an option in the text left out", "translation",
     replace(".BR \\-\\-collector.textfile.directory ).", "сборщика textfile)."),
     "--collector.textfile.directory"),
    ("an option in the synopsis left out", "translation", replace(".OP \\-\\-jobs N\n", ""),
     "--jobs"),
    ("an option that the English page lacks", "translation",
     replace("рядом с ней или в системном пути поиска библиотек.",
             "рядом с ней (или\n.BR \\-\\-lib ).", ), "--lib"),
    ("another date in the title", "translation", replace(" 2026-12-31 ", " 2026-12-30 "), "title"),
]


class FallingBehind(unittest.TestCase):
    pages = {}

    def test_each_change_is_named(self):
        before = set(manual_translation.compare(self.pages["english"], self.pages["translation"]))
        for name, page, change, word in CASES:
            with self.subTest(name):
                pages = dict(self.pages)
                pages[page] = change(pages[page])
                self.assertNotEqual(pages[page], self.pages[page], "the change changed nothing")
                new = set(manual_translation.compare(pages["english"], pages["translation"])) - before
                self.assertTrue(any(word in problem for problem in new), "differences: %s" % new)


if __name__ == "__main__":
    FallingBehind.pages = {"english": open(sys.argv[1], encoding="utf-8").read(),
                           "translation": open(sys.argv[2], encoding="utf-8").read()}
    unittest.main(argv=sys.argv[:1], verbosity=2)
