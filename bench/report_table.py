"""The table of docs/performance.md, for bench/report.py: for each measure
and case the Wine build's row, then the native build's beside it."""

from results import (BUILD_NAMES, CARD_KINDS, FOLDER, KIND_NAMES, TEST_CA, cpu_of,
                     cpu_per_check, latency, median_of, ms, number, rate, rates, ratio,
                     typical)

# The fewest connections (and so TLS handshakes) that the protocol allows.
PROTOCOL_MINIMUM = {"web": 1, "realm0": 2, "realm1": 2, "realm2": 2, "realm3": 3}
# Module time over curl's on the same connections. The Wine build's goal
# dates from before the native build, which has the tighter one.
LATENCY_GOAL = {"wine": 1.10, "native": 1.05}
# The native build's goals for throughput: times the rate of one thread.
THROUGHPUT_GOAL = {"16": 15, "64": 40}
DLL_GOAL = 65536


class Table:
    HEADER = ("Measure", "Case", "Build", "Module", "Reference", "Ratio", "Goal")

    def __init__(self):
        self.rows = []

    def add(self, measure, case, build, *cells):
        self.rows.append([str(c) for c in (measure, case, BUILD_NAMES[build]) + cells])

    def markdown(self):
        lines = ["| " + " | ".join(self.HEADER) + " |",
                 "|" + "|".join("---" for _ in self.HEADER) + "|"]
        lines += ["| " + " | ".join(row) + " |" for row in self.rows]
        return "\n".join(lines)


def verdict_word(met):
    return "met" if met else "MISSED"


def verdict(value, goal, at_most=True):
    """": met" or ": MISSED" after a ratio, for a goal."""
    return ": " + verdict_word(value <= goal if at_most else value >= goal)


def connection_rows(res, table):
    for kind in ("web",) + CARD_KINDS:
        least = PROTOCOL_MINIMUM[kind]
        for build in ("wine", "native"):
            for r in res.select("connections", kind=kind, build=build):
                c, h = int(r["connections"]), int(r["handshakes"])
                within = "yes" if c <= least and h <= least else "NO"
                which = ("first check in the process" if r["check"] == "first"
                         else "the check after it")
                table.add("Connections / TLS handshakes per check",
                          "%s, %s" % (KIND_NAMES[kind], which), build,
                          "%d / %d (%s)" % (c, h, ms(number(r, "ms"))),
                          "protocol minimum %d" % least, "within: %s" % within, "<= %d" % least)


def counts(records):
    return "%s conn / %s TLS" % (typical(records, "connections"), typical(records, "handshakes"))


def latency_row(table, runs, build, case, module, reference, goal):
    """One latency row: the module's records against curl's."""
    m, c = median_of(module), median_of(reference)
    verdict_text = verdict(m / c, goal) if goal and m is not None and c else ""
    table.add("Latency, median of %s" % runs, case, build,
              "%s (%s)" % (ms(m), counts(module)), "curl %s (%s)" % (ms(c), counts(reference)),
              ratio(m, c) + verdict_text, "<= %.2f" % goal if goal else "")


def latency_rows(res, table):
    runs = res.setting("runs", "?")
    for kind in ("web",) + CARD_KINDS:
        name, goal = KIND_NAMES[kind], LATENCY_GOAL["wine"]
        w = latency(res, kind)
        latency_row(table, runs, "wine", "%s: new connections each check; curl on the same "
                    "connections" % name, w["fresh"], w["shared"], goal)
        latency_row(table, runs, "wine", "%s: checks as they come (sockets pooled); curl one "
                    "connection per phase" % name, w["pooled"], w["perphase"], goal)
        # Natively every check opens its own connections: checks as they come.
        goal = LATENCY_GOAL["native"]
        n = latency(res, kind, "native", FOLDER)
        latency_row(table, runs, "native", "%s: checks as they come, each on new connections; "
                    "curl on the same connections, the same trust store" % name, n["pooled"],
                    n["shared"], goal)
        latency_row(table, runs, "native", "%s: the same; curl one connection per phase, the "
                    "same trust store" % name, n["pooled"], n["perphase"], goal)
        if kind != "web":
            alone = latency(res, kind, "native", TEST_CA)
            latency_row(table, runs, "native", "%s: the same; curl on the same connections "
                        "trusting the test CA alone" % name, n["pooled"], alone["shared"], None)


def throughput_reference(res, kind, build, threads, one):
    if kind == "card":
        return "%s x 1 thread: %.0f/s" % (threads, int(threads) * one) if one else "n/a"
    if build == "native":
        bare = rates(res, "curl-web", "native")
        return "bare libcurl %.0f/s" % bare.get(threads, 0)
    bare = rates(res, "wininet-web", "wine")
    no_cookies = rates(res, "wininet-web-nocookies", "wine")
    return "bare WinINet %.0f/s; without cookies %.0f/s" % (bare.get(threads, 0),
                                                           no_cookies.get(threads, 0))


def throughput_rows(res, table):
    for kind in ("web", "card"):
        for build in ("wine", "native"):
            runs = res.select("throughput", kind=kind, build=build)
            one = next((rate(r) for r in runs if r["threads"] == "1"), None)
            for r in runs:
                t = r["threads"]
                goal = THROUGHPUT_GOAL.get(t) if build == "native" else None
                times = rate(r) / one if one else None
                failures = "" if r["failures"] == "0" else ", %s FAILED" % r["failures"]
                table.add("Throughput, checks per second",
                          "%s, %s thread%s" % (KIND_NAMES[kind], t, "" if t == "1" else "s"),
                          build,
                          "%.0f/s (check %.0f ms%s)" % (rate(r), number(r, "mean_check_ms"),
                                                       failures),
                          throughput_reference(res, kind, build, t, one),
                          "n/a" if times is None else "x%.1f of 1 thread%s" % (
                              times, verdict(times, goal, at_most=False) if goal else ""),
                          ">= x%d" % goal if goal else "-> x%s" % t)


def size_rows(res, table):
    dll = int(res.select("dll")[0]["size"]) if res.select("dll") else 0
    table.add("Footprint", "library size", "wine", "vorn.dll %d bytes (%.1f KiB)"
              % (dll, dll / 1024), "", "%.0f%% of goal" % (100 * dll / DLL_GOAL), "<= 64 KiB")
    lib = res.select("lib", build="native")
    if lib:
        size = int(lib[0]["size"])
        table.add("Footprint", "library size", "native", "libvorn.so.1 %d bytes (%.1f KiB), "
                  "stripped" % (size, size / 1024), "vorn.dll %.1f KiB" % (dll / 1024),
                  "x%.1f of the DLL" % (size / dll) if dll else "n/a", "")
    for build, how, unit in (("wine", "objdump -p", "DLLs"),
                             ("native", "objdump -T, readelf -V", "libraries")):
        imports = res.imports.get(build, [])
        if imports:
            table.add("Footprint", "imports (%s)" % how, build, "%d functions from %d %s: %s" % (
                sum(len(f) for _, f in imports), len(imports), unit,
                ", ".join("%s %d" % (dll, len(f)) for dll, f in imports)), "", "", "")
    for build, how in (("wine", "LoadLibrary"), ("native", "dlopen")):
        loads = res.select("load", build=build)
        if loads:
            table.add("Footprint", "%s to the first GetModuleInfo result, median of %d processes"
                      % (how, len(loads)), build, ms(median_of(loads)), "", "", "")


def cpu_rows(res, table):
    for kind in ("web", "card"):
        for build, clock in (("wine", "GetProcessTimes"), ("native", "getrusage")):
            r = res.select("cpu", kind=kind, build=build)
            if not r:
                continue
            r, phase = r[0], "cpu-" + kind
            checks = int(r["checks"])
            others = [("wineserver", cpu_of(res, phase, "wineserver32", checks))] \
                if build == "wine" else []
            others.append(("simulator", cpu_of(res, phase, "simulator", checks, build)))
            table.add("Footprint", "CPU per check over %d checks, no delay: %s"
                      % (checks, KIND_NAMES[kind]), build,
                      "%.2f ms user + system (%s); wall %.1f ms"
                      % (cpu_per_check(r), clock, number(r, "wall_s") * 1e3 / checks),
                      ", ".join("%s %s" % (name, "n/a" if v is None else "%.2f ms" % v)
                                for name, v in others), "", "")


def heap_rows(res, table):
    for r in res.select("heap"):
        module, wininet = number(r, "module_per_check"), number(r, "wininet_per_check")
        table.add("Footprint", "heap calls per check: %s" % KIND_NAMES[r["kind"]], "wine",
                  "%.0f by the module" % module, "%.0f by WinINet itself" % wininet,
                  ratio(module, wininet), "")


def build_table(res):
    table = Table()
    for rows in (connection_rows, latency_rows, throughput_rows, size_rows, cpu_rows,
                 heap_rows):
        rows(res, table)
    return table.markdown()
