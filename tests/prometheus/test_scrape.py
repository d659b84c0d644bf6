"""The shipped alerting rules over a real scrape: the native vorn checks two
accounts against the provider simulator (one succeeds, with a run-out date
from a seeded history, one fails) and writes vorn.prom with --output;
Debian's node_exporter reads it with its textfile collector; its /metrics,
parsed by prometheus_client, become the input of promtool test rules, each
series under the name and labels the scrape gave it.

The series are vorn's and node_textfile_mtime_seconds. Each gauge that an
alert tests is held at a value that fires it for two hours (a scrape a
minute), the others at their scraped values; promtool then finds every
alert firing, for the logins and the file of the scrape, and
VornBalancesMissing silent. So an alert that reads a name vorn does not
write, or a login or file label other than the real ones, fails here; the
thresholds are tests/prometheus/vorn.rules.test.yml's.

Run under scripts/netns-run, with Debian's python3 (python3-prometheus-client,
python3-yaml), promtool and prometheus-node-exporter.
"""

import json
import os
import shutil
import sqlite3
import subprocess
import tempfile
import time
import unittest
import urllib.request

import yaml
from prometheus_client.parser import text_string_to_metric_families

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RULES = os.path.join(ROOT, "prometheus", "vorn.rules.yml")
LINUX_BUILD = os.environ.get("VORN_LINUX_BUILD") or os.path.join(ROOT, "build", "linux")
VORN = os.path.join(LINUX_BUILD, "vorn")
EXPORTER = "prometheus-node-exporter"
# Inside the test's own network namespace.
LISTEN = "127.0.0.1:9100"
OK_LOGIN, FAILING_LOGIN = "load0042", "load0900"

# What an alert reads, a value that fires it and the alerts it fires. Every
# alert of the rules but VornBalancesMissing is here.
FIRING = {
    "vorn_check_success": (0, ["VornCheckFailing"]),
    "vorn_balance": (0, ["VornBalanceLow"]),
    "vorn_balance_runout_timestamp_seconds":
        (0, ["VornMoneyRunsOutWithinWeek", "VornMoneyRunsOutWithinDay"]),
    "vorn_tariff_period_end_timestamp_seconds": (0, ["VornTariffPeriodEnding"]),
    "node_textfile_mtime_seconds": (0, ["VornBalancesStale"]),
}


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=120, **kwargs)


def write_vorn_prom(folder):
    """vorn check-all --record --prometheus --output FOLDER/vorn.prom, with a
    falling history seeded for OK_LOGIN so that it has a run-out date."""
    accounts = os.path.join(folder, "accounts")
    with open(accounts, "w") as f:
        f.write("%s\tpw0042\n%s\twrong-pw-0900\n" % (OK_LOGIN, FAILING_LOGIN))
    os.chmod(accounts, 0o600)
    history = os.path.join(folder, "history.sqlite3")
    # vorn history only reads; a --record run of no accounts makes the schema.
    empty = os.path.join(folder, "no-accounts")
    open(empty, "w").close()
    os.chmod(empty, 0o600)
    made = run([VORN, "check-all", empty, "--record", "--history", history])
    assert made.returncode == 0, made.stderr
    now = int(time.time())
    with sqlite3.connect(history) as db:
        db.executemany(
            "INSERT INTO checks (login, checked_at, ok, balance, overdraft, tariff,"
            " tariff_days, tariff_days_left) VALUES (?, ?, 1, ?, 0, 'seeded', 30, 30)",
            [(OK_LOGIN, now - 2 * 86400, 1000.0), (OK_LOGIN, now - 86400, 900.0)])
    db.close()
    textfiles = os.path.join(folder, "textfiles")
    os.mkdir(textfiles)
    r = run([VORN, "check-all", accounts, "--record", "--history", history,
             "--prometheus", "--output", os.path.join(textfiles, "vorn.prom")])
    # 1: the failing account's check failed.
    if r.returncode != 1:
        raise AssertionError("vorn check-all exited with %d: %s" % (r.returncode, r.stderr))
    return textfiles


def scrape(textfiles, log):
    """node_exporter's /metrics with its textfile collector alone on FOLDER."""
    exporter = subprocess.Popen(
        [EXPORTER, "--web.listen-address=" + LISTEN, "--collector.disable-defaults",
         "--collector.textfile", "--collector.textfile.directory=" + textfiles],
        stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + 30
        while True:
            try:
                with urllib.request.urlopen("http://%s/metrics" % LISTEN, timeout=5) as reply:
                    return reply.read().decode("utf-8")
            except OSError:
                if time.monotonic() > deadline or exporter.poll() is not None:
                    raise
                time.sleep(0.1)
    finally:
        exporter.terminate()
        exporter.wait(timeout=30)


def selector(name, labels):
    """A series as promtool's input names it; label values as JSON strings,
    whose escapes PromQL reads the same."""
    return "%s{%s}" % (name, ", ".join("%s=%s" % (k, json.dumps(v, ensure_ascii=False))
                                        for k, v in sorted(labels.items())))


class RulesOverARealScrape(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vorn-rules-scrape.")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_every_alert_fires_on_the_series_of_the_scrape(self):
        with open(RULES) as f:
            alerts = {rule["alert"] for group in yaml.safe_load(f)["groups"]
                      for rule in group["rules"] if "alert" in rule}
        tied = {alert for _, fired in FIRING.values() for alert in fired}
        self.assertEqual(alerts - tied, {"VornBalancesMissing"},
                         "an alert that this test does not hold to the scrape")

        with open(os.path.join(self.folder, "exporter.log"), "wb") as log:
            text = scrape(write_vorn_prom(self.folder), log)
        # As a Prometheus scraping this exporter labels its series.
        target = {"instance": LISTEN, "job": "node"}
        series = [(s.name, dict(s.labels, **target),
                   FIRING[s.name][0] if s.name in FIRING else s.value)
                  for family in text_string_to_metric_families(text)
                  for s in family.samples
                  if s.name.startswith("vorn_") or s.name in FIRING]
        for name in FIRING:
            self.assertIn(name, [n for n, _, _ in series], "the scrape has no " + name)

        expected = []
        for name, labels, _ in series:
            for alert in FIRING[name][1] if name in FIRING else []:
                shown = {"alertname": alert}
                shown.update((k, labels[k]) for k in ("login", "file") if k in labels)
                expected.append({"labels": selector("", shown), "value": 1})
        suite = {
            "rule_files": [RULES],
            "evaluation_interval": "1m",
            "tests": [{
                "interval": "1m",
                "input_series": [{"series": selector(name, labels), "values": "%rx130" % value}
                                 for name, labels, value in series],
                "promql_expr_test": [{
                    "expr": 'group by (alertname, login, file) (ALERTS{alertstate="firing"})',
                    "eval_time": "2h",
                    "exp_samples": expected}],
            }],
        }
        tests = os.path.join(self.folder, "scrape.test.yml")
        with open(tests, "w") as f:
            json.dump(suite, f, ensure_ascii=False, indent=1)  # JSON is YAML
        r = run(["promtool", "test", "rules", tests])
        self.assertEqual(r.returncode, 0, "%s\n%s\nthe series:\n%s" % (
            r.stdout.decode(), r.stderr.decode(),
            "\n".join(selector(name, labels) for name, labels, _ in series)))
        # The logins of both accounts and vorn.prom by the exporter's name
        # for it came through.
        logins = {labels.get("login") for _, labels, _ in series}
        self.assertEqual(logins - {None}, {OK_LOGIN, FAILING_LOGIN})
        files = [labels["file"] for name, labels, _ in series
                 if name == "node_textfile_mtime_seconds"]
        self.assertEqual([os.path.basename(f) for f in files], ["vorn.prom"])


if __name__ == "__main__":
    unittest.main()
