"""The native vorn's balance history at scale: a year of readings every 15
minutes for 20 accounts (700,800 rows), then the time of `vorn history`
and what --record adds to a check-all run of those 20 accounts. Runs inside
scripts/netns-run (bench/run.sh calls it there), against the simulator's
falling accounts, with no delay before the replies, so that the
difference is the history's own cost.

    scripts/netns-run python3 bench/history_scale.py [--runs N] [--markdown FILE]

Prints result lines (`history.NAME key=value ...`) and writes the section
of docs/performance.md to FILE, which bench/report.py appends.
"""

import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "simulator"))
import vorn_sim  # noqa: E402  (the falling accounts' balances)

ACCOUNTS = 20
EVERY = 15 * 60
YEAR = 365 * 86400
MONTH = 30 * 86400 // EVERY  # the readings of an account that a forecast reads


def control(path):
    request = urllib.request.Request(os.environ["VORN_SIM_CONTROL"] + path, method="POST")
    with urllib.request.urlopen(request, timeout=10) as reply:
        reply.read()


def timed(command, runs):
    """Wall times of `runs` runs of the command, in milliseconds."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        r = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
        if r.returncode not in (0, 3):
            sys.exit("history_scale: %s failed: %s" % (command, r.stderr.decode()))
    return times


def fill(path, now):
    """A year of readings of the 20 falling accounts, as cron's runs would
    have stored them: one run every 15 minutes, in time order."""
    db = sqlite3.connect(path)
    start = now - YEAR
    rows = ((("fall%04d" % n), t, round(vorn_sim.falling_money(n, t), 2), (n % 3) * 50)
            for t in range(start, now, EVERY) for n in range(ACCOUNTS))
    with db:
        db.executemany(
            "INSERT INTO checks (login, checked_at, ok, balance, overdraft, tariff,"
            " tariff_days, tariff_days_left) VALUES (?, ?, 1, ?, ?, 'Tariff', 30, 30)", rows)
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    count = db.execute("SELECT count(*) FROM checks").fetchone()[0]
    db.close()
    return count


def median(times):
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vorn", default=os.path.join(ROOT, "build", "linux", "vorn"))
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--markdown")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vorn-history-scale.")
    accounts = os.path.join(work, "accounts")
    with open(accounts, "w") as f:
        f.writelines("fall%04d\tpw%04d\n" % (n, n) for n in range(ACCOUNTS))
    os.chmod(accounts, 0o600)
    history = os.path.join(work, "history.sqlite3")
    vorn = args.vorn
    control("/delay?ms=0")

    # vorn makes the file and its schema; the year goes in beside that run.
    subprocess.run([vorn, "check-all", accounts, "--record", "--history", history],
                   stdout=subprocess.DEVNULL, check=True)
    start = time.perf_counter()
    rows = fill(history, int(time.time()) - 60)
    fill_seconds = time.perf_counter() - start
    size = os.path.getsize(history)

    show = timed([vorn, "history", "--history", history], args.runs)
    show_json = timed([vorn, "history", "--json", "--history", history], args.runs)
    chart = os.path.join(work, "chart.svg")
    show_svg = timed([vorn, "history", "--svg", chart, "--history", history], args.runs)
    svg_size = os.path.getsize(chart)
    # Runs with and without --record taken in turn, so that a change of the
    # machine's load falls on both.
    plain, record, warn = [], [], []
    for _ in range(args.runs):
        plain += timed([vorn, "check-all", accounts], 1)
        record += timed([vorn, "check-all", accounts, "--record", "--history", history], 1)
        warn += timed([vorn, "check-all", accounts, "--record", "--min-days", "7",
                       "--history", history], 1)

    lines = [
        "history.rows rows=%d accounts=%d size_bytes=%d fill_s=%.1f" % (
            rows, ACCOUNTS, size, fill_seconds),
        "history.show median_ms=%.1f max_ms=%.1f runs=%d" % (median(show), max(show), args.runs),
        "history.show_json median_ms=%.1f max_ms=%.1f" % (median(show_json), max(show_json)),
        "history.show_svg median_ms=%.1f max_ms=%.1f size_bytes=%d" % (
            median(show_svg), max(show_svg), svg_size),
        "history.check_all median_ms=%.1f" % median(plain),
        "history.check_all_record median_ms=%.1f added_ms=%.1f" % (
            median(record), median(record) - median(plain)),
        "history.check_all_min_days median_ms=%.1f added_ms=%.1f" % (
            median(warn), median(warn) - median(plain)),
    ]
    print("\n".join(lines))
    shutil.rmtree(work, True)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(markdown(rows, size, show, show_json, (show_svg, svg_size), plain, record,
                             warn, args.runs))


def markdown(rows, size, show, show_json, svg, plain, record, warn, runs):
    show_svg, svg_size = svg
    return "\n".join([
        "## Balance history at scale",
        "",
        "`bench/history_scale.py`: a history of %s rows, a year of readings every 15 minutes "
        "for %d accounts, written straight into a file that `vorn check-all --record` made, "
        "%.1f MB on disk (SQLite in WAL mode; its index on login and time also holds what "
        "the forecast reads). The native `vorn`, run %d times each as a new process, start "
        "included, the runs with and without --record in turn; the simulator answers "
        "without delay, so the check-all rows differ by the history's own work (each run "
        "with --record stores 20 rows more)." % (format(rows, ","), ACCOUNTS, size / 1e6, runs),
        "",
        "| Command | Median | Slowest |",
        "|---|---:|---:|",
        "| `vorn history` (20 accounts, their last 30 days) | %.1f ms | %.1f ms |" % (
            median(show), max(show)),
        "| `vorn history --json` | %.1f ms | %.1f ms |" % (median(show_json), max(show_json)),
        "| `vorn history --svg FILE` (a chart of %.0f KB) | %.1f ms | %.1f ms |" % (
            svg_size / 1e3, median(show_svg), max(show_svg)),
        "| `vorn check-all` (20 accounts) | %.1f ms | %.1f ms |" % (median(plain), max(plain)),
        "| `vorn check-all --record` | %.1f ms (+%.1f ms) | %.1f ms |" % (
            median(record), median(record) - median(plain), max(record)),
        "| `vorn check-all --record --min-days 7` (forecasts too) | %.1f ms (+%.1f ms) | %.1f ms |" % (
            median(warn), median(warn) - median(plain), max(warn)),
        "",
        "--record opens the file, checks its schema and stores the run in one transaction; "
        "--min-days and --prometheus then read each account's last 30 days (%s readings "
        "an account, from the index alone) for its forecast, %.2f µs a reading (the "
        "difference of the two medians). `vorn history` opens the file read-only, finds "
        "the accounts with one index seek each, not a scan of the table, reads their last "
        "30 days from the index and the tariff of each one's last reading from its row; "
        "its chart thins those %s readings to each pixel column's first, last, lowest and "
        "highest. The file is read, not mapped (no mmap_size)." % (
            format(MONTH, ","), (median(warn) - median(record)) * 1000 / (ACCOUNTS * MONTH),
            format(ACCOUNTS * MONTH, ",")),
        "",
    ])


if __name__ == "__main__":
    main()
