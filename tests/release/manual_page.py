#!/usr/bin/env python3
"""Checks the manual page of vorn: man formats it without a warning and
within 80 columns, `mandoc -T lint` finds nothing above style level, its
title carries the release's version and a date, and it describes every
command that the host's own --help lists and every option of --help and of
each command's help (HOST help COMMAND).

Usage: manual_page.py PAGE VERSION_FILE [--translation-of ENGLISH LOCALE] [-- HOST...]
HOST runs the host (vorn, or vorn-host.exe under Wine) in English (LC_ALL=C,
LANGUAGE=en), whose texts are read here; without it only the first two
checks run. With --translation-of, PAGE is a translation of the page
ENGLISH: man formats it in LOCALE, and it must follow ENGLISH section by
section, entry by entry, example by example and option by option
(manual_translation.py)."""
import os
import re
import subprocess
import sys

import manual_translation


def render(page, locale="C.UTF-8"):
    """The page as man shows it in the locale, in plain text, and man's
    warnings."""
    env = dict(os.environ, MANWIDTH="80", LC_ALL=locale, MAN_KEEP_FORMATTING="")
    run = subprocess.run(["man", "--warnings", "-l", page], env=env,
                         capture_output=True, text=True, check=True)
    plain = re.sub(r".\x08", "", run.stdout)
    return plain, run.stderr


def help_entries(usage):
    """The commands and options of a help text: the first word of each entry
    of its "Commands:" section and every option word of its "Options:"."""
    commands, options, section = [], [], None
    for line in usage.splitlines():
        if not line.strip():
            section = None
        elif re.match(r"^\S.*:$", line):
            section = line[:-1]
            continue
        # An entry stands two spaces in, its description two spaces after it.
        entry = re.match(r"^  (\S+(?:,? \S+)*?)(?:  |$)", line)
        if not entry:
            continue
        if section == "Commands":
            commands.append(entry.group(1).split()[0])
        elif section == "Options":
            options += re.findall(r"-[-\w]*", entry.group(1))
    return commands, options


def described(plain, word):
    """Whether a tag line of the page (seven spaces in) names the word."""
    pattern = r"^ {7}(?:\S+, )*" + re.escape(word) + r"(?:[ ,]|$)"
    return re.search(pattern, plain, re.M) is not None


def main():
    args = sys.argv[1:]
    host = args[args.index("--") + 1:] if "--" in args else []
    page, version_file = args[0], args[1]
    english, locale = None, "C.UTF-8"
    if "--translation-of" in args:
        english, locale = args[args.index("--translation-of") + 1:][:2]
    problems = []

    plain, warnings = render(page, locale)
    if warnings.strip():
        problems.append("man --warnings reports:\n" + warnings)
    for line in plain.splitlines():
        if len(line) > 80:
            problems.append("a line wider than the 80 columns of the terminal:\n" + line)

    # -W warning: mandoc's warnings, errors and worse, not its style notes.
    lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", page],
                          capture_output=True, text=True)
    if lint.returncode != 0 or lint.stdout.strip() or lint.stderr.strip():
        problems.append("mandoc -T lint reports:\n" + lint.stdout + lint.stderr)

    version = open(version_file).read().split()[0]
    title = open(page, encoding="utf-8").read().split("\n.TH ", 1)[1].splitlines()[0]
    if '"vorn %s"' % version not in title:
        problems.append("the title line (.TH %s) does not say vorn %s" % (title, version))
    if not re.match(r'^\S+ \d+ "?\d{4}-\d{2}-\d{2}"? ', title):
        problems.append("the title line (.TH %s) has no date YYYY-MM-DD" % title)

    if english:
        differences = manual_translation.compare(open(english, encoding="utf-8").read(),
                                                 open(page, encoding="utf-8").read())
        if not differences:
            print("follows %s: its sections, entries, examples and options" % english)
        problems += differences

    if host:
        def help_text(*args):
            # English on both hosts: wine-run sets LC_ALL itself, LANGUAGE
            # comes first.
            return subprocess.run(host + list(args), capture_output=True, text=True, check=True,
                                  env=dict(os.environ, LC_ALL="C", LANGUAGE="en")).stdout
        usage = help_text("--help")
        commands, options = help_entries(usage)
        if not commands or not options:
            problems.append("no commands or options found in:\n" + usage)
        listed = [(word, "--help") for word in commands + options]
        for command in commands:
            own = help_entries(help_text("help", command))[1]
            listed += [(option, "help " + command) for option in own]
        for word, where in listed:
            if not described(plain, word):
                problems.append("%s lists %s, the manual page does not describe it" % (where, word))
        print("described: %s" % " ".join(sorted(set(word for word, _ in listed))))

    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
