"""The balance history through the native vorn's real program, with the real
module against the provider simulator (run under scripts/netns-run): the
history is read back with Python's sqlite3, the Prometheus text with
promtool and prometheus_client's parser.

- Forecast: readings of a falling account seeded over the last three days,
  then check-all --record: --min-days marks the account and exits with 3
  only when the money runs out within N days; history shows the rate, in
  JSON and in its table.
- Logins: history --logins lists the recorded logins for the shell's
  completion, from the history that --history names.
- Prometheus: the run-out gauge, linted by promtool.
- Writers: two runs at once keep all their rows; a writer killed half-way
  leaves the earlier rows and a readable file; where SQLite cannot have WAL
  mode (a library preloaded into vorn takes its shared memory away), the
  run says so and fails.
- Readers: history answers while a writer holds a transaction, without
  its pending rows, also as a user who may only read the file (mode 0444,
  another user's, in a folder it may not write), and says what is missing
  where it cannot read; it never changes the file.
- Refusals: a file that is not SQLite, a damaged one, another program's
  database and a newer schema are reported with their path, exit 1, and
  left byte for byte; an older schema is read as it is, and migrated in
  place by --record.
- Privacy: the default file and folder are the owner's alone, and no
  password is in them; so is a new chart.
- RussianHistory: the table and check-all's marks in Russian: the
  catalog's titles, reasons and plural forms, amounts with a decimal comma,
  columns lined up by characters.

Needs Debian's python3-prometheus-client and promtool (prometheus). vorn
runs in the C locale, whose texts are the English ones read here, but for
RussianHistory, which runs it in ru_RU.UTF-8.
"""

import datetime
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import xml.etree.ElementTree as ET

from prometheus_client.parser import text_string_to_metric_families

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "simulator"))
import vorn_sim  # noqa: E402  (the falling accounts' rule)

LINUX_BUILD = os.environ.get("VORN_LINUX_BUILD") or os.path.join(ROOT, "build", "linux")
VORN = os.path.join(LINUX_BUILD, "vorn")
FILES = tempfile.mkdtemp(prefix="vorn-history-tests.")
DAY = 86400
os.environ["LC_ALL"] = "C"
GAUGE = "vorn_balance_runout_timestamp_seconds"
SVG = "{http://www.w3.org/2000/svg}"


def folder():
    return tempfile.mkdtemp(dir=FILES)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def accounts_file(accounts):
    path = os.path.join(folder(), "accounts")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join("%s\t%s\n" % a for a in accounts))
    os.chmod(path, 0o600)
    return path


def falling(n):
    return ("fall%04d" % n, "pw%04d" % n)


def overdraft(n):
    return (n % 3) * 50


def vorn(*args, env=None, **kwargs):
    return subprocess.run([VORN] + [str(a) for a in args], capture_output=True,
                          env=env, timeout=300, **kwargs)


def control(path):
    request = urllib.request.Request(os.environ["VORN_SIM_CONTROL"] + path, method="POST")
    with urllib.request.urlopen(request, timeout=10) as reply:
        reply.read()


def new_history(where=None):
    """An empty history made by vorn itself (a --record run of no
    accounts); returns its path."""
    path = os.path.join(where or folder(), "history.sqlite3")
    r = vorn("check-all", accounts_file([]), "--record", "--history", path)
    assert r.returncode == 0, r.stderr
    return path


def seed(path, rows):
    """rows: (login, time, balance, overdraft) of successful checks."""
    with sqlite3.connect(path) as db:
        db.executemany(
            "INSERT INTO checks (login, checked_at, ok, balance, overdraft, tariff,"
            " tariff_days, tariff_days_left) VALUES (?, ?, 1, ?, ?, 'seeded', 30, 30)",
            rows)
    db.close()


def seed_falling(path, n, now, days=3, step=6 * 3600):
    """The simulator's balances of falling account n over the last `days`."""
    seed(path, [("fall%04d" % n, t, round(vorn_sim.falling_money(n, t), 2), overdraft(n))
                for t in range(int(now) - days * DAY, int(now), step)])


def days_left(n, now):
    return (vorn_sim.falling_money(n, now) + overdraft(n)) / vorn_sim.falling_rate(n)


def steady_account(now):
    """A falling account with no top-up in the last three days and the next
    hour, that runs out between 2 and 20 days from now, not near a whole day."""
    for n in range(30):
        if all(vorn_sim.falling_money(n, t) > vorn_sim.falling_money(n, t + 3600)
               for t in range(int(now) - 3 * DAY, int(now) + 3600, 3600)):
            left = days_left(n, now + 60)
            if 2 < left < 20 and 0.1 < left % 1 < 0.9:
                return n
    raise AssertionError("no falling account runs out steadily soon")


def iso(t):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(t))


def shown(history, *logins, run=None):
    """history --json of the logins, one object each."""
    r = (run or vorn)("history", "--json", "--history", history, *logins)
    assert r.returncode == 0, r.stderr
    return [json.loads(line) for line in r.stdout.decode().splitlines()]


def mode(path):
    return os.stat(path).st_mode & 0o777


def count(path, login=None):
    db = sqlite3.connect(path)
    try:
        if login is None:
            return db.execute("SELECT count(*) FROM checks").fetchone()[0]
        return db.execute("SELECT count(*) FROM checks WHERE login = ?", (login,)).fetchone()[0]
    finally:
        db.close()


def integrity(path):
    db = sqlite3.connect(path)
    try:
        return db.execute("PRAGMA integrity_check").fetchone()[0]
    finally:
        db.close()


class Base(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(VORN):
            self.skipTest("the native vorn is not built")


class Forecast(Base):
    def test_min_days_marks_and_exits_3_only_within_n_days(self):
        now = time.time()
        n = steady_account(now)
        login, _ = falling(n)
        left = days_left(n, now)
        accounts = accounts_file([falling(n), ("load0042", "pw0042")])
        # --min-days, other options, the exit status and the status of the
        # falling account and of load0042 (balance 42.42, no history).
        soon = "money runs out in %d days" % int(left)
        for min_days, more, status, mark, other in [
                (int(left) + 1, [], 3, soon, "ok"),
                (int(left) - 1, [], 0, "ok", "ok"),
                (int(left) + 1, ["--min-balance", 1000000], 3,
                 "balance below 1000000, " + soon, "balance below 1000000")]:
            with self.subTest(min_days=min_days, more=more):
                history = new_history()
                seed_falling(history, n, time.time())
                r = vorn("check-all", accounts, "--record", "--min-days", min_days,
                         "--history", history, *more)
                self.assertEqual(r.returncode, status, r.stderr)
                rows = {l.split()[0]: l for l in r.stdout.decode().splitlines()[1:]}
                self.assertTrue(rows["load0042"].endswith("  " + other), rows)
                self.assertTrue(rows[login].endswith("  " + mark), rows[login])
                self.assertEqual(count(history, login), 3 * 4 + 1)

        shown = vorn("history", "--history", history, "--json", login, "load0042")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        got = [json.loads(l) for l in shown.stdout.decode().splitlines()]
        self.assertEqual([g["login"] for g in got], [login, "load0042"])
        self.assertEqual(got[0]["forecast"], "runs out")
        self.assertAlmostEqual(got[0]["ratePerDay"], vorn_sim.falling_rate(n), delta=0.1)
        self.assertEqual(got[0]["daysLeft"], int(left))
        self.assertEqual(got[1]["forecast"], "not enough history")
        self.assertIsNone(got[1]["ratePerDay"])

        # The table says the same, under titles of one meaning each.
        table = vorn("history", "--history", history, login, "load0042")
        self.assertEqual(table.returncode, 0, table.stderr)
        lines = table.stdout.decode().splitlines()
        self.assertEqual(re.split(r" {2,}", lines[0].strip()), [
            "Login", "Balance", "Overdraft", "Seen (UTC)", "Spent a day", "Runs out (UTC)",
            "Days to run-out"])
        self.assertEqual(lines[1].split()[-1], str(int(left)))
        self.assertEqual(lines[1].split()[-3], got[0]["runOut"][:10])
        self.assertTrue(re.search(r"  not enough history +-$", lines[2]), lines[2])

    def test_float_noise_is_no_spending(self):
        """The same 42.42 each day, summed from balance and overdraft as
        42.42 or 42.419999999999995: no spending, no run-out date, and
        --min-days finds nothing to warn of."""
        now = int(time.time())
        history = new_history()
        seed(history, [("load0042", now - (3 - day) * DAY, balance, overdraft)
                       for day, (balance, overdraft) in enumerate(
                           [(42.32, 0.1), (42.12, 0.3), (42.22, 0.2)])])
        r = vorn("check-all", accounts_file([("load0042", "pw0042")]), "--record",
                 "--min-days", 3, "--history", history)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertTrue(r.stdout.decode().splitlines()[1].endswith("  ok"), r.stdout)
        got = shown(history, "load0042")[0]
        self.assertEqual((got["forecast"], got["ratePerDay"], got["runOut"], got["daysLeft"]),
                         ("no spending", 0.0, None, None))

    def test_the_last_reading_recorded_counts_when_the_clock_went_back(self):
        """Four daily checks, then the clock set back a day and a half: the
        last reading is the last one recorded (55), not the latest in time
        (70), and the interval the clock went back through is left out: 40
        spent in four days is 10 a day, and 55 lasts 5.5 days."""
        start = int(time.time()) - 3 * DAY
        history = new_history()
        seed(history, [("clock", start + at, balance, 0) for at, balance in [
            (0, 100.0), (DAY, 90.0), (2 * DAY, 80.0), (3 * DAY, 70.0), (3 * DAY // 2, 65.0),
            (5 * DAY // 2, 55.0)]])
        got = shown(history, "clock")[0]
        self.assertEqual((got["balance"], got["seen"]), (55.0, iso(start + 5 * DAY // 2)))
        self.assertEqual((got["forecast"], got["ratePerDay"]), ("runs out", 10.0))
        self.assertEqual(got["runOut"], iso(start + 5 * DAY // 2 + 11 * DAY // 2))

    def test_history_options_need_record_or_their_command(self):
        accounts = accounts_file([falling(0)])
        for args in (["check-all", accounts, "--min-days", 3],
                     ["check-all", accounts, "--history", "h.sqlite3"],
                     ["check", "fall0000", "--min-days", 3, "--record"],
                     ["history", "--record"], ["history", "--min-days", 3],
                     ["check-all", accounts, "--record", "--svg", "x.svg"],
                     ["check-all", accounts, "--record", "--logins"],
                     ["check-all", accounts, "--record", "--min-days", "-1"]):
            with self.subTest(args=args):
                r = vorn(*args, cwd=folder())
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertRegex(r.stderr, rb"^vorn: --(record|min-days|history|svg|logins)")

    def test_check_record_stores_a_failure_with_its_code(self):
        history = new_history()
        r = vorn("check", "load0900", "--password-stdin", "--record", "--history", history,
                 input=b"wrong-pw\n")
        self.assertEqual(r.returncode, 1)
        r = vorn("check", "reset", "--password-stdin", "--record", "--history", history,
                 input=b"x\n")
        self.assertEqual(r.returncode, 1)
        db = sqlite3.connect(history)
        rows = db.execute("SELECT login, ok, error_code, error IS NOT NULL, balance"
                          " FROM checks ORDER BY rowid").fetchall()
        db.close()
        self.assertEqual(rows[0][:2], ("load0900", 0))
        self.assertIsNone(rows[0][2])  # the server's refusal names no code
        self.assertEqual(rows[1][:2], ("reset", 0))
        self.assertIsInstance(rows[1][2], int)  # the connection failure's code
        self.assertEqual([r[3] for r in rows], [1, 1])
        self.assertEqual([r[4] for r in rows], [None, None])


class Chart(Base):
    def test_svg_draws_the_recorded_readings_and_the_forecast(self):
        """history --svg FILE: the chart's points are the recorded readings,
        read back through the axes the SVG states, and its dashed forecast
        ends at the run-out date that history --json gives."""
        now = time.time()
        n = steady_account(now)
        login, _ = falling(n)
        history = new_history()
        seed_falling(history, n, now)
        svg = os.path.join(folder(), "chart.svg")
        r = vorn("history", "--history", history, "--svg", svg, "--json", login)
        self.assertEqual(r.returncode, 0, r.stderr)
        shown = json.loads(r.stdout.decode().splitlines()[0])
        panel = ET.parse(svg).getroot().find(SVG + "g[@class='account']")
        self.assertEqual(panel.get("data-login"), login)
        at = {k: float(panel.get("data-" + k)) for k in (
            "plot-left", "plot-right", "plot-top", "plot-bottom",
            "time-min", "time-max", "balance-min", "balance-max")}

        def point(t, balance):
            x = at["plot-left"] + (t - at["time-min"]) / (at["time-max"] - at["time-min"]) \
                * (at["plot-right"] - at["plot-left"])
            y = at["plot-bottom"] - (balance - at["balance-min"]) / \
                (at["balance-max"] - at["balance-min"]) * (at["plot-bottom"] - at["plot-top"])
            return x, y

        with sqlite3.connect(history) as db:
            rows = db.execute("SELECT checked_at, balance FROM checks WHERE login = ?"
                              " ORDER BY checked_at", (login,)).fetchall()
        db.close()
        markers = [(float(c.get("cx")), float(c.get("cy")))
                   for c in panel.find(SVG + "g[@class='markers']")]
        self.assertEqual(len(markers), len(rows))
        for (t, balance), (x, y) in zip(rows, markers):
            ex, ey = point(t, balance)
            self.assertAlmostEqual(x, ex, delta=0.11)
            self.assertAlmostEqual(y, ey, delta=0.11)
        forecast = panel.find(SVG + "path[@class='forecast']")
        self.assertIn("stroke-dasharray", forecast.attrib)
        end = [float(v) for v in re.findall(r"-?[\d.]+", forecast.get("d"))[-2:]]
        # The dashed line runs from the last reading towards the run-out
        # date at -overdraft, and ends there, or on the way where the chart's
        # time axis stops short of a date far off (data-clipped="1").
        run_out = datetime.datetime.fromisoformat(shown["runOut"]).timestamp()
        (sx, sy), (ex, ey) = point(*rows[-1]), point(run_out, -overdraft(n))
        self.assertAlmostEqual(float(re.findall(r"-?[\d.]+", forecast.get("d"))[0]), sx, delta=0.11)
        if forecast.get("data-clipped") == "0":
            self.assertAlmostEqual(end[0], ex, delta=0.11)
        else:
            self.assertLess(end[0], ex)
        self.assertAlmostEqual(end[1], sy + (ey - sy) * (end[0] - sx) / (ex - sx), delta=0.2)

    def test_history_that_cannot_be_written_fails_with_exit_1(self):
        history = new_history()
        seed_falling(history, 0, time.time())
        with open("/dev/full", "wb") as full:
            r = subprocess.run([VORN, "history", "--history", history], stdout=full,
                               stderr=subprocess.PIPE, timeout=300)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"cannot write standard output", r.stderr)

    def test_svg_that_cannot_be_written_fails_with_exit_1(self):
        history = new_history()
        seed_falling(history, 0, time.time())
        r = vorn("history", "--history", history, "--svg", "/nonexistent/chart.svg")
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"/nonexistent/chart.svg", r.stderr)


class Logins(Base):
    def test_logins_lists_the_recorded_ones(self):
        """Each login once, in order, failed checks' too, from the file that
        --history names; none that holds a line break, which no line can
        show; and no history yet is a failure, as for history itself."""
        history = new_history()
        now = int(time.time())
        seed(history, [(login, now - i, 10.0, 0) for i, login in
                       enumerate(["load0042", "абонент", "fall0001", "load0042", "a\nb"])])
        r = vorn("check", "load0900", "--password-stdin", "--record", "--history", history,
                 input=b"wrong-pw\n")
        self.assertEqual(r.returncode, 1, r.stderr)
        r = vorn("history", "--logins", "--history", history)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(r.stdout.decode().splitlines(),
                         ["fall0001", "load0042", "load0900", "абонент"])
        missing = os.path.join(folder(), "none.sqlite3")
        r = vorn("history", "--logins", "--history", missing)
        self.assertEqual((r.returncode, r.stdout), (1, b""))
        self.assertFalse(os.path.exists(missing))

    def test_logins_takes_nothing_else(self):
        history = new_history()
        for args in (["load0042"], ["--json"], ["--svg", "x.svg"]):
            with self.subTest(args=args):
                r = vorn("history", "--logins", "--history", history, *args, cwd=folder())
                self.assertEqual((r.returncode, r.stdout), (2, b""))
                self.assertTrue(r.stderr.startswith(b"vorn: --logins lists the logins alone"),
                                r.stderr)


class Prometheus(Base):
    def test_runout_gauge_passes_promtool(self):
        now = time.time()
        n = steady_account(now)
        history = new_history()
        seed_falling(history, n, now)
        r = vorn("check-all", accounts_file([falling(n), ("load0042", "pw0042")]),
                 "--record", "--prometheus", "--history", history)
        self.assertEqual(r.returncode, 0, r.stderr)
        text = r.stdout.decode()
        families = {f.name: f for f in text_string_to_metric_families(text)}
        samples = [(s.labels["login"], s.value) for s in families[GAUGE].samples]
        self.assertEqual([s[0] for s in samples], ["fall%04d" % n])
        self.assertEqual(families[GAUGE].type, "gauge")
        self.assertAlmostEqual(samples[0][1], time.time() + days_left(n, time.time()) * DAY,
                               delta=600)
        lint = subprocess.run(["promtool", "check", "metrics"], input=r.stdout,
                              capture_output=True, timeout=60)
        self.assertEqual(lint.returncode, 0, (lint.stdout + lint.stderr).decode())

    def test_no_gauge_without_record(self):
        r = vorn("check-all", accounts_file([falling(0)]), "--prometheus")
        self.assertNotIn(GAUGE.encode(), r.stdout)


class Writers(Base):
    ACCOUNTS = [("load%04d" % n, "pw%04d" % n) for n in range(100)]

    def test_two_writers_at_once_keep_all_rows(self):
        history = new_history()
        seed(history, [("earlier", 1, 5.0, 0)])
        # Eight runs that end together: their transactions meet.
        loads = accounts_file(self.ACCOUNTS)
        falls = accounts_file([falling(n) for n in range(100)])
        runs = [subprocess.Popen([VORN, "check-all", f, "--record", "--jobs", "8",
                                  "--history", history],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for f in [loads, falls] * 4]
        for run in runs:
            _, err = run.communicate(timeout=300)
            self.assertEqual(run.returncode, 0, err)
        self.assertEqual(count(history), 1 + 8 * 100)
        self.assertEqual(count(history, "load0007"), 4)
        self.assertEqual(count(history, "fall0007"), 4)
        self.assertEqual(integrity(history), "ok")

    def test_where_sqlite_cannot_have_wal_mode_the_run_says_so_and_fails(self):
        preload = os.environ.get("VORN_NO_SHARED_MEMORY")
        if not preload:
            self.skipTest("VORN_NO_SHARED_MEMORY names no library")
        path = os.path.join(folder(), "history.sqlite3")
        r = vorn("check-all", accounts_file([("load0042", "pw0042")]), "--record",
                 "--history", path, env=dict(os.environ, LD_PRELOAD=preload))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(path.encode() + b": SQLite cannot keep the history in WAL mode", r.stderr)
        self.assertEqual(r.stdout, b"")  # no check ran
        self.assertEqual(read(path), b"")

    def test_killed_writer_loses_only_its_own_rows(self):
        history = new_history()
        seed(history, [("earlier", t, 100.0 - t, 0) for t in range(1, 51)])
        control("/delay?ms=50")
        try:
            run = subprocess.Popen([VORN, "check-all", accounts_file(self.ACCOUNTS),
                                    "--record", "--jobs", "2", "--history", history],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            run.send_signal(signal.SIGKILL)
            run.wait(timeout=60)
        finally:
            control("/delay?ms=0")
        self.assertEqual(run.returncode, -signal.SIGKILL)
        self.assertEqual(integrity(history), "ok")
        self.assertEqual(count(history), 50)
        r = vorn("check-all", accounts_file(self.ACCOUNTS[:3]), "--record",
                 "--history", history)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(count(history), 53)


# Another process that commits a row of the login "committed" to the
# history (into the WAL, not yet into the file), then holds a write
# transaction with a row of "pending" until its standard input ends; then it
# commits that too.
HOLDER = """
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
row = ("INSERT INTO checks (login, checked_at, ok, balance, overdraft)"
       " VALUES (?, strftime('%s', 'now'), 1, 5, 0)")
db.execute(row, ("committed",))
db.execute("BEGIN IMMEDIATE")
db.execute(row, ("pending",))
print("holding", flush=True)
sys.stdin.read()
db.execute("COMMIT")
db.close()
"""


class HeldTransaction:
    def __init__(self, path):
        self.path = path

    def __enter__(self):
        self.process = subprocess.Popen([sys.executable, "-c", HOLDER, self.path],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        assert self.process.stdout.readline() == b"holding\n"
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()
        self.process.stdout.close()
        assert self.process.wait(timeout=60) == 0


# Runs a command as nobody, who may only read what others may read.
AS_NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


class Readers(Base):
    def test_history_answers_while_a_writer_holds_a_transaction(self):
        history = new_history()
        seed_falling(history, 0, time.time())
        svg = os.path.join(folder(), "chart.svg")
        with HeldTransaction(history):
            for extra in ([], ["--svg", svg]):
                with self.subTest(extra=extra):
                    r = vorn("history", "--json", "--history", history, *extra)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    got = [json.loads(l)["login"] for l in r.stdout.decode().splitlines()]
                    self.assertEqual(got, ["committed", "fall0000"])
        self.assertIn(b"fall0000", read(svg))
        self.assertEqual([g["login"] for g in shown(history)],
                         ["committed", "fall0000", "pending"])

    def test_a_user_who_may_only_read_the_file_reads_it(self):
        """The history, its -wal and -shm of mode 0444 and another user's,
        in a folder that the reader (user nobody) cannot write: it reads
        them, also what a writer committed to the WAL while it holds a
        transaction, and changes nothing. Once a program that keeps no -wal
        and -shm (Python's sqlite3) was the last to close the file, the
        reader is told what is missing."""
        if os.geteuid() != 0:
            self.skipTest("only root can hand the files to another user")
        shared = tempfile.mkdtemp(prefix="vorn-history-shared.")
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o755)
        history = new_history(shared)
        seed_falling(history, 0, time.time())
        vorn("check-all", accounts_file([]), "--record", "--history", history)
        files = sorted(os.listdir(shared))
        self.assertEqual(files, ["history.sqlite3", "history.sqlite3-shm",
                                 "history.sqlite3-wal"])
        for name in files:
            os.chown(os.path.join(shared, name), 12345, 12345)
            os.chmod(os.path.join(shared, name), 0o444)
        before = read(history)

        def as_nobody(*args):
            return subprocess.run(AS_NOBODY + [VORN] + list(args), capture_output=True,
                                  timeout=300)

        self.assertEqual(shown(history, run=as_nobody), shown(history))
        out = tempfile.mkdtemp(prefix="vorn-history-nobody.")
        self.addCleanup(shutil.rmtree, out, True)
        os.chown(out, 65534, 65534)
        with HeldTransaction(history):
            r = as_nobody("history", "--json", "--history", history,
                          "--svg", os.path.join(out, "chart.svg"))
            self.assertEqual(r.returncode, 0, r.stderr)
            got = [json.loads(l) for l in r.stdout.decode().splitlines()]
            self.assertEqual(got, shown(history))
            self.assertEqual([g["login"] for g in got], ["committed", "fall0000"])
            self.assertEqual(read(history), before)
            self.assertEqual(sorted(os.listdir(shared)), files)
        self.assertEqual(sorted(os.listdir(shared)), ["history.sqlite3"])
        r = as_nobody("history", "--history", history)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"history.sqlite3-wal is missing", r.stderr)
        self.assertIn(b"check-all --record", r.stderr)


def sqlite_file(path, statements):
    db = sqlite3.connect(path)
    db.executescript(statements)
    db.close()


def damaged(path):
    """A vorn history (in WAL mode, as vorn leaves it) with 300 checks, its
    second page overwritten. Its damage shows only when vorn reads or
    writes there, so check-all has checked by then, and shows them."""
    vorn("check-all", accounts_file([]), "--record", "--history", path)
    seed(path, [("x%04d" % i, i, 1.0, 0) for i in range(300)])
    with open(path, "r+b") as f:
        f.seek(4096)
        f.write(b"\xff" * 4096)


class Refusals(Base):
    CASES = {
        "not_sqlite": (lambda p: write(p, "login\tbalance\nanna\t5\n"),
                       "not an SQLite database"),
        "damaged": (damaged, "damaged"),
        "another_program": (lambda p: sqlite_file(p, "CREATE TABLE notes (text TEXT);"
                                                     "INSERT INTO notes VALUES ('mine');"),
                            "another program"),
        "newer_schema": (lambda p: sqlite_file(p, "PRAGMA application_id=1987015278;"
                                                  "PRAGMA user_version=99;"
                                                  "CREATE TABLE checks (x);"),
                         "newer than this vorn"),
    }

    def test_reported_with_path_exit_1_and_left_alone(self):
        accounts = accounts_file([("load0042", "pw0042")])
        for name, (make, words) in self.CASES.items():
            path = os.path.join(folder(), name + ".sqlite3")
            make(path)
            before = read(path)
            for args in (["check-all", accounts, "--record"], ["history"]):
                with self.subTest(case=name, command=args[0]):
                    r = vorn(*args, "--history", path)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn(path.encode(), r.stderr)
                    self.assertIn(words.encode(), r.stderr)
                    if name != "damaged":
                        self.assertEqual(r.stdout, b"")  # no check ran
                    elif args[0] == "check-all":
                        self.assertIn(b"load0042", r.stdout)  # checked, shown
                    self.assertEqual(read(path), before)

    def test_older_schema_is_read_as_it_is_and_migrated_by_record(self):
        path = os.path.join(folder(), "version1.sqlite3")
        sqlite_file(path, "PRAGMA application_id=1987015278; PRAGMA user_version=1;"
                          "CREATE TABLE checks (login TEXT NOT NULL, checked_at INTEGER NOT NULL,"
                          " ok INTEGER NOT NULL, error_code INTEGER, error TEXT, balance REAL,"
                          " overdraft REAL, tariff TEXT, tariff_days INTEGER,"
                          " tariff_days_left INTEGER);"
                          "INSERT INTO checks VALUES ('old', 1, 1, NULL, NULL, 7.5, 0, 't', 30, 3);")
        before = read(path)
        r = vorn("history", "--history", path, "--json")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(json.loads(r.stdout)["balance"], 7.5)
        self.assertEqual(read(path), before)
        r = vorn("check-all", accounts_file([]), "--record", "--history", path)
        self.assertEqual(r.returncode, 0, r.stderr)
        db = sqlite3.connect(path)
        self.assertEqual(db.execute("PRAGMA user_version").fetchone()[0], 2)
        self.assertEqual(db.execute("SELECT count(*) FROM sqlite_schema WHERE type = 'index'"
                                    " AND tbl_name = 'checks'").fetchone()[0], 1)
        db.close()

    def test_history_without_a_file_creates_none(self):
        path = os.path.join(folder(), "none", "history.sqlite3")
        r = vorn("history", "--history", path)
        self.assertEqual(r.returncode, 1)
        self.assertIn(path.encode(), r.stderr)
        self.assertFalse(os.path.exists(os.path.dirname(path)))


class Privacy(Base):
    def test_default_file_and_folder_are_the_owners_and_hold_no_password(self):
        data = folder()
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(data, "share"))
        password = "secret-pw-0042"
        accounts = accounts_file([("load0042", "pw0042"), ("load0900", password)])
        old = os.umask(0o022)
        try:
            r = vorn("check-all", accounts, "--record", env=env)
        finally:
            os.umask(old)
        self.assertEqual(r.returncode, 1, r.stderr)  # load0900's password is wrong
        path = os.path.join(data, "share", "vorn", "history.sqlite3")
        self.assertEqual(os.stat(os.path.dirname(path)).st_mode & 0o777, 0o700)
        stored = b""
        for name in os.listdir(os.path.dirname(path)):
            full = os.path.join(os.path.dirname(path), name)
            self.assertEqual(os.stat(full).st_mode & 0o777, 0o600, name)
            stored += read(full)
        self.assertEqual(count(path), 2)
        for secret in (b"pw0042", password.encode()):
            self.assertNotIn(secret, stored)

    def test_a_new_chart_is_the_owners_alone_and_an_old_one_keeps_its_mode(self):
        history = new_history()
        seed_falling(history, 0, time.time())
        where = folder()
        new, old = os.path.join(where, "new.svg"), os.path.join(where, "old.svg")
        write(old, "old")
        os.chmod(old, 0o644)
        mask = os.umask(0o022)
        try:
            for svg in (new, old):
                r = vorn("history", "--history", history, "--svg", svg)
                self.assertEqual(r.returncode, 0, r.stderr)
        finally:
            os.umask(mask)
        self.assertEqual((mode(new), mode(old)), (0o600, 0o644))
        self.assertIn(b"fall0000", read(old))

    def test_relative_xdg_data_home_is_ignored(self):
        home = folder()
        env = dict(os.environ, HOME=home, XDG_DATA_HOME="relative/share")
        r = vorn("check-all", accounts_file([("load0042", "pw0042")]), "--record", env=env,
                 cwd=home)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.exists(
            os.path.join(home, ".local", "share", "vorn", "history.sqlite3")))


def russian():
    """The environment of a person whose language is Russian."""
    env = dict(os.environ, LC_ALL="ru_RU.UTF-8")
    env.pop("LANGUAGE", None)
    return env


def days_in_russian(n):
    """N days as Russian says it: 1 день, 2 дня, 5 дней, 11 дней, 21 день."""
    if n % 10 == 1 and n % 100 != 11:
        return "%d день" % n
    if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14:
        return "%d дня" % n
    return "%d дней" % n


def cells(line):
    """The cells of a table line with their spans, in characters: runs of
    text that single spaces join."""
    return [(m.group(), m.start(), m.end()) for m in re.finditer(r"\S+(?: \S+)*", line)]


class RussianHistory(Base):
    def test_the_table_lines_up_with_decimal_commas_and_russian_reasons(self):
        now = int(time.time())
        history = new_history()
        seed(history, [("абонент", now - (3 - day) * DAY, balance, 50)
                       for day, balance in enumerate([100.5, 90.25, 80.75, 70.25])] +
             [("load0042", now - (3 - day) * DAY, 42.42, 0) for day in range(3)] +
             [("7000000002", now - DAY, 2.75, 0)])
        with sqlite3.connect(history) as db:
            db.execute("INSERT INTO checks (login, checked_at, ok, error) VALUES (?, ?, 0, ?)",
                       ("сбой", now - DAY, "Неверный логин или пароль"))
        db.close()
        logins = ["абонент", "load0042", "7000000002", "сбой"]
        r = vorn("history", "--history", history, *logins, env=russian())
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        lines = r.stdout.decode("utf-8").splitlines()
        titles = cells(lines[0])
        self.assertEqual([t[0] for t in titles], [
            "Логин", "Баланс", "Кредитный лимит", "Получен (UTC)", "Расход в день",
            "Закончатся (UTC)", "Дней до конца"])
        got = shown(history, *logins)
        seen = [g["seen"] and g["seen"][:16].replace("T", " ") for g in got]
        rate = ("%.2f" % got[0]["ratePerDay"]).replace(".", ",")
        self.assertEqual([[c[0] for c in cells(line)] for line in lines[1:]], [
            ["абонент", "70,25", "50", seen[0], rate, got[0]["runOut"][:16].replace("T", " "),
             str(got[0]["daysLeft"])],
            ["load0042", "42,42", "0", seen[1], "0,00", "нет расходов", "-"],
            ["7000000002", "2,75", "0", seen[2], "-", "недостаточно истории", "-"],
            ["сбой", "-", "-", "-", "-", "нет успешных проверок", "-"]])
        # Text starts under its title, numbers end under theirs.
        right = [False, True, True, False, True, False, True]
        for line in lines[1:]:
            for (text, start, end), (title, title_start, title_end), on_the_right in zip(
                    cells(line), titles, right):
                with self.subTest(line=line, cell=text):
                    if on_the_right:
                        self.assertEqual(end, title_end)
                    else:
                        self.assertEqual(start, title_start)

    def test_min_days_marks_in_russian_with_the_plural_of_the_days(self):
        now = time.time()
        n = steady_account(now)
        login, _ = falling(n)
        left = int(days_left(n, now))
        history = new_history()
        seed_falling(history, n, time.time())
        r = vorn("check-all", accounts_file([falling(n), ("load0042", "pw0042")]), "--record",
                 "--min-days", left + 1, "--history", history, env=russian())
        self.assertEqual(r.returncode, 3, r.stderr)
        rows = {l.split()[0]: l for l in r.stdout.decode("utf-8").splitlines()[1:]}
        self.assertTrue(rows[login].endswith("  деньги закончатся через " + days_in_russian(left)),
                        rows[login])
        self.assertTrue(rows["load0042"].endswith("  в порядке"), rows["load0042"])


if __name__ == "__main__":
    try:
        unittest.main()
    finally:
        shutil.rmtree(FILES, True)
