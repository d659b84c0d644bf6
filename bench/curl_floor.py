#!/usr/bin/env python3
"""The floor under one balance check: the same requests that the module
sends, byte for byte in their bodies, made with curl against the simulator.

    curl_floor.py --log STATS.json --kind KIND --runs N --shape perphase|shared

STATS.json is the simulator's GET /stats right after one module check of
KIND (web, realm0 .. realm3) on new connections; its request log gives the
bodies, paths, HTTP versions and headers, and its handshake counts the TLS
version, which curl then uses too. Each run checks the next load account
of the kind, in vorn-bench's order:

  perphase  one connection per phase of the dialogue: the web form's POST;
            for a card the three first calls on one kept-alive connection,
            then a new one for the phone lookup (realm 3) and one for the
            sign-off;
  shared    a card's whole dialogue in one curl process, which reuses the
            card-service connection for the sign-off as the platform's
            socket pool does for the module.

A check's time is the sum of curl's time_total over its transfers, so curl's
own start-up is left out, as the host's is. Run inside scripts/netns-run;
curl verifies the simulator's certificate against the namespace's test CA
(--cacert names another file, --capath a hashed folder to trust instead).
Prints one line per run, CA the file's or the folder's name:

    curl kind=K shape=S ca=CA ms=T connections=C handshakes=H ok=1
"""

import argparse
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.request

CONTROL = os.environ.get("VORN_SIM_CONTROL", "http://127.0.0.1:8099")
# The namespace's test CA (scripts/netns-run). The namespace's whole bundle,
# the system's roots and the test CA, verifies just as well, but OpenSSL 3.0
# parses all of it anew for every connection, tens of milliseconds a
# handshake: a cost of curl's set-up, not of the exchange.
CA_FILE = os.path.join(os.environ.get("VORN_SIM_DIR", "."), "ca.crt")
# The names under which OpenSSL looks a certificate up by its subject's hash.
HASHED = re.compile(r"[0-9a-f]{8}\.[0-9]+$")
HOSTS = {80: "billing.vorn.example", 9001: "cards.vorn.example", 9002: "phones.vorn.example"}
# The arguments that differ from one account, or one session, to the next.
ACCOUNT_ARGS = {"GetRealmIdByCard": ("CardName",), "LoginByRealmID2": ("login", "password")}
SESSION_ARGS = ("sessionID", "userIP")
TLS_OPTIONS = {"TLSv1.2": ["--tlsv1.2", "--tls-max", "1.2"],
               "TLSv1.3": ["--tlsv1.3", "--tls-max", "1.3"]}


def control(method, path):
    request = urllib.request.Request(CONTROL + path, method=method)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.load(reply)


# ---------------------------------------------------------------- accounts

def account(kind, i):
    """The i-th load account of a kind, in vorn-bench's order."""
    if kind == "web":
        n = i % 1000
        return {"login": "load%04d" % n, "password": "pw%04d" % n}
    n = (4 * i + int(kind[-1])) % 1000
    return {"login": "%d" % (7000000000 + n), "password": "pw%04d" % n}


def md5_upper(text):
    return hashlib.md5(text.encode("cp1251")).hexdigest().upper()


# ---------------------------------------------------------------- templates

class Call:
    """One request of the module's check, with its per-account parts marked."""

    def __init__(self, entry):
        self.port = entry["port"]
        self.path = entry["path"]
        self.version = entry["version"]
        self.headers = [(k, v) for k, v in entry["headers"] if k.lower() != "content-length"]
        self.body = entry["body"]          # Latin-1: one character per byte
        self.operation = (entry.get("soap") or {}).get("operation")
        self.markers = {}
        if self.operation is None:
            form = entry["form"]
            self._mark(form["login"], "login", "Login=%s&")
            self._mark(form["digest"], "digest", "Password=%s")
            return
        args = entry["soap"]["args"]
        names = ACCOUNT_ARGS.get(self.operation, SESSION_ARGS)
        for name in names:
            self._mark(args[name], name, ">%s<")

    def _mark(self, value, name, around):
        marker = "\0%s\0" % name
        old, new = around % value, around % marker
        if self.body.count(old) != 1:
            sys.exit("curl_floor: %s: %r is not in the body once" % (self.operation, old))
        self.body = self.body.replace(old, new)
        self.markers[name] = marker

    def body_for(self, values):
        body = self.body
        for name, marker in self.markers.items():
            body = body.replace(marker, values[name])
        return body.encode("latin-1")

    def url(self):
        scheme = "http" if self.port == 80 else "https"
        return "%s://%s:%d%s" % (scheme, HOSTS[self.port], self.port, self.path)


def load_calls(path):
    with open(path, encoding="utf-8") as f:
        stats = json.load(f)
    calls = [Call(entry) for entry in stats["requests"]]
    versions = set()
    for port in stats["ports"].values():
        versions.update(port["tls_versions"])
    return calls, versions


# ---------------------------------------------------------------- curl

def folder_trust(folder):
    """curl's options to trust a hashed folder alone, as libvorn.so.1 does.

    The curl command keeps libcurl's default bundle beside a --capath and
    reads no option that drops it, so it is replaced by one certificate
    that the folder already holds under a hashed name, which leaves the
    trust store the folder's and costs curl the parse of that one alone.
    """
    test_ca = open(CA_FILE, "rb").read()
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if HASHED.match(name) and os.path.isfile(path) and open(path, "rb").read() != test_ca:
            return ["--capath", folder, "--cacert", path]
    sys.exit("curl_floor: %s holds no hashed certificate" % folder)


class Curl:
    """Runs curl processes with one TLS version and one trust store."""

    def __init__(self, tls_version, trust, workdir):
        self.tls = TLS_OPTIONS.get(tls_version, [])
        self.trust, self.workdir = trust, workdir

    def _args(self, calls, bodies):
        """One curl process for these calls, in order; --next between them."""
        args = ["curl", "-sS", "--noproxy", "*"]
        for i, (call, body) in enumerate(zip(calls, bodies)):
            if i:
                args.append("--next")
            body_file = os.path.join(self.workdir, "body%d" % i)
            with open(body_file, "wb") as f:
                f.write(body)
            args += self.trust + self.tls
            args.append("--http1.0" if call.version == "HTTP/1.0" else "--http1.1")
            args += ["-H", "User-Agent:", "-H", "Accept:"]
            for k, v in call.headers:
                args += ["-H", "%s: %s" % (k, v)]
            args += ["--data-binary", "@" + body_file,
                     "-o", os.path.join(self.workdir, "reply%d" % i),
                     "-w", "%{http_code} %{time_total}\\n", call.url()]
        return args

    def run(self, calls, values):
        """Seconds of curl's transfers, and whether every status was 200."""
        bodies = [c.body_for(values) for c in calls]
        out = subprocess.run(self._args(calls, bodies), capture_output=True, text=True,
                             check=False)
        lines = out.stdout.split()
        codes, times = lines[0::2], lines[1::2]
        ok = out.returncode == 0 and len(codes) == len(calls) and all(c == "200" for c in codes)
        if not ok:
            sys.stderr.write("curl_floor: curl failed: %s %s %s\n"
                             % (out.returncode, codes, out.stderr.strip()))
        return sum(float(t) for t in times), ok

    def session(self, index):
        """sessionID and userIP from the sign-in reply that curl saved."""
        with open(os.path.join(self.workdir, "reply%d" % index), encoding="utf-8") as f:
            reply = f.read()

        def tag(name):
            start = reply.index("<%s>" % name) + len(name) + 2
            return reply[start:reply.index("</%s>" % name, start)]
        return {"sessionID": tag("sessionID"), "userIP": tag("userIP")}


# ---------------------------------------------------------------- checks

def phases(calls, shape):
    """The calls grouped by connection: card phases, or one group."""
    if shape == "shared" or len(calls) == 1:
        return [calls]
    return [calls[:3]] + [[c] for c in calls[3:]]


def web_values(kind, i):
    a = account(kind, i)
    return {"login": a["login"], "digest": md5_upper(a["password"])}


def card_values(kind, i, session):
    """Run i signs in with account i, and uses the session that run i - 1
    opened for the calls that need one: the replies are the same size and
    cost the server the same, and curl needs every body before it starts.
    The sign-off of run i closes that earlier session."""
    a = account(kind, i)
    values = {"CardName": a["login"], "login": a["login"], "password": a["password"]}
    values.update(session)
    return values


def one_check(curl, calls, shape, values):
    """Seconds, success, and the session that this check's sign-in opened."""
    seconds, ok, opened = 0.0, True, None
    for group in phases(calls, shape):
        t, good = curl.run(group, values)
        seconds, ok = seconds + t, ok and good
        if group[0].operation == "GetRealmIdByCard" and good:
            opened = curl.session(1)
    return seconds, ok, opened


def open_first_session(curl, calls, kind):
    """A session for run 1 to use, opened before the timed runs."""
    curl.run(calls[:2], card_values(kind, 0, {"sessionID": "", "userIP": ""}))
    return curl.session(1)


def counts():
    ports = control("GET", "/stats?log=0")["ports"].values()
    return sum(p["connections"] for p in ports), sum(p["tls_handshakes"] for p in ports)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--log", required=True)
    parser.add_argument("--kind", required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--shape", choices=("perphase", "shared"), default="perphase")
    parser.add_argument("--cacert", default=CA_FILE)
    parser.add_argument("--capath")
    args = parser.parse_args()
    calls, versions = load_calls(args.log)
    if args.kind != "web" and not versions:
        sys.exit("curl_floor: %s holds no TLS handshake; capture it after a check on new "
                 "connections (vorn-bench latency KIND N fresh)" % args.log)
    with tempfile.TemporaryDirectory() as workdir:
        trust = folder_trust(args.capath) if args.capath else ["--cacert", args.cacert]
        curl = Curl(min(versions) if versions else None, trust, workdir)
        session = None if args.kind == "web" else open_first_session(curl, calls, args.kind)
        for i in range(1, args.runs + 1):
            values = web_values(args.kind, i) if session is None else \
                card_values(args.kind, i, session)
            # Counted as differences: a reset would also drop the session.
            before = counts()
            seconds, ok, session = one_check(curl, calls, args.shape, values)
            after = counts()
            print("curl kind=%s shape=%s ca=%s ms=%.3f connections=%d handshakes=%d ok=%d"
                  % (args.kind, args.shape, os.path.basename(args.capath or args.cacert),
                     seconds * 1e3,
                     after[0] - before[0], after[1] - before[1], ok), flush=True)
            if not ok:
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
