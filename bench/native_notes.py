"""The notes under the table on the native build's rows (libvorn.so.1),
for bench/report.py: figures of this run alone, with the goal verdicts."""

from results import (CARD_KINDS, FOLDER, KIND_NAMES, TEST_CA, cpu_per_check, latency,
                     mean_check_ms, median_of, number, phase_share, rates, sim_caps)
from report_table import LATENCY_GOAL, THROUGHPUT_GOAL, verdict_word


def medians(res, kind, build, ca=TEST_CA):
    return {k: median_of(v) for k, v in latency(res, kind, build, ca).items()}


def worst_like_for_like(res):
    """The largest module/curl ratio on the same connections and trust store."""
    found = []
    for kind in ("web",) + CARD_KINDS:
        m = medians(res, kind, "native", FOLDER)
        if m["pooled"] and m["shared"]:
            found.append((m["pooled"] / m["shared"], kind))
    return max(found) if found else None


def figure(value, form="%.1f ms"):
    return "n/a" if value is None else form % value


def latency_notes(res):
    out = []
    worst = worst_like_for_like(res)
    goal = LATENCY_GOAL["native"]
    if worst:
        out.append("- Like for like (the same connections, and curl verifying against the "
                   "module's trust store, the namespace's hashed certificate folder): the "
                   "worst ratio is %.2f (%s). The goal of %.2f is %s." % (
                       worst[0], KIND_NAMES[worst[1]], goal, verdict_word(worst[0] <= goal)))
    n0, alone = medians(res, "realm0", "native", FOLDER), medians(res, "realm0", "native")
    w0 = medians(res, "realm0", "wine")
    if n0["pooled"] is not None:
        out.append("- Realm 0: the module %s, curl with the same folder %s and with the test "
                   "CA alone %s; Wine on new connections %s." % (
                       figure(n0["pooled"]), figure(n0["shared"]), figure(alone["shared"]),
                       figure(w0["fresh"])))
    web_n, web_w = medians(res, "web", "native", FOLDER), medians(res, "web", "wine")
    if web_n["pooled"] is not None:
        out.append("- The web form (plain HTTP, one request): native %s, Wine %s on new "
                   "connections, curl %s." % (figure(web_n["pooled"]), figure(web_w["fresh"]),
                                             figure(web_n["shared"])))
    checks = {(r["kind"], r["check"]): number(r, "ms")
              for r in res.select("connections", build="native")}
    firsts = [k for k, check in checks if check == "first"]
    if firsts:
        out.append("- The first check in a process, and the check after it: %s." % ", ".join(
            "%s %.0f ms and %s" % (KIND_NAMES[k], checks[(k, "first")],
                                   figure(checks.get((k, "later")), "%.0f ms"))
            for k in firsts))
    return out


def times(table, threads):
    return table[threads] / table["1"] if threads in table and table.get("1") else None


def scaling(name, table, top):
    """A kind's rates at 16 and `top` threads against one thread, with the goals."""
    x16, xtop = times(table, "16"), times(table, top)
    if x16 is None or xtop is None:
        return None
    goal16, goaltop = THROUGHPUT_GOAL["16"], THROUGHPUT_GOAL.get(top, 0)
    return "- %s: x%.1f at 16 threads (goal x%d: %s), x%.1f at %s (goal x%d: %s)." % (
        name, x16, goal16, verdict_word(x16 >= goal16), xtop, top, goaltop,
        verdict_word(xtop >= goaltop))


def cpu_at(res, kind, threads):
    found = res.select("throughput", kind=kind, threads=threads, build="native")
    return cpu_per_check(found[0]) if found and int(found[0]["checks"]) else None


def share(value):
    return "n/a" if value is None else "%.0f%%" % (100 * value)


def capacity(res, service):
    """The simulator's own rate for a service, to curl without a module."""
    caps, runs = sim_caps(res), res.select("simcap")
    if not runs:
        return "The simulator's own rate was not measured."
    return ("The simulator alone, to curl with %s transfers at once: %s requests/s on a new "
            "connection each, %s on kept-alive ones." % ((runs[0]["parallel"],) + tuple(
                "%.0f" % caps[(service, c)] if (service, c) in caps else "n/a"
                for c in ("new", "kept"))))


def at_top(res, kind, top):
    """A kind's wait per check and the CPU shares at the most threads."""
    mean = mean_check_ms(res, kind, "native")
    phase = "throughput-%s-%s" % (kind, top)
    return ("a check took %s on average (%s at one thread); the bench process used %s of a "
            "core, the simulator %s" % (
                figure(mean.get(top)), figure(mean.get("1")),
                share(phase_share(res, phase, "vorn-bench", "native")),
                share(phase_share(res, phase, "simulator", "native"))))


def ceiling(module, bare, cap):
    """Whether the module's and the bare POST's rates reach the simulator's."""
    if not cap:
        return ""
    reached = min(module, bare) >= 0.8 * cap
    return (" The native checks (%.0f/s) and the bare libcurl POST (%.0f/s) %s." % (
        module, bare, "both reach at least 80% of the simulator's rate on new connections"
        if reached else "stay below 80% of the simulator's rate on new connections"))


def web_throughput_notes(res, top):
    web, bare = rates(res, "web", "native"), rates(res, "curl-web", "native")
    verdicts = scaling("Web form", web, top)
    if verdicts is None:
        return []
    return [verdicts + " The same POST made straight on libcurl, without the module, reaches "
            "%.0f/s and %.0f/s (the module %.0f/s and %.0f/s)." % (
                bare.get("16", 0), bare.get(top, 0), web["16"], web.get(top, 0)),
            "- Web form at %s threads: %s. %s%s" % (top, at_top(res, "web", top),
                                                    capacity(res, "web"),
                             ceiling(web.get(top, 0), bare.get(top, 0),
                                     sim_caps(res).get(("web", "new"))))]


def card_throughput_notes(res, top):
    card = rates(res, "card", "native")
    verdicts = scaling("Cards", card, top)
    if verdicts is None:
        return []
    found = res.select("throughput", kind="card", threads=top, build="native")
    seconds = number(found[0], "seconds") if found else 0
    per_second = ("; %.0f handshakes and %.0f requests/s" % (
        int(found[0]["handshakes"]) / seconds, int(found[0]["requests"]) / seconds)
        if seconds else "")
    return [verdicts,
            "- CPU per card check: %s at 1 thread, %s at 16, %s at %s." % (
                tuple(figure(cpu_at(res, "card", t)) for t in ("1", "16", top)) + (top,)),
            "- Cards at %s threads: %s%s. %s" % (top, at_top(res, "card", top), per_second,
                                                  capacity(res, "cards"))]


def throughput_notes(res):
    top = res.setting("threads", "1,4,16,64").split(",")[-1]
    return web_throughput_notes(res, top) + card_throughput_notes(res, top)


def footprint_notes(res):
    out = []
    imports = res.imports.get("native", [])
    if imports:
        out.append("- Imports (undefined dynamic symbols, by the library whose version they "
                   "name):")
        out += ["  - %s: %s" % (library, ", ".join(functions)) for library, functions in imports]
        runtime = [library for library, _ in imports
                   if library.startswith(("libstdc++", "libgcc_s"))]
        out.append("- C++ runtime needed: %s." % (", ".join(runtime) if runtime else "none"))
    cpu = {r["kind"]: cpu_per_check(r) for r in res.select("cpu", build="native")}
    wine = {r["kind"]: cpu_per_check(r) for r in res.select("cpu")}
    if "card" in cpu and "web" in cpu:
        out.append("- CPU per check natively: web form %.2f ms (Wine %s), cards %.1f ms "
                   "(Wine %s)." % (cpu["web"], figure(wine.get("web"), "%.2f ms"), cpu["card"],
                                   figure(wine.get("card"), "%.2f ms")))
    return out
