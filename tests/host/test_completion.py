"""vorn's bash completion (bash-completion/vorn), driven by bash-completion's
own functions as a shell calls them: bash sources
/usr/share/bash-completion/bash_completion and the completion, sets
COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as readline would for the
line, calls _vorn and prints COMPREPLY.

- Words: the commands, each command's options and the common ones, and
  every command and option that the native vorn's help lists (a new option
  that the completion lacks fails here), menu ids, nothing for values
  without a list.
- Files where a file is expected, and only icons or charts where those are.
- Logins from a history that the native vorn recorded against the simulator
  (run under scripts/netns-run), the default one or that of --history on
  the line; quoted, never run, and never for a PASSWORD.
- Loading: bash-completion finds the file under the name and folder where
  make install and the Debian package put it.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINUX_BUILD = os.environ.get("VORN_LINUX_BUILD") or os.path.join(ROOT, "build", "linux")
VORN = os.path.join(LINUX_BUILD, "vorn")
COMPLETION = os.path.join(ROOT, "bash-completion", "vorn")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
WORK = tempfile.mkdtemp(prefix="vorn-completion-tests.")

# Sets the line's words as readline splits them ("=" a word of its own, as
# COMP_WORDBREAKS has it), calls the completion and prints COMPREPLY, one a
# line. $1 is the line, up to the cursor.
HARNESS = r"""
source %s
source %s
line=$1
COMP_LINE=$line
COMP_POINT=${#line}
COMP_WORDS=()
rest=$line
while [[ -n $rest ]]; do
    if [[ $rest == ' '* ]]; then rest=${rest# }; continue; fi
    if [[ $rest == '='* ]]; then COMP_WORDS+=('='); rest=${rest#=}; continue; fi
    word=${rest%%%%[ =]*}
    COMP_WORDS+=("$word")
    rest=${rest#"$word"}
done
[[ $line == *[' =']  ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMPREPLY=()
_vorn "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
printf '%%s\n' "${COMPREPLY[@]}"
""" % (BASH_COMPLETION, COMPLETION)


def complete(line, cwd=WORK, env=None):
    """What the completion offers at the end of `line` ("vorn" standing for
    the native vorn), sorted."""
    line = re.sub(r"^vorn\b", VORN, line)
    done = subprocess.run(["bash", "-c", HARNESS, "harness", line], capture_output=True,
                          cwd=cwd, timeout=60, env=dict(os.environ, **(env or {})))
    assert done.returncode == 0, done.stderr
    return sorted(w for w in done.stdout.decode("utf-8").split("\n") if w)


def help_text(*args):
    """The native vorn's help, in the C locale, whose texts are English."""
    return subprocess.run([VORN] + list(args), capture_output=True, check=True,
                          env=dict(os.environ, LC_ALL="C")).stdout.decode()


def entries(text, title):
    """The first words of a titled section's entries ("Options:"), every
    option word of an entry ("-V, --version": both)."""
    section = text.split("\n%s\n" % title, 1)[1].split("\n\n", 1)[0]
    words = []
    for line in section.splitlines():
        if re.match(r"  \S", line):
            words += [name.split()[0] for name in line[2:].split("  ")[0].split(", ")]
    return words


# The options that the completion offers after every command besides its own.
AFTER_A_COMMAND = ["--module", "--help", "-h", "--"]
COMMON = ["--module", "--json", "--version", "-V", "--help", "-h", "--"]

# The accounts that the history records: two the simulator knows, one it
# refuses, one whose login would run a command if it were ever evaluated.
ACCOUNTS = [("load0042", "pw0042"), ("абонент", "пароль"), ("two words", "pw"),
            ("$(touch ran)", "pw")]


HOME_ENV = {"XDG_DATA_HOME": os.path.join(WORK, "share")}


def accounts_file(name, accounts):
    path = os.path.join(WORK, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join("%s\t%s\n" % a for a in accounts))
    os.chmod(path, 0o600)
    return path


def setUpModule():
    if not os.path.exists(VORN):
        raise unittest.SkipTest("the native vorn is not built")
    if not os.path.exists(BASH_COMPLETION):
        raise unittest.SkipTest("bash-completion is not installed")
    os.makedirs(os.path.join(WORK, "sub"))
    for name in ["vorn.prom", "icon.ico", "chart.svg", "notes.txt"]:
        open(os.path.join(WORK, name), "w").close()
    # Real checks against the simulator, recorded by vorn: into the default
    # history of $XDG_DATA_HOME, and one more into a history of its own.
    for accounts, more in [(accounts_file("accounts", ACCOUNTS), []),
                           (accounts_file("one-account", [("7000000002", "pw0002")]),
                            ["--history", os.path.join(WORK, "other.sqlite3")])]:
        done = subprocess.run([VORN, "check-all", accounts, "--record"] + more,
                              capture_output=True, cwd=WORK, timeout=300,
                              env=dict(os.environ, **HOME_ENV))
        assert done.returncode in (0, 1), done.stderr


def tearDownModule():
    shutil.rmtree(WORK, True)


class Words(unittest.TestCase):
    def test_words_offered(self):
        commands = entries(help_text("--help"), "Commands:")
        # line, what the completion must offer
        cases = [
            ("vorn ", commands),
            ("vorn ch", ["check", "check-all"]),
            ("vorn --module lib.so ", commands),
            ("vorn help ch", ["check", "check-all"]),
            ("vorn help check ", []),
            ("vorn -", COMMON),
            ("vorn --v", ["--version"]),
            ("vorn check-all accounts --j", ["--jobs", "--json"]),
            ("vorn check-all --jobs 4 accounts --min-", ["--min-balance", "--min-days"]),
            ("vorn check-all accounts --jobs ", []),
            ("vorn check-all accounts --min-balance ", []),
            ("vorn check-all accounts --min-days=", []),
            ("vorn pay ", ["40001", "40002", "40003", "40004", "40005", "40006", "40007"]),
            ("vorn pay 40001 ", []),
            ("vorn password ", ["delete", "list", "set"]),
            ("vorn password list ", []),
            ("vorn check x --password-command ", []),
            ("vorn -- -", []),
        ]
        for line, offered in cases:
            with self.subTest(line=line):
                self.assertEqual(complete(line), sorted(offered))

    def test_every_command_and_option_of_the_help_is_offered(self):
        """The overview's commands and options, and each command's options
        exactly as its help lists them, with the common ones."""
        overview = help_text("--help")
        commands = entries(overview, "Commands:")
        self.assertIn("check-all", commands)
        self.assertEqual(complete("vorn "), sorted(commands))
        self.assertEqual(complete("vorn -"), sorted(entries(overview, "Options:")))
        for command in commands:
            with self.subTest(command=command):
                text = help_text("help", command)
                own = entries(text, "Options:") if "\nOptions:\n" in text else []
                self.assertEqual(complete("vorn %s -" % command), sorted(own + AFTER_A_COMMAND))


class Files(unittest.TestCase):
    def test_files_where_a_file_is_expected(self):
        every = os.listdir(WORK)  # files and folders, the histories' too
        self.assertIn("sub", every)
        cases = [
            ("vorn check-all ", every),
            ("vorn check-all a", ["accounts"]),
            ("vorn check-all accounts --output v", ["vorn.prom"]),
            ("vorn check-all accounts --output=v", ["vorn.prom"]),
            ("vorn --module n", ["notes.txt"]),
            ("vorn check-all accounts --record --history on", ["one-account"]),
            ("vorn history --svg ", ["chart.svg", "share", "sub"]),
            ("vorn icon ", ["icon.ico", "share", "sub"]),
            ("vorn check-all accounts ", []),
            ("vorn icon icon.ico ", []),
        ]
        for line, offered in cases:
            with self.subTest(line=line):
                self.assertEqual(complete(line), sorted(offered))


class Logins(unittest.TestCase):
    def test_logins_of_the_history(self):
        """Each offered word is one word of the shell that reads back as the
        login (a space, a "$(...)" quoted, and never run)."""
        recorded = [a[0] for a in ACCOUNTS]
        other = "--history " + os.path.join(WORK, "other.sqlite3")
        cases = [
            ("vorn history ", recorded, HOME_ENV),
            ("vorn history lo", ["load0042"], HOME_ENV),
            ("vorn history аб", ["абонент"], HOME_ENV),
            ("vorn history load0042 ", recorded, HOME_ENV),
            ("vorn history %s " % other, ["7000000002"], HOME_ENV),
            ("vorn history --history=%s " % os.path.join(WORK, "other.sqlite3"), ["7000000002"],
             HOME_ENV),
            ("vorn check ", recorded, HOME_ENV),
            ("vorn check --record %s 7" % other, ["7000000002"], HOME_ENV),
            ("vorn signin l", ["load0042"], HOME_ENV),
            ("vorn password set l", ["load0042"], HOME_ENV),
            ("vorn password set load0042 ", [], HOME_ENV),
            # The stored logins, where no store can be reached: nothing, quietly.
            ("vorn password delete ", [], dict(HOME_ENV, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")),
            # The word after a LOGIN is its PASSWORD: nothing is offered.
            ("vorn check load0042 ", [], HOME_ENV),
            ("vorn signin load0042 p", [], HOME_ENV),
            # No history, or none where --history points: nothing, quietly.
            ("vorn history ", [], {"XDG_DATA_HOME": os.path.join(WORK, "none")}),
            ("vorn history --history /nonexistent/h.sqlite3 ", [], HOME_ENV),
        ]
        for line, logins, env in cases:
            with self.subTest(line=line):
                offered = complete(line, env=dict(env, LC_ALL="C.UTF-8"))
                read_back = [shlex.split(word) for word in offered]
                self.assertEqual(sorted(read_back), sorted([login] for login in logins), offered)
        self.assertFalse(os.path.exists(os.path.join(WORK, "ran")), "a login was run")
        self.assertFalse(os.path.exists(os.path.join(WORK, "none")))


class Loading(unittest.TestCase):
    def test_bash_completion_loads_it_from_where_it_is_installed(self):
        """share/bash-completion/completions/vorn of a prefix on
        XDG_DATA_DIRS, loaded on first use as bash-completion loads every
        command's completion."""
        share = os.path.join(WORK, "prefix", "share")
        os.makedirs(os.path.join(share, "bash-completion", "completions"), exist_ok=True)
        shutil.copy(COMPLETION, os.path.join(share, "bash-completion", "completions", "vorn"))
        script = ("source %s; __load_completion vorn && complete -p vorn" % BASH_COMPLETION)
        done = subprocess.run(["bash", "-c", script], capture_output=True, timeout=60,
                              env=dict(os.environ, XDG_DATA_DIRS=share,
                                       BASH_COMPLETION_USER_DIR=os.path.join(WORK, "none")))
        self.assertEqual(done.stdout.decode().strip(), "complete -F _vorn vorn", done.stderr)


if __name__ == "__main__":
    unittest.main()
