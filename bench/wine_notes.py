"""The notes under the table on the Wine build's rows, for bench/report.py:
figures of this run alone, with the goal verdicts."""

from results import CARD_KINDS, KIND_NAMES, BUNDLE, latency, median_of, number, rates
from report_table import LATENCY_GOAL, verdict_word


def worst_like_for_like(res):
    """The largest module/curl ratio on new connections, the same number."""
    found = []
    for kind in ("web",) + CARD_KINDS:
        w = latency(res, kind)
        module, curl = median_of(w["fresh"]), median_of(w["shared"])
        if module and curl:
            found.append((module / curl, kind))
    return max(found) if found else None


def realm0_split(res, delay):
    """Realm 0's time above the delay, per request and per new connection."""
    r0 = latency(res, "realm0")
    pooled, fresh = median_of(r0["pooled"]), median_of(r0["fresh"])
    perphase, shared = median_of(r0["perphase"]), median_of(r0["shared"])
    if None in (pooled, fresh, perphase, shared):
        return []
    # realm 0: 4 requests; fresh and "shared" make 1 connection, "perphase" 2
    curl_connection = perphase - shared
    return ["- Realm 0 (4 requests, floor %.0f ms with the delay of %.0f ms): per request, "
            "above the delay, the module takes %.1f ms (pooled sockets) and curl %.1f ms; one "
            "new TLS connection costs the module %.1f ms (new connections minus pooled) and "
            "curl %.1f ms (one connection per phase minus the same connections)." % (
                4 * delay, delay, (pooled - 4 * delay) / 4,
                (shared - 4 * delay - curl_connection) / 4, fresh - pooled, curl_connection)]


def latency_notes(res):
    out = []
    worst = worst_like_for_like(res)
    if worst:
        out.append("- Like for like (new connections on both sides, the same number of them), "
                   "the worst ratio is %.2f (%s). The goal of %.2f is %s." % (
                       worst[0], KIND_NAMES[worst[1]], LATENCY_GOAL["wine"],
                       verdict_word(worst[0] <= LATENCY_GOAL["wine"])))
    out += realm0_split(res, float(res.setting("delay_ms", "0")))
    web = latency(res, "web")
    bare, bare_nc = rates(res, "wininet-web", "wine"), rates(res, "wininet-web-nocookies", "wine")
    if web["fresh"] and web["shared"] and "1" in bare and "1" in bare_nc:
        out.append("- The web form (plain HTTP, one request): module %.1f ms, curl %.1f ms; the "
                   "bare WinINet POST on one thread %.1f ms a check, %.1f ms with "
                   "INTERNET_FLAG_NO_COOKIES (throughput rows)." % (
                       median_of(web["fresh"]), median_of(web["shared"]), 1e3 / bare["1"],
                       1e3 / bare_nc["1"]))
    firsts = {r["kind"]: number(r, "ms") for r in res.select("connections", check="first")}
    if firsts:
        out.append("- The first check in a process: %s." % ", ".join(
            "%s %.0f ms" % (KIND_NAMES[k], v) for k, v in firsts.items()))
    bundle = median_of(res.select("curl", kind="realm0", shape="shared", ca=BUNDLE))
    shared = median_of(latency(res, "realm0")["shared"])
    if bundle is not None and shared is not None:
        out.append("- curl on realm 0 against the namespace's whole bundle (the system's roots "
                   "and the test CA): %.1f ms, against the test CA alone %.1f ms." % (
                       bundle, shared))
    return out


def phase_cpu(res, phase, build="wine"):
    """The three busiest processes of a phase, with their shares of a core."""
    found = res.select("cpu_phase", phase=phase, build=build)
    if not found:
        return "n/a"
    wall = number(found[0], "wall_s")
    return ", ".join("%s %.0f%%" % (r["proc"], 100 * number(r, "cpu_s") / wall)
                     for r in found[:3])


def throughput_notes(res):
    top = res.setting("threads", "1,4,16,64").split(",")[-1]
    web, card = rates(res, "web", "wine"), rates(res, "card", "wine")
    bare, bare_nc = rates(res, "wininet-web", "wine"), rates(res, "wininet-web-nocookies", "wine")
    out = []
    if top in web and top in bare and "16" in web and "16" in bare:
        out.append("- Web form: the module's checks reach %.0f/s at 16 threads and %.0f/s at %s; "
                   "the same POST made straight on WinINet, without the module, %.0f/s and "
                   "%.0f/s (the module at %.0f%% and %.0f%% of it)." % (
                       web["16"], web[top], top, bare["16"], bare[top],
                       100 * web["16"] / bare["16"], 100 * web[top] / bare[top]))
    if bare_nc:
        out.append("- The bare POST with INTERNET_FLAG_NO_COOKIES reaches %.0f/s at 16 threads "
                   "and %.0f/s at %s (against %.0f/s and %.0f/s without it)." % (
                       bare_nc.get("16", 0), bare_nc.get(top, 0), top, bare.get("16", 0),
                       bare.get(top, 0)))
    out.append("- CPU during the %s-thread steps (share of one core): web form: %s; cards: %s; "
               "bare WinINet without cookies: %s." % (
                   top, phase_cpu(res, "throughput-web-" + top),
                   phase_cpu(res, "throughput-card-" + top),
                   phase_cpu(res, "throughput-wininet-web-nocookies-" + top)))
    if card.get("1"):
        out.append("- Cards: x%.1f of one thread at 16 threads, x%.1f at %s." % (
            card.get("16", 0) / card["1"], card.get(top, 0) / card["1"], top))
    return out


def footprint_notes(res):
    out = ["- Imports:"]
    for dll, functions in res.imports.get("wine", []):
        out.append("  - %s: %s" % (dll, ", ".join(functions)))
    heap = res.select("heap")
    if heap:
        out.append("- Heap calls per check (the C runtime's malloc family, counted through the "
                   "module's import table): %s." % ", ".join(
                       "%.0f for the %s, %.1f times WinINet's own" % (
                           number(r, "module_per_check"), KIND_NAMES[r["kind"]],
                           number(r, "module_per_check") / number(r, "wininet_per_check"))
                       for r in heap))
    return out
