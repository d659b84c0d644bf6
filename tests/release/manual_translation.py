"""What a translated manual page must keep of the English one, read from
the roff source of both: the title's name, section, date and version; the
same number of sections; in each section the same entries in the same
order (each tagged paragraph by the bold words of its tag, or the italic
ones of a file's, each list item, each synopsis by its bold words) and the
same examples; and in each section the same option names in bold. Words
outside bold, italic file names and examples are the translator's.

Used by manual_page.py (--translation-of) and test_manual_translation.py."""
import difflib
import re

# An option name: a dash or two, then a letter, not inside a word.
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][\w.=+:-]*")
FONT = re.compile(r"\\f([BIRP])")
# What the escapes of both pages stand for, as far as the comparison needs.
ESCAPES = [("\\-", "-"), ("\\(dq", '"'), ("\\(aq", "'"), ("\\(Fo", "«"),
           ("\\(Fc", "»"), ("\\(lq", "“"), ("\\(rq", "”"), ("\\(->", "→"),
           ("\\(bu", "•"), ("\\(em", "—"), ("\\[u2026]", "…"), ("\\&", ""),
           ("\\c", ""), ("\\~", " "), ("\\|", ""), ("\\e", "\\")]
# The fonts of a macro's arguments: one for all, or two taken in turn.
MACRO_FONTS = {"B": "B", "I": "I", "SY": "B", "BI": "BI", "BR": "BR", "IB": "IB",
               "IR": "IR", "RB": "RB", "RI": "RI"}


def unescape(text):
    for escape, character in ESCAPES:
        text = text.replace(escape, character)
    return text


def arguments(rest):
    """A macro's arguments: words, or text in double quotes ("" inside is
    one quote)."""
    args, i = [], 0
    while i < len(rest):
        if rest[i] == " ":
            i += 1
        elif rest[i] == '"':
            arg, i = "", i + 1
            while i < len(rest) and not (rest[i] == '"' and rest[i + 1:i + 2] != '"'):
                arg += rest[i]
                i += 2 if rest[i] == '"' else 1
            args.append(arg)
            i += 1
        else:
            end = rest.find(" ", i)
            end = len(rest) if end < 0 else end
            args.append(rest[i:end])
            i = end
    return args


def pieces(line):
    """The (font, text) pieces of a source line: a macro's arguments in the
    macro's fonts, and the font changes written inside the text."""
    if line.startswith("."):
        name, _, rest = line[1:].partition(" ")
        # .OP: the option in bold, its value in italics.
        fonts = "BI" if name == "OP" else MACRO_FONTS.get(name)
        if fonts is None:
            return []
        args = arguments(rest)
        if name in ("B", "I"):
            args = [" ".join(args)]
        spans = [(fonts[i % len(fonts)], arg) for i, arg in enumerate(args)]
    else:
        spans = [("R", line)]
    result = []
    for font, text in spans:
        parts = FONT.split(text)
        result.append((font, unescape(parts[0])))
        for change, part in zip(parts[1::2], parts[2::2]):
            result.append(("R" if change == "P" else change, unescape(part)))
    return result


def words_in(line, font):
    return " ".join(" ".join(text for f, text in pieces(line) if f == font).split())


def tag_key(line):
    """A tag's bold words; a file's tag by its italic ones; a tag in plain
    words (translated) by nothing."""
    return words_in(line, "B") or words_in(line, "I")


def example_line(line):
    """An example's line, less a comment set off by two spaces in
    parentheses at its end, which is translated."""
    return re.sub(r"\s{2,}\(.*\)$", "", unescape(line))


def read_page(text):
    """The title's arguments and the sections: (title, entries, options)."""
    title, sections = [], []
    lines = [line for line in text.split("\n") if not line.startswith(('.\\"', "'\\\""))]
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(".TH "):
            title = arguments(line[4:])
        elif line.startswith(".SH"):
            sections.append((" ".join(arguments(line[3:])), [], set()))
        elif sections:
            entries, options = sections[-1][1], sections[-1][2]
            if line == ".TP" and i + 1 < len(lines):
                entries.append(("entry", tag_key(lines[i + 1])))
            elif line.startswith(".IP"):
                entries.append(("item", unescape(" ".join(arguments(line[3:])[:1]))))
            elif line == ".EX":
                end = lines.index(".EE", i)
                entries.append(("example", "\n".join(example_line(l) for l in lines[i + 1:end])))
                i = end
            elif line.startswith(".SY"):
                end = lines.index(".YS", i)
                entries.append(("synopsis", " ".join(" ".join(words_in(l, "B") for l in lines[i:end]).split())))
            options.update(OPTION.findall(words_in(line, "B")))
        i += 1
    return title, sections


def listing(entries):
    """The entries a line each, an example's lines each after its kind."""
    return ["%s %s" % (kind, line) for kind, text in entries for line in text.split("\n")]


def compare(english, translation):
    """The ways in which the translation's source does not follow the
    English page's."""
    problems = []
    en_title, en_sections = read_page(english)
    tr_title, tr_sections = read_page(translation)
    if not en_sections or not any(entries for _, entries, _ in en_sections):
        return ["nothing read from the English page: no sections or no entries"]
    if en_title[:4] != tr_title[:4]:
        problems.append("the title says %s, the English page's %s" % (tr_title[:4], en_title[:4]))
    if len(en_sections) != len(tr_sections):
        problems.append("%d sections, the English page has %d:\n  %s\n  %s" % (
            len(tr_sections), len(en_sections), " | ".join(s[0] for s in en_sections),
            " | ".join(s[0] for s in tr_sections)))
        return problems
    for (en_name, en_entries, en_options), (tr_name, tr_entries, tr_options) in zip(
            en_sections, tr_sections):
        where = "%s (%s)" % (tr_name, en_name)
        if en_entries != tr_entries:
            diff = difflib.unified_diff(listing(en_entries), listing(tr_entries),
                                        "English", "translation", lineterm="", n=1)
            problems.append("%s: the entries differ:\n%s" % (where, "\n".join(diff)))
        for option in sorted(en_options - tr_options):
            problems.append("%s: the English page names %s, the translation does not" % (where, option))
        for option in sorted(tr_options - en_options):
            problems.append("%s: the translation names %s, the English page does not" % (where, option))
    return problems
