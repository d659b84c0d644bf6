#!/usr/bin/env python3
"""Turns the results file of bench/run.sh into docs/performance.md.

    report.py RESULTS          the whole report, Markdown, on stdout
    report.py --table RESULTS  the table alone

The file's lines are read by results.py; the table is report_table.py's,
the notes under it wine_notes.py's and native_notes.py's (SECTIONS). Every
figure comes from the results file; findings of earlier runs are
docs/performance-findings.md's, written by hand.
"""

import os
import sys

import native_notes
import wine_notes
from report_table import build_table
from results import BUILD_NAMES, BUILDS, Results


# ---------------------------------------------------------------- the report

def failed_steps(res):
    failed = [r for build in BUILDS for r in res.select("failed", build=build)]
    if not failed:
        return []
    return ["Steps that failed twice in this run, whose figures are missing above (n/a): "
            + ", ".join("`%s` (%s)" % (r["step"].replace("_", " "), BUILD_NAMES[r["build"]])
                        for r in failed) + ".", ""]


def machine_lines(res):
    m = res.machine
    return ["- CPU: %s, %s cores online" % (m.get("cpu", "?"), m.get("cores", "?")),
            "- Kernel: %s" % m.get("kernel", "?"),
            "- Wine: %s; curl and libcurl: %s; %s" % (m.get("wine", "?"), m.get("curl", "?"), m.get("python", "?")),
            "- Date: %s" % m.get("date", "?"),
            "- Load average (1, 5, 15 min) before and after: %s; %s. The machine is shared: "
            "other work running at the same time moves the figures, the thread steps most."
            % (m.get("load_before", "?"), m.get("load_after", "?"))]


def per_build(wine, native):
    """A section's notes: Wine's, then native's."""
    return lambda res: ["Wine:", ""] + wine(res) + ["", "Native:", ""] + native(res)


# The sections under the table, in order: a title and the function that
# gives its lines from the run's Results. A new section is one more row.
SECTIONS = [
    ("Latency", per_build(wine_notes.latency_notes, native_notes.latency_notes)),
    ("Throughput", per_build(wine_notes.throughput_notes, native_notes.throughput_notes)),
    ("Footprint", per_build(wine_notes.footprint_notes, native_notes.footprint_notes)),
    ("Machine", machine_lines),
]


def report(res):
    delay = res.setting("delay_ms", "?")
    parts = [
        "# Performance",
        "",
        "Measured by `make bench` (bench/run.sh), both builds in the same run, step by step "
        "side by side: vorn.dll, cross-built, under Wine with Wine's own WinINet (rows "
        "\"Wine\"), and libvorn.so.1 over libcurl and OpenSSL (rows \"native\"), against "
        "the provider simulator in a private network namespace (scripts/netns-run). The "
        "simulator waits %s ms before every reply, standing for a real link. Both rows come "
        "from one bench source (bench/vorn-bench.cpp), built as vorn-bench.exe beside "
        "vorn.dll and as vorn-bench beside libvorn.so.1, each loading its module through the "
        "hosts' loader seam as a host does. Connections and handshakes are counted by the "
        "simulator; times are wall times of one `GetAccountState` call inside one host "
        "process, without the process start. Every check's values are compared with the "
        "account's: a wrong one fails a connection or latency step, and a throughput row "
        "shows how many failed." % delay,
        "",
        "The reference for latency is curl making the same requests on the same simulator, "
        "bodies and headers taken from the module's own requests in the simulator's log "
        "(each build's own requests for its rows), and its time is the sum of curl's "
        "transfer times (bench/curl_floor.py). \"Same connections\" is curl making as many "
        "connections as the module did; \"one connection per phase\" is the protocol's "
        "shape: the web form's POST; for a card the three first calls on one connection, "
        "then one for the phone lookup (realm 3) and one for the sign-off. Wine's curl "
        "trusts the test CA alone; the native rows' curl trusts what libvorn.so.1 trusts, "
        "the namespace's hashed certificate folder (libcurl's default folder) without its "
        "bundle, with a row of curl trusting the test CA alone beside it. The reference for web-form throughput is the same "
        "POST made straight on the build's HTTP client, without the module: WinINet, or "
        "libcurl; for cards, the rate of one thread times the threads.",
        "",
        "\"New connections each check\": before each check the simulator closes its side of "
        "every connection (its control API's /listen off and on); WinINet sees the closed "
        "socket before it uses it and opens a new one, as it does once its idle time-out "
        "has dropped a socket, which is the case of a host that checks each "
        "account every few minutes. \"Checks as they come\": one check after the other in "
        "one process, on the sockets that WinINet keeps alive; libvorn.so.1 keeps them "
        "for the session of one check only, so natively both open new connections. Heap calls "
        "are counted through the DLL's import table, so only under Wine.",
        "",
        "Where and why the two builds differ: DEVELOPERS.md, \"The two builds: where they "
        "differ (measured)\". Findings of earlier runs and profiles (the trust store, "
        "TCP_NODELAY, where the time goes at 64 threads), each with its date: "
        "docs/performance-findings.md, which this report never rewrites; every figure here "
        "is this run's.",
        "",
        build_table(res),
        "",
    ] + failed_steps(res)
    for title, lines in SECTIONS:
        parts += ["## " + title, ""] + lines(res) + [""]
    parts += [
        "## Reproducing",
        "",
        "    make bench                      # builds what is missing, runs everything, "
        "writes this file",
        "    BENCH_DELAY_MS=50 BENCH_RUNS=40 BENCH_SECONDS=8 make bench",
        "    python3 bench/report.py build/bench/results.txt >docs/performance.md  # again "
        "from the last run's lines",
        "",
        "Single measurements, inside the namespace (vorn-bench prints one line per "
        "measurement):",
        "",
        "    scripts/netns-run sh -c 'curl -s -X POST \"$VORN_SIM_CONTROL/delay?ms=20\"; "
        "scripts/wine-run build/windows/vorn-bench.exe latency realm3 20 fresh'",
        "    scripts/netns-run sh -c 'curl -s -X POST \"$VORN_SIM_CONTROL/delay?ms=20\"; "
        "build/linux/vorn-bench latency realm3 20 fresh'",
        "    scripts/netns-run sh -c 'curl -s -X POST \"$VORN_SIM_CONTROL/delay?ms=20\"; "
        "python3 bench/cpu_phases.py build/linux/vorn-bench throughput card 4 1 4 16 64'",
        "",
        "Settings of this run: %s." % ", ".join(
            "%s=%s" % (k, v) for k, v in sorted(res.select("setting")[0].items())
            if k not in ("record", "build")) if res.select("setting") else "",
        "",
    ]
    return "\n".join(parts)


def sections_beside(results):
    """The sections that other benchmarks of the run wrote beside the
    results file (bench/history_scale.py: history-scale.md)."""
    path = os.path.join(os.path.dirname(results), "history-scale.md")
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return "\n" + f.read()


def main(argv):
    if len(argv) == 3 and argv[1] == "--table":
        print(build_table(Results(argv[2])))
    elif len(argv) == 2:
        print(report(Results(argv[1])) + sections_beside(argv[1]))
    else:
        sys.exit("usage: report.py [--table] RESULTS")


if __name__ == "__main__":
    main(sys.argv)
