"""The two command-line hosts through their real programs: vorn-host.exe
under Wine and the native vorn, side by side.

Each case of CASES runs on every host that is built. Each host's result is
checked, and the two must print the same bytes and exit with the same code
(the program's own name and the module's file name aside). The cases load
either the stand-in module of tests/host (StubModule.cpp), whose fixed texts
hold every byte of code page 1251, or the real module, against the provider
simulator (run under scripts/netns-run). The native real-module cases wait
for build/linux/libvorn.so.1 and are skipped while it is missing.

The password prompt is driven through a pseudo-terminal. The hosts speak
English, whose texts the cases read: the native vorn in the C locale
(LC_ALL=C), vorn-host.exe with LANGUAGE=en, since scripts/wine-run gives
Wine the Russian locale of code page 1251 itself, LC_ALL=ru_RU.UTF-8, and
LANGUAGE comes first, as in gettext. (RussianHosts, in test_russian.py,
reads their Russian.)

Environment: VORN_WINDOWS_BUILD and VORN_LINUX_BUILD name the two build
folders (default build/windows and build/linux of this checkout).
"""

import atexit
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINDOWS_BUILD = os.environ.get("VORN_WINDOWS_BUILD") or os.path.join(ROOT, "build", "windows")
LINUX_BUILD = os.environ.get("VORN_LINUX_BUILD") or os.path.join(ROOT, "build", "linux")
# The hosts run in a folder of their own (the icon command writes there).
WORK = tempfile.mkdtemp(prefix="vorn-host-tests.")
atexit.register(shutil.rmtree, WORK, True)
os.environ["LC_ALL"] = "C"
os.environ["LANGUAGE"] = "en"

# The environment of the hosts: no session bus, so that the native host
# finds no Secret Service, whatever the session that runs the tests has
# stored (test_passwords.py gives it a keyring of its own). Wine's
# Credential Manager is in the namespace's private copy of the prefix
# (scripts/netns-run), and empty. English messages on both hosts.
NO_BUS = "unix:path=/nonexistent/vorn-tests-bus"
ENVIRONMENT = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=NO_BUS, LC_ALL="C", LANGUAGE="en")
ENVIRONMENT.pop("DISPLAY", None)


class Host:
    def __init__(self, name, program, command, stub, real):
        self.name = name            # "windows" or "linux"
        self.program = program      # the name it gives itself in messages
        self.command = command      # argv up to the host's own arguments
        self.stub = stub            # the stand-in module's file
        self.real = real            # the real module's file

    def built(self):
        return os.path.exists(self.command[-1]) and os.path.exists(self.stub)

    def has_real_module(self):
        return os.path.exists(self.real)


HOSTS = [
    Host("windows", "vorn-host",
         [os.path.join(ROOT, "scripts", "wine-run"), os.path.join(WINDOWS_BUILD, "vorn-host.exe")],
         os.path.join(WINDOWS_BUILD, "vorn-stub.dll"), os.path.join(WINDOWS_BUILD, "vorn.dll")),
    Host("linux", "vorn",
         [os.path.join(LINUX_BUILD, "vorn")],
         os.path.join(LINUX_BUILD, "libvorn-stub.so"), os.path.join(LINUX_BUILD, "libvorn.so.1")),
]


def cp1251_text(data):
    """Bytes of code page 1251 as Windows reads them: 0x98, which Python's
    codec leaves undefined, is U+0098."""
    return "".join("\u0098" if b == 0x98 else bytes([b]).decode("cp1251") for b in data)


with open(os.path.join(ROOT, "VERSION")) as f:
    VERSION = f.read().strip()


# What the stand-in module answers (StubModule.cpp).
STUB_DESCRIPTION = cp1251_text(bytes(range(1, 256)))
STUB_GUID = "{00000000-0000-0000-0000-000000000001}"



def built_hosts(test, real=False):
    """The hosts that are built (with `real`, with their real module too);
    skips `test` when there is none."""
    found = [h for h in HOSTS if h.built() and (not real or h.has_real_module())]
    if not found:
        test.skipTest("no host with its real module is built" if real else "no host is built")
    return found

class Result:
    def __init__(self, host, code, out, err):
        self.host, self.code, self.out, self.err = host, code, out, err

    def json(self):
        return json.loads(self.out.decode("utf-8"))

    def normalised(self):
        """Output with what may differ between the hosts replaced: the
        program's name (in messages and help) and the module's file name."""
        out = re.sub(rb'"module":"[^"]*"', b'"module":"<module>"', self.out)
        out = re.sub(rb"(?m)^Module file: *.*$", b"Module file: <module>", out)
        name = re.compile(rb"(?<![\w/.-])" + re.escape(self.host.program.encode()) + rb"(?![\w.-])")
        return self.code, name.sub(b"<host>", out), name.sub(b"<host>", self.err)


def close_stdout():
    os.close(1)


def run(host, args, stdin=b"", module="stub", output=None, env=None):
    """Runs the host with `args`; module "stub", "real" or None (the
    default module, or the one that args name); standard output a file, or
    with `output` "full" /dev/full, with "closed" none at all; in `env`, by
    default ENVIRONMENT."""
    command = list(host.command)
    if module == "stub":
        command += ["--module", host.stub]
    elif module == "real" and host.name == "linux":
        command += ["--module", host.real]
    # Files, not pipes, take the output: the wineserver that the first Wine
    # program starts would hold a pipe open for seconds after it ends.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            open("/dev/full", "wb") as full:
        done = subprocess.run(command + args, input=stdin, stderr=err, cwd=WORK, timeout=120,
                              stdout={"full": full, "closed": None}.get(output, out),
                              preexec_fn=close_stdout if output == "closed" else None,
                              env=env or ENVIRONMENT)
        out.seek(0)
        err.seek(0)
        return Result(host, done.returncode, out.read(), err.read())


# ---- the cases ---------------------------------------------------------------
#
# Each: a name, the arguments, standard input, the module, the exit code, and
# a check of one host's result (None: the exit code alone). Every case is
# also compared between the hosts.

def stub_info_json(t, r):
    got = r.json()
    t.assertEqual(got["ok"], True)
    t.assertEqual(got["name"], "Stub")
    t.assertEqual(got["guid"], STUB_GUID)
    # Every byte of code page 1251, 0x98 included, as its own character.
    t.assertEqual(got["description"], STUB_DESCRIPTION)
    t.assertTrue(got["module"].endswith(os.path.basename(r.host.stub)), got["module"])


def stub_info_text(t, r):
    line = "Description:      " + STUB_DESCRIPTION + "\n"
    t.assertIn(line.encode("utf-8"), r.out)


def stub_hints_json(t, r):
    t.assertEqual(r.json(), {"ok": True, "loginHint": '<b>quote " backslash \\ tab \t</b>',
                             "passwordHint": "Пароль",
                             "recoveryUrl": "https://stub.example/?a=1&b=2"})


def stub_check(shown):
    """A successful check of the stand-in module, whose tariff shows the
    login and the password bytes that the module received."""
    def check(t, r):
        t.assertEqual(r.json(), {"ok": True, "money": 152.4, "overdraft": 300, "active": -0.5,
                                 "minutes": 1e21, "tariff": shown, "tariffDays": 30,
                                 "tariffDaysLeft": -1})
    return check


def stub_check_text(t, r):
    t.assertEqual(r.out.decode("utf-8"),
                  "Balance:          152.4\n"
                  "Overdraft:        300\n"
                  "Active:           -0.5\n"
                  "Minutes:          1e+21\n"
                  "Tariff:           абонент / EF E0 F0 EE EB FC\n"
                  "Tariff days:      30\n"
                  "Tariff days left: -1 (not given)\n")


def json_failure(error):
    def check(t, r):
        t.assertEqual(r.json(), {"ok": False, "error": error})
    return check


def password_hidden(t, r):
    """The stand-in module quotes the password in its error text, twice."""
    t.assertEqual(r.out, b"Check failed:     Stub: ******** rejected, ********\n")
    t.assertNotIn(b"echo", r.out + r.err)


def usage_error(message, command=None):
    """Nothing on stdout; on stderr the message ({host}: the program's name)
    and the pointer to the help of `command`, or to --help without one."""
    def check(t, r):
        t.assertEqual(r.out, b"")
        name = r.host.program
        pointer = ("Try '%s help %s' for its synopsis and options." % (name, command) if command
                   else "Try '%s --help' for the commands." % name)
        t.assertEqual(r.err.decode("utf-8"), "%s: %s\n%s\n"
                      % (name, message.format(host=name), pointer))
    return check


def no_password_anywhere(t, r):
    """No PASSWORD, no terminal, nothing stored: a usage error. The native
    host runs without a session bus here, so its Secret Service cannot be
    reached: a failure, which names the store."""
    if r.host.name == "windows":
        t.assertEqual(r.code, 2)
        usage_error("no PASSWORD, and none stored (vorn-host password set x): give "
                    "--password-stdin or --password-command, or run on a terminal to be "
                    "asked", "check")(t, r)
    else:
        t.assertEqual((r.code, r.out), (1, b""))
        t.assertEqual(r.err.decode(), "vorn: x: cannot reach the Secret Service: "
                                      "Could not connect: No such file or directory\n")


def masked_signin(form):
    def check(t, r):
        got = r.json()
        t.assertEqual(got["postData"], form)
        t.assertNotIn(b"p&ss", r.out)
    return check


def output_lost(reason):
    """Standard output could not take the text: a message says so."""
    def check(t, r):
        t.assertEqual(r.out, b"")
        t.assertEqual(r.err.decode("utf-8"),
                      "%s: cannot write standard output: %s\n" % (r.host.program, reason))
    return check


FULL = output_lost("No space left on device")
CLOSED = output_lost("Bad file descriptor")


def linux_module_version(path):
    """What the native host reads from a library's real file name: its
    suffix after ".so." (libvorn.so.1.0.0.3), else "unknown"."""
    name = os.path.basename(os.path.realpath(path))
    suffix = name.partition(".so.")[2]
    return suffix if re.fullmatch(r"\d+(\.\d+)*", suffix) else "unknown"


def version_text(module_version):
    def check(t, r):
        lines = r.out.decode("utf-8").splitlines()
        t.assertEqual(lines[0], "%s %s" % (r.host.program, VERSION))
        t.assertTrue(lines[1].startswith("Module file:      "), lines)
        t.assertTrue(lines[1].endswith(os.path.basename(r.host.stub)), lines)
        t.assertEqual(lines[2:], ["Module version:   " + module_version])
    return check


def real_version(t, r):
    """The DLL's version resource holds VERSION; the native library's file
    name, as the build lays it out."""
    got = r.json()
    expected = VERSION if r.host.name == "windows" else linux_module_version(r.host.real)
    t.assertEqual((got["ok"], got["version"], got["moduleVersion"]), (True, VERSION, expected))


def version_without_module(t, r):
    t.assertEqual(r.out.decode(), "%s %s\n" % (r.host.program, VERSION))
    t.assertTrue(r.err.decode().startswith("%s: cannot load " % r.host.program), r.err)


def masked_cut_signin(login):
    """The form data cut inside the password (the stand-in module's form
    holds 1,023 bytes): the part that is left is masked."""
    def check(t, r):
        t.assertEqual(r.json()["postData"], "Login=%s&Password=********" % login)
        t.assertNotIn(b"hunt", r.out)
    return check


def no_part_of_password(t, r):
    """Whatever the real module does with a long login, nothing after
    "Password=" shows but the mask."""
    value = r.json()["postData"].partition("Password=")[2]
    t.assertTrue(value == "" or value.startswith("********"), value)
    t.assertNotIn(b"hunt", r.out)


def connection_failure_kept(t, r):
    """A password of digits leaves the module's own text and its code as they are."""
    t.assertRegex(r.json()["error"],
                  r"^Не удалось установить соединение с сервером! Код ошибки: \d+\.$")


# ---- help -------------------------------------------------------------------

# The commands of every host, in the order of the overview, and the one
# that only the native host has (its balance history).
COMMANDS = ["info", "hints", "menu", "pay", "signin", "icon", "check", "check-all",
            "password", "help"]
NATIVE_COMMANDS = ["history"]
COMMON_OPTIONS = ["--module", "--json", "-V", "--version", "-h", "--help", "--"]

# Each command's help: the options that every host lists in it, those that
# the native host adds, and the exit statuses it explains.
COMMAND_HELP = {
    "info": (["--json"], [], "012"),
    "hints": (["--json"], [], "012"),
    "menu": (["--json"], [], "012"),
    "pay": (["--json"], [], "012"),
    "signin": (["--password-stdin", "--json"], [], "012"),
    "icon": ([], [], "012"),
    "check": (["--password-stdin", "--password-command", "--json"], ["--record", "--history"],
              "012"),
    "check-all": (["--jobs", "--json", "--prometheus", "--output", "--min-balance",
                   "--password-command"], ["--record", "--min-days", "--history"], "0123"),
    "password": (["--password-stdin", "--json"], [], "012"),
    "help": ([], [], "012"),
    "history": (None, ["--json", "--svg", "--logins", "--history"], "012"),
}


def sections(text):
    """The titled sections of a help text ("Options:" and the lines after it
    up to a blank line), each as the list of its entries: the first word of
    each line that stands two spaces in."""
    found, title = {}, None
    for line in text.splitlines():
        if not line:
            title = None
        elif re.fullmatch(r"\S.*:", line):
            title = line[:-1]
            found[title] = []
        elif title is not None and re.match(r"  \S", line):
            found[title].append(line.split()[0].rstrip(","))
    return found


def fits_the_screen(t, text):
    for line in text.splitlines():
        t.assertLessEqual(len(line), 79, line)


def overview(t, r):
    """--help: one screen with every command of this host on a line of its
    own, the common options, and where the rest is; `help` alone says the
    same."""
    text = r.out.decode("utf-8")
    name = r.host.program
    fits_the_screen(t, text)
    t.assertLessEqual(len(text.splitlines()), 30, text)
    t.assertTrue(text.startswith("Usage: %s " % name), text)
    commands = COMMANDS[:-1] + (NATIVE_COMMANDS if r.host.name == "linux" else []) + ["help"]
    found = sections(text)
    t.assertEqual(found["Commands"], commands)
    t.assertEqual(found["Options"], ["--module", "--json", "-V", "-h", "--"])
    for option in ["-V, --version", "-h, --help"]:
        t.assertIn("\n  %s  " % option, text)
    t.assertIn("'%s help COMMAND' or '%s COMMAND --help'" % (name, name), text)
    t.assertIn("man vorn" if r.host.name == "linux" else "vorn.html beside vorn-host.exe",
               " ".join(text.split()))
    t.assertEqual(run(r.host, ["help"], module=None).out, r.out)


def command_help(command):
    """`help COMMAND`: the synopsis, the options of this host and the exit
    statuses, within the screen's width; `COMMAND --help` and `-h` print the
    same. A command that this host lacks is a usage error."""
    options, native, statuses = COMMAND_HELP[command]

    def check(t, r):
        if options is None and r.host.name != "linux":
            t.assertEqual(r.code, 2)
            usage_error("unknown command '%s'" % command)(t, r)
            return
        t.assertEqual((r.code, r.err), (0, b""))
        text = r.out.decode("utf-8")
        fits_the_screen(t, text)
        t.assertTrue(text.startswith("Usage: %s %s" % (r.host.program, command)), text)
        found = sections(text)
        t.assertEqual(found.get("Options", []),
                      (options or []) + (native if r.host.name == "linux" else []))
        t.assertEqual(found["Exit status"], list(statuses))
        for form in ([command, "--help"], ["-h", command]):
            t.assertEqual(run(r.host, form, module=None).out, r.out, form)
    return check


def passwords_told(command):
    """The help of a command that takes a password says how to give it safely."""
    def check(t, r):
        command_help(command)(t, r)
        text = r.out.decode("utf-8")
        name = r.host.program
        t.assertIn("visible to the other users", text)
        t.assertIn("| %s %s LOGIN --password-stdin" % (name, command), text)
        t.assertIn("%s %s LOGIN        (on a terminal: asks, without echo)" % (name, command),
                   text)
        t.assertIn("No password is ever printed", text)
    return check


def load_failure(t, r):
    got = r.json()
    t.assertEqual(got["ok"], False)
    t.assertTrue(got["error"].startswith("cannot load "), got["error"])


def menu_or_no_window_system(t, r):
    got = r.json()
    if r.host.name == "windows":
        t.assertEqual(r.code, 0)
        top = got["items"][0]["items"][0]
        t.assertEqual([item["id"] for item in top["items"]], list(range(40001, 40008)))
    else:
        t.assertEqual(r.code, 1)
        t.assertEqual(got, {"ok": False, "error": "menu: this build has no window system, "
                                                  "so the module has no menu and no icon here"})


def icon_or_no_window_system(t, r):
    if r.host.name == "windows":
        t.assertEqual(r.code, 0, r.err)
        with open(os.path.join(WORK, "out.ico"), "rb") as f:
            t.assertEqual(f.read(6), b"\0\0\1\0\1\0")  # an icon file of one image
    else:
        t.assertEqual(r.code, 1)
        t.assertEqual(r.err, b"vorn: icon: this build has no window system, "
                             b"so the module has no menu and no icon here\n")


def real_check(expected):
    def check(t, r):
        t.assertEqual(r.json(), dict({"ok": True}, **expected))
    return check


def real_failure(t, r):
    got = r.json()
    t.assertEqual(got["ok"], False)
    t.assertTrue(got["error"], got)


PASSWORD_USAGE = ("usage: {host} [--json] password set LOGIN [--password-stdin]\n"
                  "       {host} [--json] password delete LOGIN\n"
                  "       {host} [--json] password list")

CASES = [
    # name, arguments, stdin, module, exit code, check, and where standard
    # output goes when it is not a file (run()); same across hosts
    ("help", ["--help"], b"", None, 0, overview),
    ("help on Windows' form", ["/?"], b"", None, 0, overview),
] + [
    ("help " + command, ["help", command], b"", None, None,
     passwords_told(command) if command in ("check", "signin") else command_help(command))
    for command in COMMANDS + NATIVE_COMMANDS
] + [
    ("help of an unknown command", ["help", "bogus"], b"", None, 2,
     usage_error("unknown command 'bogus'")),
    ("--help of an unknown command", ["bogus", "--help"], b"", None, 2,
     usage_error("unknown command 'bogus'")),
    ("help of two commands", ["help", "check", "info"], b"", None, 2,
     usage_error("usage: {host} help [COMMAND]", "help")),
    ("unknown option", ["--bogus", "info"], b"", None, 2,
     usage_error("unknown option --bogus", "info")),
    ("unknown option, no command", ["--bogus"], b"", None, 2,
     usage_error("unknown option --bogus")),
    ("bad option before its command", ["--jobs", "0", "check-all", "accounts"], b"", None, 2,
     usage_error("--jobs must be a number from 1 to 64, not '0'", "check-all")),
    ("unknown command", ["bogus"], b"", None, 2, usage_error("unknown command 'bogus'")),
    ("bad command id", ["pay", "4e4"], b"", None, 2,
     usage_error("ID must be a decimal number from 0 to 4294967295, not '4e4'", "pay")),
    ("too many operands", ["check", "a", "b", "c"], b"", None, 2,
     usage_error("usage: {host} [--module PATH] [--json] [--password-stdin] check LOGIN [PASSWORD]",
                 "check")),
    ("module missing", ["--json", "--module", "/nonexistent/vorn-module", "info"], b"", None, 1,
     load_failure),
    ("info, every 1251 byte, JSON", ["--json", "info"], b"", "stub", 0, stub_info_json),
    ("info, every 1251 byte, text", ["info"], b"", "stub", 0, stub_info_text),
    ("hints, JSON escapes", ["--json", "hints"], b"", "stub", 0, stub_hints_json),
    ("password from stdin, CR LF", ["--json", "check", "абонент", "--password-stdin"],
     "пароль\r\nnext line\n".encode(), "stub", 0, stub_check("абонент / EF E0 F0 EE EB FC")),
    ("password from stdin, no line end", ["check", "абонент", "--password-stdin"],
     "пароль".encode(), "stub", 0, stub_check_text),
    ("password operand", ["--json", "check", "абонент", "пароль"], b"", "stub", 0,
     stub_check("абонент / EF E0 F0 EE EB FC")),
    ("password U+0098 and spaces", ["--json", "check", "x", "--password-stdin"],
     "\u0098 a \n".encode(), "stub", 0, stub_check("x / 98 20 61 20")),
    ("check hides a quoted password", ["check", "someone", "--password-stdin"],
     "echo-пароль\n".encode(), "stub", 1, password_hidden),
    ("empty password line", ["--json", "check", "x", "--password-stdin"], b"\n", "stub", 1,
     json_failure('Пустой "пароль"')),
    ("stdin empty", ["check", "x", "--password-stdin"], b"", "stub", 2,
     usage_error("--password-stdin: standard input is empty", "check")),
    ("password twice", ["check", "x", "pw", "--password-stdin"], b"pw\n", "stub", 2,
     usage_error("PASSWORD given both as an operand and with --password-stdin", "check")),
    ("no password, no terminal", ["check", "x"], b"pw\n", "stub", None, no_password_anywhere),
    ("signin, no password, no terminal", ["signin", "x"], b"pw\n", "stub", 2,
     usage_error("no PASSWORD: give --password-stdin, or run on a terminal to be asked",
                 "signin")),
    ("password-stdin without a password", ["info", "--password-stdin"], b"pw\n", "stub", 2,
     usage_error("--password-stdin: info takes no password", "info")),
    # --password-command: exit and echo mean the same in sh and cmd.exe.
    ("password from the command", ["--json", "check", "x", "--password-command", "echo pw-x"],
     b"", "stub", 0, stub_check("x / 70 77 2D 78")),
    ("password command fails", ["--json", "check", "x", "--password-command", "exit 3"], b"",
     "stub", 1, json_failure("x: the password command failed with exit status 3")),
    ("--password-command and a PASSWORD", ["check", "x", "pw", "--password-command", "true"],
     b"", "stub", 2, usage_error("PASSWORD given both as an operand and with --password-command",
                             "check")),
    ("--password-command and --password-stdin",
     ["check", "x", "--password-stdin", "--password-command", "true"], b"pw\n", "stub", 2,
     usage_error("--password-stdin and --password-command cannot be given together",
                 "check")),
    ("--password-command for signin", ["signin", "x", "--password-command", "true"], b"",
     "stub", 2, usage_error("--password-command: only check and check-all take it", "signin")),
    ("--password-command without CMD", ["check", "x", "--password-command="], b"", "stub", 2,
     usage_error("--password-command needs a CMD", "check")),
    # The password command's usage errors, before the store is reached.
    ("password, no action", ["password"], b"", None, 2, usage_error(PASSWORD_USAGE, "password")),
    ("password, unknown action", ["password", "show", "x"], b"", None, 2,
     usage_error(PASSWORD_USAGE, "password")),
    ("password set without LOGIN", ["password", "set"], b"", None, 2,
     usage_error(PASSWORD_USAGE, "password")),
    ("password set with a PASSWORD", ["password", "set", "x", "pw"], b"", None, 2,
     usage_error(PASSWORD_USAGE, "password")),
    ("password list with a LOGIN", ["password", "list", "x"], b"", None, 2,
     usage_error(PASSWORD_USAGE, "password")),
    ("password delete --password-stdin", ["password", "delete", "x", "--password-stdin"],
     b"pw\n", None, 2, usage_error("--password-stdin: only password set takes it", "password")),
    ("password set --password-command", ["password", "set", "x", "--password-command", "true"],
     b"", None, 2, usage_error("--password-command: only check and check-all take it",
                             "password")),
    ("password set --jobs", ["password", "set", "x", "--jobs", "2"], b"pw\n", None, 2,
     usage_error("--jobs: only check-all takes it", "password")),
    ("password set, no password, no terminal", ["password", "set", "x"], b"pw\n", None, 2,
     usage_error("no PASSWORD: give --password-stdin, or run on a terminal to be asked",
                 "password")),
    ("password set, empty password", ["password", "set", "x", "--password-stdin"], b"\n", None,
     2, usage_error("the password is empty; nothing was stored", "password")),
    ("password set, password outside 1251", ["password", "set", "x", "--password-stdin"],
     "日本\n".encode(), None, 2,
     usage_error("PASSWORD has characters that the module's code page (1251) cannot hold",
                 "password")),
    ("password set, login outside 1251", ["password", "set", "日本", "--password-stdin"],
     b"pw\n", None, 2,
     usage_error("LOGIN has characters that the module's code page (1251) cannot hold",
                 "password")),
    ("password outside 1251", ["check", "x", "--password-stdin"], "日本\n".encode(), "stub", 2,
     usage_error("PASSWORD has characters that the module's code page (1251) cannot hold",
                 "check")),
    ("password not UTF-8", ["check", "x", "--password-stdin"], b"\xff\xfe\n", "stub", 2,
     usage_error("PASSWORD has characters that the module's code page (1251) cannot hold",
                 "check")),
    ("password with a zero byte", ["check", "x", "--password-stdin"], b"a\x00b\n", "stub", 2,
     usage_error("PASSWORD holds a zero byte, which the module cannot take", "check")),
    ("signin masks the password", ["--json", "signin", "user", "--password-stdin"], b"p&ss\n",
     "stub", 0, masked_signin("Login=user&Password=********")),
    ("signin cut inside the password", ["--json", "signin", "a" * 1000, "--password-stdin"],
     b"hunter2-and-more\n", "stub", 0, masked_cut_signin("a" * 1000)),
    ("version, stand-in module", ["--version"], b"", "stub", 0, version_text("unknown")),
    ("version, module missing", ["-V", "--module", "/nonexistent/vorn-module"], b"", None, 1,
     version_without_module),
    # Standard output that cannot take the text (a full disk, a closed
    # file): exit 1 with a message, whatever the command.
    ("help, disk full", ["--help"], b"", None, 1, FULL, "full"),
    ("info, disk full", ["--json", "info"], b"", "stub", 1, FULL, "full"),
    ("hints, disk full", ["hints"], b"", "stub", 1, FULL, "full"),
    ("pay, disk full", ["pay", "40001"], b"", "stub", 1, FULL, "full"),
    ("signin, disk full", ["signin", "user", "--password-stdin"], b"pw\n", "stub", 1, FULL, "full"),
    ("check, disk full", ["check", "x", "--password-stdin"], b"pw\n", "stub", 1, FULL, "full"),
    ("failed check, disk full", ["--json", "check", "x", "--password-stdin"], b"\n", "stub", 1,
     FULL, "full"),
    ("module missing, disk full", ["--json", "--module", "/nonexistent/vorn-module", "info"], b"",
     None, 1, FULL, "full"),
    ("info, standard output closed", ["info"], b"", "stub", 1, CLOSED, "closed"),
    ("check, standard output closed", ["--json", "check", "x", "pw"], b"", "stub", 1, CLOSED,
     "closed"),
    ("icon", ["icon", "out.ico"], b"", None, None, icon_or_no_window_system),
    # The real module, against the simulator.
    ("menu", ["--json", "menu"], b"", None, None, menu_or_no_window_system),
    ("web-form check", ["--json", "check", "1234567", "--password-stdin"], b"secret\n", "real", 0,
     real_check({"money": 152.4, "overdraft": 300, "active": 1, "minutes": 0,
                 "tariff": "Домашний 300", "tariffDays": 30, "tariffDaysLeft": 12})),
    ("Cyrillic login and password", ["--json", "check", "абонент", "--password-stdin"],
     "пароль\n".encode(), "real", 0,
     real_check({"money": -15.5, "overdraft": 0, "active": 0, "minutes": 120.25,
                 "tariff": "Тариф ВОРН", "tariffDays": 31, "tariffDaysLeft": 0})),
    ("card check", ["--json", "check", "5550000002", "--password-stdin"], b"demo\n", "real", 0,
     real_check({"money": 310.75, "overdraft": 500, "active": 0, "minutes": 0,
                 "tariff": "Стандарт 30", "tariffDays": 30, "tariffDaysLeft": 10})),
    ("wrong password", ["--json", "check", "1234567", "--password-stdin"], b"wrong\n", "real", 1,
     real_failure),
    ("wrong password, text", ["check", "1234567", "wrong"], b"", "real", 1, None),
    ("real info", ["--json", "info"], b"", "real", 0, None),
    ("real check, disk full", ["check", "1234567", "--password-stdin"], b"secret\n", "real", 1,
     FULL, "full"),
    ("real version", ["--json", "--version"], b"", "real", 0, real_version),
    ("real signin, long login", ["--json", "signin", "a" * 1000, "--password-stdin"],
     b"hunter2-and-more\n", "real", 0, no_part_of_password),
    ("connection failure, password 0", ["--json", "check", "reset", "--password-stdin"], b"0\n",
     "real", 1, connection_failure_kept),
    ("connection failure, password 1200", ["--json", "check", "reset", "--password-stdin"],
     b"1200\n", "real", 1, connection_failure_kept),
    ("real signin", ["--json", "signin", "1234567", "--password-stdin"], b"p&ss\n", "real", 0,
     masked_signin("Login=1234567&Password=********&B1=.")),
]


# The cases whose output differs between the hosts by design, and why.
DIFFERENT = {
    "help": "each names its own program, module file, loading call and guide",
    "help on Windows' form": "as for help",
    "help check": "the native host adds the options of its balance history",
    "help check-all": "as for help check",
    "help history": "only the native host has a balance history",
    "help password": "each names its own store",
    "no password, no terminal": "the Credential Manager is always there; the Secret Service "
                                "is not reached without a session bus",
    "module missing": "the system's own reason follows the path (FormatMessage, dlerror)",
    "icon": "only Windows has a window system",
    "menu": "only Windows has a window system",
    "version, stand-in module": "each names its own program",
    "version, module missing": "each names its own program, and the system's reason differs",
    "real version": "the module's version comes from a resource or from a file name",
    "connection failure, password 0": "Wine may let the send to a server that resets succeed "
                                      "(code 0, docs/reliability.md)",
    "connection failure, password 1200": "as for password 0",
}


class HostCases(unittest.TestCase):
    """One test per case: every built host, then the two compared."""

    def run_case(self, name, args, stdin, module, code, check, output=None):
        results = []
        for host in HOSTS:
            if not host.built():
                continue
            with self.subTest(host=host.name):
                if module == "real" and not host.has_real_module():
                    self.skipTest("%s is not built yet" % host.real)
                r = run(host, args, stdin, module, output)
                if code is not None:
                    self.assertEqual(r.code, code, (r.out, r.err))
                if check:
                    check(self, r)
                results.append(r)
        if not results:
            self.skipTest("no host that can run this case is built")
        if len(results) == 2 and name not in DIFFERENT:
            self.assertEqual(results[0].normalised(), results[1].normalised())


# Russian, as a person whose language it is has it: the native vorn in the
# ru_RU.UTF-8 locale, vorn-host.exe in the one that scripts/wine-run gives
# Wine, without the LANGUAGE=en of the English cases.
RUSSIAN = dict(ENVIRONMENT, LC_ALL="ru_RU.UTF-8")
del RUSSIAN["LANGUAGE"]

# Each usage error's message in Russian and the line that points to the
# help ({host}: the program's name); the Russian forms of the English ones
# of CASES, whole texts with the values in their places.
RUSSIAN_USAGE = [
    (["nosuch"], "неизвестная команда «nosuch»", "Список команд: «{host} --help»."),
    (["check-all", "accounts", "--jobs", "0"], "--jobs: нужно число от 1 до 64, а не «0»",
     "Синтаксис и параметры команды: «{host} help check-all»."),
    (["check-all", "accounts", "--min-balance", "12,5,0"],
     "--min-balance: нужна сумма вида 100 или 12,50, а не «12,5,0»",
     "Синтаксис и параметры команды: «{host} help check-all»."),
    (["info", "--password-stdin"], "--password-stdin: команде info пароль не нужен",
     "Синтаксис и параметры команды: «{host} help info»."),
    (["check"], "использование: {host} [--module PATH] [--json] [--password-stdin] check LOGIN "
     "[PASSWORD]", "Синтаксис и параметры команды: «{host} help check»."),
    # Later forms stand under the first one's synopsis, by characters.
    (["password", "set"],
     "использование: {host} [--json] password set LOGIN [--password-stdin]\n"
     "               {host} [--json] password delete LOGIN\n"
     "               {host} [--json] password list",
     "Синтаксис и параметры команды: «{host} help password»."),
]


class RussianHosts(unittest.TestCase):
    """Both hosts in Russian: the help within the screen with the options of
    the English one, messages as whole texts with their values in place,
    labelled lines in one column by characters, decimal commas, and the same
    bytes from both."""

    def same_on_both(self, results):
        if len(results) == 2:
            self.assertEqual(results[0].normalised(), results[1].normalised())

    def test_every_help_is_russian_fits_the_screen_and_lists_the_same_options(self):
        for host in built_hosts(self):
            commands = COMMANDS + (NATIVE_COMMANDS if host.name == "linux" else [])
            for args in [["--help"]] + [["help", command] for command in commands]:
                with self.subTest(host=host.name, help=args):
                    r = run(host, args, module=None, env=RUSSIAN)
                    english = run(host, args, module=None)
                    self.assertEqual((r.code, r.err), (0, b""))
                    text = r.out.decode("utf-8")
                    fits_the_screen(self, text)
                    self.assertTrue(text.startswith("Использование: %s " % host.program), text)
                    titles = {"Команды": "Commands", "Параметры": "Options",
                              "Код завершения": "Exit status"}
                    # (A paragraph's line that ends in a colon reads as a
                    # title too; only the sections' own are compared.)
                    found = {titles[t]: entries for t, entries in sections(text).items()
                             if t in titles}
                    wanted = {t: entries for t, entries in
                              sections(english.out.decode("utf-8")).items()
                              if t in titles.values()}
                    self.assertEqual(found, wanted)
                    self.assertTrue(found)

    def test_usage_errors_are_whole_russian_texts(self):
        for args, message, pointer in RUSSIAN_USAGE:
            results = []
            for host in built_hosts(self):
                with self.subTest(host=host.name, args=args):
                    r = run(host, args, module=None, env=RUSSIAN)
                    self.assertEqual((r.code, r.out), (2, b""))
                    self.assertEqual(r.err.decode("utf-8"), "%s: %s\n%s\n" % (
                        host.program, message.format(host=host.program),
                        pointer.format(host=host.program)))
                    results.append(r)
            self.same_on_both(results)

    def test_labelled_lines_stand_in_one_column_with_decimal_commas(self):
        """A label wider than the usual column moves the values of its
        lines, counted in characters."""
        cases = [
            (["check", "абонент", "--password-stdin"], b"\xd0\xbf\n",
             "Баланс:               152,4\n"
             "Кредитный лимит:      300\n"
             "Активно:              -0,5\n"
             "Минуты:               1e+21\n"
             "Тариф:                абонент / EF\n"
             "Дней в тарифе:        30\n"
             "Осталось дней тарифа: -1 (не указано)\n"),
            (["hints"], b"",
             "Подсказка к логину:    <b>quote \" backslash \\ tab \t</b>\n"
             "Подсказка к паролю:    Пароль\n"
             "Восстановление пароля: https://stub.example/?a=1&b=2\n"),
        ]
        for args, stdin, expected in cases:
            results = []
            for host in built_hosts(self):
                with self.subTest(host=host.name, args=args):
                    r = run(host, args, stdin, env=RUSSIAN)
                    self.assertEqual((r.code, r.err), (0, b""))
                    self.assertEqual(r.out.decode("utf-8"), expected)
                    results.append(r)
            self.same_on_both(results)

    def test_a_run_for_programs_speaks_english(self):
        """JSON stays as it is, the failures in it and the run's messages
        too: the same bytes as in English."""
        cases = [(["--json", "check", "абонент", "--password-stdin"], b"x\n", "stub"),
                 (["--json", "menu"], b"", "stub"),
                 (["--json", "--module", "/nonexistent/vorn-module", "info"], b"", None),
                 (["--json", "check-all", "accounts", "--jobs", "0"], b"", "stub")]
        for args, stdin, module in cases:
            for host in built_hosts(self):
                with self.subTest(host=host.name, args=args):
                    russian = run(host, args, stdin, module, env=RUSSIAN)
                    english = run(host, args, stdin, module)
                    self.assertEqual((russian.code, russian.out, russian.err),
                                     (english.code, english.out, english.err))
                    self.assertTrue(russian.out + russian.err)

    def test_a_windows_console_shows_russian_in_code_pages_866_and_65001(self):
        """The text reaches the console as characters, whatever its code
        page (WriteConsoleW)."""
        host = HOSTS[0]
        if not host.built():
            self.skipTest("vorn-host.exe is not built")
        program = "Z:" + host.command[1].replace("/", "\\")
        for page in ("866", "65001"):
            with self.subTest(code_page=page):
                t = Terminal(host.command[:1] + ["cmd", "/c", "chcp %s >nul & %s nosuch"
                                                 % (page, program)],
                             all_on_terminal=True, env=RUSSIAN)
                code, shown, _, _ = t.finish()
                self.assertEqual(code, 2, shown)
                self.assertIn("vorn-host: неизвестная команда «nosuch»".encode(), shown)
                self.assertIn("Список команд: «vorn-host --help».".encode(), shown)


class NativeModuleVersion(unittest.TestCase):
    """The native host takes the module's version from the name of the file
    that the loaded path leads to, as Debian lays a library out:
    libvorn.so.1 a link to libvorn.so.1.0.0.3."""

    def test_version_from_the_real_file_name(self):
        host = HOSTS[1]
        if not host.built():
            self.skipTest("the native host is not built")
        folder = tempfile.mkdtemp(dir=WORK)
        shutil.copy(host.stub, os.path.join(folder, "libvorn.so.1.0.0.3"))
        os.symlink("libvorn.so.1.0.0.3", os.path.join(folder, "libvorn.so.1"))
        shutil.copy(host.stub, os.path.join(folder, "libvorn.so.7"))
        for name, version in [("libvorn.so.1", "1.0.0.3"), ("libvorn.so.7", "7")]:
            with self.subTest(module=name):
                r = run(host, ["--json", "--version", "--module", os.path.join(folder, name)],
                        module=None)
                self.assertEqual(r.json()["moduleVersion"], version)


# A shell's job control, as small as it gets: runs the command as a job of
# its own process group in the foreground of the terminal, and exits with
# its status once it ends. The job stops on Ctrl+Z (its group has a parent
# in the session, so the system does not drop the stop) and the test
# continues it with SIGCONT, as `fg` does.
JOB_CONTROL = r"""
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status = os.waitpid(pid, 0)
sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
"""


def echoes(fd):
    return bool(termios.tcgetattr(fd)[3] & termios.ECHO)


def process_state(pid):
    """The state letter of /proc/PID/stat: "S" sleeping, "T" stopped."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_for(condition, seconds=30):
    end = time.time() + seconds
    while not condition() and time.time() < end:
        time.sleep(0.02)
    return condition()


class Terminal:
    """A program run with a pseudo-terminal as its controlling terminal,
    standard input and standard error; standard output goes to a file, or
    with `all_on_terminal` to the terminal too. `settings` are the
    terminal's before the program starts."""

    def __init__(self, command, all_on_terminal=False, env=None):
        self.master, self.slave = pty.openpty()
        self.settings = termios.tcgetattr(self.slave)
        self.out = tempfile.TemporaryFile()
        self.seen = b""

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(command, stdin=self.slave,
                                        stdout=self.slave if all_on_terminal else self.out,
                                        stderr=self.slave, cwd=WORK,
                                        preexec_fn=controlling_terminal,
                                        env=env or ENVIRONMENT)

    def read_until(self, text, seconds=30):
        end = time.time() + seconds
        while text not in self.seen and time.time() < end:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    self.seen += os.read(self.master, 4096)
                except OSError:
                    break
        return text in self.seen

    def type(self, data):
        os.write(self.master, data)

    def finish(self):
        """Waits for the program; its exit code, what the terminal showed,
        its standard output, and whether the terminal echoes again."""
        code = self.process.wait(timeout=60)
        self.read_until(b"\0", seconds=0.5)  # what is left to show
        echo = echoes(self.slave)
        self.settings_after = termios.tcgetattr(self.slave)
        os.close(self.slave)
        os.close(self.master)
        self.out.seek(0)
        out = self.out.read()
        self.out.close()
        return code, self.seen, out, echo


class PasswordPrompt(unittest.TestCase):
    """The password typed at a terminal: asked for, never shown."""

    PASSWORD = "пароль"

    def type_after_prompt(self, host, t, data):
        """Types `data` once the prompt shows. Wine's console (measured, Wine
        8) echoes and then never delivers a line typed before the program's
        read has reached it, so on Windows a person's pause comes first."""
        self.assertTrue(t.read_until(b"Password:"), t.seen)
        if host.name == "windows":
            time.sleep(1.5)
        t.type(data)

    def test_typed_password_is_read_and_not_shown(self):
        for host in built_hosts(self):
            for extra in ([], ["--password-stdin"]):
                with self.subTest(host=host.name, options=extra):
                    t = Terminal(host.command + ["--module", host.stub, "--json", "check",
                                                 "абонент"] + extra)
                    self.type_after_prompt(host, t, self.PASSWORD.encode() + b"\r")
                    code, shown, out, echo = t.finish()
                    self.assertEqual(code, 0, shown)
                    stub_check("абонент / EF E0 F0 EE EB FC")(self, Result(host, code, out, b""))
                    self.assertNotIn(self.PASSWORD.encode(), shown)
                    self.assertTrue(echo)

    def test_the_prompt_in_russian(self):
        """(Without --json: a run for programs speaks English.)"""
        for host in built_hosts(self):
            with self.subTest(host=host.name):
                t = Terminal(host.command + ["--module", host.stub, "check", "абонент"],
                             env=RUSSIAN)
                self.assertTrue(t.read_until("Пароль:".encode()), t.seen)
                if host.name == "windows":
                    time.sleep(1.5)  # as type_after_prompt waits
                t.type(self.PASSWORD.encode() + b"\r")
                code, shown, out, echo = t.finish()
                self.assertEqual(code, 0, shown)
                self.assertIn("Баланс:               152,4\n".encode(), out)
                self.assertNotIn(self.PASSWORD.encode(), shown + out)
                self.assertTrue(echo)

    def test_terminal_shows_what_other_readers_read(self):
        """The control: on these terminals a line read with echo shows."""
        readers = {"linux": ["python3", "-c", "print('Password:'); input()"],
                   "windows": HOSTS[0].command[:1] + ["cmd", "/c", "set /p X=Password:"]}
        for host in built_hosts(self):
            with self.subTest(host=host.name):
                t = Terminal(readers[host.name], all_on_terminal=True)
                self.type_after_prompt(host, t, self.PASSWORD.encode() + b"\r")
                t.finish()
                self.assertIn(self.PASSWORD.encode(), t.seen)

    def test_every_way_out_leaves_the_terminal_as_it_was(self):
        """Ctrl+C ends the host by SIGINT, Ctrl+D (end of input) with a usage
        error; SIGTERM and SIGHUP end it as they would have. (Wine's console
        has no end of input or signals of this kind.)"""
        ways = [("Ctrl+C", b"\x03", None, [-signal.SIGINT, 1]),
                ("Ctrl+D", b"\x04", None, [2]),
                ("SIGTERM", b"", signal.SIGTERM, [-signal.SIGTERM]),
                ("SIGHUP", b"", signal.SIGHUP, [-signal.SIGHUP])]
        for host in built_hosts(self):
            for name, typed, sent, codes in ways:
                if host.name == "windows" and name != "Ctrl+C":
                    continue
                with self.subTest(host=host.name, way=name):
                    t = Terminal(host.command + ["--module", host.stub, "check", "абонент"])
                    self.type_after_prompt(host, t, typed)
                    if sent:
                        t.process.send_signal(sent)
                    code, shown, out, echo = t.finish()
                    self.assertEqual(out, b"")
                    self.assertTrue(echo, "the terminal was left without echo")
                    if host.name == "linux":
                        self.assertIn(code, codes, shown)
                        self.assertEqual(t.settings_after, t.settings)

    def test_ctrl_z_then_fg_shows_nothing(self):
        """Ctrl+Z at the prompt: the job stops with the terminal echoing
        again; after SIGCONT (`fg`) echo is off again, the prompt shows
        anew, and nothing typed after it shows. What was typed before Ctrl+Z
        is dropped, as the terminal drops it."""
        host = HOSTS[1]
        if not host.built():
            self.skipTest("the native host is not built")
        t = Terminal(["python3", "-c", JOB_CONTROL] + host.command +
                     ["--module", host.stub, "--json", "check", "абонент"])
        self.assertTrue(t.read_until(b"Password:"), t.seen)
        with open("/proc/%d/task/%d/children" % (t.process.pid, t.process.pid)) as f:
            job = int(f.read())
        self.assertFalse(echoes(t.slave))
        t.type(b"typed before")
        t.type(b"\x1a")  # Ctrl+Z
        self.assertTrue(wait_for(lambda: process_state(job) == "T"), "the job did not stop")
        self.assertTrue(echoes(t.slave), "stopped with echo off")
        self.assertEqual(termios.tcgetattr(t.slave), t.settings)
        t.seen = b""
        os.kill(job, signal.SIGCONT)
        self.assertTrue(t.read_until(b"Password:"), "no prompt after fg: %r" % t.seen)
        self.assertFalse(echoes(t.slave), "echo on after fg")
        t.type(self.PASSWORD.encode() + b"\r")
        code, shown, out, echo = t.finish()
        self.assertEqual(code, 0, shown)
        stub_check("абонент / EF E0 F0 EE EB FC")(self, Result(host, code, out, b""))
        self.assertNotIn(self.PASSWORD.encode(), shown)
        self.assertTrue(echo)
        self.assertEqual(t.settings_after, t.settings)

    def test_ctrl_z_without_job_control_goes_on_hidden(self):
        """No shell controls the job (its group is orphaned): the system
        drops the stop, so the prompt goes on at once, echo off again."""
        host = HOSTS[1]
        if not host.built():
            self.skipTest("the native host is not built")
        t = Terminal(host.command + ["--module", host.stub, "--json", "check", "абонент"])
        self.assertTrue(t.read_until(b"Password:"), t.seen)
        t.seen = b""
        t.type(b"\x1a")
        self.assertTrue(t.read_until(b"Password:"), t.seen)
        self.assertFalse(echoes(t.slave))
        t.type(self.PASSWORD.encode() + b"\r")
        code, shown, out, echo = t.finish()
        self.assertEqual(code, 0, shown)
        self.assertNotIn(self.PASSWORD.encode(), shown)
        self.assertEqual(t.settings_after, t.settings)


def add_cases():
    for case in CASES:
        def test(self, case=case):
            self.run_case(*case)
        setattr(HostCases, "test_" + re.sub(r"\W+", "_", case[0]), test)


add_cases()


if __name__ == "__main__":
    unittest.main()
