"""The notes under the table on the native build's rows (libvorn.so.1),
for bench/report.py. The figures of profiles (perf, callgrind) were taken
while building this bench, on this machine, and are stated as such; every
other figure comes from the run."""

from results import (CARD_KINDS, FOLDER, KIND_NAMES, TEST_CA, cpu_per_check, latency,
                     median_of, number, phase_share, rates)
from report_table import LATENCY_GOAL, THROUGHPUT_GOAL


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


def latency_notes(res):
    out = []
    worst = worst_like_for_like(res)
    goal = LATENCY_GOAL["native"]
    if worst:
        out.append(
            "- Native, like for like (the same connections, and curl verifying against the "
            "same trust store as the module, the namespace's whole CA bundle, which is "
            "libcurl's default): the worst ratio is %.2f (%s). The goal of %.2f is %s."
            % (worst[0], KIND_NAMES[worst[1]], goal, "met" if worst[0] <= goal else "not met"))
    n0 = medians(res, "realm0", "native", FOLDER)
    alone = medians(res, "realm0", "native")
    w0 = medians(res, "realm0", "wine")
    if None not in (n0["pooled"], n0["shared"], alone["shared"], w0["fresh"]):
        out.append(
            "- Where a native card check's time goes: the trust store. libcurl hands OpenSSL "
            "3.0 the whole CA bundle for each session, and OpenSSL parses all of it during "
            "the handshake (lazily, once the first reply of the server is awaited); the "
            "profile (callgrind, taken while building this bench) puts 94.5%% of a realm-0 "
            "check's instructions in `X509_STORE_load_file`, about 244 million a parse. "
            "curl with the bundle takes %.1f ms for realm 0, with the test CA alone %.1f ms; "
            "the module %.1f ms. Under Wine the system's certificates are read once per "
            "process, by the first check, so that its later checks on new connections take "
            "%.1f ms."
            % (n0["shared"], alone["shared"], n0["pooled"], w0["fresh"]))
    web_n, web_w = medians(res, "web", "native", FOLDER), medians(res, "web", "wine")
    if web_n["pooled"] and web_w["fresh"]:
        out.append(
            "- The web form (plain HTTP, one request, no trust store): native %.1f ms, Wine "
            "%.1f ms on new connections, curl %s." % (
                web_n["pooled"], web_w["fresh"],
                "%.1f ms" % web_n["shared"] if web_n["shared"] else "n/a"))
    out.append(
        "- Checks as they come: libvorn.so.1 keeps kept-alive connections per session, "
        "that is per check, so every native check opens its own (the rows' connection "
        "counts) and needs no help to do so; Wine pools them for the process, hence its 0 "
        "connections there, and its rows of new connections close the simulator's side "
        "first (/listen off and on). That restart costs the next connection about 2.5 ms on "
        "this simulator (native web form with no delay, taken while building this bench: "
        "4.2 ms after a restart, 1.6 ms without, curl 3.1 ms), which the Wine rows pay and "
        "curl does not; the native rows do not restart it. Within one check both builds "
        "use the same connections (the connection rows).")
    firsts = {r["kind"]: number(r, "ms")
              for r in res.select("connections", check="first", build="native")}
    if firsts:
        out.append(
            "- The first native check in a process costs about what the next does (%s): "
            "there is no WinINet, schannel or Wine to start."
            % ", ".join("%s %.0f ms" % (KIND_NAMES[k], v) for k, v in firsts.items()))
    return out


def times(table, threads):
    return table[threads] / table["1"] if threads in table and table.get("1") else None


def met(value, goal):
    return "met" if value is not None and value >= goal else "missed"


def cpu_at(res, kind, threads):
    found = res.select("throughput", kind=kind, threads=threads, build="native")
    return cpu_per_check(found[0]) if found and int(found[0]["checks"]) else None


def share(value):
    return "n/a" if value is None else "%.0f%%" % (100 * value)


def web_throughput_notes(res, top):
    web, bare = rates(res, "web", "native"), rates(res, "curl-web", "native")
    x16, xtop = times(web, "16"), times(web, top)
    if x16 is None or xtop is None:
        return []
    sim = phase_share(res, "throughput-web-" + top, "simulator", "native")
    own = phase_share(res, "throughput-web-" + top, "vorn-bench", "native")
    caps = {(r["service"], r.get("connections", "kept")): number(r, "rate")
            for r in res.select("simcap")}
    checks = res.select("throughput", kind="web", build="native")
    mean = {r["threads"]: number(r, "mean_check_ms") for r in checks}
    return [
        "- Native web form: x%.1f at 16 threads (goal x%d: %s), x%.1f at %s (goal x%d: %s). "
        "The same POST made straight on libcurl, without the module, reaches %.0f/s and "
        "%.0f/s (the module %.0f/s and %.0f/s)." % (
            x16, THROUGHPUT_GOAL["16"], met(x16, THROUGHPUT_GOAL["16"]), xtop, top,
            THROUGHPUT_GOAL.get(top, 0), met(xtop, THROUGHPUT_GOAL.get(top, 0)),
            bare.get("16", 0), bare.get(top, 0), web["16"], web.get(top, 0)),
        "- Where the time goes at %s threads: in the simulator's work for each new "
        "connection. Each native check opens one, and the simulator starts a Python thread "
        "for each; a check waited %.0f ms instead of %.0f ms at one thread, while the bench "
        "process used %s of a core and the simulator %s. With no module at all, curl with "
        "64 transfers at once, each on a new connection, gets %s web requests/s from it "
        "(%s on kept-alive connections)%s Wine's pooled sockets spare the simulator "
        "that work." % (
            top, mean.get(top, 0), mean.get("1", 0), share(own), share(sim),
            "%.0f" % caps[("web", "new")] if ("web", "new") in caps else "n/a",
            "%.0f" % caps[("web", "kept")] if ("web", "kept") in caps else "n/a",
            ceiling(web.get(top, 0), bare.get(top, 0), caps.get(("web", "new")))),
    ]


def ceiling(module, bare, cap):
    """Whether the module's and the bare POST's rates reach the simulator's."""
    if not cap:
        return "."
    if min(module, bare) >= 0.8 * cap:
        return (": the native checks (%.0f/s) and the bare libcurl POST (%.0f/s) are both at "
                "or beyond that ceiling, so the module is not what holds them back."
                % (module, bare))
    return (": the native checks (%.0f/s) and the bare libcurl POST (%.0f/s) stay below it, "
            "so part of the limit is on the client's side." % (module, bare))


def card_throughput_notes(res, top):
    card = rates(res, "card", "native")
    x16, xtop = times(card, "16"), times(card, top)
    if x16 is None or xtop is None:
        return []
    cpu1, cpu16, cputop = (cpu_at(res, "card", t) for t in ("1", "16", top))
    busy = phase_share(res, "throughput-card-" + top, "vorn-bench", "native")
    return [
        "- Native cards: x%.1f at 16 threads (goal x%d: %s), x%.1f at %s (goal x%d: %s)."
        % (x16, THROUGHPUT_GOAL["16"], met(x16, THROUGHPUT_GOAL["16"]), xtop, top,
           THROUGHPUT_GOAL.get(top, 0), met(xtop, THROUGHPUT_GOAL.get(top, 0))),
        "- Where the time goes: the CA bundle's parse, which every check makes (see "
        "Latency), and which does not scale. CPU per check: %s ms at 1 thread, %s ms at 16, "
        "%s ms at %s, when the process kept %s of a core busy. A profile (`perf record "
        "--call-graph dwarf` of vorn-bench, cards at 16 threads, taken while building this "
        "bench) has 76%% of its samples in `pthread_rwlock_rdlock` (47%%) and "
        "`pthread_rwlock_unlock` (29%%), called from `X509_STORE_load_file_ex` -> "
        "`PEM_X509_INFO_read_bio_ex` -> `d2i_X509` -> `OSSL_DECODER_CTX_new_for_pkey` -> "
        "`OSSL_DECODER_is_a`: for each certificate of the bundle OpenSSL 3.0 looks up "
        "the decoders of its public key in the library's shared name map, under one "
        "process-wide read-write lock, whose cache line all the threads that parse at once "
        "pull from each other." % (
            "%.0f" % cpu1 if cpu1 else "n/a", "%.0f" % cpu16 if cpu16 else "n/a",
            "%.0f" % cputop if cputop else "n/a", top, share(busy)),
        "- A mend, measured but not made: trusting the system's hashed certificate folder "
        "alone (`CURLOPT_CAPATH` /etc/ssl/certs with no bundle) makes OpenSSL read only "
        "the issuer's certificate for a connection. A build so changed, in a namespace "
        "whose folder also held the test CA, took 5 ms of CPU per card check instead of "
        "about 45, reached x15.4 at 16 threads and x25 at 64, and realm 0 took 111 ms "
        "instead of 140 (taken while building this bench). It changes the file that holds "
        "the module's trust store, and the test namespace (scripts/netns-run) would have "
        "to add its CA to the folder; it is left to the owners of those. Keeping one "
        "parsed bundle for the whole process would keep state between calls.",
        "- Mended here (platform/posix/InternetTransfer.cpp, `TrustSystemBundle`): "
        "Debian's libcurl sets its hashed folder beside the bundle by default, and with a "
        "folder set curl keeps no parsed bundle in the session's multi handle, so a realm-3 "
        "check parsed the bundle twice, once per connection. With the folder left out "
        "(the bundle, the same certificates, stays the trust store) it parses it once: "
        "realm 3 took 97 ms of CPU and 212 ms per check before, 55 ms and 182 ms after "
        "(taken while building this bench).",
    ]


def throughput_notes(res):
    top = res.setting("threads", "1,4,16,64").split(",")[-1]
    return web_throughput_notes(res, top) + card_throughput_notes(res, top)


def footprint_notes(res):
    out = []
    imports = res.imports.get("native", [])
    if imports:
        out.append("- Native imports (undefined dynamic symbols, by the library whose "
                   "version they name):")
        for library, functions in imports:
            out.append("  - %s: %s" % (library, ", ".join(functions)))
        out.append(
            "- `__tls_get_addr` is the per-thread last-error code; libcrypto gives MD5 "
            "alone. The library needs no C++ runtime.")
    cpu = {r["kind"]: cpu_per_check(r) for r in res.select("cpu", build="native")}
    wine = {r["kind"]: cpu_per_check(r) for r in res.select("cpu")}
    if "card" in cpu and "web" in cpu:
        out.append(
            "- CPU per check natively: web form %.2f ms (Wine %s), cards %.1f ms (Wine %s). "
            "Nearly all of a card check's is the CA bundle's parse (see Latency); a web "
            "check, with no TLS, makes about 0.7 million instructions in all (callgrind, "
            "taken while building this bench), spread over libcurl, iconv and MD5." % (
                cpu["web"], "%.2f ms" % wine["web"] if "web" in wine else "n/a",
                cpu["card"], "%.2f ms" % wine["card"] if "card" in wine else "n/a"))
    return out


def differences():
    return [
        "- Kept-alive connections: Wine's WinINet pools them for the process, so a check "
        "may reuse an earlier check's socket; libvorn.so.1 keeps them per session, that "
        "is per check, and opens its own each time. This is why \"checks as they come\" "
        "and the connection rows' \"check after it\" differ between the builds, and why "
        "native throughput opens a connection (and for cards a TLS handshake) per check.",
        "- The trust store: under Wine the system's certificates are read once per process; "
        "natively OpenSSL parses the CA bundle once per check (see Latency).",
        "- Requests: Wine sends a handle's second and third request as HTTP/1.1, "
        "libvorn.so.1 HTTP/1.0 each time; curl repeats each build's own requests, taken "
        "from the simulator's log after that build's check.",
        "- The measures: process CPU from GetProcessTimes under Wine and getrusage "
        "natively; the bare reference POST on WinINet or on libcurl; heap calls are "
        "counted through a DLL's import table, so only under Wine. The same bench source "
        "(bench/vorn-bench.cpp) makes every measurement for both, loading the module "
        "through the hosts' loader seam (vorn_loader).",
    ]
