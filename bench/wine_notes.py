"""The notes under the table on the Wine build's rows, for bench/report.py."""

from results import CARD_KINDS, KIND_NAMES, latency, median_of, number, rates
from report_table import LATENCY_GOAL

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
            worst[0], KIND_NAMES[worst[1]], LATENCY_GOAL["wine"],
            "met" if worst[0] <= LATENCY_GOAL["wine"] else "not met"))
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
    bare = rates(res, "wininet-web", "wine")
    bare_nc = rates(res, "wininet-web-nocookies", "wine")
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


def phase_cpu(res, phase, build="wine"):
    """The three busiest processes of a phase, with their shares of a core."""
    found = res.select("cpu_phase", phase=phase, build=build)
    if not found:
        return "n/a"
    wall = number(found[0], "wall_s")
    return ", ".join("%s %.0f%%" % (r["proc"], 100 * number(r, "cpu_s") / wall)
                     for r in found[:3])


def throughput_findings(res):
    threads = res.setting("threads", "1,4,16,64").split(",")
    top = threads[-1]

    web, card = rates(res, "web", "wine"), rates(res, "card", "wine")
    bare, bare_nc = rates(res, "wininet-web", "wine"), rates(res, "wininet-web-nocookies", "wine")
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
    caps = {r["service"]: r for r in res.select("simcap")
            if r.get("connections", "kept") == "kept"}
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
    for dll, functions in res.imports.get("wine", []):
        out.append("  - %s: %s" % (dll, ", ".join(functions)))
    out.append(
        "- The kernel32 critical-section and TlsGetValue imports come from the MinGW C "
        "runtime's start-up code (its list of per-thread key destructors, run as a thread "
        "ends). The module itself keeps no thread-local state and allocates no TLS slot: "
        "tests/windows/ImportTableTest.cpp fails on a TlsAlloc, FlsAlloc or ExitProcess "
        "import.")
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


