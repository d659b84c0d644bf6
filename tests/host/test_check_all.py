"""check-all through the two hosts' real programs, vorn-host.exe under Wine
and the native vorn, with the real module against the provider simulator
(run under scripts/netns-run).

- CheckAllCases: one table of small account files and options, run on every
  built host; each result is checked, and the two hosts must print the same
  bytes (durations, the program's name and the cases of DIFFERENT aside).
- ManyAccounts: a file of a few hundred accounts of both kinds, a few of
  them failing, at --jobs 1 and --jobs 16: every result right and in the
  order of the file, as JSON Lines (read by json) and as Prometheus text
  (read by prometheus_client's parser), with as many card connections open
  at once as there are jobs. Wine gets a smaller file: it is slower.
- OutputFile: --output replaces the file in one step, through its symbolic
  links, with its owner, group and mode, making only the calls that this
  needs (strace), syncs the folder (or its file system, or says that the
  file is replaced when that fails), refuses a link that others planted,
  never writes into what others planted at the temporary file's name,
  leaves at most one temporary file however often runs are killed, lets a
  second run wait for the first, works on a file system without locks,
  and leaves the file alone when the new one cannot be written.
- EndsWithItsStatus: 240 short runs, eight at once, all end with their
  own exit status, none killed by a signal.
- ReaderGone: a reader that closes the pipe early ends the host quietly.
- ProgressLine: the progress line on a pseudo-terminal, also in Russian.
- RussianTable: the table and the messages in Russian on both hosts:
  columns lined up by characters, amounts with a decimal comma,
  --min-balance with either point.

Needs Debian's python3-prometheus-client, for the python3 in /usr/bin,
promtool (Debian's prometheus) and strace.
"""

import concurrent.futures
import http.client
import json
import os
import pwd
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from prometheus_client.parser import text_string_to_metric_families

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_hosts as hosts  # noqa: E402  (the hosts and how to run them)

FILES = tempfile.mkdtemp(prefix="vorn-check-all-tests.")


def accounts_file(lines, mode=0o600, name="accounts"):
    """Writes the lines (str, or bytes as they are) into a new file of
    FILES with that mode; returns its path."""
    folder = tempfile.mkdtemp(dir=FILES)
    path = os.path.join(folder, name)
    data = b"".join(l if isinstance(l, bytes) else (l + "\n").encode() for l in lines)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    return path


# ---- what the simulator answers ------------------------------------------------

def web_load(n):
    """Load account n of the web form (simulator/README.md)."""
    return ("load%04d" % n, "pw%04d" % n, {
        "money": float("%d.%02d" % (n, n % 100)), "overdraft": (n % 7) * 100,
        "active": n % 2, "minutes": n % 60 + 0.5, "tariff": "Тариф %04d" % n,
        "tariffDays": 30, "tariffDaysLeft": n % 31})


def card_load(n):
    """Load card n: realm n % 4 decides the amounts' source and the days."""
    realm = n % 4
    return ("%d" % (7000000000 + n), "pw%04d" % n, {
        "money": n + (0.25 if realm == 1 else 0.75), "overdraft": (n % 10) * 50,
        "active": 0, "minutes": 0,
        "tariff": ("Phone %04d" if realm == 3 else "Plan %04d") % n,
        "tariffDays": (n % 30 + 1) + (n % 20 + 1) if realm == 2 else -1,
        "tariffDaysLeft": n % 20 + 1 if realm == 2 else -1})


CYRILLIC = ("абонент", "пароль", {
    "money": -15.5, "overdraft": 0, "active": 0, "minutes": 120.25,
    "tariff": "Тариф ВОРН", "tariffDays": 31, "tariffDaysLeft": 0})

# Accounts that fail: a wrong password, an unknown login that the Prometheus
# label must escape, a connection reset, a card whose sign-in faults.
FAILING = [("load0900", "wrong-pw-0900", None), ('we"ird\\login', "pw-weird", None),
           ("reset", "x", None), ("5559000001", "x", None)]

JSON_KEYS = ["login", "ok", "money", "overdraft", "active", "minutes", "tariff",
             "tariffDays", "tariffDaysLeft", "seconds"]


def line(account):
    return "%s\t%s" % account[:2]


def secrets(accounts):
    """The passwords that must never show: not the one-letter ones of the
    fault accounts, which would match anything, nor "пароль", which the
    module's own error texts say ("wrong login or password")."""
    return [a[1].encode() for a in accounts if len(a[1]) >= 4 and a[1] != "пароль"]


def assert_no_password(t, passwords, *outputs):
    for output in outputs:
        for password in passwords:
            t.assertFalse(password in output, "a password shows: %r" % password)


def assert_json_lines(t, out, expected):
    """Every line an object with the keys of check --json plus login and
    seconds, in the order of `expected` (login, password, values or None)."""
    got = [json.loads(l) for l in out.decode("utf-8").splitlines()]
    t.assertEqual([g["login"] for g in got], [e[0] for e in expected])
    for g, (login, _, values) in zip(got, expected):
        with t.subTest(login=login):
            t.assertGreaterEqual(g["seconds"], 0)
            if values is None:
                t.assertEqual(list(g), ["login", "ok", "error", "seconds"])
                t.assertIs(g["ok"], False)
                t.assertTrue(g["error"])
                continue
            t.assertEqual(list(g), JSON_KEYS)
            t.assertIs(g["ok"], True)
            for key, value in values.items():
                if isinstance(value, float):
                    t.assertAlmostEqual(g[key], value, places=9, msg=key)
                else:
                    t.assertEqual(g[key], value, key)


def assert_promtool_passes(t, text):
    """Prometheus' own linter finds nothing: names, units, HELP and TYPE."""
    done = subprocess.run(["promtool", "check", "metrics"], input=text.encode("utf-8"),
                          capture_output=True, timeout=60)
    t.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))


def assert_prometheus(t, text, expected):
    """The exposition read by prometheus_client's parser and passed by
    promtool: five gauges with HELP, one sample an account labelled with
    its login, in the file's order; a failed check only vorn_check_success 0
    and its duration. The period's end is the check's start plus the days
    left, so within the last few minutes once they are taken off."""
    assert_promtool_passes(t, text)
    families = {f.name: f for f in text_string_to_metric_families(text)}
    t.assertEqual(sorted(families), sorted(
        ["vorn_balance", "vorn_overdraft", "vorn_tariff_period_end_timestamp_seconds",
         "vorn_check_success", "vorn_check_duration_seconds"]))
    for family in families.values():
        t.assertEqual(family.type, "gauge")
        t.assertTrue(family.documentation)
        for sample in family.samples:
            t.assertEqual(list(sample.labels), ["login"])

    def samples(name):
        return [(s.labels["login"], s.value) for s in families[name].samples]

    ok = [e for e in expected if e[2] is not None]
    t.assertEqual(samples("vorn_check_success"),
                  [(e[0], 1.0 if e[2] is not None else 0.0) for e in expected])
    t.assertEqual([s[0] for s in samples("vorn_check_duration_seconds")],
                  [e[0] for e in expected])
    t.assertTrue(all(v >= 0 for _, v in samples("vorn_check_duration_seconds")))
    for name, key in [("vorn_balance", "money"), ("vorn_overdraft", "overdraft")]:
        got = samples(name)
        t.assertEqual([g[0] for g in got], [e[0] for e in ok], name)
        for (_, value), e in zip(got, ok):
            t.assertAlmostEqual(value, e[2][key], places=9, msg=(name, e[0]))
    ends = samples("vorn_tariff_period_end_timestamp_seconds")
    with_days = [e for e in ok if e[2]["tariffDaysLeft"] != -1]
    t.assertEqual([g[0] for g in ends], [e[0] for e in with_days])
    now = time.time()
    for (login, value), e in zip(ends, with_days):
        started = value - 86400 * e[2]["tariffDaysLeft"]
        t.assertEqual(started, int(started), login)
        t.assertTrue(now - 600 <= started <= now, (login, value, now))


# ---- the table of cases ---------------------------------------------------------

SMALL = [web_load(42), card_load(2), CYRILLIC]
SMALL_LINES = ["# the lines of a household", ""] + [line(a) for a in SMALL]
TABLE_HEAD = "Login       Balance  Overdraft  Tariff      Tariff days left  Status\n"


def table(*rows):
    """The table of SMALL, each row's status given."""
    return TABLE_HEAD + "".join(
        r % s for r, s in zip(["load0042      42.42          0  Тариф 0042                11  %s\n",
                               "7000000002     2.75        100  Plan 0002                  3  %s\n",
                               "абонент       -15.5          0  Тариф ВОРН                 0  %s\n"],
                              rows))


def exactly(out, err=""):
    def check(t, r):
        t.assertEqual(r.out.decode("utf-8"), out)
        t.assertEqual(r.err.decode("utf-8"), err.format(host=r.host.program))
    return check


def usage(message, command="check-all"):
    return hosts.usage_error(message, command)


def json_small(t, r):
    assert_json_lines(t, r.out, SMALL)


def prometheus_with_failures(t, r):
    assert_prometheus(t, r.out.decode("utf-8"), SMALL + FAILING[:2])


def refused_or_read(t, r):
    """Linux refuses a file that others may read; Windows reads it."""
    if r.host.name == "linux":
        t.assertEqual(r.code, 1)
        t.assertEqual(r.out, b"")
        t.assertRegex(r.err.decode(), r"^vorn: (/\S+/accounts): the accounts file holds "
                      r"passwords, .* \(mode 0644\), .*: chmod 600 \1\n$")
    else:
        t.assertEqual(r.code, 0)
        t.assertEqual(r.out.decode("utf-8"), table("ok", "ok", "ok"))


def cannot_read(t, r):
    t.assertEqual(r.out, b"")
    t.assertTrue(r.err.decode().startswith(
        "%s: cannot read /nonexistent/accounts: " % r.host.program), r.err)


def load_failure_on_stderr(t, r):
    """Not a JSON line: a failure of the whole run goes to standard error."""
    t.assertEqual(r.out, b"")
    t.assertRegex(r.err.decode(), r"^%s: cannot load \S*nonexistent\S+vorn-module: .+\n$"
                  % r.host.program)


def password_hidden(t, r):
    """The stand-in module quotes the password in its error text, twice."""
    got = [json.loads(l) for l in r.out.decode("utf-8").splitlines()]
    t.assertEqual([list(g) for g in got], [["login", "ok", "error", "seconds"]])
    t.assertEqual(got[0]["error"], "Stub: ******** rejected, ********")


def output_written(t, r):
    t.assertEqual(r.out, b"")
    with open(r.output_path, encoding="utf-8") as f:
        t.assertEqual(f.read(), table("ok", "ok", "ok"))


NO_TAB = "load0007 pw0007"  # a space where the tab should be


class Readable(list):
    """The lines of a file that its group and others may read."""
    mode = 0o644


# name, file lines (None: the path in args is used as it is), arguments
# ({file}: the accounts file), module, exit code, check, and where standard
# output goes when it is not a file (test_hosts.run()).
CASES = [
    ("table", SMALL_LINES, ["check-all", "{file}"], "real", 0,
     exactly(table("ok", "ok", "ok"))),
    ("below --min-balance", SMALL_LINES, ["check-all", "{file}", "--min-balance", "10"], "real",
     3, exactly(table("ok", "balance below 10", "balance below 10"))),
    # A decimal comma is read as the point, and the table writes the
    # point of its language.
    ("--min-balance with a decimal comma", SMALL_LINES,
     ["check-all", "{file}", "--min-balance", "12,50"], "real", 3,
     exactly(table("ok", "balance below 12.50", "balance below 12.50"))),
    ("--min-balance below every balance", SMALL_LINES,
     ["check-all", "{file}", "--min-balance=-15.50"], "real", 0,
     exactly(table("ok", "ok", "ok"))),
    ("a failed check", SMALL_LINES + [line(FAILING[0])],
     ["check-all", "{file}", "--min-balance", "10"], "real", 1,
     exactly(table("ok", "balance below 10", "balance below 10")
             + "load0900          -          -  -                          -  Неверный логин или пароль\n")),
    ("a line without a tab", SMALL_LINES[:3] + [NO_TAB] + SMALL_LINES[3:], ["check-all", "{file}"],
     "real", 1, exactly(table("ok", "ok", "ok"),
                        "{host}: " + FILES + "/*/accounts:4: no tab between the login and the password\n")),
    ("the same login again", SMALL_LINES + [line(SMALL[0])], ["check-all", "{file}"], "real", 1,
     exactly(table("ok", "ok", "ok"),
             "{host}: " + FILES + "/*/accounts:6: the login of line 3 again\n")),
    ("CR LF, byte order mark, no last line end",
     [b"\xef\xbb\xbf" + line(SMALL[0]).encode() + b"\r\n" + line(SMALL[1]).encode() + b"\r\n"
      + line(SMALL[2]).encode()], ["check-all", "{file}"], "real", 0,
     exactly(table("ok", "ok", "ok"))),
    ("JSON Lines", SMALL_LINES, ["check-all", "{file}", "--json", "--jobs", "3"], "real", 0,
     json_small),
    ("Prometheus, failures, escaped label", SMALL_LINES + [line(a) for a in FAILING[:2]],
     ["check-all", "{file}", "--prometheus"], "real", 1, prometheus_with_failures),
    ("--output", SMALL_LINES, ["check-all", "{file}", "--output", "{file}.txt"], "real", 0,
     output_written),
    ("a password that the module quotes", ["someone\techo-pw-1234"],
     ["--json", "check-all", "{file}"], "stub", 1, password_hidden),
    ("readable by others", Readable(SMALL_LINES), ["check-all", "{file}"], "real", None,
     refused_or_read),
    # A file of logins alone holds no password, so others may read it; the
    # password comes from the command (echo, the same in sh and cmd.exe).
    ("logins alone, readable by others", Readable(["load0042"]),
     ["check-all", "{file}", "--password-command", "echo pw0042"], "real", 0,
     exactly("Login     Balance  Overdraft  Tariff      Tariff days left  Status\n"
             "load0042    42.42          0  Тариф 0042                11  ok\n")),
    ("missing file", None, ["check-all", "/nonexistent/accounts"], "real", 1, cannot_read),
    # Standard output that cannot take the results: exit 1 with a message.
    ("table, disk full", SMALL_LINES, ["check-all", "{file}"], "real", 1, hosts.FULL, "full"),
    ("Prometheus, disk full", SMALL_LINES, ["check-all", "{file}", "--prometheus"], "real", 1,
     hosts.FULL, "full"),
    ("JSON Lines, standard output closed", SMALL_LINES, ["check-all", "{file}", "--json"], "real",
     1, hosts.CLOSED, "closed"),
    ("module missing", SMALL_LINES,
     ["--json", "--module", "/nonexistent/vorn-module", "check-all", "{file}"], None, 1,
     load_failure_on_stderr),
    # Usage errors: nothing is checked.
    ("--jobs 0", SMALL_LINES, ["check-all", "{file}", "--jobs", "0"], "real", 2,
     usage("--jobs must be a number from 1 to 64, not '0'")),
    ("--jobs 65", SMALL_LINES, ["check-all", "{file}", "--jobs=65"], "real", 2,
     usage("--jobs must be a number from 1 to 64, not '65'")),
    ("--jobs without N", SMALL_LINES, ["check-all", "{file}", "--jobs"], "real", 2,
     usage("--jobs needs a number N")),
    ("--min-balance 1e3", SMALL_LINES, ["check-all", "{file}", "--min-balance", "1e3"], "real", 2,
     usage("--min-balance must be an amount such as 100 or 12.50, not '1e3'")),
    ("--json and --prometheus", SMALL_LINES, ["check-all", "{file}", "--json", "--prometheus"],
     "real", 2, usage("--json and --prometheus cannot be given together")),
    ("--jobs for check", None, ["check", "1234567", "secret", "--jobs", "2"], "real", 2,
     usage("--jobs: only check-all takes it", "check")),
    ("no FILE", None, ["check-all"], "real", 2,
     usage("usage: {host} [--module PATH] [--json] check-all FILE [--jobs N] [--prometheus] "
           "[--output FILE] [--min-balance AMOUNT]")),
]

# The cases whose output differs between the hosts by design, and why.
DIFFERENT = {
    "readable by others": "Linux refuses the file; Windows keeps such rights in access lists",
    "missing file": "the system's own reason follows the path (FormatMessage, strerror)",
    "module missing": "the system's own reason follows the path (FormatMessage, dlerror)",
}

# What the two hosts may print differently in every case: how long each
# check took, and the times that count from its start.
DURATIONS = [(rb'"seconds":[0-9.e+-]+', b'"seconds":<s>'),
             (rb"(?m)^(vorn_check_duration_seconds\{.*\}) \S+$", rb"\1 <s>"),
             (rb"(?m)^(vorn_tariff_period_end_timestamp_seconds\{.*\}) \S+$", rb"\1 <t>")]


def comparable(r):
    code, out, err = r.normalised()
    for pattern, replacement in DURATIONS:
        out = re.sub(pattern, replacement, out)
    return code, out, re.sub(re.escape(FILES.encode()) + rb"/[^/]+/", b"<files>/", err)


class CheckAllCases(unittest.TestCase):
    def run_case(self, name, lines, args, module, code, check, output=None):
        results = []
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                path = None
                if lines is not None:
                    path = accounts_file(lines, getattr(lines, "mode", 0o600))
                words = [a.replace("{file}", path or "") for a in args]
                r = hosts.run(host, words, module=module, output=output)
                r.output_path = path and path + ".txt"
                if code is not None:
                    self.assertEqual(r.code, code, (r.out, r.err))
                if check:
                    # The accounts file's folder differs in each run.
                    if path:
                        r.err = r.err.replace(os.path.dirname(path).encode(),
                                              (FILES + "/*").encode())
                    check(self, r)
                passwords = secrets(SMALL + FAILING) + [b"pw0007", b"echo-pw-1234"]
                assert_no_password(self, passwords, r.out, r.err)
                results.append(r)
        if len(results) == 2 and name not in DIFFERENT:
            self.assertEqual(comparable(results[0]), comparable(results[1]))


def add_cases():
    for case in CASES:
        def test(self, case=case):
            self.run_case(*case)
        setattr(CheckAllCases, "test_" + re.sub(r"\W+", "_", case[0]), test)


add_cases()


# ---- a few hundred accounts ---------------------------------------------------

def simulator(method, path):
    """A call of the simulator's control API ($VORN_SIM_CONTROL)."""
    host, port = os.environ["VORN_SIM_CONTROL"].split("//", 1)[1].split(":")
    connection = http.client.HTTPConnection(host, int(port), timeout=10)
    try:
        connection.request(method, path)
        return json.loads(connection.getresponse().read())
    finally:
        connection.close()


def most_card_connections_at_once():
    return simulator("GET", "/stats?log=0")["ports"]["9001"]["max_open_connections"]


def many_accounts(pairs):
    """`pairs` web and card load accounts in turn, the failing ones and the
    Cyrillic one among them; returns (the file's lines, the accounts in file
    order, the number of the line without a tab)."""
    accounts = []
    for n in range(pairs):
        accounts += [web_load(n), card_load(n)]
    for i, failing in enumerate(FAILING + [CYRILLIC]):
        accounts.insert((i + 1) * len(accounts) // (len(FAILING) + 2), failing)
    lines = ["# load accounts of the simulator", ""]
    for i, account in enumerate(accounts):
        lines.append(line(account))
        if i % 50 == 10:
            lines += ["", "# a comment"]
    middle = len(lines) // 2
    lines.insert(middle, NO_TAB)
    return lines, accounts, middle + 1


class ManyAccounts(unittest.TestCase):
    PAIRS = {"linux": 150, "windows": 30}

    def test_every_result_right_and_in_file_order(self):
        for host in hosts.built_hosts(self, real=True):
            lines, accounts, no_tab = many_accounts(self.PAIRS[host.name])
            path = accounts_file(lines)
            passwords = secrets(accounts) + [b"pw0007"]
            malformed = "%s: %s:%d: no tab between the login and the password\n" % (
                host.program, path, no_tab)
            for jobs, form in [("1", "--json"), ("16", "--json"), ("16", "--prometheus")]:
                with self.subTest(host=host.name, jobs=jobs, form=form):
                    simulator("POST", "/reset")
                    r = hosts.run(host, ["check-all", path, "--jobs", jobs, form], module="real")
                    self.assertEqual(r.code, 1)
                    # One process, `jobs` card checks at once (one connection
                    # each; one more may still be closing).
                    at_once = most_card_connections_at_once()
                    self.assertLessEqual(at_once, int(jobs) + 1)
                    self.assertGreater(at_once, int(jobs) // 2)
                    self.assertEqual(r.err.decode(), malformed)
                    assert_no_password(self, passwords, r.out, r.err)
                    if form == "--json":
                        assert_json_lines(self, r.out, accounts)
                    else:
                        assert_prometheus(self, r.out.decode("utf-8"), accounts)


class EndsWithItsStatus(unittest.TestCase):
    """Many short runs, eight at once, each of a few accounts with one that
    fails: every run ends with its own exit status, 1, never killed by a
    signal. (vorn-host.exe under Wine, when it freed the module before
    ending, was killed by SIGSEGV in about one run of a hundred: the DLL
    closes its pool of checks when freed, and Wine kills a process that ends
    while the pool's threads are still ending.)"""

    RUNS = 240

    def test_every_run_ends_with_its_exit_status(self):
        path = accounts_file([line(web_load(42)), line(card_load(2)), line(CYRILLIC),
                              line(FAILING[0])])
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                with concurrent.futures.ThreadPoolExecutor(8) as pool:
                    codes = list(pool.map(
                        lambda _: hosts.run(host, ["check-all", path], module="real").code,
                        range(self.RUNS)))
                self.assertEqual({code: codes.count(code) for code in set(codes)},
                                 {1: self.RUNS})


# ---- --output -------------------------------------------------------------------

class OutputFile(unittest.TestCase):
    def prepare(self):
        folder = tempfile.mkdtemp(dir=FILES)
        target = os.path.join(folder, "vorn.prom")
        with open(target, "w") as f:
            f.write("old\n")
        os.chmod(target, 0o644)
        return folder, target, accounts_file(SMALL_LINES)

    def test_replaces_the_file_in_one_step(self):
        """A reader that has the old file open keeps reading all of it: the
        new file is another one, renamed over the name once whole."""
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                folder, target, accounts = self.prepare()
                old = os.open(target, os.O_RDONLY)
                try:
                    old_inode = os.fstat(old).st_ino
                    r = hosts.run(host, ["check-all", accounts, "--prometheus", "--output", target],
                                  module="real")
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    self.assertEqual(os.read(old, 100), b"old\n")
                finally:
                    os.close(old)
                self.assertEqual(os.listdir(folder), ["vorn.prom"])  # no temporary file left
                self.assertNotEqual(os.stat(target).st_ino, old_inode)
                with open(target, encoding="utf-8") as f:
                    assert_prometheus(self, f.read(), SMALL)
                if host.name == "linux":
                    # The collector, another user, can read it as before.
                    self.assertEqual(os.stat(target).st_mode & 0o777, 0o644)

    def test_a_stale_temporary_file_is_replaced(self):
        """What a run killed before its rename leaves, the temporary file of
        the one fixed name beside the target, half written: the next run of
        either host makes its own in its place, and leaves none."""
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                folder, target, accounts = self.prepare()
                stale = os.path.join(folder, ".vorn.prom.vorn-tmp")
                with open(stale, "w") as f:
                    f.write("vorn_balance{login=")
                for _ in range(2):
                    r = hosts.run(host, ["check-all", accounts, "--prometheus", "--output", target],
                                  module="real")
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    self.assertEqual(os.listdir(folder), ["vorn.prom"])
                with open(target, encoding="utf-8") as f:
                    assert_prometheus(self, f.read(), SMALL)

    def test_writes_through_symbolic_links(self):
        """A link stays a link: the file it leads to (through a relative
        link, a chain of two, or to a file not there yet) is replaced by a
        temporary file made beside it. Windows finds the file by opening it
        (GetFinalPathNameByHandleW), so a link to no file is replaced there."""
        chains = {"a link": ["../data/real.prom"],
                  "a link to a link": ["second.prom", "../data/real.prom"],
                  "a link to no file yet": ["../data/real.prom"]}
        for host in hosts.built_hosts(self, real=True):
            for name, chain in chains.items():
                if host.name == "windows" and name == "a link to no file yet":
                    continue
                with self.subTest(host=host.name, chain=name):
                    folder = tempfile.mkdtemp(dir=FILES)
                    data, links = os.path.join(folder, "data"), os.path.join(folder, "links")
                    os.mkdir(data)
                    os.mkdir(links)
                    real = os.path.join(data, "real.prom")
                    if name != "a link to no file yet":
                        with open(real, "w") as f:
                            f.write("old\n")
                    names = ["vorn.prom", "second.prom"][:len(chain)]
                    for link, to in zip(names, chain):
                        os.symlink(to, os.path.join(links, link))
                    r = hosts.run(host, ["check-all", accounts_file(SMALL_LINES), "--prometheus",
                                         "--output", os.path.join(links, "vorn.prom")],
                                  module="real")
                    self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                    self.assertEqual([os.readlink(os.path.join(links, n)) for n in names], chain)
                    self.assertEqual(os.listdir(data), ["real.prom"])
                    with open(real, encoding="utf-8") as f:
                        assert_prometheus(self, f.read(), SMALL)

    def native_host(self):
        host = hosts.HOSTS[1]
        if not (host.built() and host.has_real_module()):
            self.skipTest("the native host is not built")
        if os.geteuid() != 0:
            self.skipTest("needs root, to own files as other users")
        return host

    def run_as(self, host, accounts, target, uid=None, groups=()):
        """The native host's check-all --output, as root or as `uid` with
        the supplementary `groups`."""
        def become():
            os.setgroups(list(groups))
            os.setgid(uid)
            os.setuid(uid)
        if uid is not None:
            os.chown(accounts, uid, -1)
            os.chmod(os.path.dirname(accounts), 0o755)
        return subprocess.run(host.command + ["--module", host.real, "check-all", accounts,
                                              "--prometheus", "--output", target],
                              capture_output=True, timeout=120,
                              preexec_fn=become if uid is not None else None)

    def test_keeps_the_owner_group_and_mode(self):
        """Root gives the new file the old one's owner and group; a user who
        may not give the owner keeps at least the group, being in it; the
        mode stays in both."""
        host = self.native_host()
        daemon, nobody = 1, 65534  # Debian's daemon group, and nobody
        os.chmod(FILES, 0o755)
        cases = [("root", 0, daemon, 0o640, None, (0, daemon)),
                 ("nobody in the file's group", 0, daemon, 0o664, nobody, (nobody, daemon))]
        for name, uid, gid, mode, runner, expected in cases:
            with self.subTest(case=name):
                folder = tempfile.mkdtemp(dir=FILES)
                os.chmod(folder, 0o755)
                target = os.path.join(folder, "vorn.prom")
                with open(target, "w") as f:
                    f.write("old\n")
                os.chown(target, uid, gid)
                os.chmod(target, mode)
                if runner is not None:
                    os.chown(folder, runner, -1)
                done = self.run_as(host, accounts_file(SMALL_LINES), target, runner,
                                   [gid] if runner is not None else ())
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                status = os.stat(target)
                self.assertEqual((status.st_uid, status.st_gid), expected)
                self.assertEqual(status.st_mode & 0o7777, mode)
                self.assertEqual(os.listdir(folder), ["vorn.prom"])

    def test_refuses_a_link_that_others_planted(self):
        """In a folder that everyone may write to (sticky, as /tmp), a link
        owned by another user is not followed, as the system's
        fs.protected_symlinks does not follow it: the file it points to
        stays as it was."""
        host = self.native_host()
        shared = tempfile.mkdtemp(dir=FILES)
        os.chmod(shared, 0o1777)
        victim = os.path.join(tempfile.mkdtemp(dir=FILES), "victim")
        with open(victim, "w") as f:
            f.write("old\n")
        link = os.path.join(shared, "vorn.prom")
        os.symlink(victim, link)
        os.lchown(link, 65534, 65534)
        done = self.run_as(host, accounts_file(SMALL_LINES), link)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), "vorn: cannot write %s: Permission denied\n" % link)
        self.assertEqual(os.readlink(link), victim)
        self.assertEqual(os.listdir(shared), ["vorn.prom"])
        with open(victim) as f:
            self.assertEqual(f.read(), "old\n")

    def traced(self, host, accounts, target, trace, inject=(), uid=None, mask=None):
        """check-all --output under strace, tracing the calls of `trace`
        (a strace -e trace= list) with strace's `inject` rules, as root or
        as the user `uid` (strace -u), with the umask `mask`: the result and
        the traced calls, each without its process number."""
        log = os.path.join(tempfile.mkdtemp(dir=FILES), "strace.log")
        user = []
        if uid is not None:
            os.chown(accounts, uid, -1)
            os.chmod(os.path.dirname(accounts), 0o755)
            user = ["-u", pwd.getpwuid(uid).pw_name]
        done = subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=" + trace] + user
                              + ["-e" + "inject=" + rule for rule in inject]
                              + host.command + ["--module", host.real, "check-all", accounts,
                                                "--prometheus", "--output", target],
                              capture_output=True, timeout=120,
                              preexec_fn=None if mask is None else lambda: os.umask(mask))
        with open(log) as f:
            return done, [re.sub(r"^\d+ +", "", l) for l in f.read().splitlines()]

    def test_never_writes_into_a_planted_temporary_file(self):
        """In a folder that everyone may write to (sticky, as /tmp), another
        user has put something where the temporary file goes: a link to a
        file of root's, a file that anyone may write, a pipe. It is removed,
        never written or followed; the new file is made in its place."""
        host = self.native_host()
        nobody = 65534
        for kind in ["link", "file", "pipe"]:
            with self.subTest(planted=kind):
                shared = tempfile.mkdtemp(dir=FILES)
                os.chmod(shared, 0o1777)
                target = os.path.join(shared, "vorn.prom")
                victim = os.path.join(tempfile.mkdtemp(dir=FILES), "victim")
                with open(victim, "w") as f:
                    f.write("root's\n")
                planted = os.path.join(shared, ".vorn.prom.vorn-tmp")
                if kind == "link":
                    os.symlink(victim, planted)
                elif kind == "file":
                    with open(planted, "w") as f:
                        f.write("planted\n")
                    os.chmod(planted, 0o666)
                else:
                    os.mkfifo(planted, 0o666)
                os.lchown(planted, nobody, nobody)
                done = self.run_as(host, accounts_file(SMALL_LINES), target)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(os.listdir(shared), ["vorn.prom"])
                status = os.lstat(target)
                self.assertEqual((status.st_uid, status.st_nlink), (0, 1))
                with open(victim) as f:
                    self.assertEqual(f.read(), "root's\n")
                with open(target, encoding="utf-8") as f:
                    assert_prometheus(self, f.read(), SMALL)

    def test_syncs_the_folder_after_the_rename(self):
        """The folder's entry is made durable: strace sees the new file
        synced, renamed over the old one, then its folder opened and
        synced."""
        host = self.native_host()
        folder, target, accounts = self.prepare()
        done, calls = self.traced(host, accounts, target,
                                  "openat,rename,renameat,renameat2,fsync,close")
        self.assertEqual(done.returncode, 0, done.stderr)
        renamed = [i for i, c in enumerate(calls)
                   if re.match(r'rename\w*\(.*"%s"\) += 0$' % re.escape(target), c)]
        self.assertEqual(len(renamed), 1, calls)
        after = calls[renamed[0] + 1:]
        opened = re.match(r'openat\(AT_FDCWD, "%s", O_RDONLY\|O_CLOEXEC\|O_DIRECTORY\) = (\d+)$'
                          % re.escape(folder), after[0])
        self.assertTrue(opened, after[:3])
        self.assertRegex(after[1], r"^fsync\(%s\) += 0$" % opened.group(1))
        self.assertTrue(any(re.match(r"fsync\(\d+\) += 0$", c) for c in calls[:renamed[0]]))

    def test_makes_only_the_calls_it_needs(self):
        """The new file is made with the mode that the umask leaves (no
        umask call, which would race with other threads), and only what
        differs from the old file is changed: a root run that replaces a
        file of its own calls neither fchown nor fchmod, which a service's
        system-call filter may forbid (@privileged holds chown)."""
        host = self.native_host()
        daemon, nobody, nogroup = 1, 65534, 65534
        # name, the old file (owner, group, mode) or None, the umask, the
        # calls (name and arguments after the descriptor), the new file.
        cases = [("no old file", None, 0o027, [], (0, 0, 0o640)),
                 ("root's own file", (0, 0, 0o644), 0o022, [], (0, 0, 0o644)),
                 ("another mode", (0, 0, 0o600), 0o022, ["fchmod 0600"], (0, 0, 0o600)),
                 ("another group", (0, daemon, 0o640), 0o022, ["fchown -1, %d" % daemon,
                                                               "fchmod 0640"], (0, daemon, 0o640)),
                 ("another owner", (nobody, nogroup, 0o644), 0o022,
                  ["fchown %d, %d" % (nobody, nogroup)], (nobody, nogroup, 0o644))]
        for name, old, mask, expected, result in cases:
            with self.subTest(case=name):
                folder = tempfile.mkdtemp(dir=FILES)
                target = os.path.join(folder, "vorn.prom")
                if old is not None:
                    with open(target, "w") as f:
                        f.write("old\n")
                    os.chown(target, old[0], old[1])
                    os.chmod(target, old[2])
                done, calls = self.traced(host, accounts_file(SMALL_LINES), target,
                                          "umask,chown,fchown,fchownat,lchown,chmod,fchmod,fchmodat",
                                          mask=mask)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                made = [re.sub(r"^(\w+)\(\d+, (.*)\) += 0$", r"\1 \2", c) for c in calls]
                self.assertEqual(made, expected)
                status = os.stat(target)
                self.assertEqual((status.st_uid, status.st_gid, status.st_mode & 0o7777), result)
                with open(target, encoding="utf-8") as f:
                    assert_prometheus(self, f.read(), SMALL)

    def test_a_folder_that_cannot_be_synced(self):
        """A folder that may be written but not read (mode 0300) cannot be
        opened to be synced: the file system is synced instead (syncfs).
        When the sync fails after the rename (strace injects EIO), the
        message says what is true: the new file is in place, but not yet
        durable."""
        host = self.native_host()
        nobody = 65534
        os.chmod(FILES, 0o755)
        # name, the folder's mode, the injected failure, the exit status.
        cases = [("write-only folder", 0o300, [], 0),
                 ("write-only folder, syncfs fails", 0o300, ["syncfs:error=EIO"], 1),
                 ("the folder's fsync fails", 0o700, ["fsync:error=EIO:when=2"], 1)]
        for name, mode, inject, code in cases:
            with self.subTest(case=name):
                folder = tempfile.mkdtemp(dir=FILES)
                target = os.path.join(folder, "vorn.prom")
                with open(target, "w") as f:
                    f.write("old\n")
                os.chown(target, nobody, nobody)
                os.chown(folder, nobody, nobody)
                os.chmod(folder, mode)
                done, calls = self.traced(host, accounts_file(SMALL_LINES), target,
                                          "openat,fsync,syncfs", inject, uid=nobody)
                self.assertEqual(done.returncode, code, done.stderr)
                if code == 0:
                    self.assertEqual(done.stderr, b"")
                else:
                    self.assertEqual(done.stderr.decode(),
                                     "vorn: %s is replaced, but its folder could not be synced to "
                                     "disk: Input/output error; after a crash the old file may be "
                                     "back\n" % target)
                if mode == 0o300:
                    opened = [i for i, c in enumerate(calls) if c.startswith(
                        'openat(AT_FDCWD, "%s", O_RDONLY|O_CLOEXEC|O_DIRECTORY)' % folder)]
                    self.assertEqual(len(opened), 1, calls)
                    self.assertRegex(calls[opened[0]], r"= -1 EACCES ")
                    self.assertRegex(calls[opened[0] + 1], r"^syncfs\(\d+\) += ")
                os.chmod(folder, 0o700)
                self.assertEqual(os.listdir(folder), ["vorn.prom"])
                with open(target, encoding="utf-8") as f:
                    assert_prometheus(self, f.read(), SMALL)

    def test_killed_runs_leave_one_temporary_file_at_most(self):
        """Runs killed (SIGKILL, injected by strace) after the temporary file
        is made, while it is written, and before it is renamed, one after
        another on the same file: the old file stays whole, at most one
        temporary file is left beside it, and the next run that ends
        replaces the file and leaves none."""
        host = self.native_host()
        folder, target, _ = self.prepare()
        # A web account alone: its check writes nothing (it sends), so the
        # first write is the output's.
        accounts = accounts_file([line(web_load(42))])
        points = ["flock:signal=KILL:when=1", "write:signal=KILL",
                  "fsync:signal=KILL:when=1", "rename,renameat,renameat2:signal=KILL"]
        for point in points + points:
            with self.subTest(killed_at=point):
                done, _ = self.traced(host, accounts, target, point.split(":")[0], [point])
                self.assertEqual(done.returncode, -signal.SIGKILL, done.stderr)  # strace dies as its tracee did
                self.assertEqual(len(os.listdir(folder)), 2, os.listdir(folder))
                with open(target) as f:
                    self.assertEqual(f.read(), "old\n")
        done = hosts.run(host, ["check-all", accounts, "--prometheus", "--output", target],
                         module="real")
        self.assertEqual((done.code, done.err), (0, b""))
        self.assertEqual(os.listdir(folder), ["vorn.prom"])
        with open(target, encoding="utf-8") as f:
            assert_prometheus(self, f.read(), [web_load(42)])

    def test_a_file_system_without_locks(self):
        """Where flock fails with ENOLCK or EOPNOTSUPP (strace injects it),
        as on a file system without locks, the file is still replaced, and
        a temporary file that a killed run left is still removed."""
        host = self.native_host()
        for error in ["ENOLCK", "EOPNOTSUPP"]:
            with self.subTest(error=error):
                folder, target, accounts = self.prepare()
                stale = os.path.join(folder, ".vorn.prom.vorn-tmp")
                with open(stale, "w") as f:
                    f.write("left by a killed run\n")
                done, calls = self.traced(host, accounts, target, "flock",
                                          ["flock:error=" + error])
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertTrue(calls and all(error in c for c in calls), calls)
                self.assertEqual(os.listdir(folder), ["vorn.prom"])
                with open(target, encoding="utf-8") as f:
                    assert_prometheus(self, f.read(), SMALL)

    def test_two_runs_at_once_write_whole_files(self):
        """Two runs that write the same file at once, each held 0.3 s in
        every fsync (strace) so that their writes would overlap: the second
        waits for the first, both succeed, and the file is the whole output
        of one of them, with no temporary file left."""
        host = self.native_host()
        folder, target, _ = self.prepare()
        sets = [SMALL, SMALL[:1]]
        runs = []
        for accounts in sets:
            log = os.path.join(tempfile.mkdtemp(dir=FILES), "strace.log")
            runs.append(subprocess.Popen(
                ["strace", "-f", "-qq", "-o", log, "-e", "trace=fsync",
                 "-e", "inject=fsync:delay_enter=300000"] + host.command
                + ["--module", host.real, "check-all", accounts_file([line(a) for a in accounts]),
                   "--prometheus", "--output", target],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE))
        for run in runs:
            out, err = run.communicate(timeout=120)
            self.assertEqual((run.returncode, out, err), (0, b"", b""))
        self.assertEqual(os.listdir(folder), ["vorn.prom"])
        with open(target, encoding="utf-8") as f:
            text = f.read()
        logins = [s.labels["login"] for s in next(
            f for f in text_string_to_metric_families(text) if f.name == "vorn_check_success").samples]
        assert_prometheus(self, text, next(e for e in sets if [a[0] for a in e] == logins))

    def test_a_failed_write_leaves_the_old_file(self):
        """The new file cannot grow past 100 bytes (RLIMIT_FSIZE, Linux
        only: under Wine the limit would hit the wineserver too)."""
        host = hosts.HOSTS[1]
        if not (host.built() and host.has_real_module()):
            self.skipTest("the native host is not built")
        folder, target, accounts = self.prepare()
        inode = os.stat(target).st_ino

        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))

        done = subprocess.run(host.command + ["--module", host.real, "check-all", accounts,
                                              "--output", target],
                              capture_output=True, timeout=120, preexec_fn=small_files)
        self.assertEqual(done.returncode, 1, done)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr.decode(), "vorn: cannot write %s: File too large\n" % target)
        self.assertEqual(os.listdir(folder), ["vorn.prom"])
        self.assertEqual(os.stat(target).st_ino, inode)
        with open(target) as f:
            self.assertEqual(f.read(), "old\n")


# ---- a reader that goes away ----------------------------------------------------

class ReaderGone(unittest.TestCase):
    """`check-all FILE | head -1`: a reader that closes the pipe before the
    results come ends the host quietly, as other tools end: by SIGPIPE on
    Linux, also when SIGPIPE was ignored (the write then fails with EPIPE);
    with exit 1 on Windows, which has no such signal."""

    def test_ends_quietly(self):
        for host in hosts.built_hosts(self, real=True):
            for sigpipe in ("default", "ignored"):
                with self.subTest(host=host.name, sigpipe=sigpipe):
                    path = accounts_file(SMALL_LINES)
                    module = [] if host.name == "windows" else ["--module", host.real]
                    process = subprocess.Popen(
                        host.command + module + ["check-all", path], stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, restore_signals=sigpipe == "default")
                    process.stdout.close()
                    with process.stderr:
                        err = process.stderr.read()
                    code = process.wait(timeout=120)
                    self.assertEqual(err, b"")
                    self.assertEqual(code, -signal.SIGPIPE if host.name == "linux" else 1)


# ---- the progress line --------------------------------------------------------------

# Wine's console hides the cursor around each write and erases with CSI K.
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


class ProgressLine(unittest.TestCase):
    ACCOUNTS = [web_load(1), FAILING[0], web_load(2)]

    def on_terminal(self, host, jobs, env=None):
        path = accounts_file([line(a) for a in self.ACCOUNTS])
        module = [] if host.name == "windows" else ["--module", host.real]
        t = hosts.Terminal(host.command + module + ["check-all", path, "--jobs", jobs], env=env)
        code, shown, out, _ = t.finish()
        self.assertEqual(code, 1)
        assert_no_password(self, secrets(self.ACCOUNTS), shown, out)
        self.assertEqual(out.decode("utf-8").count("\n"), 4)  # the table
        return ESCAPES.sub(b"", shown).decode()

    def test_redrawn_in_place_when_more_accounts_than_jobs(self):
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                shown = self.on_terminal(host, "1")
                # One thread: every count is drawn, then the line is erased.
                self.assertEqual([s.rstrip() for s in shown.split("\r") if s.strip()],
                                 ["checked 0 of 3, 0 failed", "checked 1 of 3, 0 failed",
                                  "checked 2 of 3, 1 failed", "checked 3 of 3, 1 failed"])
                self.assertEqual(shown.rstrip(" ")[-1:], "\r")

    def test_russian_counts_erased_by_their_characters(self):
        """The Russian line is erased with as many spaces as it has
        characters, not bytes (natively: Wine's console draws the erasing
        with sequences of its own)."""
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                shown = self.on_terminal(host, "1", hosts.RUSSIAN)
                drawn = shown.split("\r")
                self.assertEqual([s.rstrip() for s in drawn if s.strip()],
                                 ["проверено 0 из 3, с ошибкой: 0",
                                  "проверено 1 из 3, с ошибкой: 0",
                                  "проверено 2 из 3, с ошибкой: 1",
                                  "проверено 3 из 3, с ошибкой: 1"])
                if host.name == "linux":
                    self.assertEqual(drawn[-2:], [" " * len("проверено 3 из 3, с ошибкой: 1"), ""])

    def test_none_when_every_account_has_a_job(self):
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                self.assertEqual(self.on_terminal(host, "3"), "")


class RussianTable(unittest.TestCase):
    """check-all in Russian on both hosts, with the same bytes from both."""

    TABLE = ("Логин       Баланс  Кредитный лимит  Тариф       Осталось дней тарифа  Состояние\n"
             "load0042     42,42                0  Тариф 0042                    11  в порядке\n"
             "7000000002    2,75              100  Plan 0002                      3  баланс ниже 12,50\n"
             "абонент      -15,5                0  Тариф ВОРН                     0  баланс ниже 12,50\n"
             "load0900         -                -  -                              -  "
             "Неверный логин или пароль\n")

    def run_both(self, lines, args):
        path = accounts_file(lines)
        results = []
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name):
                r = hosts.run(host, [a.replace("{file}", path) for a in args], module="real",
                              env=hosts.RUSSIAN)
                r.err = r.err.replace(path.encode(), b"<file>")
                r.output_path = path + ".txt"
                results.append(r)
        if len(results) == 2:
            self.assertEqual(comparable(results[0]), comparable(results[1]))
        return results

    def test_the_table_lines_up_with_decimal_commas_and_either_point_for_the_minimum(self):
        lines = SMALL_LINES + [line(FAILING[0])]
        for minimum in ("12,50", "12.50"):
            for r in self.run_both(lines, ["check-all", "{file}", "--min-balance", minimum]):
                with self.subTest(host=r.host.name, minimum=minimum):
                    self.assertEqual((r.code, r.err), (1, b""))
                    self.assertEqual(r.out.decode("utf-8"), self.TABLE)

    def test_the_problems_of_lines_are_told_in_russian(self):
        for r in self.run_both(SMALL_LINES + [NO_TAB, line(SMALL[0])], ["check-all", "{file}"]):
            with self.subTest(host=r.host.name):
                self.assertEqual(r.code, 1)
                self.assertEqual(r.err.decode("utf-8"),
                                 "%s: <file>:6: нет табуляции между логином и паролем\n"
                                 "%s: <file>:7: тот же логин, что в строке 3\n"
                                 % (r.host.program, r.host.program))

    def test_output_for_programs_is_english(self):
        """--output's file, and JSON Lines with an account that got no
        password, as an English run writes them."""
        for r in self.run_both(SMALL_LINES, ["check-all", "{file}", "--output", "{file}.txt"]):
            with self.subTest(host=r.host.name, output="--output"):
                self.assertEqual((r.code, r.out, r.err), (0, b"", b""))
                with open(r.output_path, encoding="utf-8") as f:
                    self.assertEqual(f.read(), table("ok", "ok", "ok"))
        path = accounts_file(["load0042"])
        for host in hosts.built_hosts(self, real=True):
            with self.subTest(host=host.name, output="--json"):
                russian, english = (hosts.run(host, ["--json", "check-all", path], module="real",
                                              env=env) for env in (hosts.RUSSIAN, None))
                self.assertEqual(comparable(russian), comparable(english))
                self.assertRegex(russian.out.decode(), r'"error":"no password[ :][^"]*"')

    def test_json_and_prometheus_keep_their_points(self):
        for args in (["--json"], ["--prometheus"]):
            for r in self.run_both(SMALL_LINES, ["check-all", "{file}"] + args):
                with self.subTest(host=r.host.name, output=args):
                    self.assertEqual(r.code, 0, r.err)
                    text = r.out.decode("utf-8")
                    self.assertIn("42.42", text)
                    self.assertNotIn("42,42", text)
                    if args == ["--json"]:
                        assert_json_lines(self, r.out, SMALL)
                    else:
                        assert_prometheus(self, text, SMALL)


if __name__ == "__main__":
    try:
        unittest.main()
    finally:
        shutil.rmtree(FILES, True)
