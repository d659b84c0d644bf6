"""Passwords from elsewhere than a plain file, through the two hosts' real
programs, and what the hosts leave of the passwords that they used.

- SecretService: the native vorn's store, a gnome-keyring-daemon of the
  test's own on the private session bus of tests/host/session-bus.conf
  (dbus-run-session, under scripts/netns-run): password set, list and
  delete; secret-tool finds vorn's entries and vorn finds those that
  secret-tool stores under its schema, and no other program's; check and
  check-all take the stored passwords; a locked keyring, a bus without a
  Secret Service, no bus at all and a bus that never answers each fail
  clearly within seconds.
- CredentialManager: the same round through vorn-host.exe under Wine.
- PasswordCommand: --password-command on both hosts: the login reaches
  CMD only in VORN_LOGIN, CMD's failures fail their account alone, CMD
  never reads what was piped to the host, its standard error passes
  through, and the commands run one at a time.
- PasswordCommandOnATerminal: a CMD that asks on the terminal reads what
  is typed there, and Ctrl+C at it ends the host (Linux).
- PasswordCommandTimeout: a CMD that never ends is killed, with the
  processes it started, after 60 seconds (VORN_TIMEOUT_HOST names the host:
  one ctest each, so that the two minutes pass side by side).
- Traces (native vorn): while the host waits in the middle of its checks,
  no password that it has used is left in its memory, none is on any
  command line or in any environment, CMD's included, and none is in its
  output; another process of the same user can neither attach to it nor
  read its memory.

Messages are read in English (LC_ALL=C, test_hosts.ENVIRONMENT).
"""

import ctypes
import errno
import fcntl
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_hosts as hosts  # noqa: E402  (the hosts and how to run them)

FILES = tempfile.mkdtemp(prefix="vorn-password-tests.")
os.chmod(FILES, 0o755)  # the unprivileged user of Traces reaches its files
WINDOWS, LINUX = hosts.HOSTS
SCHEMA = "example.vorn.Password"
KEYRING_PASSWORD = b"keyring-of-the-tests"


def folder():
    path = tempfile.mkdtemp(dir=FILES)
    os.chmod(path, 0o755)
    return path


def accounts_file(lines, mode=0o600):
    path = os.path.join(folder(), "accounts")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(l + "\n" for l in lines))
    os.chmod(path, mode)
    return path


def hex_of(text):
    """The password as the stand-in module shows it: its bytes in code page
    1251, in hexadecimal."""
    return " ".join("%02X" % b for b in text.encode("cp1251"))


def stub_tariff(login, password):
    return "%s / %s" % (login, hex_of(password))


def json_lines(r):
    return [json.loads(l) for l in r.out.decode("utf-8").splitlines()]


def assert_absent(t, secrets, *outputs):
    """No secret in any of the outputs, in UTF-8, in code page 1251 or in
    UTF-16 (the conversions between the two go through it), nor the second
    half of one: the allocator writes its own pointers over the start of a
    block that is freed."""
    for output in outputs:
        for secret in secrets:
            for encoding in ("utf-8", "cp1251", "utf-16-le"):
                form = secret.encode(encoding)
                half = form[len(form) // 2:]
                for part in [form] + ([half] if len(half) >= 16 else []):
                    t.assertFalse(part in output, "a password shows: %r (%s, %d bytes)"
                                  % (secret, encoding, len(part)))


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def built(test, host, real=False):
    if not host.built() or (real and not host.has_real_module()):
        test.skipTest("%s is not built" % host.command[-1])


# ---- the system's store -----------------------------------------------------------

# Accounts of the simulator, one with Cyrillic, stored and then checked.
STORED = [("load0042", "pw0042"), ("абонент", "пароль")]
TABLE = ("Login     Balance  Overdraft  Tariff      Tariff days left  Status\n"
         "load0042    42.42          0  Тариф 0042                11  ok\n"
         "абонент     -15.5          0  Тариф ВОРН                 0  ok\n"
         "load0043        -          -  -                          -  no password stored\n")


def store_round(t, host, env):
    """password set (the password on standard input, and again for one
    login, whose first password it replaces), list, check and check-all
    with the stored passwords, delete: the same on both hosts, in `env`."""
    def vorn(args, stdin=b"", module=None):
        return hosts.run(host, args, stdin, module, env=env)

    outputs = []
    # The first password of load0042 is replaced by the right one.
    for login, password in [("load0042", "stale-password")] + STORED:
        r = vorn(["password", "set", login, "--password-stdin"], (password + "\n").encode())
        t.assertEqual((r.code, r.out, r.err), (0, b"", b""))
    r = vorn(["password", "list"])
    t.assertEqual((r.code, r.out.decode(), r.err), (0, "load0042\nабонент\n", b""))
    r = vorn(["--json", "password", "list"])
    t.assertEqual(r.json(), {"ok": True, "logins": ["load0042", "абонент"]})
    outputs += [r.out, r.err]

    r = vorn(["--json", "check", "абонент"], module="real")
    t.assertEqual((r.code, r.json()["ok"], r.json()["tariff"]), (0, True, "Тариф ВОРН"), r.err)
    # A file of logins alone holds no password: others may read it.
    path = accounts_file(["load0042", "абонент", "load0043"], mode=0o644)
    r = vorn(["check-all", path], module="real")
    t.assertEqual((r.code, r.out.decode()), (1, TABLE), r.err)
    t.assertEqual(r.err.decode(), "%s: load0043: no password stored; store one with: "
                                  "%s password set load0043\n" % (host.program, host.program))
    outputs += [r.out, r.err]

    r = vorn(["password", "delete", "load0042"])
    t.assertEqual((r.code, r.out, r.err), (0, b"", b""))
    r = vorn(["password", "list"])
    t.assertEqual(r.out.decode(), "абонент\n")
    r = vorn(["password", "delete", "load0042"])
    t.assertEqual((r.code, r.err.decode()),
                  (1, "%s: no password is stored for load0042\n" % host.program))
    assert_absent(t, [p for _, p in STORED] + ["stale-password"], *outputs)


def bus_owner(env, name):
    """Whether `name` has an owner on the session bus (never starts one)."""
    done = subprocess.run(["dbus-send", "--session", "--print-reply",
                           "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                          env=env, capture_output=True, timeout=10)
    return b"boolean true" in done.stdout


class Keyring:
    """A gnome-keyring-daemon with the Secret Service alone, on the session
    bus of the test run, with a home of its own: unlocked by the password
    that it reads on standard input, or locked, its keyring there but
    nobody to unlock it."""

    def __init__(self):
        self.home = folder()
        runtime = os.path.join(self.home, "run")
        os.mkdir(runtime, 0o700)
        self.env = dict(hosts.ENVIRONMENT, HOME=self.home,
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_RUNTIME_DIR=runtime,
                        DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        self.daemon = None

    def start(self, unlocked=True):
        command = ["gnome-keyring-daemon", "--foreground", "--components=secrets"]
        self.daemon = subprocess.Popen(command + (["--unlock"] if unlocked else []),
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, env=self.env)
        if unlocked:
            self.daemon.stdin.write(KEYRING_PASSWORD)
        self.daemon.stdin.close()
        end = time.time() + 30
        while not bus_owner(self.env, "org.freedesktop.secrets"):
            if time.time() > end or self.daemon.poll() is not None:
                raise AssertionError("gnome-keyring-daemon did not come up")
            time.sleep(0.05)

    def stop(self):
        if self.daemon and self.daemon.poll() is None:
            self.daemon.terminate()
            self.daemon.wait(timeout=30)

    def secret_tool(self, *args, stdin=None):
        return subprocess.run(["secret-tool"] + list(args), input=stdin, env=self.env,
                              capture_output=True, timeout=30)


def silent_bus(path):
    """A socket that takes connections and never answers, as a hung bus."""
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(path)
    listener.listen(16)
    held = []

    def take():
        while True:
            try:
                held.append(listener.accept())
            except OSError:
                return
    threading.Thread(target=take, daemon=True).start()
    return listener


class SecretService(unittest.TestCase):
    def setUp(self):
        built(self, LINUX)
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            self.skipTest("needs a private session bus (dbus-run-session)")
        self.keyring = Keyring()
        self.keyring.start()

    def tearDown(self):
        self.keyring.stop()

    def test_stores_checks_and_deletes(self):
        built(self, LINUX, real=True)
        store_round(self, LINUX, self.keyring.env)

    def test_secret_tool_and_vorn_find_each_others_entries(self):
        """The documented lookup finds what vorn stored; what secret-tool
        stores under vorn's schema is vorn's, and another program's entry
        with a login attribute is not."""
        env = self.keyring.env
        r = hosts.run(LINUX, ["password", "set", "mine", "--password-stdin"], b"pw-of-mine\n",
                      None, env=env)
        self.assertEqual(r.code, 0, r.err)
        done = self.keyring.secret_tool("lookup", "xdg:schema", SCHEMA, "login", "mine")
        self.assertEqual((done.returncode, done.stdout), (0, b"pw-of-mine"))
        done = self.keyring.secret_tool("store", "--label=by hand", "xdg:schema", SCHEMA,
                                        "login", "by-hand", stdin=b"pw-by-hand")
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.keyring.secret_tool("store", "--label=another program's", "login", "other",
                                        stdin=b"pw-of-another-program")
        self.assertEqual(done.returncode, 0, done.stderr)
        r = hosts.run(LINUX, ["--json", "check", "by-hand"], env=env)
        self.assertEqual(r.json()["tariff"], stub_tariff("by-hand", "pw-by-hand"))
        r = hosts.run(LINUX, ["check", "other"], env=env)
        self.assertEqual(r.code, 2)
        self.assertIn(b"none stored (vorn password set other)", r.err)
        r = hosts.run(LINUX, ["password", "list"], env=env)
        self.assertEqual(r.out, b"by-hand\nmine\n")

    def test_asks_twice_on_a_terminal(self):
        """Typed twice without echo; two that differ store nothing."""
        for name, first, second, code in [("same", "тайна-1", "тайна-1", 0),
                                          ("different", "тайна-2", "тайна-3", 1)]:
            with self.subTest(case=name):
                t = hosts.Terminal(LINUX.command + ["password", "set", name],
                                   env=self.keyring.env)
                for prompt, typed in [(b"Password:", first), (b"Password again:", second)]:
                    self.assertTrue(t.read_until(prompt), t.seen)
                    t.type(typed.encode() + b"\r")
                exit_code, shown, out, echo = t.finish()
                self.assertEqual((exit_code, out), (code, b""), shown)
                self.assertTrue(echo)
                assert_absent(self, [first, second], shown)
                if code:
                    self.assertIn(b"vorn: the two passwords differ; nothing was stored", shown)
        r = hosts.run(LINUX, ["--json", "check", "same"], env=self.keyring.env)
        self.assertEqual(r.json()["tariff"], stub_tariff("same", "тайна-1"))
        r = hosts.run(LINUX, ["password", "list"], env=self.keyring.env)
        self.assertEqual(r.out, b"same\n")

    def test_a_locked_keyring_fails_at_once(self):
        """Started again without its password, the keyring is locked and
        nobody is there to unlock it: every use fails at once with a message
        that says so, nothing waits for a prompt, and the accounts of the
        file with their own passwords are still checked."""
        built(self, LINUX, real=True)
        env = self.keyring.env
        r = hosts.run(LINUX, ["password", "set", "load0042", "--password-stdin"], b"pw0042\n",
                      None, env=env)
        self.assertEqual(r.code, 0, r.err)
        self.keyring.stop()
        self.keyring.start(unlocked=False)
        locked = ("vorn: the Secret Service: its keyring is locked, and vorn asks nobody to "
                  "unlock it; unlock it first (log in to the desktop, or "
                  "gnome-keyring-daemon --unlock)\n")
        started = time.monotonic()
        r = hosts.run(LINUX, ["check-all", accounts_file(["load0044\tpw0044", "load0042"])],
                      module="real", env=env)
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual((r.code, r.err.decode()), (1, locked))
        self.assertRegex(r.out.decode(), r"(?m)^load0044 .* ok$")
        self.assertRegex(r.out.decode(),
                         r"(?m)^load0042 .* no password: the Secret Service could not be used$")
        for args, stdin, message in [
                (["password", "set", "x", "--password-stdin"], b"pw\n", locked),
                (["password", "delete", "load0042"], b"", locked),
                (["password", "list"], b"", locked),
                (["check", "load0042"], b"", locked.replace("vorn: ", "vorn: load0042: ", 1))]:
            with self.subTest(args=args):
                r = hosts.run(LINUX, args, stdin, env=env)
                self.assertEqual((r.code, r.out, r.err.decode()), (1, b"", message))

    def test_a_store_out_of_reach_fails_within_seconds(self):
        """No bus at all, a bus without a Secret Service, a bus that never
        answers (bounded by the store's 10 seconds): a clear message, exit
        1, and the other accounts checked all the same."""
        self.keyring.stop()
        hung = os.path.join(folder(), "bus")
        listener = silent_bus(hung)
        no_bus = {k: v for k, v in self.keyring.env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
        no_bus["XDG_RUNTIME_DIR"] = folder()
        cases = [("no session bus", no_bus, "cannot reach the Secret Service: "),
                 ("no Secret Service on the bus", self.keyring.env,
                  "cannot reach the Secret Service: The name org.freedesktop.secrets was not "
                  "provided by any .service files"),
                 ("a bus that never answers",
                  dict(self.keyring.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + hung),
                  "cannot reach the Secret Service: no answer within 10 seconds")]
        try:
            for name, env, message in cases:
                with self.subTest(case=name):
                    started = time.monotonic()
                    r = hosts.run(LINUX, ["check-all", accounts_file(["someone\tpw-1", "other"])],
                                  env=env)
                    self.assertLess(time.monotonic() - started, 30)
                    self.assertEqual(r.code, 1)
                    self.assertTrue(r.err.decode().startswith("vorn: " + message), r.err)
                    self.assertEqual(r.err.count(b"\n"), 1)
                    self.assertRegex(r.out.decode(), r"(?m)^someone .* ok$")
                    self.assertRegex(r.out.decode(), r"(?m)^other .* no password: the Secret "
                                                     r"Service could not be used$")
                    r = hosts.run(LINUX, ["password", "list"], env=env)
                    self.assertEqual(r.code, 1)
                    self.assertTrue(r.err.decode().startswith("vorn: " + message), r.err)
        finally:
            listener.close()


class CredentialManager(unittest.TestCase):
    """vorn-host.exe's store: Wine's Credential Manager, in the private copy
    of the prefix that scripts/netns-run gives this run."""

    def test_stores_checks_and_deletes(self):
        built(self, WINDOWS, real=True)
        store_round(self, WINDOWS, hosts.ENVIRONMENT)


# ---- the password command ------------------------------------------------------------

def shell_script(host, name, lines):
    """A script of CMD lines for the host's interpreter, and the CMD that runs it."""
    path = os.path.join(folder(), name + (".cmd" if host.name == "windows" else ".sh"))
    with open(path, "w", newline="\r\n" if host.name == "windows" else "\n") as f:
        f.write("\n".join(lines) + "\n")
    # Read by the interpreter that runs CMD itself, so that CMD's own exit
    # status, or the signal that ended it, is the script's.
    return ('"%s"' % windows_path(path)) if host.name == "windows" else ". '%s'" % path


# What CMD does for each login (the same on both hosts): the outcome that
# check-all shows, and whether its stderr message names it.
BEHAVIOURS = {
    "linux": [
        'case "$VORN_LOGIN" in',
        '  exit3) exit 3 ;;',
        '  empty) ;;',
        '  blank) echo ;;',
        "  crlf) printf 'pw-crlf\\r\\nsecond line\\n' ;;",
        '  stderr) echo "asking for $VORN_LOGIN" >&2; echo pw-stderr ;;',
        '  signal) kill -9 $$ ;;',
        'esac'],
    "windows": [
        '@echo off',
        'if "%VORN_LOGIN%"=="exit3" exit /b 3',
        'if "%VORN_LOGIN%"=="empty" exit /b 0',
        'if "%VORN_LOGIN%"=="blank" (echo.& exit /b 0)',
        'if "%VORN_LOGIN%"=="crlf" (echo pw-crlf& echo second line& exit /b 0)',
        'if "%VORN_LOGIN%"=="stderr" (>&2 echo asking for %VORN_LOGIN%& echo pw-stderr& exit /b 0)'],
}
OUTCOMES = [
    ("exit3", "the password command failed with exit status 3"),
    ("empty", "the password command printed no password"),
    ("blank", "the password command printed no password"),
    ("crlf", "pw-crlf"),
    ("stderr", "pw-stderr"),
    ("signal", "the password command was ended by signal 9 (Killed)"),
]


class PasswordCommand(unittest.TestCase):
    def test_the_login_is_never_part_of_the_command(self):
        """Logins that a shell would run or redirect reach CMD as data:
        each password is the login's own, and nothing else ran."""
        work = folder()
        logins = {"linux": ["$(id>%s/x1)" % work, "`id>%s/x2`" % work, ";id>x3", "'\"&|<>",
                            "$VORN_LOGIN"],
                  # Not "%PATH%" or "!VORN_LOGIN!": Wine's cmd.exe, unlike
                  # Windows', expands a value that delayed expansion gave once
                  # more (C:\windows\...), "!VORN_LOGIN!" for ever, until the
                  # time limit kills it.
                  "windows": ["a&echo.x>%s\\x1" % windows_path(work), "b|echo.x>x2", "c>x3",
                              '"d"', "e^f"]}
        # The safe forms: a shell variable in double quotes; on Windows, one
        # that cmd.exe expands only once the line is read (!NAME!, /v:on).
        commands = {"linux": "printf 'pw-%s\\n' \"$VORN_LOGIN\"",
                    "windows": "cmd /d /v:on /c echo pw-!VORN_LOGIN!"}
        for host in hosts.built_hosts(self):
            with self.subTest(host=host.name):
                path = accounts_file(logins[host.name])
                r = hosts.run(host, ["--json", "check-all", path,
                                     "--password-command", commands[host.name]])
                self.assertEqual((r.code, r.err), (0, b""))
                self.assertEqual([(g["login"], g["tariff"]) for g in json_lines(r)],
                                 [(l, stub_tariff(l, "pw-" + l)) for l in logins[host.name]])
                self.assertEqual(os.listdir(work), [])
                self.assertFalse(os.path.exists(os.path.join(hosts.WORK, "x2")) or
                                 os.path.exists(os.path.join(hosts.WORK, "x3")))

    def test_a_command_that_fails_fails_its_account_alone(self):
        """Each account's CMD outcome: its exit status, no output, an empty
        line, a signal (Linux); the first line taken without CR LF, the
        second never shown; CMD's standard error passed through."""
        for host in hosts.built_hosts(self):
            with self.subTest(host=host.name):
                outcomes = [o for o in OUTCOMES if host.name == "linux" or o[0] != "signal"]
                command = shell_script(host, "behaviours", BEHAVIOURS[host.name])
                path = accounts_file([login for login, _ in outcomes])
                r = hosts.run(host, ["--json", "check-all", path, "--password-command", command])
                self.assertEqual(r.code, 1)
                got = json_lines(r)
                self.assertEqual([g["login"] for g in got], [o[0] for o in outcomes])
                messages = []
                for g, (login, outcome) in zip(got, outcomes):
                    if outcome.startswith("pw-"):
                        self.assertEqual(g["tariff"], stub_tariff(login, outcome))
                    else:
                        self.assertEqual((g["ok"], g["error"]), (False, outcome))
                        messages.append("%s: %s: %s\n" % (host.program, login, outcome))
                # cmd.exe ends its lines with CR LF.
                self.assertEqual(r.err.decode().replace("\r\n", "\n"),
                                 "".join(messages[:3]) + "asking for stderr\n" +
                                 "".join(messages[3:]))
                self.assertNotIn(b"second line", r.out + r.err)

    def test_never_reads_what_was_piped_to_the_host(self):
        """Standard input is a pipe here, not a terminal: CMD gets nothing
        of it, so the piped line cannot become its output."""
        commands = {"linux": "cat; echo none", "windows": "more & echo none"}
        for host in hosts.built_hosts(self):
            with self.subTest(host=host.name):
                r = hosts.run(host, ["--json", "check", "someone", "--password-command",
                                     commands[host.name]], stdin=b"piped-secret\n")
                self.assertEqual(r.json()["tariff"], stub_tariff("someone", "none"))

    def test_one_command_at_a_time(self):
        """With as many jobs as accounts, the commands still run one after
        another. Linux: each CMD holds a lock while it runs and fails
        without waiting when it is taken (flock -n), which the control
        shows by holding it. Windows: each notes its start and end in a
        log, which must never show two at once."""
        for host in hosts.built_hosts(self):
            with self.subTest(host=host.name):
                work = folder()
                lock = os.path.join(work, "lock")
                if host.name == "linux":
                    count = 12
                    command = ("flock -n %s sh -c 'sleep 0.1; printf \"pw-%%s\\n\" "
                               "\"$VORN_LOGIN\"'" % lock)
                    with open(lock, "w"):
                        pass
                else:
                    count = 4
                    command = shell_script(host, "logged", [
                        "@echo off",
                        "echo start %%VORN_LOGIN%%>>\"%s\"" % windows_path(lock),
                        "ping -n 2 127.0.0.1 >nul",
                        "echo end %%VORN_LOGIN%%>>\"%s\"" % windows_path(lock),
                        "echo pw-%VORN_LOGIN%"])
                logins = ["user%02d" % i for i in range(count)]
                args = ["--json", "check-all", accounts_file(logins), "--jobs", str(count),
                        "--password-command", command]
                r = hosts.run(host, args)
                self.assertEqual((r.code, r.err), (0, b""))
                self.assertEqual([g["tariff"] for g in json_lines(r)],
                                 [stub_tariff(l, "pw-" + l) for l in logins])
                if host.name == "windows":
                    with open(lock) as f:
                        self.assertEqual(f.read().split(), [
                            word for l in logins for word in ("start", l, "end", l)])
                    continue
                # The control: the lock taken, every CMD fails at once.
                with open(lock) as held:
                    fcntl.flock(held, fcntl.LOCK_EX)
                    r = hosts.run(host, args)
                self.assertEqual(r.code, 1)
                self.assertEqual({g["error"] for g in json_lines(r)},
                                 {"the password command failed with exit status 1"})


class PasswordCommandOnATerminal(unittest.TestCase):
    """A CMD that asks on the terminal, as a passphrase prompt does: it has
    the terminal's foreground while it runs (a process group in the
    background would be stopped when it reads), the host takes it back for
    the next one, and Ctrl+C there ends the host too (Linux)."""

    ASK = 'printf "passphrase for %s: " "$VORN_LOGIN" >&2; read -r typed; echo "pw-$typed"'

    def test_reads_what_is_typed_for_each_login(self):
        built(self, LINUX)
        t = hosts.Terminal(LINUX.command + ["--module", LINUX.stub, "--json", "check-all",
                                            accounts_file(["first", "second"]),
                                            "--password-command", self.ASK])
        for login in ("first", "second"):
            self.assertTrue(t.read_until(("passphrase for %s:" % login).encode()), t.seen)
            t.type(("typed-%s\r" % login).encode())
        code, shown, out, _ = t.finish()
        self.assertEqual(code, 0, shown)
        self.assertEqual([g["tariff"] for g in json_lines(hosts.Result(LINUX, code, out, b""))],
                         [stub_tariff(l, "pw-typed-" + l) for l in ("first", "second")])

    def test_ctrl_c_at_its_prompt_ends_the_host(self):
        built(self, LINUX)
        t = hosts.Terminal(LINUX.command + ["--module", LINUX.stub, "check-all",
                                            accounts_file(["first", "second"]),
                                            "--password-command", self.ASK])
        self.assertTrue(t.read_until(b"passphrase for first:"), t.seen)
        t.type(b"\x03")
        code, shown, out, _ = t.finish()
        self.assertEqual((code, out), (-signal.SIGINT, b""), shown)
        self.assertNotIn(b"passphrase for second", shown)


class PasswordCommandTimeout(unittest.TestCase):
    """A CMD that never ends (nor does the process it starts) is killed with
    it after 60 seconds; the next account is checked."""

    def test_killed_with_its_children_at_the_limit(self):
        host = {"linux": LINUX, "windows": WINDOWS}[os.environ.get("VORN_TIMEOUT_HOST", "linux")]
        built(self, host)
        if host.name == "linux":
            marks = ["1000.25", "1000.5"]
            command = ('if [ "$VORN_LOGIN" = hang ]; then sleep %s & sleep %s; fi; '
                       'echo "pw-$VORN_LOGIN"' % tuple(marks))
        else:
            marks = ["1003", "1004"]
            command = shell_script(host, "hang", [
                "@echo off",
                'if "%%VORN_LOGIN%%"=="hang" (start /b ping -n %s 127.0.0.1 >nul& '
                'ping -n %s 127.0.0.1 >nul)' % tuple(marks),
                "echo pw-%VORN_LOGIN%"])
        command_line = host.command + ["--module", host.stub, "--json", "check-all",
                                       accounts_file(["hang", "after"]),
                                       "--password-command", command]
        started = time.monotonic()
        process = subprocess.Popen(command_line, env=hosts.ENVIRONMENT, cwd=hosts.WORK,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        # The control: CMD and the process it started are seen while they run.
        end = time.time() + 30
        while len(commands_marked(marks)) < 2 and time.time() < end:
            time.sleep(0.1)
        seen = commands_marked(marks)
        out, err = process.communicate(timeout=120)
        took = time.monotonic() - started
        r = hosts.Result(host, process.returncode, out, err)
        limit = "the password command did not end within 60 seconds; it was killed with " \
                "the processes it started"
        self.assertGreaterEqual(len(seen), 2, seen)
        self.assertEqual(r.code, 1)
        self.assertEqual([(g["login"], g["ok"], g.get("error")) for g in json_lines(r)],
                         [("hang", False, limit), ("after", True, None)])
        self.assertEqual(r.err.decode(), "%s: hang: %s\n" % (host.program, limit))
        self.assertGreaterEqual(took, 60)
        self.assertLess(took, 100)
        self.assertEqual(commands_marked(marks), [])


def commands_marked(marks):
    """The command lines of the processes that run with one of the marks as
    a word (the host's own, which holds them all in CMD, left out)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                text = f.read().decode(errors="replace").replace("\0", " ")
        except OSError:
            continue
        if "--password-command" not in text and any(
                re.search(r"(?<![\w.])%s(?![\w.])" % re.escape(m), text) for m in marks):
            found.append(text)
    return found


# ---- traces of the passwords -----------------------------------------------------------

def readable_memory(pid):
    """The bytes of every readable mapping of the process (as root)."""
    chunks = []
    with open("/proc/%d/maps" % pid) as maps, open("/proc/%d/mem" % pid, "rb", 0) as mem:
        for line in maps:
            span, perms = line.split()[:2]
            if "r" not in perms:
                continue
            start, end = (int(x, 16) for x in span.split("-"))
            try:
                mem.seek(start)
                chunks.append(mem.read(end - start))
            except (OSError, ValueError, OverflowError):
                pass
    return b"\0".join(chunks)


def process_texts():
    """The command line and environment of every process."""
    texts = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        for name in ("cmdline", "environ"):
            try:
                with open("/proc/%s/%s" % (pid, name), "rb") as f:
                    texts.append(f.read())
            except OSError:
                pass
    return texts


def wait_for_file(path, process, seconds=60):
    end = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > end or process.poll() is not None:
            raise AssertionError("the host did not reach the waiting account")
        time.sleep(0.02)


# Run as the unprivileged user: starts the host as its child and, while it
# waits, tries what another process of the same user would; then the same on
# a process of its own (sleep) as the control. Prints what it was refused.
PROBE = r"""
import ctypes, json, os, subprocess, sys, time
libc = ctypes.CDLL(None, use_errno=True)
PTRACE_ATTACH, PTRACE_DETACH = 16, 17

def refused(pid):
    out = {}
    for name in ("mem", "environ"):
        try:
            open("/proc/%d/%s" % (pid, name), "rb").close()
            out[name] = None
        except OSError as e:
            out[name] = e.errno
    if libc.ptrace(PTRACE_ATTACH, pid, None, None) == 0:
        os.waitpid(pid, 0)
        libc.ptrace(PTRACE_DETACH, pid, None, None)
        out["ptrace"] = None
    else:
        out["ptrace"] = ctypes.get_errno()
    return out

waiting, command = sys.argv[1], sys.argv[2:]
host = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
while not os.path.exists(waiting) and host.poll() is None:
    time.sleep(0.02)
result = {"host": refused(host.pid)}
control = subprocess.Popen(["sleep", "30"])
time.sleep(0.1)
result["control"] = refused(control.pid)
control.kill()
print(json.dumps(result))
sys.stdout.flush()
"""


class Traces(unittest.TestCase):
    # Long enough that half of one is found only where it was left.
    FILE_PASSWORD = "файл-7f3a-пароль-из-файла-за-табуляцией"
    COMMAND_PASSWORD = "команда-91c2-пароль-из-вывода-команды"
    STORED_PASSWORD = "хранилище-5d0e-пароль-из-хранилища"
    WAITING_PASSWORD = "ждёт-3b7c-пароль-проверяемого-счёта"

    def waiting_run(self, host, args, env, work):
        """Runs the host on the stand-in module until it waits in the
        account "wait"; returns it, still running, and the process id of
        the host itself (under Wine, the process that wine-run became)."""
        path = windows_path if host.name == "windows" else str
        env = dict(env, VORN_STUB_WAITING=path(os.path.join(work, "waiting")),
                   VORN_STUB_RELEASE=path(os.path.join(work, "release")))
        process = subprocess.Popen(host.command + ["--module", host.stub] + args, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        wait_for_file(os.path.join(work, "waiting"), process)
        if host.name == "linux":
            return process, process.pid
        accounts = args[1].encode()
        pids = [pid for pid in filter(str.isdigit, os.listdir("/proc"))
                if self.command_line(pid).startswith(host.command[-1].encode() + b"\0")
                and accounts in self.command_line(pid)]
        self.assertEqual(len(pids), 1, pids)
        return process, int(pids[0])

    @staticmethod
    def command_line(pid):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                return f.read()
        except OSError:
            return b""

    def finish(self, process, work):
        with open(os.path.join(work, "release"), "w"):
            pass
        out, err = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, err)
        return out, err

    def test_used_passwords_leave_no_trace(self):
        """On both hosts, two runs, one with --password-command and one with
        the store: in the middle of the checks, the passwords of the
        accounts already checked are not in the host's memory, and no
        password is on a command line or in an environment of any process;
        the password of the account being checked is in its memory (the
        control that the memory is read). CMD's environment holds the login
        and no password; the output holds none."""
        if os.geteuid() != 0 or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            self.skipTest("needs root (to read the host's memory) and a private session bus")
        keyring = Keyring()
        keyring.start()
        self.addCleanup(keyring.stop)
        used = [self.FILE_PASSWORD, self.COMMAND_PASSWORD, self.STORED_PASSWORD]
        dump = {"linux": 'env > "{env}"; cat "{password}"',
                "windows": 'set > "{env}" & type "{password}"'}
        for host in [h for h in hosts.HOSTS if h.built()]:
            r = hosts.run(host, ["password", "set", "elsewhere", "--password-stdin"],
                          (self.STORED_PASSWORD + "\n").encode(), None, env=keyring.env)
            self.assertEqual(r.code, 0, r.err)
            path = windows_path if host.name == "windows" else str
            for source in ("command", "store"):
                with self.subTest(host=host.name, source=source):
                    work = folder()
                    accounts = accounts_file(["file\t" + self.FILE_PASSWORD, "elsewhere",
                                              "wait\t" + self.WAITING_PASSWORD])
                    args = ["check-all", accounts, "--jobs", "1"]
                    if source == "command":
                        with open(os.path.join(work, "password"), "w", encoding="utf-8") as f:
                            f.write(self.COMMAND_PASSWORD + "\n")
                        args += ["--password-command", dump[host.name].format(
                            env=path(os.path.join(work, "env")),
                            password=path(os.path.join(work, "password")))]
                    process, pid = self.waiting_run(host, args, keyring.env, work)
                    try:
                        memory = readable_memory(pid)
                        texts = process_texts()
                    finally:
                        out, err = self.finish(process, work)
                    self.assertIn(self.WAITING_PASSWORD.encode("cp1251"), memory)
                    assert_absent(self, used, memory)
                    assert_absent(self, used + [self.WAITING_PASSWORD], *texts)
                    assert_absent(self, used + [self.WAITING_PASSWORD], out, err)
                    if source == "command":
                        with open(os.path.join(work, "env"), "rb") as f:
                            environment = f.read()
                        self.assertIn(b"VORN_LOGIN=elsewhere", environment.splitlines())
                        assert_absent(self, used + [self.WAITING_PASSWORD], environment)

    def test_another_process_of_the_user_cannot_read_it(self):
        """As an unprivileged user (nobody): while the host holds a password,
        a process of that user may not read its memory or environment, nor
        attach to it; a process of its own it may (the control)."""
        built(self, LINUX)
        if os.geteuid() != 0:
            self.skipTest("needs root, to run as another user")
        work = folder()
        os.chown(work, 65534, 65534)
        # The host and the stand-in module where that user may run them,
        # wherever the build folder is.
        vorn, stub = (shutil.copy(f, folder()) for f in (LINUX.command[-1], LINUX.stub))
        path = accounts_file(["wait\t" + self.WAITING_PASSWORD])
        os.chown(path, 65534, 65534)
        waiting = os.path.join(work, "waiting")
        env = dict(hosts.ENVIRONMENT, VORN_STUB_WAITING=waiting,
                   VORN_STUB_RELEASE=os.path.join(work, "release"))
        probe = subprocess.Popen(
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
             "/usr/bin/python3", "-c", PROBE, waiting, vorn, "--module", stub, "check-all",
             path],
            env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            wait_for_file(waiting, probe)
            end = time.time() + 30
            line = b""
            while not line and time.time() < end:
                line = probe.stdout.readline()
        finally:
            with open(os.path.join(work, "release"), "w"):
                pass
            probe.wait(timeout=60)
        result = json.loads(line)
        self.assertEqual(result["control"], {"mem": None, "environ": None, "ptrace": None})
        self.assertEqual(result["host"], {"mem": errno.EACCES, "environ": errno.EACCES,
                                          "ptrace": errno.EPERM})


if __name__ == "__main__":
    try:
        unittest.main()
    finally:
        shutil.rmtree(FILES, True)
