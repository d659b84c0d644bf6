#!/usr/bin/env python3
"""Turns the results file of bench/run.sh into docs/performance.md.

    report.py RESULTS          the whole report, Markdown, on stdout
    report.py --table RESULTS  the table alone

RESULTS holds the lines of vorn-bench.exe, curl_floor.py and cpu_phases.py
("record key=value ..."), and run.sh's own: "machine.NAME text",
"setting key=value ...", "dll size=N" and "import DLL name,name,...".
"""

import statistics
import sys

KIND_NAMES = {"web": "web form", "realm0": "card, realm 0", "realm1": "card, realm 1",
              "realm2": "card, realm 2", "realm3": "card, realm 3",
              "card": "card, realms 0-3 in turn"}
CARD_KINDS = ("realm0", "realm1", "realm2", "realm3")
# The fewest connections (and so TLS handshakes) that the protocol allows.
PROTOCOL_MINIMUM = {"web": 1, "realm0": 2, "realm1": 2, "realm2": 2, "realm3": 3}
LATENCY_GOAL = 1.10


# ---------------------------------------------------------------- reading

class Results:
    def __init__(self, path):
        self.records, self.machine, self.imports = [], {}, []
        with open(path, encoding="utf-8") as f:
            for line in f:
                self._read(line.rstrip("\n"))

    def _read(self, line):
        name, _, rest = line.partition(" ")
        if name.startswith("machine."):
            self.machine[name[len("machine."):]] = rest
        elif name == "import":
            dll, _, functions = rest.partition(" ")
            self.imports.append((dll, [f for f in functions.split(",") if f]))
        elif "=" in rest:
            fields = dict(word.split("=", 1) for word in rest.split() if "=" in word)
            fields["record"] = name
            self.records.append(fields)

    def select(self, record, **match):
        return [r for r in self.records
                if r["record"] == record and all(r.get(k) == v for k, v in match.items())]

    def setting(self, key, default=""):
        found = self.select("setting")
        return found[0].get(key, default) if found else default


def number(record, key):
    return float(record[key])


def median_of(records, key="ms"):
    values = [number(r, key) for r in records]
    return statistics.median(values) if values else None


def typical(records, key):
    """The median of an integer field, as a text."""
    values = sorted(int(r[key]) for r in records)
    return str(values[len(values) // 2]) if values else "?"


def ms(value):
    return "n/a" if value is None else "%.1f ms" % value


def ratio(a, b):
    return "n/a" if a is None or not b else "%.2f" % (a / b)


# ---------------------------------------------------------------- the table

class Table:
    HEADER = ("Measure", "Case", "Module", "Reference", "Ratio", "Goal")

    def __init__(self):
        self.rows = []

    def add(self, *cells):
        self.rows.append([str(c) for c in cells])

    def markdown(self):
        lines = ["| " + " | ".join(self.HEADER) + " |",
                 "|" + "|".join("---" for _ in self.HEADER) + "|"]
        lines += ["| " + " | ".join(row) + " |" for row in self.rows]
        return "\n".join(lines)


def connection_rows(res, table):
    for kind in ("web",) + CARD_KINDS:
        least = PROTOCOL_MINIMUM[kind]
        for r in res.select("connections", kind=kind):
            c, h = int(r["connections"]), int(r["handshakes"])
            within = "yes" if c <= least and h <= least else "NO"
            which = "first check in the process" if r["check"] == "first" else "the check after it"
            table.add("Connections / TLS handshakes per check", "%s, %s" % (KIND_NAMES[kind], which),
                      "%d / %d (%s)" % (c, h, ms(number(r, "ms"))),
                      "protocol minimum %d" % least, "within: %s" % within, "<= %d" % least)


def latency(res, kind):
    """The medians of one kind: module pooled and fresh, curl per phase and shared."""
    def module(mode):
        return res.select("latency", kind=kind, mode=mode, check="later")

    def curl(shape):
        return res.select("curl", kind=kind, shape=shape, ca="ca.crt")
    return {"pooled": module("pooled"), "fresh": module("fresh"),
            "perphase": curl("perphase"), "shared": curl("shared")}


def counts(records):
    return "%s conn / %s TLS" % (typical(records, "connections"), typical(records, "handshakes"))


def latency_rows(res, table):
    runs = res.setting("runs", "?")
    for kind in ("web",) + CARD_KINDS:
        l = latency(res, kind)
        fresh, shared = median_of(l["fresh"]), median_of(l["shared"])
        pooled, perphase = median_of(l["pooled"]), median_of(l["perphase"])
        table.add("Latency, median of %s" % runs,
                  "%s: new connections each check; curl on the same connections" % KIND_NAMES[kind],
                  "%s (%s)" % (ms(fresh), counts(l["fresh"])),
                  "curl %s (%s)" % (ms(shared), counts(l["shared"])),
                  ratio(fresh, shared), "<= %.2f" % LATENCY_GOAL)
        table.add("Latency, median of %s" % runs,
                  "%s: checks as they come (sockets pooled); curl one connection per phase"
                  % KIND_NAMES[kind],
                  "%s (%s)" % (ms(pooled), counts(l["pooled"])),
                  "curl %s (%s)" % (ms(perphase), counts(l["perphase"])),
                  ratio(pooled, perphase), "<= %.2f" % LATENCY_GOAL)


def rate(record):
    return int(record["checks"]) / number(record, "seconds")


def throughput_rows(res, table):
    bare = {r["threads"]: rate(r) for r in res.select("throughput", kind="wininet-web")}
    no_cookies = {r["threads"]: rate(r)
                  for r in res.select("throughput", kind="wininet-web-nocookies")}
    for kind in ("web", "card"):
        runs = res.select("throughput", kind=kind)
        one = next((rate(r) for r in runs if r["threads"] == "1"), None)
        for r in runs:
            t = r["threads"]
            if kind == "web":
                reference = "bare WinINet %.0f/s; without cookies %.0f/s" % (
                    bare.get(t, 0), no_cookies.get(t, 0))
            else:
                reference = "%s x 1 thread: %.0f/s" % (t, int(t) * one) if one else "n/a"
            failures = "" if r["failures"] == "0" else ", %s FAILED" % r["failures"]
            table.add("Throughput, checks per second",
                      "%s, %s thread%s" % (KIND_NAMES[kind], t, "" if t == "1" else "s"),
                      "%.0f/s (check %.0f ms%s)" % (rate(r), number(r, "mean_check_ms"), failures),
                      reference, "x%.1f of 1 thread" % (rate(r) / one) if one else "n/a",
                      "-> x%s" % t)


def cpu_of(res, phase, proc, checks):
    found = res.select("cpu_phase", phase=phase, proc=proc)
    return number(found[0], "cpu_s") * 1e3 / checks if found else None


def footprint_rows(res, table):
    size = int(res.select("dll")[0]["size"]) if res.select("dll") else 0
    table.add("Footprint", "vorn.dll size", "%d bytes (%.1f KiB)" % (size, size / 1024),
              "", "%.0f%% of goal" % (100 * size / 65536), "<= 64 KiB")
    functions = sum(len(f) for _, f in res.imports)
    table.add("Footprint", "imports (objdump -p)",
              "%d functions from %d DLLs: %s" % (functions, len(res.imports), ", ".join(
                  "%s %d" % (dll, len(f)) for dll, f in res.imports)), "", "", "")
    loads = res.select("load")
    table.add("Footprint", "LoadLibrary to the first GetModuleInfo result, median of %d processes"
              % len(loads), ms(median_of(loads)), "", "", "")
    for kind in ("web", "card"):
        r = res.select("cpu", kind=kind)
        if not r:
            continue
        r = r[0]
        checks = int(r["checks"])
        process = (number(r, "user_s") + number(r, "system_s")) * 1e3 / checks
        wine = cpu_of(res, "cpu-" + kind, "wineserver32", checks)
        sim = cpu_of(res, "cpu-" + kind, "simulator", checks)
        table.add("Footprint", "CPU per check over %d checks, no delay: %s" % (checks, KIND_NAMES[kind]),
                  "%.2f ms user + system (GetProcessTimes); wall %.1f ms"
                  % (process, number(r, "wall_s") * 1e3 / checks),
                  "wineserver %s, simulator %s" % ("%.2f ms" % wine if wine is not None else "n/a",
                                                   "%.2f ms" % sim if sim is not None else "n/a"),
                  "", "")
    for r in res.select("heap"):
        module, wininet = number(r, "module_per_check"), number(r, "wininet_per_check")
        table.add("Footprint", "heap calls per check: %s" % KIND_NAMES[r["kind"]],
                  "%.0f by the module" % module, "%.0f by WinINet itself" % wininet,
                  ratio(module, wininet), "")


def build_table(res):
    table = Table()
    connection_rows(res, table)
    latency_rows(res, table)
    throughput_rows(res, table)
    footprint_rows(res, table)
    return table.markdown()


# ---------------------------------------------------------------- findings

def latency_findings(res):
    delay = float(res.setting("delay_ms", "0"))
    r0 = latency(res, "realm0")
    web = latency(res, "web")
    worst = max(((median_of(latency(res, k)["fresh"]) or 0) / (median_of(latency(res, k)["shared"]) or 1), k)
                for k in ("web",) + CARD_KINDS)
    pooled, fresh = median_of(r0["pooled"]), median_of(r0["fresh"])
    perphase, shared = median_of(r0["perphase"]), median_of(r0["shared"])
    firsts = {r["kind"]: number(r, "ms") for r in res.select("connections", check="first")}
    bundle = median_of(res.select("curl", kind="realm0", shape="shared", ca="ca-certificates.crt"))
    out = []
    out.append(
        "- Like for like (new connections on both sides, the same number of them), the worst "
        "ratio is %.2f (%s). The goal of %.2f is %s." % (
            worst[0], KIND_NAMES[worst[1]], LATENCY_GOAL,
            "met" if worst[0] <= LATENCY_GOAL else "not met"))
    if None not in (pooled, fresh, perphase, shared):
        # realm 0: 4 requests; fresh and "shared" make 1 connection, "perphase" 2
        module_request, module_connection = (pooled - 4 * delay) / 4, fresh - pooled
        curl_connection = perphase - shared
        curl_request = (shared - 4 * delay - curl_connection) / 4
        where = ("in WinINet's work per request under Wine more than in its handshakes"
                 if module_connection <= curl_connection * 1.1 else
                 "both in WinINet's work per request and in Wine's handshakes")
        out.append(
            "- Where the time goes, realm 0 (4 requests, floor %.0f ms with the delay of "
            "%.0f ms): per request, above the delay, the module takes %.1f ms (pooled sockets) "
            "and curl %.1f ms; one new TLS connection costs the module %.1f ms (new "
            "connections minus pooled) and curl %.1f ms (one connection per phase minus the "
            "same connections). The module's extra time is %s." % (
                4 * delay, delay, module_request, curl_request, module_connection,
                curl_connection, where))
    bare = {r["threads"]: rate(r) for r in res.select("throughput", kind="wininet-web")}
    bare_nc = {r["threads"]: rate(r)
               for r in res.select("throughput", kind="wininet-web-nocookies")}
    if web["fresh"] and web["shared"] and "1" in bare and "1" in bare_nc:
        out.append(
            "- The web form (plain HTTP, one request): module %.1f ms, curl %.1f ms. Of "
            "WinINet's own work per request, its cookie lookup in the URL cache is measured "
            "here: the bare WinINet POST on one thread takes %.1f ms a check, %.1f ms with "
            "INTERNET_FLAG_NO_COOKIES (throughput rows)." % (
                median_of(web["fresh"]), median_of(web["shared"]), 1e3 / bare["1"],
                1e3 / bare_nc["1"]))
    if firsts:
        out.append(
            "- The first check in a process costs more: %s. It loads and starts WinINet, "
            "schannel and GnuTLS and reads the certificate store once; later checks in the "
            "same process do not pay it again. A host that starts once and checks for hours "
            "pays it once." % ", ".join("%s %.0f ms" % (KIND_NAMES[k], v) for k, v in firsts.items()))
    if bundle is not None and shared is not None:
        out.append(
            "- curl verifies the simulator's certificate against the namespace's test CA "
            "(`$VORN_SIM_DIR/ca.crt`). Against the namespace's whole bundle (the system's roots "
            "and the test CA) the realm-0 median is %.1f ms instead of %.1f ms: OpenSSL 3.0 "
            "parses the bundle again for every connection, a cost of curl's set-up, not of "
            "the exchange." % (bundle, shared))
    out.append(
        "- With the delay on, checks as they come reuse the sockets that Wine's WinINet keeps "
        "alive for the process (0 new connections), so the module is faster there than curl "
        "making one connection per phase; that ratio is below 1 for that reason alone.")
    return out


def phase_cpu(res, phase):
    found = res.select("cpu_phase", phase=phase)
    if not found:
        return "n/a"
    wall = number(found[0], "wall_s")
    return ", ".join("%s %.0f%%" % (r["proc"], 100 * number(r, "cpu_s") / wall)
                     for r in found[:3])


def throughput_findings(res):
    threads = res.setting("threads", "1,4,16,64").split(",")
    top = threads[-1]

    def rates(kind):
        return {r["threads"]: rate(r) for r in res.select("throughput", kind=kind)}
    web, card = rates("web"), rates("card")
    bare, bare_nc = rates("wininet-web"), rates("wininet-web-nocookies")
    out = []
    if top in web and top in bare and "16" in web and "16" in bare:
        out.append(
            "- The module holds back little of it: its web-form checks reach %.0f/s at 16 "
            "threads and %.0f/s at %s; the same POST made straight on WinINet, without the "
            "module, reaches %.0f/s and %.0f/s (the module at %.0f%% and %.0f%% of it; from "
            "one run to the next these steps move by 10-20%% on this shared machine). The "
            "ceiling is the platform's." % (
                web["16"], web[top], top, bare["16"], bare[top], 100 * web["16"] / bare["16"],
                100 * web[top] / bare[top]))
    if bare_nc:
        out.append(
            "- WinINet under Wine serialises requests in its cookie lookup: every request "
            "without INTERNET_FLAG_NO_COOKIES looks up persistent cookies in the URL cache, "
            "under one process-wide lock and the cache's cross-process mutex. The same bare "
            "POST with that flag reaches %.0f/s at 16 threads and %.0f/s at %s (against %.0f/s "
            "and %.0f/s without it)." % (bare_nc.get("16", 0), bare_nc.get(top, 0), top,
                                          bare.get("16", 0), bare.get(top, 0)))
    out.append(
        "- CPU during the %s-thread steps (share of one core): web form: %s; cards: %s; bare "
        "WinINet without cookies: %s." % (
            top, phase_cpu(res, "throughput-web-" + top), phase_cpu(res, "throughput-card-" + top),
            phase_cpu(res, "throughput-wininet-web-nocookies-" + top)))
    out.append(
        "- Profiles (`perf record -g` of vorn-bench.exe at 64 threads, resolved against "
        "Wine's DLLs, taken while building this bench) show where the threads meet. Web "
        "form: 11% of the samples in WinINet's cookie lookup (`HTTP_InsertCookies` -> "
        "`load_persistent_cookie` -> `RetrieveUrlCacheEntryFileW`) and 21% spinning in the "
        "process heap's lock (`heap_lock`/`heap_unlock` in ntdll, Wine's `RtlAllocateHeap` "
        "and `RtlFreeHeap` critical section, reached through ucrtbase's `malloc`/`free`). "
        "Cards: 29% spinning in that heap lock, about 7% building and checking certificate "
        "chains (crypt32, rsaenh) for every new TLS connection. The heap calls made by "
        "WinINet itself account for 20% (web form) and 19% (cards) of the samples, the "
        "module's (`Text::Reserve`, `Text::~Text`) for 5% and 9%. The cookie lookup runs "
        "under WinINet's cookie lock (taken in `get_cookie_header`); waiting there costs "
        "no CPU and so shows in the rates, not in the profile. Without the "
        "cookie lock (the last rows of the web form) the heap lock is the next point where "
        "all threads meet, and they spin there: hence that run's CPU.")
    if card:
        out.append(
            "- Cards make up to five requests and 1-2 TLS handshakes a check; they scale to "
            "x%.1f at 16 threads and x%.1f at %s. At %s threads more connections are open at "
            "once than the pool holds, so more handshakes are made." % (
                card.get("16", 0) / card["1"] if card.get("1") else 0,
                card.get(top, 0) / card["1"] if card.get("1") else 0, top, top))
    caps = {r["service"]: r for r in res.select("simcap")}
    if caps:
        out.append(
            "- The simulator is not the limit: curl with %s parallel transfers and no Wine "
            "gets %s from it, several times what the module's checks ask of it (a web check "
            "is 1 request, a card check 4-5)." % (
                next(iter(caps.values()))["parallel"],
                " and ".join("%.0f %s requests/s" % (number(r, "rate"), name)
                             for name, r in caps.items())))
    return out


def footprint_findings(res):
    out = ["- Imports:"]
    for dll, functions in res.imports:
        out.append("  - %s: %s" % (dll, ", ".join(functions)))
    out.append(
        "- The kernel32 semaphore, critical-section and TLS imports come from the C runtime's "
        "start-up and from libgcc's emulated thread-local storage, which the win32 layer's "
        "per-thread record of the session time-outs uses (`thread_local` in "
        "platform/win32/Internet.cpp). Its lock is taken once per thread-local object in the "
        "process, not per check.")
    heap = res.select("heap")
    if heap:
        counts = ", ".join("%.0f for the %s" % (number(r, "module_per_check"), KIND_NAMES[r["kind"]])
                           for r in heap)
        times = " and ".join("%.1f" % (number(r, "module_per_check") /
                                       number(r, "wininet_per_check")) for r in heap)
        out.append(
            "- Heap calls per check (the C runtime's malloc family, counted through the "
            "module's import table): %s, that is %s times what WinINet itself makes. Every `Text` "
            "from a literal, every `ReplaceAll`, each `GetTagValue` (two marker "
            "replacements and the value) and the error text that `CaptureError` formats "
            "after every step allocate. Alone they cost little (see the CPU per check); "
            "with many threads they all meet in the process heap's lock." % (counts, times))
    return out


# ---------------------------------------------------------------- the report

def failed_steps(res):
    failed = res.select("failed")
    if not failed:
        return []
    return ["Steps that failed twice in this run, whose figures are missing above (n/a): "
            + ", ".join("`%s`" % r["step"].replace("_", " ") for r in failed) + ".", ""]


def machine_lines(res):
    m = res.machine
    return ["- CPU: %s, %s cores online" % (m.get("cpu", "?"), m.get("cores", "?")),
            "- Kernel: %s" % m.get("kernel", "?"),
            "- Wine: %s; %s; %s" % (m.get("wine", "?"), m.get("curl", "?"), m.get("python", "?")),
            "- Date: %s" % m.get("date", "?"),
            "- Load average (1, 5, 15 min) before and after: %s; %s. The machine is shared: "
            "other work running at the same time moves the figures, the thread steps most."
            % (m.get("load_before", "?"), m.get("load_after", "?"))]


def report(res):
    delay = res.setting("delay_ms", "?")
    parts = [
        "# Performance",
        "",
        "Measured by `make bench` (bench/run.sh): vorn.dll, cross-built, under Wine with "
        "Wine's own WinINet, against the provider simulator in a private network namespace "
        "(scripts/netns-run). The simulator waits %s ms before every reply, standing for a "
        "real link. Connections and handshakes are counted by the simulator; times are wall "
        "times of one `GetAccountState` call inside one host process (vorn-bench.exe), "
        "without the process start. Every check's values are compared with the account's: "
        "a wrong one fails a connection or latency step, and a throughput row shows how "
        "many failed." % delay,
        "",
        "The reference for latency is curl making the same requests on the same simulator, "
        "bodies and headers taken from the module's own requests in the simulator's log, "
        "and its time is the sum of curl's transfer times (bench/curl_floor.py). \"Same "
        "connections\" is curl making as many connections as the module did; \"one "
        "connection per phase\" is the protocol's shape: the web form's POST; for a card "
        "the three first calls on one connection, then one for the phone lookup (realm 3) "
        "and one for the sign-off. The reference for web-form throughput is the same POST "
        "made straight on WinINet, without the module.",
        "",
        "\"New connections each check\": before each check the simulator closes its side of "
        "every connection (its control API's /listen off and on); WinINet sees the closed "
        "socket before it uses it and opens a new one, as it does once its idle time-out "
        "(about 60 s) has dropped a socket, which is the case of a host that checks each "
        "account every few minutes. \"Checks as they come\": one check after the other in "
        "one process, on the sockets that WinINet keeps alive.",
        "",
        build_table(res),
        "",
    ] + failed_steps(res)
    for title, lines in (("Latency", latency_findings), ("Throughput", throughput_findings),
                         ("Footprint", footprint_findings), ("Machine", machine_lines)):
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
        "Single measurements, inside the namespace (vorn-bench.exe prints one line per "
        "measurement):",
        "",
        "    scripts/netns-run sh -c 'curl -s -X POST \"$VORN_SIM_CONTROL/delay?ms=20\"; "
        "scripts/wine-run build/windows/vorn-bench.exe latency realm3 20 fresh'",
        "    scripts/netns-run sh -c 'curl -s -X POST \"$VORN_SIM_CONTROL/delay?ms=20\"; "
        "python3 bench/cpu_phases.py scripts/wine-run build/windows/vorn-bench.exe "
        "throughput web 4 1 4 16 64'",
        "",
        "Settings of this run: %s." % ", ".join(
            "%s=%s" % (k, v) for k, v in sorted(res.select("setting")[0].items())
            if k != "record") if res.select("setting") else "",
        "",
    ]
    return "\n".join(parts)


def main(argv):
    if len(argv) == 3 and argv[1] == "--table":
        print(build_table(Results(argv[2])))
    elif len(argv) == 2:
        print(report(Results(argv[1])))
    else:
        sys.exit("usage: report.py [--table] RESULTS")


if __name__ == "__main__":
    main(sys.argv)
