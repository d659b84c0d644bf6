"""The notes under the table on the native build's rows (libvorn.so.1),
for bench/report.py. The figures of profiles (perf, callgrind) and of
earlier builds were taken while building this bench, on this machine, and
are stated as such; every other figure comes from the run."""

from results import (CARD_KINDS, FOLDER, KIND_NAMES, TEST_CA, cpu_per_check, latency,
                     mean_check_ms, median_of, number, phase_share, rates, sim_caps)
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
            "same trust store as the module, the namespace's hashed certificate folder, "
            "libcurl's default folder, without the bundle): the worst ratio is %.2f (%s). "
            "The goal of %.2f is %s."
            % (worst[0], KIND_NAMES[worst[1]], goal, "met" if worst[0] <= goal else "not met"))
    n0 = medians(res, "realm0", "native", FOLDER)
    alone = medians(res, "realm0", "native")
    w0 = medians(res, "realm0", "wine")
    if None not in (n0["pooled"], n0["shared"], alone["shared"], w0["fresh"]):
        out.append(
            "- The trust store: libvorn.so.1 trusts the system's hashed certificate folder, "
            "where OpenSSL reads for a connection only the file that the hash of its issuer "
            "names (platform/linux/InternetTransfer.cpp, `TrustSystemStore`). Realm 0 takes "
            "the module %.1f ms, curl with the same folder %.1f ms and with the test CA "
            "alone %.1f ms: the trust store no longer shows. Before, with the whole bundle "
            "parsed once per check, the module took 141.8 ms and curl with the bundle "
            "146.2 ms (a run of this bench before the mend). Under Wine the system's "
            "certificates are read once per process, by the first check; its later checks "
            "on new connections take %.1f ms."
            % (n0["pooled"], n0["shared"], alone["shared"], w0["fresh"]))
        out.append(
            "- The simulator sets TCP_NODELAY on its sockets. Without it, on each new TLS "
            "connection its first reply waited behind the TLS 1.3 session tickets that it "
            "had sent, until the client's delayed acknowledgement of them: realm 0 took "
            "110 ms instead of 88.5 ms at this delay, 49 ms instead of 4.2 ms with none "
            "(a run of this bench before the change). curl's connections paid the same, so "
            "the ratios stood; only the absolute times moved.")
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
    caps = sim_caps(res)
    mean = mean_check_ms(res, "web", "native")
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
    sim = phase_share(res, "throughput-card-" + top, "simulator", "native")
    found = res.select("throughput", kind="card", threads=top, build="native")
    mean = mean_check_ms(res, "card", "native")
    seconds = number(found[0], "seconds") if found else 0
    handshakes = int(found[0]["handshakes"]) / seconds if seconds else 0
    requests = int(found[0]["requests"]) / seconds if seconds else 0
    caps = sim_caps(res)
    cap = caps.get(("cards", "new"))
    return [
        "- Native cards: x%.1f at 16 threads (goal x%d: %s), x%.1f at %s (goal x%d: %s)."
        % (x16, THROUGHPUT_GOAL["16"], met(x16, THROUGHPUT_GOAL["16"]), xtop, top,
           THROUGHPUT_GOAL.get(top, 0), met(xtop, THROUGHPUT_GOAL.get(top, 0))),
        "- Mended in this build: the trust store. libvorn.so.1 trusted the CA bundle, and "
        "OpenSSL 3.0 parsed all of it once per check, the threads spinning on one "
        "process-wide lock: a profile (`perf record --call-graph dwarf`, cards at 16 "
        "threads) had 76% of its samples in `pthread_rwlock_rdlock` and "
        "`pthread_rwlock_unlock`, called from `X509_STORE_load_file_ex` -> `d2i_X509` -> "
        "`OSSL_DECODER_CTX_new_for_pkey` -> `OSSL_DECODER_is_a` for each of the bundle's "
        "certificates. It now trusts the hashed folder (the same certificates), and the "
        "bundle only where the folder holds no hashed names. A run of this "
        "bench before the mend: 54 ms of CPU per card check, 6/s at 1 thread, 20/s at 4, 32/s at 16 (x4.9), "
        "28/s at 64 (x4.4), realm 0 in 141.8 ms.",
        "- Where the time goes now: CPU per check %s ms at 1 thread, %s ms at 16, %s ms at "
        "%s, flat, so the threads no longer meet in the module's process, which kept %s of "
        "a core busy at %s threads. A realm-0 check makes about 9.7 million instructions "
        "(callgrind, taken while building this bench; 258 million before): 65%% in the "
        "TLS handshake of its one new connection, of it 32%% decoding certificates (the "
        "server's and the issuer's file from the folder, 17%%; OpenSSL 3.0 sets up its "
        "decoders anew for each, 28%%), 12%% in `SSL_CTX_new`, the rest key exchange and "
        "signatures; iconv about 10%%. At 16 threads the profile has 4%% of its samples left in "
        "the read-write lock." % (
            "%.1f" % cpu1 if cpu1 else "n/a", "%.1f" % cpu16 if cpu16 else "n/a",
            "%.1f" % cputop if cputop else "n/a", top, share(busy), top),
        "- At %s threads a check waited %.0f ms instead of %.0f ms at one thread, while "
        "the simulator, one Python process whose threads share one interpreter lock, used "
        "%s of a core and the bench process %s%s Every native check opens a new TLS "
        "connection (%.0f handshakes and %.0f requests/s in that step); curl with 64 "
        "transfers at once, each on a new connection and so a handshake, gets %s card "
        "requests/s from it (%s on kept-alive connections). Wine's pooled sockets spare it "
        "the handshakes." % (
            top, mean.get(top, 0), mean.get("1", 0), share(sim), share(busy),
            ": the checks wait on the simulator." if sim and sim >= 1.0 else ".",
            handshakes, requests, "%.0f" % cap if cap else "n/a",
            "%.0f" % caps[("cards", "kept")] if ("cards", "kept") in caps else "n/a"),
        "- Where the folder holds no hashed names the bundle stays the trust store, and "
        "then with no folder set beside it, since with a folder curl keeps no parsed "
        "bundle in the session's multi handle and OpenSSL would parse it again for each "
        "connection: a realm-3 check, two connections, took 97 ms of CPU with both set, "
        "55 ms with the bundle alone (taken while building this bench).",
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
            "- CPU per check natively: web form %.2f ms (Wine %s), cards %.1f ms (Wine %s), "
            "54 ms before the trust store's mend. Most of a card check's is its TLS "
            "handshake (see Throughput); a web check, with no TLS, makes about 0.7 million "
            "instructions in all (callgrind, taken while building this bench), spread over "
            "libcurl, iconv and MD5." % (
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
        "- The trust store: under Wine the system's bundle is read once per process; "
        "natively OpenSSL reads, for each new connection, the issuer's certificate from "
        "the system's hashed folder (see Latency).",
        "- Requests: Wine sends a handle's second and third request as HTTP/1.1, "
        "libvorn.so.1 HTTP/1.0 each time; curl repeats each build's own requests, taken "
        "from the simulator's log after that build's check.",
        "- The measures: process CPU from GetProcessTimes under Wine and getrusage "
        "natively; the bare reference POST on WinINet or on libcurl; heap calls are "
        "counted through a DLL's import table, so only under Wine. The same bench source "
        "(bench/vorn-bench.cpp) makes every measurement for both, loading the module "
        "through the hosts' loader seam (vorn_loader).",
    ]
