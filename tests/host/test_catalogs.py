#!/usr/bin/env python3
"""The catalogs of the hosts' texts (po/) kept whole.

- Check: scripts/update-po.sh --check passes on this tree: po/vorn.pot is
  what xgettext finds in the sources (its date aside), each catalog of
  po/LINGUAS translates every text of it, none fuzzy, and msgfmt --check
  compiles it; and it fails on a copy of the tree where a source has a text
  that the template lacks, a translation is missing, or one is fuzzy.
- NamedPlaces: every translation keeps the named places of its text
  ({program}, {count}, ...), each plural form too, and adds none: a place
  it lost would stay unfilled, one it made up would show as it stands.
  The catalog is read from what msgfmt compiles, with Python's gettext.
"""
import gettext
import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLACE = re.compile(r"\{([A-Za-z]+)\}")


def languages(root=ROOT):
    with open(os.path.join(root, "po", "LINGUAS")) as f:
        return [l.strip() for l in f if l.strip() and not l.startswith("#")]


def check(root):
    return subprocess.run(["sh", os.path.join(root, "scripts", "update-po.sh"), "--check"],
                          capture_output=True, text=True, timeout=120)


class Check(unittest.TestCase):
    def test_the_template_and_every_catalog_are_whole(self):
        done = check(ROOT)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(languages())

    def copy(self):
        """A copy of what the check reads: the script, po/ and host/."""
        work = tempfile.mkdtemp(prefix="vorn-catalogs-")
        self.addCleanup(shutil.rmtree, work, True)
        for folder in ("scripts", "po", "host"):
            shutil.copytree(os.path.join(ROOT, folder), os.path.join(work, folder))
        return work

    def edit(self, path, pattern, replacement):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        edited = re.sub(pattern, replacement, text, count=1)
        self.assertNotEqual(edited, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(edited)

    def test_a_text_that_the_template_lacks_fails_the_check(self):
        work = self.copy()
        with open(os.path.join(work, "host", "main.cpp"), "a", encoding="utf-8") as f:
            f.write('\nconst char* kNew = N_("a text that no catalog has");\n')
        done = check(work)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("a text that no catalog has", done.stdout)
        self.assertIn("po/vorn.pot is out of date", done.stderr)

    def test_a_missing_or_fuzzy_translation_fails_the_check(self):
        entry = r'(msgid "no login before the tab"\n)msgstr ".*"'
        for name, replacement, said in [
                ("missing", r'\1msgstr ""', "this message is untranslated"),
                ("fuzzy", r"#, fuzzy\n\g<0>", "this message needs to be reviewed")]:
            for language in languages():
                with self.subTest(translation=name, language=language):
                    work = self.copy()
                    self.edit(os.path.join(work, "po", language + ".po"), entry, replacement)
                    done = check(work)
                    self.assertNotEqual(done.returncode, 0, done.stdout)
                    self.assertIn(said, done.stderr)
                    self.assertIn("po/%s.po has texts that are fuzzy or untranslated" % language,
                                  done.stderr)


class NamedPlaces(unittest.TestCase):
    def test_every_translation_keeps_the_places_of_its_text(self):
        for language in languages():
            with tempfile.TemporaryDirectory() as work:
                compiled = os.path.join(work, language + ".mo")
                subprocess.run(["msgfmt", "--check", "--output-file=" + compiled,
                                os.path.join(ROOT, "po", language + ".po")], check=True)
                with open(compiled, "rb") as f:
                    catalog = gettext.GNUTranslations(f)._catalog
            self.assertGreater(len(catalog), 100)
            for key, translation in catalog.items():
                text = key[0] if isinstance(key, tuple) else key
                if not text:
                    continue  # the header
                text = text.split("\x04", 1)[-1]  # after a context
                with self.subTest(language=language, text=text, form=key):
                    self.assertEqual(sorted(set(PLACE.findall(translation))),
                                     sorted(set(PLACE.findall(text))), translation)


if __name__ == "__main__":
    unittest.main()
